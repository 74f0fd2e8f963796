#pragma once

class MainWindow;
class QStackedWidget;
class QWidget;

// Brings one settings page to the front and sends that page's usage event.
class PageManager
{
public:
    explicit PageManager(MainWindow &main_window);

    void show_import_page();
    void show_photo_parametrs_page();
    void show_photo_effects_page();
    void show_watermark_page();
    void show_saving_parametrs_page();

private:
    void show_page(QWidget *page, const char *event_name);

    MainWindow &_main_window;
    QStackedWidget *_stacked_widget;
};
