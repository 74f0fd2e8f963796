#include "main_window.h"

#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

// Skeleton: construction and close come next.
MainWindow::MainWindow(const QString &app_version)
    : APP_VERSION(app_version), ui(std::make_unique<Ui_MainWindow>())
{
    ui->setupUi(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::setup_ui_elements() {}
void MainWindow::setup_folders() {}
void MainWindow::setup_connections() {}
void MainWindow::show_tooltip(QWidget *, const QString &) {}
void MainWindow::closeEvent(QCloseEvent *event) { QMainWindow::closeEvent(event); }
