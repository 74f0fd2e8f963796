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
#include <QtCore/QTemporaryDir>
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

std::chrono::milliseconds scratch_lock_stale_time()
{
    bool ok = false;
    const int time = qEnvironmentVariableIntValue(SCRATCH_LOCK_STALE_TIME_VARIABLE, &ok);
    // 0: never by age. Only a lock whose owner has ended is stale, however long the owner has run.
    return std::chrono::milliseconds(ok && time > 0 ? time : 0);
}

std::unique_ptr<QLockFile> scratch_lock_in(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(SCRATCH_LOCK_NAME)));
    lock->setStaleLockTime(scratch_lock_stale_time());
    return lock;
}

// The folders of instances that were killed or crashed would stay in the cache for good. Each
// holds its instance's lock, which is stale once that instance has ended; a running instance's
// folder is never touched.
void remove_ended_instances_folders(const QString &cache)
{
    const QDir dir(cache);
    const QStringList names = dir.entryList({QStringLiteral("scratch-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString folder = dir.filePath(name);
        // A link there is someone else's folder.
        if (!is_real_folder(folder))
            continue;
        const std::unique_ptr<QLockFile> lock = scratch_lock_in(folder);
        if (!lock->tryLock(0))
            continue;
        remove_scratch_tree(folder, QLatin1String(SCRATCH_LOCK_NAME));
        lock->unlock();
        QDir().rmdir(folder);
    }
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
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!cache.isEmpty())
        remove_ended_instances_folders(cache);
    use_scratch_folders(true);
}

void MainWindow::move_scratch_folders_to_cache()
{
    print_line(QStringLiteral("The scratch folder %1 is no folder of its own any more; the per-user cache serves instead.")
                   .arg(QDir::toNativeSeparators(temp_photos_folder)));
    remove_scratch_folders();
    use_scratch_folders(false);
}

void MainWindow::use_scratch_folders(bool beside_program)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // The folder that failed last and why: what a start that finds none tells the user.
    QString failed_folder;
    QString cause;
    const auto use_base = [&](const QString &base) {
        const QDir dir(base);
        temp_photos_folder = dir.filePath(QStringLiteral("temp_photos"));
        temp_thumbnails_folder = dir.filePath(QStringLiteral("temp_thumbnails"));
        // Both are looked at before either is made, so that none is made beside a link.
        for (const auto step : {usable_scratch_path, make_scratch_folder}) {
            for (const QString &folder : {temp_photos_folder, temp_thumbnails_folder}) {
                if (!step(folder, &cause)) {
                    failed_folder = folder;
                    return false;
                }
            }
        }
        return true;
    };
    // An installed program's folder is not ours to write into: the per-user cache serves instead.
    if ((beside_program && use_base(QCoreApplication::applicationDirPath())) || (!cache.isEmpty() && use_base(cache))) {
        std::unique_ptr<QLockFile> lock = scratch_lock_in(temp_thumbnails_folder);
        if (lock->tryLock(0)) {
            scratch_lock = std::move(lock);
            return;
        }
        failed_folder = temp_photos_folder;
        cause = QStringLiteral("её использует другой экземпляр программы");
    }
    // Another instance uses those folders: this one gets folders of its own, so that neither
    // removes the other's preview.
    if (cache.isEmpty())
        throw ScratchFolderError(failed_folder, cause);
    if (!make_folder(cache, &cause))
        throw ScratchFolderError(cache, cause);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTemporaryDir instance(
            QDir(cache).filePath(QStringLiteral("scratch-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
        instance.setAutoRemove(false);
        if (!instance.isValid())
            throw ScratchFolderError(cache, instance.errorString());
        std::unique_ptr<QLockFile> lock = scratch_lock_in(instance.path());
        if (!lock->tryLock(0)) {
            failed_folder = instance.path();
            if (lock->error() == QLockFile::LockFailedError) {
                // A start clearing ended instances' folders came between the folder and its lock:
                // that start removes it.
                cause = QStringLiteral("её заняла другая запускаемая копия программы");
                continue;
            }
            remove_scratch_tree(instance.path());
            cause = lock->error() == QLockFile::PermissionError ? QStringLiteral("нет права на запись в неё")
                                                                 : QStringLiteral("не удаётся создать в ней файл блокировки");
            break;
        }
        if (use_base(instance.path())) {
            scratch_lock = std::move(lock);
            scratch_instance_folder = instance.path();
            return;
        }
        remove_scratch_tree(instance.path(), QLatin1String(SCRATCH_LOCK_NAME));
        lock->unlock();
        QDir().rmdir(instance.path());
        break;
    }
    throw ScratchFolderError(failed_folder, cause);
}

void MainWindow::remove_scratch_folders()
{
    // Only folders this window holds: once it has let go, they may be another instance's.
    if (!scratch_lock)
        return;
    remove_scratch_tree(temp_photos_folder);
    // The lock's folder goes last, once the lock is given up.
    QString locked = temp_thumbnails_folder;
    if (!scratch_instance_folder.isEmpty()) {
        remove_scratch_tree(temp_thumbnails_folder);
        locked = std::exchange(scratch_instance_folder, QString());
    }
    remove_scratch_tree(locked, QLatin1String(SCRATCH_LOCK_NAME));
    scratch_lock.reset();
    // Empty by now, unless an instance that has just started holds it already.
    QDir().rmdir(locked);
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
