#include "analytics/analytics_core.h"
#include "console_line.h"
#include "main_window.h"
#include "photo_processing/photo_limits.h"
#include "scratch_folders.h"
#include "startup.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <exception>
#include <memory>

#ifndef Q_OS_WIN
#include <csignal>
#endif

int main(int argc, char *argv[])
{
#ifndef Q_OS_WIN
    // A closed reader of our output (`glimmerane | head`) must only fail the write, not end us.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    reopen_missing_standard_streams();

    // The blocking identity and manifest requests need Qt's event loop, so the application
    // object comes first.
    QtArguments qt_arguments(argc > 0 ? argv[0] : nullptr);
    QApplication app(qt_arguments.argc, qt_arguments.argv);

    const Endpoints &endpoints = app_endpoints();
    // A server that takes our requests and never answers must not keep the window away for long.
    const QDeadlineTimer network_deadline(STARTUP_NETWORK_TIME_LIMIT);
    initialize_analytics(analytics_endpoints(endpoints), network_deadline);

    if (update_accepted(UPDATE_CHECK_URL(endpoints), network_deadline) && start_updater()) {
        stop_event_loop();
        return 0;
    }

    allow_large_photos();
    std::unique_ptr<MainWindow> window;
    try {
        window = std::make_unique<MainWindow>(QString::fromLatin1(APP_VERSION));
    } catch (const ScratchFolderError &e) {
        // Without a scratch folder there is no window: the user is told why, not left guessing.
        print_error_line(e.message());
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка запуска"), e.message(), QMessageBox::Ok);
        // The path is the user's: never rendered as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        stop_event_loop();
        return 1;
    } catch (const std::exception &e) {
        print_error_line(QStringLiteral("The main window cannot be opened: ") + QString::fromLocal8Bit(e.what()));
        stop_event_loop();
        return 1;
    } catch (...) {
        print_error_line(QStringLiteral("The main window cannot be opened."));
        stop_event_loop();
        return 1;
    }
    window->show();
    app.exec();
    // Closing the window has stopped the analytics thread already; this only covers a loop that
    // ended otherwise. The window is released next, once its running jobs have ended.
    stop_event_loop();
    return 0;
}
