#pragma once

#include <QtCore/QPoint>
#include <QtCore/QString>

class MainWindow;
class QImage;
class QListWidget;

// Fills the photo list from the import dialog.
class PhotoImporter
{
public:
    explicit PhotoImporter(MainWindow &main_window);

    void import_files();
    void add_photo_to_list(const QString &file_path);

private:
    void add_item(const QString &file_path, const QImage &icon);

    MainWindow &_main_window;
};

// The photo list's context menu and the removal of selected photos.
class PhotoImporterContextMenuHandler
{
public:
    explicit PhotoImporterContextMenuHandler(MainWindow &main_window);

    void show_context_menu(const QPoint &pos);
    void remove_selected_items();

private:
    MainWindow &_main_window;
};

// Makes `row` the list's current row with only that row selected, and the row a later Shift-click
// or Shift+arrow extends from, as a plain click on it would.
void make_only_current_row(QListWidget &list, int row);
