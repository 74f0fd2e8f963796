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

#include <QtCore/QBasicTimer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace {

bool is_link(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

// A scratch path is ours to use when nothing is there yet or a real folder we may write into is;
// a link never is, wherever it points: its target is someone else's.
bool usable_scratch_path(const QString &path)
{
    const QFileInfo info(path);
    return !is_link(info) && (!info.exists() || (info.isDir() && info.isWritable()));
}

// True when `path` exists afterwards as a real folder we may write into.
bool make_scratch_folder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QFileInfo info(path);
    return !is_link(info) && info.isDir() && info.isWritable();
}

void remove_entry(const QFileInfo &entry);

// Removes what `folder` holds and then the folder, never following a link: a link is removed as
// a link. A path that is a link or no folder is left alone, and so is an entry named `kept`.
// What cannot be removed (a file another program holds open) stays.
void remove_scratch_tree(const QString &folder, const QString &kept = {})
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || is_link(info) || !info.isDir())
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (kept.isEmpty() || entry.fileName() != kept)
            remove_entry(entry);
    }
    QDir().rmdir(folder);
}

void remove_entry(const QFileInfo &entry)
{
    const QString path = entry.filePath();
    if (is_link(entry)) {
        // Windows keeps a link to a folder as a folder entry of its own.
        if (!QFile::remove(path))
            QDir().rmdir(path);
    } else if (entry.isDir()) {
        remove_scratch_tree(path);
    } else if (!QFile::remove(path)) {
        // A read-only file: Windows refuses to remove it as it stands.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteUser);
        QFile::remove(path);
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
    if (in_time)
        return;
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
    const auto use_base = [this](const QString &base) {
        const QDir dir(base);
        temp_photos_folder = dir.filePath(QStringLiteral("temp_photos"));
        temp_thumbnails_folder = dir.filePath(QStringLiteral("temp_thumbnails"));
        return usable_scratch_path(temp_photos_folder) && usable_scratch_path(temp_thumbnails_folder)
            && make_scratch_folder(temp_photos_folder) && make_scratch_folder(temp_thumbnails_folder);
    };
    // An installed program's folder is not ours to write into: the per-user cache serves instead.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (use_base(QCoreApplication::applicationDirPath()) || (!cache.isEmpty() && use_base(cache))) {
        auto lock = std::make_unique<QLockFile>(QDir(temp_thumbnails_folder).filePath(QLatin1String(SCRATCH_LOCK_NAME)));
        // Only a lock whose owner has ended is stale, however long the owner has been running.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            scratch_lock = std::move(lock);
            return;
        }
    }
    // Another instance uses those folders: this one gets folders of its own, so that neither
    // removes the other's preview.
    if (!cache.isEmpty() && QDir().mkpath(cache)) {
        QTemporaryDir instance(
            QDir(cache).filePath(QStringLiteral("scratch-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
        instance.setAutoRemove(false);
        if (instance.isValid()) {
            if (use_base(instance.path())) {
                scratch_instance_folder = instance.path();
                return;
            }
            remove_scratch_tree(instance.path());
        }
    }
    throw std::runtime_error(
        QStringLiteral("the scratch folder %1 cannot be created").arg(QDir::toNativeSeparators(temp_photos_folder))
            .toStdString());
}

void MainWindow::remove_scratch_folders()
{
    // Only folders this window holds: once it has let go, they may be another instance's.
    if (scratch_lock) {
        remove_scratch_tree(temp_photos_folder);
        remove_scratch_tree(temp_thumbnails_folder, QLatin1String(SCRATCH_LOCK_NAME));
        scratch_lock.reset();
        // Empty by now, unless an instance that has just started holds it already.
        QDir().rmdir(temp_thumbnails_folder);
    } else if (!scratch_instance_folder.isEmpty()) {
        remove_scratch_tree(temp_photos_folder);
        remove_scratch_tree(temp_thumbnails_folder);
        remove_scratch_tree(scratch_instance_folder);
        scratch_instance_folder.clear();
    }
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
