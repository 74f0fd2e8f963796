#pragma once

#include <QtCore/QPoint>
#include <QtCore/QString>

class MainWindow;

// Fills the photo list from the import dialog.
class PhotoImporter
{
public:
    explicit PhotoImporter(MainWindow &main_window);

    void import_files();
    void add_photo_to_list(const QString &file_path);

private:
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
