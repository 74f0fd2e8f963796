/*
 * Exercises the start-up steps: the update check and its prompt, the analytics start that shares a
 * deadline with it, the launch of the updater, the reading of endpoints, and the preparation of
 * arguments and standard streams. Network tests script an HttpTestServer, call the function under
 * test on the test's thread, then compare its result with the lines caught by OutputCapture and
 * the requests the server recorded. A BoxDriver has to exist before the call that opens a box,
 * because that call blocks until the driver's timer answers it. Slots ending in _data supply the
 * rows for the slot of the same name.
 */
#include "startup.h"

#include "registry_store/user_registry.h"

#include "http_test_server.h"
#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace test_support;

namespace {

// Kept as bytes because the server's scripts are keyed by QByteArray; it becomes a QString
// wherever an address is built from it.
const QByteArray MANIFEST_PATH = "/free_tools/QAV/updates/update_info.json";
// Failure tests append the expected reason to this prefix and compare whole lines, so both parts
// have to match the program's wording exactly.
const QString CHECK_ERROR = QStringLiteral("Error checking for updates: ");

// Answers the next modal box on its own, once it is up, and keeps what it showed.
class BoxDriver
{
public:
    // Escape and Close act on the box itself, Yes and No click a button. The prompt has to treat
    // the first two like No.
    enum class Answer { Escape, Close, Yes, No };

    // The timer fires inside the nested event loop that the modal box runs, which is how the
    // driver gets a turn while the test's own call is blocked.
    explicit BoxDriver(Answer answer)
    {
        m_timer.setInterval(20);
        // The timer is the context object as well as the sender, so the connection ends with the
        // driver and the captured `this` cannot outlive it.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before anything is clicked, and not started again: one driver answers one
            // box, and a second box would stay open.
            m_timer.stop();
            ++shown;
            title = box->windowTitle();
            text = box->text();
            informative = box->informativeText();
            format = box->textFormat();
            // Without the null test, a box with neither a default button nor a No button would
            // compare null with null and count as defaulting to No.
            defaultIsNo = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::No);
            detailed = box->detailedText();
            const QRect screen = box->screen()->availableGeometry();
            // Measured afresh on each call, since the box grows when its details open. The
            // button's corner is mapped to global coordinates because the screen rectangle uses
            // them. The box must have a Yes button.
            const auto reachable = [box, screen] {
                QAbstractButton *yes = box->button(QMessageBox::Yes);
                return screen.contains(box->frameGeometry())
                    && screen.contains(QRect(yes->mapToGlobal(QPoint(0, 0)), yes->size()));
            };
            withinScreen = reachable();
            // Opening the details area must not push the buttons off the screen either.
            for (QAbstractButton *button : box->buttons()) {
                // QMessageBox gives its details button the action role, while Yes and No have
                // roles of their own, so this loop cannot answer the box by accident. A box
                // without detailed text keeps the first measurement.
                if (box->buttonRole(button) == QMessageBox::ActionRole) {
                    button->click();
                    withinScreen = withinScreen && reachable();
                }
            }
            // Answering comes last because it ends the box, after which its state can no longer be
            // relied on.
            switch (answer) {
            case Answer::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
            case Answer::Close: box->close(); break;
            case Answer::Yes: box->button(QMessageBox::Yes)->click(); break;
            case Answer::No: box->button(QMessageBox::No)->click(); break;
            }
        });
        m_timer.start();
    }

    // Either 0 or 1. Tests compare it with 0 to prove that no box was answered.
    int shown = 0;
    QString title;
    QString text;
    QString informative;
    Qt::TextFormat format = Qt::AutoText;
    bool defaultIsNo = false;
    QString detailed;
    // Starts false, like defaultIsNo, so a box that was never seen fails these checks instead of
    // passing by default.
    bool withinScreen = false;

private:
    // As a member it stops together with the driver, so a driver whose box never came cannot
    // answer one in a later test.
    QTimer m_timer;
};

// Gives the target of a symbolic link, or a null string on failure. readlink adds no terminator,
// so the string is built from the returned length; targets beyond 255 bytes are cut.
QString readLink(const char *path)
{
    char target[256] = {};
    const ssize_t size = readlink(path, target, sizeof target - 1);
    return size > 0 ? QString::fromLocal8Bit(target, size) : QString();
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows expect text order against 1.2.0, not numeric order. 1.10.0 loses because its third
    // character, 1, is below 2; 1.2 loses as a mere beginning; 1.3 wins because 3 is above 2.
    void updateIsOfferedOnlyForAGreaterVersionText_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("description");
        QTest::newRow("same version") << QByteArray(R"({"version":"1.2.0","description":"d"})") << false << QString() << QString();
        QTest::newRow("1.10.0 is smaller") << QByteArray(R"({"version":"1.10.0","description":"d"})") << false << QString() << QString();
        QTest::newRow("proper beginning is smaller") << QByteArray(R"({"version":"1.2","description":"d"})") << false << QString() << QString();
        // An absent version means no offer and no error line, whereas a version of null is
        // reported as an error in the next table.
        QTest::newRow("missing version") << QByteArray(R"({"description":"d"})") << false << QString() << QString();
        QTest::newRow("1.2.0.1") << QByteArray(R"({"version":"1.2.0.1","description":"d"})") << true << QStringLiteral("1.2.0.1") << QStringLiteral("d");
        QTest::newRow("1.3") << QByteArray(R"({"version":"1.3","description":"Быстрее"})") << true << QStringLiteral("1.3") << QStringLiteral("Быстрее");
        QTest::newRow("2, other members ignored") << QByteArray(R"({"notes":[1],"version":"2","description":"d"})") << true << QStringLiteral("2") << QStringLiteral("d");
        // In UTF-8 this letter is the bytes C3 A9, negative as signed chars and so below any
        // digit. By code point it is 233 against 49 for the digit 1, hence greater.
        QTest::newRow("code points, not signed bytes") << QByteArray(R"({"version":"é","description":"d"})") << true << QStringLiteral("é") << QStringLiteral("d");
        // QCOMPARE treats null and empty strings as equal, so this row and the next accept either
        // form of an empty description.
        QTest::newRow("missing description") << QByteArray(R"({"version":"1.3"})") << true << QStringLiteral("1.3") << QString();
        QTest::newRow("empty description") << QByteArray(R"({"version":"1.3","description":""})") << true << QStringLiteral("1.3") << QString();
    }

    void updateIsOfferedOnlyForAGreaterVersionText()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, offered);
        QFETCH(QString, version);
        QFETCH(QString, description);
        HttpTestServer server;
        server.setJsonReply(MANIFEST_PATH, manifest);

        OutputCapture out;
        const std::optional<UpdateOffer> offer = check_for_updates(server.url(QString::fromLatin1(MANIFEST_PATH)));
        QCOMPARE(offer.has_value(), offered);
        if (offer) {
            QCOMPARE(offer->latest_version, version);
            QCOMPARE(offer->description, description);
        }
        // Having nothing to offer is a normal outcome, so even the rows without an offer must
        // leave the output empty.
        QVERIFY(out.lines().isEmpty());
        // value(0) yields an empty record if no request arrived, so the comparison fails cleanly
        // where an index would be out of range.
        QCOMPARE(server.requests().value(0).method, QByteArray("GET"));
    }

    void badManifestsWriteTheErrorLine_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("version null") << 200 << QByteArray(R"({"version":null,"description":"d"})") << 0
                                      << QStringLiteral("the member \"version\" is not a string");
        QTest::newRow("version number") << 200 << QByteArray(R"({"version":2,"description":"d"})") << 0
                                        << QStringLiteral("the member \"version\" is not a string");
        QTest::newRow("description number") << 200 << QByteArray(R"({"version":"2","description":5})") << 0
                                            << QStringLiteral("the member \"description\" is not a string");
        // Nothing in this body rules out an offer by itself: version 9 would be greater. The
        // expected reason shows that the HTTP status decides.
        QTest::newRow("404") << 404 << QByteArray(R"({"version":"9"})") << 0
                             << QStringLiteral("the server answered with HTTP status 404");
        QTest::newRow("500") << 500 << QByteArray("oops") << 0 << QStringLiteral("the server answered with HTTP status 500");
        QTest::newRow("not json") << 200 << QByteArray("<html>1.3</html>") << 0 << QStringLiteral("the answer is not JSON");
        QTest::newRow("array") << 200 << QByteArray(R"(["1.3","d"])") << 0 << QStringLiteral("the answer is not a JSON object");
        // The manifest would be a good offer, but its delay of 5000 ms is far beyond the 300 ms
        // that the test allows the request.
        QTest::newRow("no answer in time") << 200 << QByteArray(R"({"version":"2","description":"d"})") << 5000
                                           << QStringLiteral("the request timed out");
    }

    void badManifestsWriteTheErrorLine()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, reason);
        HttpTestServer server;
        ScriptedReply reply;
        reply.status = status;
        reply.body = body;
        reply.delayMs = delayMs;
        server.setReply(MANIFEST_PATH, reply);

        OutputCapture out;
        QVERIFY(!check_for_updates(server.url(QString::fromLatin1(MANIFEST_PATH)), std::chrono::milliseconds(300)));
        // Comparing the whole list also proves that a failure writes exactly one line.
        QCOMPARE(out.lines(), QStringList{CHECK_ERROR + reason});
    }

    void oversizedManifestIsCutOff()
    {
        // A sound offer, padded with whitespace that JSON allows: only the size is wrong.
        HttpTestServer server;
        ScriptedReply reply;
        reply.body = R"({"version":"9","description":"d"})";
        // 64 MiB is 67108864 bytes, 64 times the limit named in the expected message. With the 33
        // bytes of JSON, the announced length is 67108897.
        reply.trailingSpaces = 64 * 1024 * 1024;
        server.setReply(MANIFEST_PATH, reply);
        OutputCapture out;
        QVERIFY(!check_for_updates(server.url(QString::fromLatin1(MANIFEST_PATH))));
        QCOMPARE(out.lines(), QStringList{CHECK_ERROR + QStringLiteral("the answer is larger than 1048576 bytes")});
    }

    void unreachableOrUnsetHostFailsAtOnce()
    {
        OutputCapture out;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!check_for_updates(HttpTestServer::closedPortUrl(QString::fromLatin1(MANIFEST_PATH))));
        // Default endpoints have no update host, so this call has to fail on the unconfigured
        // address, while the one above fails on a refused connection.
        QVERIFY(!check_for_updates(UPDATE_CHECK_URL(Endpoints{})));
        // A hang guard, far below the request's own time limit: both fail within milliseconds.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        const QStringList lines = out.lines();
        // A failed QCOMPARE leaves the slot at once, so the indexing below is reached only with
        // two lines present.
        QCOMPARE(lines.size(), 2);
        // The reason for a refused connection is not pinned down; the line only has to carry some
        // text after the prefix.
        QVERIFY(lines[0].startsWith(CHECK_ERROR) && lines[0].size() > CHECK_ERROR.size());
        QCOMPARE(lines[1], CHECK_ERROR + http::unconfigured_error());
    }

    void promptShowsTheOfferAsPlainText_data()
    {
        // The enum travels as an int and is cast back in the test, which spares it a metatype
        // declaration.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("yes") << int(BoxDriver::Answer::Yes) << true;
        QTest::newRow("no") << int(BoxDriver::Answer::No) << false;
        QTest::newRow("escape counts as no") << int(BoxDriver::Answer::Escape) << false;
        QTest::newRow("closing counts as no") << int(BoxDriver::Answer::Close) << false;
    }

    void promptShowsTheOfferAsPlainText()
    {
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        BoxDriver driver{BoxDriver::Answer(answer)};
        const QString description = QStringLiteral("<b>Новое</b> <img src=\"http://127.0.0.1:1/x.png\">");
        QCOMPARE(prompt_for_update(QStringLiteral("1.3"), description), accepted);
        QCOMPARE(driver.shown, 1);
        QCOMPARE(driver.title, QStringLiteral("Обновление доступно"));
        QCOMPARE(driver.text, QStringLiteral("Доступна новая версия 1.3.\n\n") + description);
        QCOMPARE(driver.informative, QStringLiteral("Вы хотите обновить приложение?"));
        // text() returns the string as it was set, tags included, whatever the format. Only this
        // check shows that the markup is displayed as characters and the image is not loaded.
        QCOMPARE(driver.format, Qt::PlainText);
        QVERIFY(driver.defaultIsNo);
        QVERIFY(driver.detailed.isEmpty());
        QVERIFY(driver.withinScreen);
    }

    // Two ways to be too tall: many short lines, and a single line of 23 * 1500 = 34500 characters
    // that fills the screen only once it is wrapped.
    void promptTallerThanTheScreenIsCut_data()
    {
        QTest::addColumn<QString>("description");
        QStringList lines;
        for (int i = 1; i <= 2000; ++i)
            lines << QStringLiteral("Строка %1: исправлено и улучшено").arg(i);
        QTest::newRow("2000 lines") << lines.join(QLatin1Char('\n'));
        QTest::newRow("one endless line") << QStringLiteral("очень длинное описание ").repeated(1500);
    }

    void promptTallerThanTheScreenIsCut()
    {
        QFETCH(QString, description);
        BoxDriver driver(BoxDriver::Answer::Yes);
        QVERIFY(prompt_for_update(QStringLiteral("1.3"), description));
        QCOMPARE(driver.shown, 1);
        QVERIFY(driver.withinScreen);
        // Cutting must not lose anything: the complete description moves to the details area.
        QCOMPARE(driver.detailed, description);
        const QString head = QStringLiteral("Доступна новая версия 1.3.\n\n");
        // U+2026 is the ellipsis that marks the cut.
        QVERIFY2(driver.text.startsWith(head) && driver.text.endsWith(QChar(0x2026)), qPrintable(driver.text.right(80)));
        // Strips the heading, the ellipsis and a line break that may stand before it, leaving just
        // the part of the description that was shown.
        QString shown = driver.text.mid(head.size());
        shown.chop(1);
        if (shown.endsWith(QLatin1Char('\n')))
            shown.chop(1);
        // The beginning of the description, and enough of it to be worth reading.
        QVERIFY(description.startsWith(shown));
        // For the row of 34500 characters this accepts 201 to 17249 shown characters.
        QVERIFY2(shown.size() > 200 && shown.size() < description.size() / 2, qPrintable(QString::number(shown.size())));
        QCOMPARE(driver.title, QStringLiteral("Обновление доступно"));
        QCOMPARE(driver.informative, QStringLiteral("Вы хотите обновить приложение?"));
    }

    void onlyAnOfferWithADescriptionIsPrompted_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("newer with description") << QByteArray(R"({"version":"1.3","description":"d"})") << 1 << true;
        // The version is greater, yet without a description there is nothing to show: no box opens
        // and the result counts as a refusal.
        QTest::newRow("newer without description") << QByteArray(R"({"version":"1.3"})") << 0 << false;
        QTest::newRow("older") << QByteArray(R"({"version":"1.1","description":"d"})") << 0 << false;
        QTest::newRow("broken") << QByteArray("{") << 0 << false;
    }

    void onlyAnOfferWithADescriptionIsPrompted()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(int, prompts);
        QFETCH(bool, accepted);
        HttpTestServer server;
        server.setJsonReply(MANIFEST_PATH, manifest);
        // Never read: it keeps the error line of the broken manifest out of the test's own output.
        OutputCapture quiet;
        // The driver would say Yes, so a false result in the rows without a prompt comes from the
        // box not being opened, not from the answer.
        BoxDriver driver(BoxDriver::Answer::Yes);
        QCOMPARE(update_accepted(server.url(QString::fromLatin1(MANIFEST_PATH))), accepted);
        QCOMPARE(driver.shown, prompts);
    }

    // Both rows pass one deadline through the analytics start and the update check. Three answers
    // of 0.5 s come to about 1.5 s when they follow one another, which has to fit within the
    // bound.
    void startUpRequestsShareOneBound_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("a server that never answers") << false;
        QTest::newRow("a server that answers in 0.5 s") << true;
    }

    // The first start's identity requests and the update check, as the program makes them.
    void startUpRequestsShareOneBound()
    {
        QFETCH(bool, answers);
        TempWorkDir dir;
        user_registry::set_root(dir.filePath(QStringLiteral("registry.ini")));
        HttpTestServer server;
        const QByteArray webhook = "/hooks/0123456789abcdefghijklmnopqrstuv";
        for (const auto &[path, body] : {std::pair{QByteArray("/ip"), QByteArray(R"({"ip":"203.0.113.7"})")},
                                         std::pair{webhook, QByteArray(R"({"client_id":"77.88"})")},
                                         std::pair{MANIFEST_PATH, QByteArray(R"({"version":"1.3","description":"d"})")}}) {
            ScriptedReply reply;
            reply.body = body;
            reply.delayMs = 500;
            reply.neverAnswer = !answers;
            server.setReply(path, reply);
        }
        AnalyticsEndpoints endpoints;
        // Nothing listens there, so collected events cannot appear in the server's request list,
        // whose size is checked below.
        endpoints.collection_url = HttpTestServer::closedPortUrl(QStringLiteral("/mp/collect"));
        endpoints.public_ip_url = server.url(QStringLiteral("/ip"));
        endpoints.identity_webhook_url = server.url(QString::fromLatin1(webhook));

        OutputCapture out;
        BoxDriver driver(BoxDriver::Answer::No);
        QElapsedTimer clock;
        clock.start();
        // Created once and handed to both calls, so whatever time the first one uses is gone for
        // the second.
        const QDeadlineTimer deadline(STARTUP_NETWORK_TIME_LIMIT);
        initialize_analytics(endpoints, deadline);
        QVERIFY(!update_accepted(server.url(QString::fromLatin1(MANIFEST_PATH)), deadline));
        // Read before the event loop is stopped, so that shutting down does not count towards the
        // bound.
        const qint64 elapsed = clock.elapsed();
        stop_event_loop();
        // Reset ahead of the checks below, because a failing check returns at once and would leave
        // the root pointing into this test's directory for later slots.
        user_registry::set_root(QString());

        const QStringList lines = out.lines();
        const qint64 bound = STARTUP_NETWORK_TIME_LIMIT.count();
        if (answers) {
            QCOMPARE(driver.shown, 1);
            QVERIFY(lines.contains(QStringLiteral("Got user_id MjAzLjAuMTEzLjc=")));
            QVERIFY(lines.contains(QStringLiteral("Got client_id 77.88")));
            QVERIFY2(elapsed < bound, qPrintable(QString::number(elapsed)));
        } else {
            QCOMPARE(driver.shown, 0);
            // Without a public address both identifiers fall back to the same text, and the
            // webhook is not asked.
            QVERIFY(lines.contains(QStringLiteral("Got user_id ip_request_failed")));
            QVERIFY(lines.contains(QStringLiteral("Got client_id ip_request_failed")));
            QVERIFY(lines.contains(CHECK_ERROR + QStringLiteral("the request timed out")));
            // The lower limit shows that the silent server was given the full time, less 100 ms of
            // tolerance. The upper one shows that the update check did not add a long wait of its
            // own.
            QVERIFY2(elapsed >= bound - 100 && elapsed < bound + 4000, qPrintable(QString::number(elapsed)));
            // The public-address request took all the time there was: the others were not sent.
            QCOMPARE(server.requestsTo("/ip").size(), 1);
            QCOMPARE(server.requests().size(), 1);
        }
    }

    void updaterStartsDetachedWithoutArguments()
    {
        TempWorkDir dir;
        const QString marker = dir.filePath(QStringLiteral("started"));
        // The script notes its argument count and working directory, then renames the finished
        // file. The marker therefore appears only when complete, and the polling below cannot read
        // half of it.
        writeShellScript(dir.filePath(QLatin1String(UPDATER_PATH)),
                         "echo \"$# $(pwd)\" > started.tmp && mv started.tmp started");
        // An updater beside the test binary could be started in place of the script, so the test
        // insists that there is none.
        QVERIFY(!QFileInfo::exists(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(UPDATER_PATH))));
        OutputCapture out;
        QVERIFY(start_updater());
        // A detached process leaves no handle to wait on, so the test polls for the marker.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 5000);
        // The leading 0 is the argument count. The directory is resolved through symbolic links to
        // match what pwd reports.
        QCOMPARE(dir.readFile(QStringLiteral("started")).trimmed(),
                 "0 " + QFileInfo(dir.path()).canonicalFilePath().toUtf8());
        QVERIFY(out.lines().isEmpty());
    }

    void missingUpdaterIsReported()
    {
        TempWorkDir dir;
        OutputCapture out;
        QVERIFY(!start_updater());
        QCOMPARE(out.lines(), QStringList{QStringLiteral("Could not start the updater ") + QLatin1String(UPDATER_PATH)});
    }

    void endpointsComeFromTheSettingsFile()
    {
        TempWorkDir dir;
        const QString ini = dir.writeFile(QStringLiteral("endpoints.ini"),
                                          "[update]\nhost=updates.example.com\n"
                                          "[analytics]\nhost=http://127.0.0.1:8080/ignored?x=1\n"
                                          "api_secret=Ab3-def456ghi789jkl012\nmeasurement_id=G-AB12CD34EF\n"
                                          "[identity]\npublic_ip_url=https://ip.example.com/\n"
                                          "webhook_url=https://hook.example.com/abc?a=1,2\n"
                                          "[links]\nsupport_url=https://example.com/support\n"
                                          "referral_url=https://example.com/ref\n");
        const Endpoints endpoints = read_endpoints(ini);
        // The host was given without a scheme, and https is expected to be filled in.
        QCOMPARE(UPDATE_CHECK_URL(endpoints),
                 QUrl(QStringLiteral("https://updates.example.com/free_tools/QAV/updates/update_info.json")));
        const AnalyticsEndpoints analytics = analytics_endpoints(endpoints);
        // A host given with a scheme keeps its scheme and port, but its own path and query,
        // /ignored?x=1, must give way to the fixed path.
        QCOMPARE(analytics.collection_url, QUrl(QStringLiteral("http://127.0.0.1:8080/mp/collect")));
        QCOMPARE(analytics.api_secret, QStringLiteral("Ab3-def456ghi789jkl012"));
        QCOMPARE(analytics.measurement_id, QStringLiteral("G-AB12CD34EF"));
        QCOMPARE(analytics.public_ip_url, QUrl(QStringLiteral("https://ip.example.com/")));
        // The comma has to survive: QSettings, for one, splits an unquoted INI value at commas
        // into a list.
        QCOMPARE(analytics.identity_webhook_url, QUrl(QStringLiteral("https://hook.example.com/abc?a=1,2")));
        QCOMPARE(endpoints.support_url, QStringLiteral("https://example.com/support"));
        QCOMPARE(endpoints.referral_url, QStringLiteral("https://example.com/ref"));

        // A settings file that does not exist is no error; it gives endpoints that count as
        // unconfigured.
        const Endpoints none = read_endpoints(dir.filePath(QStringLiteral("missing.ini")));
        QVERIFY(!http::is_configured(UPDATE_CHECK_URL(none)));
        QVERIFY(!http::is_configured(analytics_endpoints(none).collection_url));
        QVERIFY(!http::is_configured(analytics_endpoints(none).public_ip_url));
    }

    void qtGetsOnlyTheProgramName()
    {
        QtArguments named("/opt/glimmerane/glimmerane");
        QCOMPARE(named.argc, 1);
        QCOMPARE(QByteArray(named.argv[0]), QByteArray("/opt/glimmerane/glimmerane"));
        // C requires argv[argc] to be null, and code that walks the array without argc depends on
        // it.
        QCOMPARE(named.argv[1], nullptr);
        // A process can be started with an empty argument list, in which case the name is null and
        // a built-in one takes its place.
        QtArguments unnamed(nullptr);
        QCOMPARE(QByteArray(unnamed.argv[0]), QByteArray("glimmerane"));
    }

    void missingStandardStreamsGoToTheNullDevice()
    {
        // In a child process: closing the test's own streams would blind it.
        std::fflush(stdout);
        // Standard output is flushed first so that the child does not inherit a copy of unwritten
        // text.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Noted before the call, to show afterwards that a stream which was still open is left
            // alone.
            const QString errorTarget = readLink("/proc/self/fd/2");
            close(STDIN_FILENO);
            close(STDOUT_FILENO);
            reopen_missing_standard_streams();
            // Input must be open for reading only and output for writing only. F_GETFL returns
            // other flags too, so O_ACCMODE masks out the access mode.
            const bool fixed = readLink("/proc/self/fd/0") == QLatin1String("/dev/null")
                            && readLink("/proc/self/fd/1") == QLatin1String("/dev/null")
                            && (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_RDONLY
                            && (fcntl(STDOUT_FILENO, F_GETFL) & O_ACCMODE) == O_WRONLY
                            && readLink("/proc/self/fd/2") == errorTarget;
            // A file opened now must not take over a standard descriptor.
            const int next = open(".", O_RDONLY);
            // The verdict travels as the exit status, because Qt Test's checks would not reach the
            // parent from here. _exit skips the exit handlers and buffers copied from the parent.
            _exit(fixed && next > STDERR_FILENO ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit status, so this has to hold before WEXITSTATUS is
        // read.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }
};

// In a build with QtWidgets this creates a QApplication before the slots run, which the message
// boxes need. The moc include follows because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
