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

namespace {

// Qt hides a tip on every Leave event and every change of focus or activation anywhere in the
// program, besides the user's own clicks, wheel and keys. A refusal follows a click that often
// switches the page under the pointer, or activates the window, so the tip went before it was
// read. For its first seconds a refusal tip is kept through those; the user's own acts, an
// explicit hide and the tip's own time end it as usual.
class RefusalTipKeeper : public QObject
{
public:
    static constexpr int keep_ms = 4000;

    explicit RefusalTipKeeper(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("refusal_tip_keeper"));
    }
    ~RefusalTipKeeper() override { release(); }

    // Takes over the hiding rules of the tip just shown.
    void keep()
    {
        release();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
                _label = qobject_cast<QLabel *>(widget);
        }
        if (!_label)
            return;
        _tip = _label;
        _text = _label->text();
        // The tip's own filter on the application sees every event; this one stands in for it.
        qApp->removeEventFilter(_tip);
        qApp->installEventFilter(this);
        _until.start(keep_ms, this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once hidden the tip is Qt's again; it is hidden before it is deleted, so the label is
        // never read while it is being destroyed.
        if (!_tip || (watched == _tip && event->type() == QEvent::Hide) || _label->text() != _text) {
            release();
            return false;
        }
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress: {
            QObject *tip = _tip;
            release();
            return tip->eventFilter(watched, event);
        }
        default:
            return _tip->eventFilter(watched, event);
        }
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == _until.timerId())
            release();
    }

private:
    void release()
    {
        _until.stop();
        if (qApp)
            qApp->removeEventFilter(this);
        if (_tip && qApp)
            qApp->installEventFilter(_tip);
        _tip = nullptr;
        _label = nullptr;
    }

    QPointer<QObject> _tip;
    QLabel *_label = nullptr;
    QString _text;
    QBasicTimer _until;
};

} // namespace

void MainWindow::show_tooltip(QWidget *widget, const QString &message)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(0, -widget->height())), message, widget);
    auto *keeper = findChild<RefusalTipKeeper *>(QStringLiteral("refusal_tip_keeper"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new RefusalTipKeeper(this);
    keeper->keep();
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
