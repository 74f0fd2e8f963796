/*
 * Sends requests through the blocking HTTP call to a small local server and checks the reply
 * object that comes back. Tests script a path on the server, make one call against it, then read
 * whether the exchange completed, its status, its body or its error text. Size and time limits are
 * exercised as well as plain answers. The last test works below the blocking call: it starts a
 * network reply itself, puts a time limit on it and reads the result from the ended reply.
 */
#include "analytics/http_client.h"

#include "http_test_server.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

using namespace test_support;

namespace {
// 64 * 1024 is 65536, and the size-limit test spells that number out in the error text it expects,
// so the two change together.
constexpr qint64 SIZE_LIMIT = 64 * 1024;
}

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zstdBodiesAreDecoded()
    {
        HttpTestServer server;
        ScriptedReply reply;
        // One letter repeated 4000 times packs to far fewer bytes, and the comparison with the
        // plain body below passes only if the client has unpacked the answer.
        reply.body = QByteArray(R"({"version":"1.3","description":")") + QByteArray(4000, 'z') + "\"}";
        reply.zstd = true;
        server.setReply("/packed", reply);

        const http::Reply answer = http::blocking_request(QNetworkRequest(server.url(QStringLiteral("/packed"))),
                                                          http::Method::Get, {}, SIZE_LIMIT);
        QVERIFY2(answer.completed, qPrintable(answer.error));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.body, reply.body);
        // The request must have offered zstd itself. With no request recorded, value(0) gives an
        // empty entry and this check fails.
        QVERIFY(server.requests().value(0).headers.value("accept-encoding").contains("zstd"));
    }

    // Qt reports 4xx and 5xx statuses as errors on the network reply. These rows hold the client
    // to another rule: an exchange that brought an answer counts as completed, and its status and
    // body are passed on.
    void answersAreTakenWhateverTheirStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("ok") << 200;
        QTest::newRow("bad request") << 400;
        QTest::newRow("unauthorized") << 401;
        QTest::newRow("not found") << 404;
        QTest::newRow("method not allowed") << 405;
        QTest::newRow("proxy authentication") << 407;
        QTest::newRow("conflict") << 409;
        QTest::newRow("teapot") << 418;
        QTest::newRow("too many requests") << 429;
        QTest::newRow("server error") << 500;
        QTest::newRow("not implemented") << 501;
        QTest::newRow("unavailable") << 503;
    }

    void answersAreTakenWhateverTheirStatus()
    {
        QFETCH(int, status);
        HttpTestServer server;
        server.setJsonReply("/x", R"({"a":1})", status);
        const http::Reply answer = http::blocking_request(QNetworkRequest(server.url(QStringLiteral("/x"))),
                                                          http::Method::Post, "{}", SIZE_LIMIT);
        QVERIFY2(answer.completed, qPrintable(answer.error));
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.body, QByteArray(R"({"a":1})"));
        QCOMPARE(server.requests().value(0).method, QByteArray("POST"));
    }

    void answersPastTheSizeLimitAreCutOff_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("trailingSpaces");
        QTest::addColumn<bool>("zstd");
        QTest::addColumn<bool>("taken");
        // The limit itself is still allowed: 65536 bytes are taken, 65537 are refused.
        QTest::newRow("exactly the limit") << QByteArray(SIZE_LIMIT, 'a') << qint64(0) << false << true;
        QTest::newRow("one byte more") << QByteArray(SIZE_LIMIT + 1, 'a') << qint64(0) << false << false;
        QTest::newRow("endless-looking stream") << QByteArray("{}") << qint64(256) * 1024 * 1024 << false << false;
        // 8 MiB of spaces travel as a small packed body, so a limit counted on the received bytes
        // alone would let it through; the unpacked bytes have to count.
        QTest::newRow("small packed, huge unpacked") << QByteArray(8 * 1024 * 1024, ' ') << qint64(0) << true << false;
    }

    void answersPastTheSizeLimitAreCutOff()
    {
        QFETCH(QByteArray, body);
        QFETCH(qint64, trailingSpaces);
        QFETCH(bool, zstd);
        QFETCH(bool, taken);
        HttpTestServer server;
        ScriptedReply reply;
        reply.body = body;
        reply.trailingSpaces = trailingSpaces;
        reply.zstd = zstd;
        server.setReply("/big", reply);
        QElapsedTimer clock;
        clock.start();
        const http::Reply answer = http::blocking_request(QNetworkRequest(server.url(QStringLiteral("/big"))),
                                                          http::Method::Get, {}, SIZE_LIMIT);
        QCOMPARE(answer.completed, taken);
        if (taken) {
            QCOMPARE(answer.body, body);
        } else {
            QCOMPARE(answer.error, QStringLiteral("the answer is larger than 65536 bytes"));
            // A refused answer hands over none of the bytes read so far, so a caller can't take a
            // truncated body for a whole one.
            QVERIFY(answer.body.isEmpty());
            // Cut off at once, not read to the end: a hang guard, the whole body takes far longer.
            QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        }
    }

    void failedExchangesCarryAReason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed port") << QStringLiteral("closed");
        QTest::newRow("connection dropped") << QStringLiteral("dropped");
        QTest::newRow("time limit") << QStringLiteral("slow");
        QTest::newRow("address not set") << QStringLiteral("unset");
    }

    void failedExchangesCarryAReason()
    {
        QFETCH(QString, kind);
        HttpTestServer server;
        ScriptedReply reply;
        reply.body = "{}";
        // Dropped and slow are scripted into the server's reply; closed and unset never get that
        // reply, because the URL chosen below leads elsewhere or nowhere.
        reply.dropConnection = kind == QLatin1String("dropped");
        reply.delayMs = kind == QLatin1String("slow") ? 5000 : 0;
        server.setReply("/x", reply);
        const QUrl url = kind == QLatin1String("closed") ? HttpTestServer::closedPortUrl(QStringLiteral("/x"))
                       : kind == QLatin1String("unset")  ? QUrl()
                                                         : server.url(QStringLiteral("/x"));
        QElapsedTimer clock;
        clock.start();
        const http::Reply answer = http::blocking_request(QNetworkRequest(url), http::Method::Get, {}, SIZE_LIMIT,
                                                          std::chrono::milliseconds(300));
        QVERIFY(!answer.completed);
        QVERIFY(!answer.error.isEmpty());
        // A hang guard: the slow reply would take 30 s, the time limit is 300 ms.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        if (kind == QLatin1String("slow"))
            QCOMPARE(answer.error, QStringLiteral("the request timed out"));
        if (kind == QLatin1String("unset")) {
            // An empty URL is turned down with a fixed text of its own before anything is sent,
            // which the empty request list confirms.
            QCOMPARE(answer.error, http::unconfigured_error());
            QVERIFY(server.requests().isEmpty());
        }
    }

    // A coarse timer fires up to 5 % early, as the clock's phase falls, and a request that follows
    // it would then start with time left over. No test controls the phase: the timer's kind is checked.
    void timeLimitsNeverFireEarly()
    {
        HttpTestServer server;
        ScriptedReply silent;
        silent.neverAnswer = true;
        server.setReply("/x", silent);
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(server.url(QStringLiteral("/x")))));
        const std::chrono::milliseconds limit(300);
        http::limit_time(reply.get(), limit);

        QTimer *timer = nullptr;
        // Active, single-shot and exactly 300 ms long: together these pick the limit's timer out
        // of any others that the reply owns.
        for (QTimer *child : reply->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isActive() && child->isSingleShot() && child->intervalAsDuration() == limit)
                timer = child;
        QVERIFY(timer);
        QCOMPARE(timer->timerType(), Qt::PreciseTimer);

        // And the limit ends the request.
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The spy was made before any event loop ran, so the finished signal can't slip by
        // unheard.
        QVERIFY(finished.wait(10000));
        QCOMPARE(http::read_reply(*reply).error, QStringLiteral("the request timed out"));
    }
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
