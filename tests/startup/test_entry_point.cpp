#include "http_test_server.h"
#include "test_support.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtTest/QTest>

#include <unistd.h>

using namespace test_support;

namespace {

const QByteArray MANIFEST_PATH = "/free_tools/QAV/updates/update_info.json";
const QByteArray WEBHOOK_PATH = "/hooks/0123456789abcdefghijklmnopqrstuv";
const QString STOPPED = QStringLiteral("Event loop and thread have been stopped.");

} // namespace

// Runs the real program from a folder of its own, beside its endpoints.ini, with a private
// per-user store.
class TestEntryPoint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<HttpTestServer> m_server;
    QString m_program;

    struct Run
    {
        int exitCode = -1;
        QStringList lines;
    };

    enum class Streams { Inherited, Missing, ClosedPipe };

    Run run(Streams streams = Streams::Inherited)
    {
        QProcess process;
        process.setProgram(m_program);
        // Were these handed to Qt, it would fail to find the platform and stop.
        process.setArguments({QStringLiteral("-platform"), QStringLiteral("no-such-platform")});
        process.setWorkingDirectory(m_dir->filePath(QStringLiteral("work")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        if (streams == Streams::Missing) {
            process.setChildProcessModifier([] {
                close(STDIN_FILENO);
                close(STDOUT_FILENO);
                close(STDERR_FILENO);
            });
        } else if (streams == Streams::ClosedPipe) {
            // As in `glimmerane | true`: the reader has gone before the first line is written.
            process.setChildProcessModifier([] {
                int ends[2];
                if (pipe(ends) == 0) {
                    close(ends[0]);
                    dup2(ends[1], STDOUT_FILENO);
                    close(ends[1]);
                }
            });
        }
        process.start();
        Run result;
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.exitCode = process.exitCode();
        result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<TempWorkDir>();
        m_server = std::make_unique<HttpTestServer>();
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("work"))));
        m_program = m_dir->filePath(QStringLiteral("app/glimmerane"));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("app"))));
        QVERIFY(QFile::copy(QStringLiteral(GLIMMERANE_PROGRAM), m_program));
        const QByteArray base = m_server->url().toString().toUtf8();
        m_dir->writeFile(QStringLiteral("app/endpoints.ini"),
                         "[update]\nhost=" + base + "\n[analytics]\nhost=" + base
                             + "\napi_secret=Ab3-def456ghi789jkl012\nmeasurement_id=G-AB12CD34EF\n"
                               "[identity]\npublic_ip_url="
                             + base + "/ip\nwebhook_url=" + base + WEBHOOK_PATH + "\n");
        m_server->setJsonReply("/ip", R"({"ip":"203.0.113.7"})");
        m_server->setJsonReply(WEBHOOK_PATH, R"({"client_id":"77.88"})");
        m_server->setJsonReply(MANIFEST_PATH, R"({"version":"1.2.0","description":"same"})");
    }

    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    void firstStartMakesTheIdentityOnce()
    {
        const Run first = run();
        QCOMPARE(first.exitCode, 0);
        QCOMPARE(first.lines, QStringList({
            QStringLiteral("The key or value does not exist"),
            QStringLiteral("The key or value does not exist"),
            QStringLiteral("Got user_id MjAzLjAuMTEzLjc="),
            QStringLiteral("Successfully wrote value 'MjAzLjAuMTEzLjc='"),
            QStringLiteral("Identity webhook answered with HTTP status 200"),
            QStringLiteral("77.88"),
            QStringLiteral("Got client_id 77.88"),
            QStringLiteral("Successfully wrote value 'NzcuODg='"),
            STOPPED,
        }));
        QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 1);

        const Run second = run();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.lines, QStringList{STOPPED});
        QCOMPARE(m_server->requestsTo("/ip").size(), 1);
        QCOMPARE(m_server->requestsTo(WEBHOOK_PATH).size(), 1);
        QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 2);
    }

    void failedUpdateCheckStillEndsCleanly()
    {
        m_server->setJsonReply(MANIFEST_PATH, "not json", 500);
        const Run result = run();
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.lines.contains(QStringLiteral("Error checking for updates: the server answered with HTTP status 500")));
        QCOMPARE(result.lines.constLast(), STOPPED);
    }

    void runsWithoutStandardStreams()
    {
        const Run result = run(Streams::Missing);
        QCOMPARE(result.exitCode, 0);
        // Files opened while standard output is missing could be handed its descriptor.
        const QByteArray store = m_dir->readFile(QStringLiteral("config/glimmerane/registry.ini"));
        QVERIFY2(store.contains("user_id=\"MjAzLjAuMTEzLjc=\""), store.constData());
        QVERIFY2(!store.contains("Successfully"), store.constData());
    }

    void outputIntoAClosedPipeDoesNotStopTheProgram()
    {
        const Run result = run(Streams::ClosedPipe);
        QCOMPARE(result.exitCode, 0);
        const QByteArray store = m_dir->readFile(QStringLiteral("config/glimmerane/registry.ini"));
        QVERIFY2(store.contains("user_id=\"MjAzLjAuMTEzLjc=\"") && store.contains("client_id="), store.constData());
        QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEntryPoint)
#include "test_entry_point.moc"
