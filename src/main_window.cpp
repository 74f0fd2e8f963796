#include "main_window.h"

#include "analytics/analytics_core.h"
#include "console_line.h"
#include "photo_processing/output_paths.h"
#include "photo_processing/settings_exchange.h"
#include "scratch_folders.h"
#include "startup.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "ui_managment/ui_setup/signals_setup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

namespace {

QString cache_folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

// The shared folders beside the program (when `shared`), else in the per-user cache; folders of
// this instance's own in the cache when another instance holds the shared ones, or when none
// serve. An installed program's folder is not ours to write into: the cache serves instead.
std::unique_ptr<ScratchFolders> take_scratch_folders(bool shared)
{
    auto folders = std::make_unique<ScratchFolders>();
    const QString cache = cache_folder();
    QList<ScratchFailure> tried;
    const auto note = [&tried](const ScratchFailure &failure) {
        if (tried.isEmpty() || tried.constLast().folder != failure.folder || tried.constLast().cause != failure.cause)
            tried << failure;
    };
    if (shared) {
        QStringList bases{QCoreApplication::applicationDirPath()};
        if (!cache.isEmpty())
            bases << cache;
        for (const QString &base : std::as_const(bases)) {
            ScratchFailure failure;
            const ScratchTaking taking = folders->take_shared(base, &failure);
            if (taking == ScratchTaking::Taken)
                return folders;
            note(failure);
            // Another instance uses those folders: this one gets folders of its own, so that
            // neither removes the other's preview.
            if (taking == ScratchTaking::Busy)
                break;
        }
    }
    if (!cache.isEmpty()) {
        ScratchFailure failure;
        if (folders->take_instance(cache, &failure))
            return folders;
        note(failure);
    }
    throw ScratchFolderError(tried);
}

std::chrono::milliseconds job_time_limit_at_close()
{
    bool ok = false;
    const int limit = qEnvironmentVariableIntValue(JOB_TIME_LIMIT_AT_CLOSE_VARIABLE, &ok);
    return ok && limit >= 0 ? std::chrono::milliseconds(limit) : JOB_TIME_LIMIT_AT_CLOSE;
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
    release_freed_memory();

    initialize_grips();
    send_analytics_event(QStringLiteral("app_opened"));
    ui->tabWidget->setTabEnabled(1, false);
}

MainWindow::~MainWindow()
{
    // A running job's thread must not be destroyed under it.
    end_running_jobs();
}

void MainWindow::end_running_jobs()
{
    QList<std::shared_ptr<Worker>> running = workers;
    if (current_worker && !running.contains(current_worker))
        running.append(current_worker);
    const QDeadlineTimer deadline = jobs_deadline.value_or(QDeadlineTimer(job_time_limit_at_close()));
    const bool in_time = std::all_of(running.cbegin(), running.cend(), [&deadline](const std::shared_ptr<Worker> &worker) {
        return !worker || worker->wait(deadline);
    });
    if (!in_time) {
        // A copy that never ends (ffmpeg hangs) must not keep the process alive: stop it as a cancel
        // does, which ends ffmpeg and removes what it had written.
        print_line(QStringLiteral("The job still running at the close did not end in time and was stopped."));
        cancel_requested = true;
        for (const std::shared_ptr<Worker> &worker : std::as_const(running)) {
            if (worker)
                worker->stop();
        }
        for (const std::shared_ptr<Worker> &worker : std::as_const(running)) {
            if (worker)
                worker->wait();
        }
    }
    // No report of the batch is handled any more, so nothing else takes away the folders it made
    // and left empty.
    remove_empty_batch_folders(batch_created_folders);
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
    const QString cache = cache_folder();
    if (!cache.isEmpty())
        scratch_sweep = std::make_unique<EndedInstancesSweep>(cache);
    scratch_folders = take_scratch_folders(true);
    temp_photos_folder = scratch_folders->photos_path();
    temp_thumbnails_folder = scratch_folders->thumbnails_path();
}

void MainWindow::move_scratch_folders_to_cache()
{
    print_line(QStringLiteral("The scratch folder %1 is no folder of its own any more; the per-user cache serves instead.")
                   .arg(QDir::toNativeSeparators(temp_photos_folder)));
    // New folders, never ones found in place: the cache itself may be a link to someone's folder
    // by now. The old ones and their lock are let go only once the new ones are held.
    std::unique_ptr<ScratchFolders> fresh = take_scratch_folders(false);
    remove_scratch_folders();
    scratch_folders = std::move(fresh);
    temp_photos_folder = scratch_folders->photos_path();
    temp_thumbnails_folder = scratch_folders->thumbnails_path();
}

void MainWindow::remove_scratch_folders()
{
    // Through the folders' own handles, so that nothing a path leads to now is touched.
    if (scratch_folders)
        scratch_folders->remove();
}

void MainWindow::setup_connections()
{
    setup_signals(*this);
    connect(this, &MainWindow::all_workers_finished, this, &MainWindow::finalize_batch_uniqueization);
    ui->importedPhotosListWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->importedPhotosListWidget, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { context_menu_handler->show_context_menu(pos); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A job still running gets its time from now on.
    if (!jobs_deadline)
        jobs_deadline = QDeadlineTimer(job_time_limit_at_close());
    try {
        send_analytics_event(QStringLiteral("app_closed"));
        stop_event_loop();
        remove_scratch_folders();
    } catch (const std::exception &e) {
        print_line(QStringLiteral("Error while closing the application: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        print_line(QStringLiteral("Error while closing the application: unknown error"));
    }
    QMainWindow::closeEvent(event);
}
