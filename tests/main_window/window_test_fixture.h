#pragma once

#include "analytics/analytics_core.h"
#include "app_version.h"
#include "main_window.h"
#include "registry_store/registry_store.h"
#include "registry_store/user_registry.h"

#include "http_test_server.h"
#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QStringList>
#include <QtTest/QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace test_support {

// A working folder of its own and the analytics component sending to a loopback server, with a
// stored identity so that no first-start lookup is made. Usage events are read from the server.
// Closes a window without its close lines (event sends, the stopped analytics thread) in the log.
inline void closeQuietly(QWidget &window)
{
    OutputCapture quiet;
    window.close();
}

class WindowTestFixture
{
public:
    explicit WindowTestFixture(const QString &userId = QStringLiteral("dXNlcg=="))
    {
        user_registry::set_root(dir.filePath(QStringLiteral("registry.ini")));
        OutputCapture quiet;
        write_registry_value(QStringLiteral("Software\\HalvekSoftware"), QStringLiteral("user_id"), userId);
        write_registry_value(QStringLiteral("Software\\HalvekSoftware"), QStringLiteral("client_id"),
                             QStringLiteral("Y2xpZW50"));
        ScriptedReply collected;
        collected.status = 204;
        server.setReply("/mp/collect", collected);
        startAnalytics();
    }

    // Starts the analytics thread with its events going to this fixture's server; again after a
    // stop_event_loop() too.
    void startAnalytics()
    {
        AnalyticsEndpoints endpoints;
        endpoints.collection_url = server.url(QStringLiteral("/mp/collect"));
        endpoints.api_secret = QStringLiteral("secret");
        endpoints.measurement_id = QStringLiteral("G-TEST");
        endpoints.public_ip_url = HttpTestServer::closedPortUrl();
        endpoints.identity_webhook_url = HttpTestServer::closedPortUrl();
        OutputCapture quiet;
        initialize_analytics(endpoints);
    }

    ~WindowTestFixture()
    {
        {
            OutputCapture quiet;
            stop_event_loop();
        }
        user_registry::set_root(QString());
    }

    // Names of the usage events received so far, in order of arrival.
    QStringList eventNames() const
    {
        QStringList names;
        for (const RecordedRequest &request : server.requestsTo("/mp/collect")) {
            const auto body = nlohmann::json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
            if (body.is_discarded() || !body.contains("events"))
                continue;
            for (const auto &event : body["events"])
                names << QString::fromStdString(event.value("name", std::string()));
        }
        return names;
    }

    // Waits until `count` events have arrived in all.
    bool waitForEvents(qsizetype count) const
    {
        const QDeadlineTimer deadline(5000);
        while (eventNames().size() < count) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    // Builds the window with its lines on standard output caught.
    std::unique_ptr<MainWindow> makeWindow()
    {
        OutputCapture quiet;
        return std::make_unique<MainWindow>(QString::fromLatin1(APP_VERSION));
    }

    TempWorkDir dir;
    HttpTestServer server;
};

} // namespace test_support
