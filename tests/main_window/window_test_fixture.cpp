/*
 * Sets up the world a main window test runs in and reads back what the window did. The constructor
 * moves the registry root into the working folder, stores an identity there, scripts the server's
 * reply and then starts analytics, so the sender finds all of it in place; the destructor stops
 * the sender before it resets the root. Events are not kept here: each query parses the server's
 * recorded requests anew, and waiting for events is polling that count. The free functions watch
 * for widgets from a timer, read the tool tip and rerun a test function on an Xvfb display.
 */
#include "window_test_fixture.h"

#include "analytics/analytics_core.h"
#include "app_version.h"
#include "registry_store/registry_store.h"
#include "registry_store/user_registry.h"

#include "xvfb_display.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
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
    // The root has to move before the two writes below, which are meant for this test's own file.
    user_registry::set_root(dir.filePath(QStringLiteral("registry.ini")));
    OutputCapture quiet;
    write_registry_value(QStringLiteral("Software\\HalvekSoftware"), QStringLiteral("user_id"), userId);
    write_registry_value(QStringLiteral("Software\\HalvekSoftware"), QStringLiteral("client_id"),
                         QStringLiteral("Y2xpZW50"));
    // The reply is scripted before startAnalytics(), so the first event sent already gets it; 204
    // is a success without a body.
    ScriptedReply collected;
    collected.status = 204;
    server.setReply("/mp/collect", collected);
    startAnalytics();
}

WindowTestFixture::~WindowTestFixture()
{
    {
        // The inner block ends the capture once the loop has stopped. The members go after the
        // destructor's body, the server first and then the folder, so both still exist while the
        // sender ends.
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
    // The two lookups get a closed port, so one that is made after all fails on this machine and
    // reaches no real service.
    endpoints.public_ip_url = HttpTestServer::closedPortUrl();
    endpoints.identity_webhook_url = HttpTestServer::closedPortUrl();
    OutputCapture quiet;
    initialize_analytics(endpoints);
}

QList<nlohmann::json> WindowTestFixture::eventsOf(const RecordedRequest &request)
{
    QList<nlohmann::json> events;
    // The last argument turns exceptions off: a body that is not JSON comes back as discarded and
    // counts as no events. The order of the tests below matters, because a constant JSON object
    // must not be indexed with a key it lacks.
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
    // An event without a name adds an empty string, so this list stays as long as events() and can
    // serve as the count.
    for (const nlohmann::json &event : events())
        names << QString::fromStdString(event.value("name", std::string()));
    return names;
}

bool WindowTestFixture::waitForEvents(qsizetype count) const
{
    // The count is the total since the fixture started, so two more after three means 5. It is
    // tested before the deadline, so an event that came during the last wait still counts; qWait
    // keeps the event loop running meanwhile.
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
    // On the heap, since the polling outlives this call; the application as parent deletes it if
    // no poll ever ends it.
    auto *poll = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, clock, find = std::move(find), act = std::move(act), timeout_ms, act_on_timeout] {
                         // Looked for before the clock is read, so a widget found on a late poll
                         // still wins over the timeout.
                         QWidget *widget = find();
                         const bool expired = clock->elapsed() > timeout_ms;
                         if (!widget && !expired)
                             return;
                         // Stopped before act runs: act may open an event loop of its own, in
                         // which the timer would fire again and act a second time.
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
        // Qt's tip label is a private class derived from QLabel, so it is known by its object
        // name; a hidden one may linger and is passed over.
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
            auto *label = static_cast<QLabel *>(widget);
            return {true, label->text(), widget->pos(), widget->frameGeometry(), label};
        }
    }
    return {};
}

QPoint tipPositionAbove(QWidget *control, const QString &text)
{
    QToolTip::hideText();
    if (auto *window = qobject_cast<MainWindow *>(control->window()))
        window->show_tooltip(control, text);
    const QPoint pos = currentTip().pos;
    QToolTip::hideText();
    return pos;
}

QRect screenRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void runOnXvfb(int rows, bool *done, const QStringList &scales)
{
    *done = QGuiApplication::platformName() != QLatin1String("xcb");
    if (!*done)
        return;
    // Every row runs in the first row's run.
    static QSet<QByteArray> ran;
    // A function with three rows comes here three times: the first call runs all rows in the
    // child, the other two skip. The name is noted before the display is tried, so a missing Xvfb
    // is not tried again for each row.
    const QByteArray function(QTest::currentTestFunction());
    if (ran.contains(function))
        QSKIP("all rows run at once under Xvfb, with the first");
    ran.insert(function);
    XvfbDisplay display;
    if (!display.isValid())
        QSKIP(qPrintable(display.error()));
    // The open bracket at the end keeps a function from matching a longer name that starts the
    // same.
    const QByteArray passed = "PASS   : " + QByteArray(QTest::testObject()->metaObject()->className()) + "::"
        + function + "(";
    const QByteArray saved = qgetenv("QT_SCALE_FACTOR");
    const bool was_set = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    for (const QString &scale : scales.isEmpty() ? QStringList{QString()} : scales) {
        // Read by Qt only when an application starts: this one's is long made.
        if (scale.isEmpty() && was_set)
            qputenv("QT_SCALE_FACTOR", saved);
        else if (scale.isEmpty())
            qunsetenv("QT_SCALE_FACTOR");
        else
            qputenv("QT_SCALE_FACTOR", scale.toLatin1());
        QByteArray output;
        const bool ok = display.runThisProgram({QString::fromLatin1(function)}, 240000, &output);
        // Put back before the checks, because a failing QVERIFY2 returns from here at once.
        if (was_set)
            qputenv("QT_SCALE_FACTOR", saved);
        else
            qunsetenv("QT_SCALE_FACTOR");
        const QByteArray at = scale.isEmpty() ? QByteArray() : "at the scale " + scale.toLatin1() + ":\n";
        QVERIFY2(ok, (at + output).constData());
        // A skipped row does not make the exit status a failure, so the passes are counted as
        // well.
        QVERIFY2(output.count(passed) == rows, (at + output).constData());
    }
}

// At a pixel ratio of 1.5 the point (10, 20) becomes (15, 30). A missing or crashed xdotool gives
// a negative result and so false.
bool pointerClick(const QWidget &window, QPoint at)
{
    // The X server counts in its own pixels, a scaled window in larger ones.
    const QPoint native = (QPointF(at) * window.devicePixelRatio()).toPoint();
    // --sync would wait for ever when the pointer is already there.
    return QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window.winId()),
                              QString::number(native.x()), QString::number(native.y()), QStringLiteral("click"),
                              QStringLiteral("1")})
        == 0;
}

} // namespace test_support
