/*
 * Switches the settings stack between its pages and reports each switch to analytics. The five
 * public show methods only pair a page with its event name; show_page does the work for them all.
 */
#include "ui_managment/ui_setup/page_manager.h"

#include "analytics/analytics_core.h"
#include "main_window.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtWidgets/QStackedWidget>

// Reads the stack's pointer out of main_window.ui once, so the window's ui must be built before
// this object.
PageManager::PageManager(MainWindow &main_window)
    : _main_window(main_window), _stacked_widget(main_window.ui->photoSettingsStackedWidget)
{
}

// The menu buttons' checked state is left alone: only clicks move it.
void PageManager::show_page(QWidget *page, const char *event_name)
{
    _stacked_widget->setCurrentWidget(page);
    // Sent on every call, even when the page was already the current one.
    send_analytics_event(QLatin1String(event_name));
}

void PageManager::show_import_page()
{
    show_page(_main_window.ui->importPage, "show_import_page");
}

void PageManager::show_photo_parametrs_page()
{
    show_page(_main_window.ui->photoParametrsPage, "show_photo_parametrs_page");
}

void PageManager::show_photo_effects_page()
{
    show_page(_main_window.ui->photoEffectsPage, "show_photo_effects_page");
}

void PageManager::show_watermark_page()
{
    show_page(_main_window.ui->watermarkPage, "show_watermark_page");
}

void PageManager::show_saving_parametrs_page()
{
    show_page(_main_window.ui->savingSettingsPage, "show_saving_parametrs_page");
}
