#include "ui_managment/ui_setup/page_manager.h"

#include "main_window.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

// Skeleton: page switching comes next.
PageManager::PageManager(MainWindow &main_window)
    : _main_window(main_window), _stacked_widget(main_window.ui->photoSettingsStackedWidget)
{
}

void PageManager::show_import_page() {}
void PageManager::show_photo_parametrs_page() {}
void PageManager::show_photo_effects_page() {}
void PageManager::show_watermark_page() {}
void PageManager::show_saving_parametrs_page() {}
