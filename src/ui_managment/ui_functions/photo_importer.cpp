#include "ui_managment/ui_functions/photo_importer.h"

// Skeleton: import and the photo list come next.
PhotoImporter::PhotoImporter(MainWindow &main_window) : _main_window(main_window) {}
void PhotoImporter::import_files() {}
void PhotoImporter::add_photo_to_list(const QString &) {}

PhotoImporterContextMenuHandler::PhotoImporterContextMenuHandler(MainWindow &main_window)
    : _main_window(main_window)
{
}
void PhotoImporterContextMenuHandler::show_context_menu(const QPoint &) {}
void PhotoImporterContextMenuHandler::remove_selected_items() {}
