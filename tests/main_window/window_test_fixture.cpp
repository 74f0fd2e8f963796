#include "window_test_fixture.h"

#include "analytics/analytics_core.h"
#include "app_version.h"
#include "registry_store/registry_store.h"
#include "registry_store/user_registry.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QImageReader>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>

namespace test_support {

void closeQuietly(QWidget &window)
{
    OutputCapture quiet;
    window.close();
}

WindowTestFixture::WindowTestFixture(const QString &userId)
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

WindowTestFixture::~WindowTestFixture()
{
    {
        OutputCapture quiet;
        stop_event_loop();
    }
    user_registry::set_root(QString());
}

void WindowTestFixture::startAnalytics()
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

QList<nlohmann::json> WindowTestFixture::eventsOf(const RecordedRequest &request)
{
    QList<nlohmann::json> events;
    const auto body = nlohmann::json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
    if (!body.is_discarded() && body.contains("events") && body["events"].is_array()) {
        for (const auto &event : body["events"])
            events.append(event);
    }
    return events;
}

QList<nlohmann::json> WindowTestFixture::events() const
{
    QList<nlohmann::json> all;
    for (const RecordedRequest &request : server.requestsTo("/mp/collect"))
        all.append(eventsOf(request));
    return all;
}

QStringList WindowTestFixture::eventNames() const
{
    QStringList names;
    for (const nlohmann::json &event : events())
        names << QString::fromStdString(event.value("name", std::string()));
    return names;
}

bool WindowTestFixture::waitForEvents(qsizetype count) const
{
    const QDeadlineTimer deadline(5000);
    while (eventNames().size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

std::unique_ptr<MainWindow> WindowTestFixture::makeWindow()
{
    OutputCapture quiet;
    return std::make_unique<MainWindow>(QString::fromLatin1(APP_VERSION));
}

void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act, int timeout_ms,
               bool act_on_timeout)
{
    auto *poll = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, clock, find = std::move(find), act = std::move(act), timeout_ms, act_on_timeout] {
                         QWidget *widget = find();
                         const bool expired = clock->elapsed() > timeout_ms;
                         if (!widget && !expired)
                             return;
                         poll->stop();
                         poll->deleteLater();
                         if (widget || act_on_timeout)
                             act(widget);
                     });
    poll->start();
}

QString md5Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

bool decodes(const QString &path)
{
    QImageReader reader(path);
    return !reader.read().isNull();
}

Tip currentTip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return {true, static_cast<QLabel *>(widget)->text(), widget->pos()};
    }
    return {};
}

QPoint tipPositionAbove(QWidget *control, const QString &text)
{
    QToolTip::hideText();
    QToolTip::showText(control->mapToGlobal(QPoint(0, -control->height())), text, control);
    const QPoint pos = currentTip().pos;
    QToolTip::hideText();
    return pos;
}

} // namespace test_support
