/*
 * Runs the analytics module end to end against a local HTTP server and a temporary registry file,
 * then checks the printed lines, the stored values and the requests the server recorded. A test
 * scripts the replies and stores an identity or leaves the registry empty, then calls
 * initialize_analytics, which reads both, so that setup has to come first. Events follow, and
 * stop_event_loop ends the run by waiting, within a bound, for what is pending. The registry root
 * and the event loop are reached through free functions rather than objects, so init and cleanup
 * set and reset them around each data row.
 */
#include "analytics/analytics_core.h"
#include "registry_store/registry_store.h"
#include "registry_store/user_registry.h"

#include "http_test_server.h"
#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QTest>

#include <sys/resource.h>

using namespace test_support;

namespace {

const QString KEY = QStringLiteral("Software\\HalvekSoftware");
// Printed when a registry read finds nothing. A first start shows it twice, once for user_id and
// once for client_id, before any request is made.
const QString MISSING = QStringLiteral("The key or value does not exist");
// Printed once for each failed request, identity lookups and events alike, and also when an
// address is not set and nothing is sent at all.
const QString NETWORK_ERROR =
    QStringLiteral("Error sending an event. Please check internet connection and try again later.");
// The last line a stop prints. A second stop prints nothing.
const QString STOPPED = QStringLiteral("Event loop and thread have been stopped.");
// Used both to build the webhook address and to script its reply, so the two cannot drift apart.
const QByteArray WEBHOOK_PATH = "/hooks/0123456789abcdefghijklmnopqrstuv";

// Encodes the UTF-8 bytes of the text. A user_id made from the public address is this encoding
// itself, in the registry and in events; a client_id is encoded only in the registry and travels
// plain.
QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// The peak resident size of the process, which Linux reports in KiB. It is a high-water mark that
// never falls, so the difference of two readings shows growth beyond the earlier peak, not what is
// in use now.
long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The line a registry write prints, holding the value as stored: for client_id that is the encoded
// form.
QString wrote(const QString &value)
{
    return QStringLiteral("Successfully wrote value '") + value + QLatin1Char('\'');
}

// "closed" stands for a service that cannot be reached.
ScriptedReply scripted(const QByteArray &body, int status = 200)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

} // namespace

// Qt Test calls init before and cleanup after every data row, so rows share neither registry nor
// server. A slot ending in _data fills the table for the slot of the same name.
class TestAnalyticsCore : public QObject
{
    Q_OBJECT

private:
    // Holds the registry file, so it has to outlive the registry root that points into it.
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<HttpTestServer> m_server;

    // Needs the server that init creates. Passing false swaps an address for one on a closed port,
    // which gives a failed request without a scripted reply. The result is a copy, so a test can
    // change single fields before initializing.
    AnalyticsEndpoints endpoints(bool ipOnline = true, bool hookOnline = true) const
    {
        AnalyticsEndpoints e;
        e.collection_url = m_server->url(QStringLiteral("/mp/collect"));
        e.api_secret = QStringLiteral("Ab3-def456ghi789jkl012");
        e.measurement_id = QStringLiteral("G-AB12CD34EF");
        e.public_ip_url = ipOnline ? m_server->url(QStringLiteral("/ip")) : HttpTestServer::closedPortUrl();
        e.identity_webhook_url = hookOnline ? m_server->url(QString::fromLatin1(WEBHOOK_PATH))
                                            : HttpTestServer::closedPortUrl();
        // Has to stay above the 1.5 s replies of stopWaitsForEveryPendingSend, or those sends
        // would count as failed. Tests that need a longer or shorter wait overwrite it.
        e.request_time_limit = std::chrono::seconds(2);
        return e;
    }

    // Call it before initialize_analytics, which reads these values. The client id is taken
    // already encoded so that a test can also store one that does not decode. The capture keeps
    // the lines of the writes out of a later comparison.
    void storeIdentity(const QString &userId, const QString &clientIdEncoded)
    {
        OutputCapture quiet;
        write_registry_value(KEY, QStringLiteral("user_id"), userId);
        write_registry_value(KEY, QStringLiteral("client_id"), clientIdEncoded);
    }

    // An absent value comes back as an empty optional, which does not equal any string, not even
    // an empty one, so comparing the result also proves that the value was written.
    std::optional<QString> stored(const QString &name)
    {
        OutputCapture quiet;
        return get_registry_value(KEY, name);
    }

    // Sends one event and returns the body that reached the collection endpoint.
    QByteArray sentBody(const QString &name, const EventParams &params)
    {
        // The count before sending is the index of the new request: with 3 recorded, the helper
        // waits for a fourth and reads index 3. This holds only while no other request is on its
        // way.
        const qsizetype before = m_server->requests().size();
        send_analytics_event(name, params);
        // On a timeout the body is empty, so the caller's comparison fails instead of reading past
        // the end of the list.
        if (!m_server->waitForRequests(int(before) + 1))
            return {};
        return m_server->requests().at(before).body;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempWorkDir>();
        // Has to come before any registry access, so that tests read and write this file alone.
        user_registry::set_root(m_dir->filePath(QStringLiteral("registry.ini")));
        m_server = std::make_unique<HttpTestServer>();
        // The default answer to events: success with no body. Tests that need a slow, huge or
        // silent collection endpoint replace it.
        m_server->setReply("/mp/collect", scripted("", 204));
    }

    // Also runs after a failed check, which leaves the test function early, so it cannot rely on
    // the test having stopped the loop. The loop stops while the server still exists, so pending
    // sends can finish, and the registry root is reset before its directory goes.
    void cleanup()
    {
        {
            OutputCapture quiet;
            stop_event_loop();
        }
        m_server.reset();
        user_registry::set_root(QString());
        m_dir.reset();
    }

    // Each row pairs the two identity answers with the ids that must result. If the address lookup
    // fails, user_id becomes a fixed marker; if the webhook gives no usable id, client_id takes
    // the value of user_id.
    void identityIsMadeOnFirstStart_data()
    {
        QTest::addColumn<bool>("ipOnline");
        QTest::addColumn<QByteArray>("ipAnswer");
        QTest::addColumn<bool>("hookOnline");
        QTest::addColumn<int>("hookStatus");
        QTest::addColumn<QByteArray>("hookAnswer");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QStringList>("hookLines");   // between the user_id lines and "Got client_id"

        const QString ipUser = b64(QStringLiteral("203.0.113.7"));
        const QString status200 = QStringLiteral("Identity webhook answered with HTTP status 200");
        QTest::newRow("online") << true << QByteArray(R"({"ip":"203.0.113.7"})") << true << 200
                                << QByteArray(R"({"client_id":"1234.5678"})") << ipUser
                                << QStringLiteral("1234.5678") << QStringList{status200, QStringLiteral("1234.5678")};
        // Only the webhook's error line is listed here; the test adds the one for the address
        // lookup itself.
        QTest::newRow("offline") << false << QByteArray() << false << 0 << QByteArray()
                                 << QStringLiteral("ip_request_failed") << QStringLiteral("ip_request_failed")
                                 << QStringList{NETWORK_ERROR};
        // The empty id is still printed, hence the blank line, and then replaced by user_id. Since
        // user_id is already encoded, the registry ends up with a client_id that is encoded twice.
        QTest::newRow("empty client id") << true << QByteArray(R"({"ip":"203.0.113.7"})") << true << 200
                                         << QByteArray(R"({"client_id":""})") << ipUser << ipUser
                                         << QStringList{status200, QString()};
        // A number in place of the address counts as a failed lookup, yet the webhook is still
        // asked and its client id is used.
        QTest::newRow("ip not a string") << true << QByteArray(R"({"ip":7})") << true << 200
                                         << QByteArray(R"({"client_id":"c"})") << QStringLiteral("ip_request_failed")
                                         << QStringLiteral("c") << QStringList{status200, QStringLiteral("c")};
        // A numeric client_id is accepted and turned into the text 42. The 201 status is printed
        // but does not decide whether the answer counts.
        QTest::newRow("ip answer not json, status ignored")
            << true << QByteArray("<html>") << true << 201 << QByteArray(R"({"client_id":42})")
            << QStringLiteral("ip_request_failed") << QStringLiteral("42")
            << QStringList{QStringLiteral("Identity webhook answered with HTTP status 201"), QStringLiteral("42")};
        // Here the body is what fails, as it is not JSON: the status line comes first, then the
        // error, and client_id falls back to user_id.
        QTest::newRow("webhook error page") << true << QByteArray(R"({"ip":"203.0.113.7"})") << true << 500
                                            << QByteArray("Internal error") << ipUser << ipUser
                                            << QStringList{QStringLiteral("Identity webhook answered with HTTP status 500"),
                                                           NETWORK_ERROR};
    }

    void identityIsMadeOnFirstStart()
    {
        QFETCH(bool, ipOnline);
        QFETCH(QByteArray, ipAnswer);
        QFETCH(bool, hookOnline);
        QFETCH(int, hookStatus);
        QFETCH(QByteArray, hookAnswer);
        QFETCH(QString, userId);
        QFETCH(QString, clientId);
        QFETCH(QStringList, hookLines);
        // In the offline row these replies are never asked for, because both addresses lead to a
        // closed port.
        m_server->setJsonReply("/ip", ipAnswer);
        m_server->setJsonReply(WEBHOOK_PATH, hookAnswer, hookStatus);

        OutputCapture out;
        initialize_analytics(endpoints(ipOnline, hookOnline));
        // The whole output in order. The offline row gives eight lines: two missing values, the
        // lookup error, the user_id pair, the webhook error and the client_id pair.
        QStringList expected{MISSING, MISSING};
        if (userId == QLatin1String("ip_request_failed"))
            expected << NETWORK_ERROR;
        expected << QStringLiteral("Got user_id ") + userId << wrote(userId) << hookLines
                 << QStringLiteral("Got client_id ") + clientId << wrote(b64(clientId));
        QCOMPARE(out.lines(), expected);
        QCOMPARE(user_id(), userId);
        QCOMPARE(stored(QStringLiteral("user_id")), userId);
        QCOMPARE(stored(QStringLiteral("client_id")), b64(clientId));

        // The two online flags change together in the table, so this one also guards the webhook
        // checks.
        if (ipOnline) {
            const QList<RecordedRequest> ip = m_server->requestsTo("/ip");
            QCOMPARE(ip.size(), 1);
            QCOMPARE(ip[0].method, QByteArray("GET"));
            QCOMPARE(ip[0].query(), QByteArray("format=json"));
            const QList<RecordedRequest> hook = m_server->requestsTo(WEBHOOK_PATH);
            QCOMPARE(hook.size(), 1);
            QCOMPARE(hook[0].method, QByteArray("POST"));
            // The webhook receives the final user_id, which is the failure marker when the lookup
            // failed. The lookup therefore has to finish before the webhook is called.
            QCOMPARE(hook[0].body, QStringLiteral(R"({"user_id":"%1"})").arg(userId).toUtf8());
        }
        // A prefix is enough here: it shows that events carry the plain client id, not the stored
        // encoding.
        QVERIFY(sentBody(QStringLiteral("app_opened"), {}).startsWith(
            QStringLiteral(R"({"client_id":"%1","user_id":"%2")").arg(clientId, userId).toUtf8()));
        stop_event_loop();
    }

    void oversizedIdentityAnswersCountAsFailed_data()
    {
        QTest::addColumn<QByteArray>("paddedPath");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("clientId");
        const QString ipUser = b64(QStringLiteral("203.0.113.7"));
        // Only the address lookup fails; the webhook still supplies its own client id.
        QTest::newRow("public ip") << QByteArray("/ip") << QStringLiteral("ip_request_failed") << QStringLiteral("c");
        QTest::newRow("webhook") << WEBHOOK_PATH << ipUser << ipUser;
    }

    void oversizedIdentityAnswersCountAsFailed()
    {
        QFETCH(QByteArray, paddedPath);
        QFETCH(QString, userId);
        QFETCH(QString, clientId);
        m_server->setJsonReply("/ip", R"({"ip":"203.0.113.7"})");
        m_server->setJsonReply(WEBHOOK_PATH, R"({"client_id":"c"})");
        // Sound answers padded with the whitespace JSON allows: only their size is wrong.
        ScriptedReply padded = scripted(paddedPath == "/ip" ? R"({"ip":"203.0.113.7"})" : R"({"client_id":"c"})");
        // 64 MiB of padding after a valid answer, so a parser that read everything would accept
        // it.
        padded.trailingSpaces = 64 * 1024 * 1024;
        m_server->setReply(paddedPath, padded);

        OutputCapture out;
        initialize_analytics(endpoints());
        QStringList expected{MISSING, MISSING};
        if (paddedPath == "/ip")
            expected << NETWORK_ERROR;
        expected << QStringLiteral("Got user_id ") + userId << wrote(userId);
        // An oversized webhook answer prints no status line, unlike the HTTP 500 row above, which
        // prints one before its error.
        if (paddedPath == "/ip")
            expected << QStringLiteral("Identity webhook answered with HTTP status 200") << clientId;
        else
            expected << NETWORK_ERROR;
        expected << QStringLiteral("Got client_id ") + clientId << wrote(b64(clientId));
        QCOMPARE(out.lines(), expected);
    }

    void unreadEventAnswersAreNotKept()
    {
        storeIdentity(QStringLiteral("U"), b64(QStringLiteral("C")));
        ScriptedReply huge = scripted("");
        // Twice the 128 MiB of growth allowed below, so keeping the whole answer would fail the
        // check.
        huge.trailingSpaces = 256LL * 1024 * 1024;
        m_server->setReply("/mp/collect", huge);
        AnalyticsEndpoints e = endpoints();
        // The usual 2 s might cut the large transfer short and turn it into a failed send.
        e.request_time_limit = std::chrono::minutes(2);
        OutputCapture out;
        initialize_analytics(e);
        // Read after initialization, so that memory used by starting up does not count as growth.
        const long peakBefore = peakMemoryKiB();
        send_analytics_event(QStringLiteral("app_opened"));
        // Waits for the pending send, so that the second reading covers the transfer.
        stop_event_loop();
        const long grownMiB = (peakMemoryKiB() - peakBefore) / 1024;
        // The answer still counts as sent, but none of it was kept.
        QCOMPARE(out.lines().size(), 2);
        QVERIFY2(out.lines().constFirst().startsWith(QStringLiteral(R"({"client_id":"C")")),
                 qPrintable(out.lines().constFirst()));
#ifndef __SANITIZE_ADDRESS__   // AddressSanitizer holds freed memory back, so the peak says nothing there
        QVERIFY2(grownMiB < 128, qPrintable(QString::number(grownMiB)));
#else
        Q_UNUSED(grownMiB);
#endif
    }

    void storedIdentityIsUsedWithoutRequests_data()
    {
        QTest::addColumn<QString>("storedUser");
        QTest::addColumn<QString>("storedClient");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("both stored") << QStringLiteral("MTI3LjAuMC4x") << b64(QStringLiteral("cid.1"))
                                     << QStringLiteral("cid.1") << QStringList();
        // A failed lookup is remembered: later starts use the marker and do not ask again.
        QTest::newRow("failed ip kept for good") << QStringLiteral("ip_request_failed")
                                                 << b64(QStringLiteral("ip_request_failed"))
                                                 << QStringLiteral("ip_request_failed") << QStringList();
        // A stored empty value is not a missing one: it causes no request and no fallback.
        QTest::newRow("empty values used as they are") << QString() << QString() << QString() << QStringList();
    }

    void storedIdentityIsUsedWithoutRequests()
    {
        QFETCH(QString, storedUser);
        QFETCH(QString, storedClient);
        QFETCH(QString, clientId);
        QFETCH(QStringList, lines);
        storeIdentity(storedUser, storedClient);

        OutputCapture out;
        initialize_analytics(endpoints());
        // Reading values that exist prints nothing, so the expected list is empty in every row.
        QCOMPARE(out.lines(), lines);
        QCOMPARE(user_id(), storedUser);
        QVERIFY(m_server->requests().isEmpty());
        // Compared in full, byte for byte. The user id appears twice, at the top level and among
        // the event parameters.
        QCOMPARE(sentBody(QStringLiteral("app_opened"), {}),
                 QStringLiteral(R"({"client_id":"%1","user_id":"%2","events":[{"name":"app_opened","params":)"
                                R"({"app_name":"QAV","app_version":"1.2.0","user_id":"%2"}}]})")
                     .arg(clientId, storedUser)
                     .toUtf8());
        stop_event_loop();
    }

    // A client id that does not decode is treated as missing and replaced, while the stored
    // user_id stays in use, so only the webhook is asked.
    void undecodableStoredClientIdIsMadeAgain()
    {
        storeIdentity(QStringLiteral("dXNlcg=="), QStringLiteral("not base64!"));
        m_server->setJsonReply(WEBHOOK_PATH, R"({"client_id":"fresh"})");
        OutputCapture out;
        initialize_analytics(endpoints());
        QVERIFY(m_server->requestsTo("/ip").isEmpty());
        QCOMPARE(m_server->requestsTo(WEBHOOK_PATH).size(), 1);
        QVERIFY(out.lines().contains(QStringLiteral("Got client_id fresh")));
        QCOMPARE(stored(QStringLiteral("client_id")), b64(QStringLiteral("fresh")));
    }

    // The three built-in parameters come first, then the caller's in the order given. A caller's
    // parameter with a built-in name replaces the value but keeps the built-in position.
    void requestBodyKeepsItsMemberOrder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<EventParams>("params");
        QTest::addColumn<QString>("eventParams");
        const QString base = QStringLiteral(R"("app_name":"QAV","app_version":"1.2.0","user_id":"U")");
        QTest::newRow("no parameters") << QStringLiteral("app_closed") << EventParams{} << base;
        QTest::newRow("count comes fourth")
            << QStringLiteral("photo_added_to_list") << EventParams{{QStringLiteral("count"), QStringLiteral("3")}}
            << base + QStringLiteral(R"(,"count":"3")");
        QTest::newRow("app_name replaced in place")
            << QStringLiteral("refferal_button_clicked") << EventParams{{QStringLiteral("app_name"), QStringLiteral("X")}}
            << QStringLiteral(R"("app_name":"X","app_version":"1.2.0","user_id":"U")");
        // zeta stays ahead of alpha, so a container that sorts its keys, as QJsonObject does,
        // would fail this row.
        QTest::newRow("caller order, user_id replaced in place")
            << QStringLiteral("e") << EventParams{{QStringLiteral("zeta"), QStringLiteral("1")},
                                                   {QStringLiteral("user_id"), QStringLiteral("V")},
                                                   {QStringLiteral("alpha"), QStringLiteral("a b")}}
            << QStringLiteral(R"("app_name":"QAV","app_version":"1.2.0","user_id":"V","zeta":"1","alpha":"a b")");
    }

    void requestBodyKeepsItsMemberOrder()
    {
        QFETCH(QString, name);
        QFETCH(EventParams, params);
        QFETCH(QString, eventParams);
        storeIdentity(QStringLiteral("U"), b64(QStringLiteral("C")));
        {
            OutputCapture quiet;
            initialize_analytics(endpoints());
        }
        OutputCapture out;
        // The top-level user_id stays U even in the row that overrides it: the override reaches
        // the event parameters only.
        const QByteArray expected = QStringLiteral(R"({"client_id":"C","user_id":"U","events":[{"name":"%1","params":{%2}}]})")
                                        .arg(name, eventParams)
                                        .toUtf8();
        QCOMPARE(sentBody(name, params), expected);

        const RecordedRequest request = m_server->requests().constLast();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), QByteArray("/mp/collect"));
        QCOMPARE(request.query(), QByteArray("api_secret=Ab3-def456ghi789jkl012&measurement_id=G-AB12CD34EF"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("user-agent"), QByteArray("Glimmerane"));
        // The body is printed when the send finishes, not when it is queued, so the loop has to
        // stop before the lines are compared.
        stop_event_loop();
        QCOMPARE(out.lines(), QStringList({QString::fromUtf8(expected), STOPPED}));
    }

    void stopWaitsForEveryPendingSend()
    {
        storeIdentity(QStringLiteral("U"), b64(QStringLiteral("C")));
        ScriptedReply slow = scripted("", 204);
        // Short enough for the 2 s request limit, long enough to tell waiting from not waiting.
        slow.delayMs = 1500;
        m_server->setReply("/mp/collect", slow);
        OutputCapture out;
        initialize_analytics(endpoints());

        QElapsedTimer clock;
        clock.start();
        for (const char *name : {"app_opened", "show_import_page", "app_closed"})
            send_analytics_event(QString::fromLatin1(name));
        // Sending never waits for the network: the answers take 1.5 s, three sends a moment.
        QVERIFY2(clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
        stop_event_loop();
        // The lower bound proves that the stop waited for the answers; it sits 50 ms under the
        // delay to allow for timer error.
        QVERIFY2(clock.elapsed() >= 1450, qPrintable(QString::number(clock.elapsed())));

        QCOMPARE(m_server->requests().size(), 3);
        const QStringList lines = out.lines();
        // Three event bodies and the stop line.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.last(), STOPPED);
        // Looks each event up by name, because answers may finish in any order.
        for (const char *name : {"app_opened", "show_import_page", "app_closed"})
            QCOMPARE(lines.filter(QStringLiteral(R"("name":"%1")").arg(QLatin1String(name))).size(), 1);
    }

    void stopReturnsAtOnceWithNothingPending()
    {
        storeIdentity(QStringLiteral("U"), b64(QStringLiteral("C")));
        OutputCapture out;
        initialize_analytics(endpoints());
        QElapsedTimer clock;
        clock.start();
        stop_event_loop();
        // A hang guard: with nothing pending the stop takes milliseconds.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        stop_event_loop();   // already stopped: nothing more
        send_analytics_event(QStringLiteral("app_closed"));   // cannot be delivered, and does not disturb
        QCOMPARE(out.lines(), QStringList{STOPPED});
        QVERIFY(m_server->requests().isEmpty());
    }

    // Two rows fail on the network and two before anything is sent, and all must print the same
    // lines.
    void failedSendsStillLetStopReturn_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed port") << QStringLiteral("closed");
        QTest::newRow("dead server") << QStringLiteral("slow");
        QTest::newRow("collection not set") << QStringLiteral("unset");
        QTest::newRow("secret not set") << QStringLiteral("no secret");
    }

    void failedSendsStillLetStopReturn()
    {
        QFETCH(QString, kind);
        storeIdentity(QStringLiteral("U"), b64(QStringLiteral("C")));
        ScriptedReply hang = scripted("", 204);
        // Matters only to the dead server row: the answer would come a hundred times later than
        // the 300 ms limit set below.
        hang.delayMs = 30000;
        m_server->setReply("/mp/collect", hang);
        AnalyticsEndpoints e = endpoints();
        e.request_time_limit = std::chrono::milliseconds(300);
        if (kind == QLatin1String("closed"))
            e.collection_url = HttpTestServer::closedPortUrl(QStringLiteral("/mp/collect"));
        else if (kind == QLatin1String("unset"))
            e.collection_url = QUrl();
        else if (kind == QLatin1String("no secret"))
            e.api_secret.clear();

        OutputCapture out;
        initialize_analytics(e);
        QElapsedTimer clock;
        clock.start();
        send_analytics_event(QStringLiteral("app_opened"));
        send_analytics_event(QStringLiteral("app_closed"));
        stop_event_loop();
        // A hang guard: the replies would take 30 s, the time limit is 300 ms.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(out.lines(), QStringList({NETWORK_ERROR, NETWORK_ERROR, STOPPED}));
        // Only the dead server row reaches the test server. The closed port leads elsewhere, and a
        // missing address or secret stops the send locally.
        if (kind != QLatin1String("slow"))
            QVERIFY(m_server->requests().isEmpty());
    }

    void closeWaitsForPendingEventsWithinItsBound_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("a server that never answers: dropped") << false;
        QTest::newRow("a server that answers in 0.5 s: delivered") << true;
    }

    void closeWaitsForPendingEventsWithinItsBound()
    {
        QFETCH(bool, answers);
        storeIdentity(QStringLiteral("U"), b64(QStringLiteral("C")));
        ScriptedReply reply = scripted("", 204);
        reply.delayMs = 500;
        reply.neverAnswer = !answers;
        m_server->setReply("/mp/collect", reply);
        AnalyticsEndpoints e = endpoints();
        // The close's own bound, not the request's, must end the wait.
        e.request_time_limit = std::chrono::minutes(2);

        OutputCapture out;
        initialize_analytics(e);
        send_analytics_event(QStringLiteral("app_opened"));
        send_analytics_event(QStringLiteral("app_closed"));
        // Both requests must have arrived before the clock starts, so that the time measured is
        // the stop's wait and not the connecting.
        QVERIFY(m_server->waitForRequests(2));
        QElapsedTimer clock;
        clock.start();
        stop_event_loop();
        const qint64 elapsed = clock.elapsed();

        const QStringList lines = out.lines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last(), STOPPED);
        if (answers) {
            // Answers that take 0.5 s have to end the wait early instead of using up the whole
            // bound.
            QVERIFY2(elapsed < PENDING_EVENTS_TIME_LIMIT.count(), qPrintable(QString::number(elapsed)));
            for (const char *name : {"app_opened", "app_closed"})
                QCOMPARE(lines.filter(QStringLiteral(R"("name":"%1")").arg(QLatin1String(name))).size(), 1);
        } else {
            // Allows 100 ms below the bound for timer error and 4 s above it for a busy machine,
            // still far from the two-minute request limit.
            QVERIFY2(elapsed >= PENDING_EVENTS_TIME_LIMIT.count() - 100 && elapsed < PENDING_EVENTS_TIME_LIMIT.count() + 4000,
                     qPrintable(QString::number(elapsed)));
            // Each dropped event reports its own error, and both come before the stop line.
            QCOMPARE(lines.mid(0, 2), QStringList({NETWORK_ERROR, NETWORK_ERROR}));
        }
    }

    // The address lookup, the webhook call and the event fail one after another, which gives the
    // three error lines among the ten expected. Both ids still end up set and stored.
    void unsetIdentityAddressesFailWithoutWaiting()
    {
        AnalyticsEndpoints e;   // nothing configured, default time limit
        QElapsedTimer clock;
        clock.start();
        OutputCapture out;
        initialize_analytics(e);
        send_analytics_event(QStringLiteral("app_opened"));
        stop_event_loop();
        // A hang guard: nothing is sent, so nothing waits for the default time limit.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(out.lines(), QStringList({MISSING, MISSING, NETWORK_ERROR, QStringLiteral("Got user_id ip_request_failed"),
                                           wrote(QStringLiteral("ip_request_failed")), NETWORK_ERROR,
                                           QStringLiteral("Got client_id ip_request_failed"),
                                           wrote(QStringLiteral("aXBfcmVxdWVzdF9mYWlsZWQ=")), NETWORK_ERROR, STOPPED}));
    }
};

// Runs on a core application without a GUI, so no display is needed, while the event loop and
// networking still work.
QTEST_GUILESS_MAIN(TestAnalyticsCore)
#include "test_analytics_core.moc"
