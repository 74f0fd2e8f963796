#include "analytics/analytics_core.h"
#include "startup.h"

#include <QtWidgets/QApplication>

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
    initialize_analytics(analytics_endpoints(endpoints));

    if (update_accepted(UPDATE_CHECK_URL(endpoints)) && start_updater()) {
        stop_event_loop();
        return 0;
    }

    // The main window comes here; closing it stops the analytics thread.
    stop_event_loop();
    return 0;
}
