#include "main_window.h"

#include "analytics/analytics_core.h"
#include "console_line.h"
#include "photo_processing/settings_exchange.h"
#include "startup.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "ui_managment/ui_setup/signals_setup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

// True when `path` exists afterwards as a folder we may write into.
bool make_scratch_folder(const QString &path)
{
    const QFileInfo info(path);
    return QDir().mkpath(path) && info.isDir() && info.isWritable();
}

} // namespace

MainWindow::MainWindow(const QString &app_version)
    : QMainWindow(nullptr), APP_VERSION(app_version), ui(std::make_unique<Ui_MainWindow>())
{
    // The form's own title bar and the grips stand in for the system frame.
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    ui->setupUi(this);

    const Endpoints &endpoints = app_endpoints();
    support_address = endpoints.support_url;
    referral_site_address = endpoints.referral_url;

    setup_ui_elements();
    setup_folders();
    setup_connections();

    apply_settings_to_ui(*ui, coordinates, load_settings_from_file());

    initialize_grips();
    send_analytics_event(QStringLiteral("app_opened"));
    ui->tabWidget->setTabEnabled(1, false);
}

MainWindow::~MainWindow()
{
    // A job still running at close runs to its end; its thread must not be destroyed under it.
    for (const std::shared_ptr<Worker> &worker : std::as_const(workers)) {
        if (worker)
            worker->wait();
    }
    if (current_worker)
        current_worker->wait();
}

void MainWindow::setup_ui_elements()
{
    photo_importer = std::make_unique<PhotoImporter>(*this);
    context_menu_handler = std::make_unique<PhotoImporterContextMenuHandler>(*this);
    page_manager = std::make_unique<PageManager>(*this);

    ui->bottomFrame->setVisible(false);
    ui->mainStackedWidget->setCurrentWidget(ui->beginnerPage);
    page_manager->show_import_page();
    fit_result_columns_to_contents();

    image_preview_controls = std::make_unique<ImagePreviewControls>(*this);
}

void MainWindow::setup_folders()
{
    const auto try_base = [this](const QString &base) {
        const QDir dir(base);
        temp_photos_folder = dir.filePath(QStringLiteral("temp_photos"));
        temp_thumbnails_folder = dir.filePath(QStringLiteral("temp_thumbnails"));
        return make_scratch_folder(temp_photos_folder) && make_scratch_folder(temp_thumbnails_folder);
    };
    if (try_base(QCoreApplication::applicationDirPath()))
        return;
    // An installed program's folder is not ours to write into.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty() && try_base(cache))
        return;
    throw std::runtime_error(
        QStringLiteral("the scratch folder %1 cannot be created").arg(QDir::toNativeSeparators(temp_photos_folder))
            .toStdString());
}

void MainWindow::setup_connections()
{
    setup_signals(*this);
    connect(this, &MainWindow::all_workers_finished, this, &MainWindow::finalize_batch_uniqueization);
    ui->importedPhotosListWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->importedPhotosListWidget, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { context_menu_handler->show_context_menu(pos); });
}

void MainWindow::show_tooltip(QWidget *widget, const QString &message)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(0, -widget->height())), message, widget);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    try {
        send_analytics_event(QStringLiteral("app_closed"));
        stop_event_loop();
        // What cannot be removed (a file another program holds open) simply stays.
        for (const QString &folder : {temp_photos_folder, temp_thumbnails_folder}) {
            // An empty path would name the working directory.
            if (!folder.isEmpty())
                QDir(folder).removeRecursively();
        }
    } catch (const std::exception &e) {
        print_line(QStringLiteral("Error while closing the application: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        print_line(QStringLiteral("Error while closing the application: unknown error"));
    }
    QMainWindow::closeEvent(event);
}
