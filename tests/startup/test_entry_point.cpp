/*
 * Starts the built program as a child process and judges it from outside: by exit code, output
 * lines, windows on a private X display, folders on disk and the requests a local HTTP server
 * recorded. The display and the click position are made once, while init() gives each test and
 * each data row a new folder, server and endpoints.ini. Single starts go through run(), which
 * prepares the process, waits for the window, clicks it closed and collects the output. Tests with
 * several instances at once drive QProcess themselves with the same prepare() and
 * closeByExitButton(), and since the instances share one test folder, they compete for the same
 * scratch folders.
 */
#include "http_test_server.h"
#include "test_support.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "xvfb_display.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>

#include <functional>
#include <utility>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace test_support;

namespace {

const QByteArray MANIFEST_PATH = "/free_tools/QAV/updates/update_info.json";
const QByteArray WEBHOOK_PATH = "/hooks/0123456789abcdefghijklmnopqrstuv";
// Tests compare this with the last line of standard output. It shows that the shutdown ran through
// to its end, which exit code 0 alone would not tell.
const QString STOPPED = QStringLiteral("Event loop and thread have been stopped.");

const QString NO_SETTINGS = QStringLiteral("File settings was not found. Default settings will be used.");

// Where the title bar's close button lies in the program's window, which opens at the form's size.
QPoint exitButtonCentre()
{
    QMainWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    Ui_MainWindow ui;
    ui.setupUi(&window);
    window.show();
    // The layouts settle the button's place only once the window is shown, so the position is read
    // after that. The form lives in the test's own process, not on the display made for the
    // program. A null point means failure, and initTestCase() checks for it.
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    return ui.headerExitButton->mapTo(&window, ui.headerExitButton->rect().center());
}

} // namespace

// Runs the real program from a folder of its own, beside its endpoints.ini, with a private
// per-user store, on an X server of the test's own, and closes its window with the title bar's
// close button.
class TestEntryPoint : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<HttpTestServer> m_server;
    QString m_program;
    std::unique_ptr<XvfbDisplay> m_display;
    // Relative to the top left corner of the window, so it holds for each instance wherever its
    // window lies.
    QPoint m_exitButton;
    // Qt warns on the error stream when XDG_RUNTIME_DIR is unset or open to other users.
    // QTemporaryDir makes a folder for the owner alone, which keeps that stream empty for the test
    // that demands it. One folder serves the whole class.
    QTemporaryDir m_runtimeDir;

    // Clicks the window's exit button until the program has ended, a few times at most: a click
    // that comes while the window is still being laid out may be lost.
    void closeByExitButton(QProcess &process, const QString &window)
    {
        // The first pass polls without waiting and clicks at once; the next four give the previous
        // click 3 s each. So clicks fall at about 0, 3, 6, 9 and 12 s if nothing happens. The
        // fifth click is not waited for here, so the caller has to look at the process state
        // before it relies on the exit code.
        for (int attempt = 0; attempt < 5 && !process.waitForFinished(attempt == 0 ? 0 : 3000); ++attempt)
            m_display->click(window, m_exitButton);
    }

    struct Run
    {
        // Stays -1 when the program did not start, crashed or had to be killed. A comparison with
        // 0 therefore covers those cases too.
        int exitCode = -1;
        QStringList lines;
        QStringList errorLines;
        bool windowShown = false;
        qint64 msToWindow = -1;   // from the start of the process until its window was mapped
        qint64 msToEnd = -1;      // from the first click on the close button until the process ended
    };

    // Inherited keeps the pipes QProcess sets up, so the output can be read back. With Missing,
    // descriptors 0 to 2 are closed, and with ClosedPipe standard output has no reader. In those
    // two modes `lines` stays empty, and a test must judge the run by the store, the server or the
    // window.
    enum class Streams { Inherited, Missing, ClosedPipe };

    // The program, its folders and its environment, ready to start.
    void prepare(QProcess &process) const
    {
        process.setProgram(m_program);
        // Were these handed to Qt, it would fail to find the platform and stop.
        process.setArguments({QStringLiteral("-platform"), QStringLiteral("no-such-platform")});
        // Kept apart from the program's folder on purpose: the tests look for the scratch folders
        // in `app`, beside the program, so using the current folder instead would be noticed.
        process.setWorkingDirectory(m_dir->filePath(QStringLiteral("work")));
        QProcessEnvironment environment = m_display->environment();
        // These folders belong to the test, not to the single start. A second start in the same
        // test finds what the first one stored, and instances running together see the same cache.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir->filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
        // A sanitizer build would report its leak suppressions on the program's error stream.
        const QString lsan = environment.value(QStringLiteral("LSAN_OPTIONS"));
        // Options that are already set are kept, joined with a colon: `verbosity=1` becomes
        // `verbosity=1:print_suppressions=0`. An empty value gets no leading colon.
        environment.insert(QStringLiteral("LSAN_OPTIONS"),
                           lsan + (lsan.isEmpty() ? "" : ":") + QStringLiteral("print_suppressions=0"));
        process.setProcessEnvironment(environment);
    }

    // Runs the program; once its window is mapped, `whileShown` runs and the window is closed.
    Run run(Streams streams = Streams::Inherited, const std::function<void()> &whileShown = {})
    {
        QProcess process;
        prepare(process);
        if (streams == Streams::Missing) {
            // The modifier runs in the child between fork and exec, after QProcess has connected
            // its own pipes, so it can undo them. Only async-signal-safe calls such as close(),
            // pipe() and dup2() belong in there.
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
                    // The read end goes first, so the pipe has no reader left. dup2() then puts
                    // the write end in place of standard output, and the spare descriptor is
                    // closed so that the program does not receive it as well.
                    close(ends[0]);
                    dup2(ends[1], STDOUT_FILENO);
                    close(ends[1]);
                }
            });
        }
        QElapsedTimer clock;
        clock.start();
        process.start();
        Run result;
        if (!process.waitForStarted(10000))
            return result;
        QElapsedTimer closing;
        // A program that ends by itself within a second is not searched for a window. For one that
        // keeps running, this second is part of msToWindow: a window mapped after 200 ms is still
        // reported with at least about 1000.
        if (!process.waitForFinished(1000)) {
            const QString window = m_display->waitForWindow(process.processId());
            result.windowShown = !window.isEmpty();
            result.msToWindow = clock.elapsed();
            if (result.windowShown) {
                if (whileShown)
                    whileShown();
                // Started only when there is a window to close, so isValid() further down tells
                // whether msToEnd has a meaning. Without a window it stays -1.
                closing.start();
                closeByExitButton(process, window);
            }
        }
        // waitForFinished() is false for a process that has ended already.
        if (process.state() != QProcess::NotRunning)
            process.waitForFinished(20000);
        if (closing.isValid())
            result.msToEnd = closing.elapsed();
        // A program still running after the wait, or one ended by a signal, returns with the
        // default exit code and no lines. What is known of its window and times is kept. The wait
        // after kill() collects the process before QProcess is destroyed.
        if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        // Output ends with a newline, which would leave an empty last entry: "a\nb\n" gives "a",
        // "b" and "". Skipping empty parts makes constLast() the last line really written.
        result.lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        result.errorLines = QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    // The program's lines without the one written for each usage event sent.
    static QStringList withoutEventLines(const QStringList &lines)
    {
        // The prefix is that of a JSON object whose first key is client_id. Plain lines that
        // merely mention the identifier, such as `Got client_id 77.88`, are kept, and so is the
        // order.
        QStringList kept;
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("{\"client_id\":")))
                kept << line;
        }
        return kept;
    }

    // The names of the usage events that reached the collection endpoint, in order of arrival.
    QStringList eventNames() const
    {
        QStringList names;
        for (const RecordedRequest &request : m_server->requestsTo("/mp/collect")) {
            // The marker is 19 characters long. Found at 40, it puts the start of the name at 59,
            // and `app_opened` then ends at the quote at 69. Only the first event of a body is
            // read, and a body without the marker is passed over, so the list can be shorter than
            // the number of requests.
            const QByteArray marker = "\"events\":[{\"name\":\"";
            const qsizetype start = request.body.indexOf(marker);
            if (start < 0)
                continue;
            const qsizetype from = start + marker.size();
            names << QString::fromUtf8(request.body.mid(from, request.body.indexOf('"', from) - from));
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_display = std::make_unique<XvfbDisplay>();
        // Without a display nothing here can run, and QSKIP in initTestCase() skips the whole
        // class instead of failing it. A click position that cannot be found is a failure, because
        // each close depends on it.
        if (!m_display->isValid())
            QSKIP(qPrintable(m_display->error()));
        m_exitButton = exitButtonCentre();
        QVERIFY(!m_exitButton.isNull());
    }

    void cleanupTestCase()
    {
        m_display.reset();
    }

    void init()
    {
        m_dir = std::make_unique<TempWorkDir>();
        m_server = std::make_unique<HttpTestServer>();
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("work"))));
        m_program = m_dir->filePath(QStringLiteral("app/glimmerane"));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("app"))));
        // The tests need the folder beside the program to themselves, as endpoints.ini and the
        // scratch folders lie there. QFile::copy() carries the permissions over, so the copy can
        // be executed.
        QVERIFY(QFile::copy(QStringLiteral(GLIMMERANE_PROGRAM), m_program));
        const QByteArray base = m_server->url().toString().toUtf8();
        // Written after the server was made, since its address goes into the file. Update,
        // analytics and identity requests all lead to this one server, where requestsTo() tells
        // them apart by path.
        m_dir->writeFile(QStringLiteral("app/endpoints.ini"),
                         "[update]\nhost=" + base + "\n[analytics]\nhost=" + base
                             + "\napi_secret=Ab3-def456ghi789jkl012\nmeasurement_id=G-AB12CD34EF\n"
                               "[identity]\npublic_ip_url="
                             + base + "/ip\nwebhook_url=" + base + WEBHOOK_PATH + "\n");
        m_server->setJsonReply("/ip", R"({"ip":"203.0.113.7"})");
        m_server->setJsonReply(WEBHOOK_PATH, R"({"client_id":"77.88"})");
        m_server->setJsonReply(MANIFEST_PATH, R"({"version":"1.2.0","description":"same"})");
        ScriptedReply collected;
        collected.status = 204;
        m_server->setReply("/mp/collect", collected);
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
        // The exact list also fixes the order: user_id is fetched and stored before the webhook is
        // asked, and client_id is stored after its answer.
        QCOMPARE(withoutEventLines(first.lines), QStringList({
            QStringLiteral("The key or value does not exist"),
            QStringLiteral("The key or value does not exist"),
            QStringLiteral("Got user_id MjAzLjAuMTEzLjc="),
            QStringLiteral("Successfully wrote value 'MjAzLjAuMTEzLjc='"),
            QStringLiteral("Identity webhook answered with HTTP status 200"),
            QStringLiteral("77.88"),
            QStringLiteral("Got client_id 77.88"),
            QStringLiteral("Successfully wrote value 'NzcuODg='"),
            NO_SETTINGS,
            STOPPED,
        }));
        QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 1);

        // The second start uses the same store and so finds both identifiers. The /ip and webhook
        // counts stay at 1, while the manifest is fetched again and reaches 2.
        const Run second = run();
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(withoutEventLines(second.lines), QStringList({NO_SETTINGS, STOPPED}));
        QCOMPARE(m_server->requestsTo("/ip").size(), 1);
        QCOMPARE(m_server->requestsTo(WEBHOOK_PATH).size(), 1);
        QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 2);
    }

    void failedUpdateCheckStillEndsCleanly()
    {
        // Replaces the good manifest from init(). The body is no JSON either, yet the expected
        // message names the status, so the status has to be looked at before the body is parsed.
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
        // `Successfully wrote value` is a line of the program's output. open() hands out the
        // lowest free descriptor, so with 0 to 2 closed the store file could become number 1 and
        // receive that text.
        QVERIFY2(!store.contains("Successfully"), store.constData());
    }

    void outputIntoAClosedPipeDoesNotStopTheProgram()
    {
        // Writing to a pipe without a reader raises SIGPIPE, which by default ends the process.
        // run() would then report exit code -1.
        const Run result = run(Streams::ClosedPipe);
        QVERIFY(result.windowShown);
        QCOMPARE(result.exitCode, 0);
        const QByteArray store = m_dir->readFile(QStringLiteral("config/glimmerane/registry.ini"));
        QVERIFY2(store.contains("user_id=\"MjAzLjAuMTEzLjc=\"") && store.contains("client_id="), store.constData());
        QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 1);
    }

    void windowOpensAndClosesWithItsEvents()
    {
        QStringList eventsWhileShown;
        bool listed = false;
        const Run result = run(Streams::Inherited, [&] {
            // A failed QTRY_VERIFY returns from this lambda only, not from the test. run() goes on
            // to close the window, so no instance is left behind.
            QTRY_VERIFY(eventNames().size() >= 2);
            eventsWhileShown = eventNames();
            listed = !m_display->viewableWindows().isEmpty();
        });
        QVERIFY(result.windowShown);
        QVERIFY(listed);
        QCOMPARE(eventsWhileShown, QStringList({QStringLiteral("show_import_page"), QStringLiteral("app_opened")}));
        QCOMPARE(result.exitCode, 0);
        // app_closed is sent during the close, so finding it here shows that the program delivered
        // it before it ended.
        QCOMPARE(eventNames(), QStringList({QStringLiteral("show_import_page"), QStringLiteral("app_opened"),
                                            QStringLiteral("app_closed")}));
        QCOMPARE(result.lines.constLast(), STOPPED);
        QVERIFY2(result.errorLines.isEmpty(), qPrintable(result.errorLines.join(QLatin1Char('\n'))));
        // Both scratch folders lie beside the program and are gone after the close.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/temp_photos"))));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/temp_thumbnails"))));
    }

    void slowServerKeepsNeitherTheWindowNorTheClose_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("a server that never answers") << false;
        QTest::newRow("a server that answers in 0.5 s") << true;
    }

    void slowServerKeepsNeitherTheWindowNorTheClose()
    {
        QFETCH(bool, answers);
        // Replaces all four replies set by init(). The 500 ms apply to each request, so requests
        // that wait for one another add up: /ip followed by the webhook takes at least a second.
        for (const auto &[path, body] : {std::pair{QByteArray("/ip"), QByteArray(R"({"ip":"203.0.113.7"})")},
                                         std::pair{WEBHOOK_PATH, QByteArray(R"({"client_id":"77.88"})")},
                                         std::pair{MANIFEST_PATH, QByteArray(R"({"version":"1.2.0","description":"same"})")},
                                         std::pair{QByteArray("/mp/collect"), QByteArray()}}) {
            ScriptedReply reply;
            reply.body = body;
            reply.delayMs = 500;
            reply.neverAnswer = !answers;
            m_server->setReply(path, reply);
        }
        const Run result = run();
        QVERIFY(result.windowShown);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.lines.constLast(), STOPPED);
        if (answers) {
            // Everything arrives as it would from a quick server.
            QVERIFY(result.lines.contains(QStringLiteral("Got user_id MjAzLjAuMTEzLjc=")));
            QVERIFY(result.lines.contains(QStringLiteral("Got client_id 77.88")));
            QCOMPARE(m_server->requestsTo(MANIFEST_PATH).size(), 1);
            QCOMPARE(eventNames(), QStringList({QStringLiteral("show_import_page"), QStringLiteral("app_opened"),
                                                QStringLiteral("app_closed")}));
            QCOMPARE(result.lines.filter(QStringLiteral("Error")), QStringList());
        } else {
            // Hang guards: the start-up waits 5 s for the network in all, the close 2 s.
            QVERIFY2(result.msToWindow < 10000, qPrintable(QString::number(result.msToWindow)));
            // A lost click costs 3 s in closeByExitButton(). One lost click and the full 2 s wait
            // make 5 s and still pass.
            QVERIFY2(result.msToEnd < 6000, qPrintable(QString::number(result.msToEnd)));
            QVERIFY(result.lines.contains(QStringLiteral("Got user_id ip_request_failed")));
            QVERIFY(result.lines.contains(QStringLiteral("Error checking for updates: the request timed out")));
            // The three events were taken by the server and dropped at the close.
            QCOMPARE(eventNames().size(), 3);
        }
        qInfo("start to window %lld ms, close to end %lld ms", result.msToWindow, result.msToEnd);
    }

    void secondInstanceHasScratchFoldersOfItsOwn()
    {
        const QString shared = m_dir->filePath(QStringLiteral("app/temp_photos"));
        const QDir cache(m_dir->filePath(QStringLiteral("cache/glimmerane")));
        const auto ownFolders = [&cache] {
            return cache.entryList({QStringLiteral("scratch-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        };
        QProcess first;
        QProcess second;
        for (QProcess *process : {&first, &second})
            prepare(*process);
        first.start();
        // The first window must be there before the second process starts. Otherwise either of
        // them could take the folders beside the program, and the checks below would look at the
        // wrong instance. If a check fails early, the QProcess destructor kills what still runs.
        const QString firstWindow = m_display->waitForWindow(first.processId());
        QVERIFY(!firstWindow.isEmpty());
        QVERIFY(QFileInfo(shared).isDir());
        second.start();
        const QString secondWindow = m_display->waitForWindow(second.processId());
        QVERIFY(!secondWindow.isEmpty());
        // Listed while the second instance is running, because its folder is expected to be gone
        // after the close.
        const QStringList own = ownFolders();

        // Closing the second leaves the first's folders alone, and takes its own along.
        closeByExitButton(second, secondWindow);
        QCOMPARE(second.state(), QProcess::NotRunning);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(QFileInfo(shared).isDir());
        // The second's were in the per-user cache, and are gone.
        QCOMPARE(own.size(), 1);
        QCOMPARE(ownFolders(), QStringList());

        closeByExitButton(first, firstWindow);
        QCOMPARE(first.state(), QProcess::NotRunning);
        QCOMPARE(first.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(shared));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/temp_thumbnails"))));
    }

    void endedInstancesFoldersAreRemovedAtStart()
    {
        const QString shared = m_dir->filePath(QStringLiteral("app/temp_photos"));
        const QDir cache(m_dir->filePath(QStringLiteral("cache/glimmerane")));
        // Instance folders carry the process id, so process 4711 is looked up as `scratch-4711-*`.
        // The result is empty unless exactly one folder matches, which makes a missing folder and
        // a duplicate both fail the caller's check.
        const auto folderOf = [&cache](const QProcess &process) {
            const QStringList names = cache.entryList({QStringLiteral("scratch-%1-*").arg(process.processId())},
                                                      QDir::Dirs | QDir::NoDotAndDotDot);
            return names.size() == 1 ? cache.filePath(names.constFirst()) : QString();
        };
        const auto start = [this](QProcess &process) {
            prepare(process);
            process.start();
            return m_display->waitForWindow(process.processId());
        };
        QProcess first;
        QProcess second;
        QProcess killed;
        QProcess next;
        // The first instance takes the folders beside the program, which sends the later ones to
        // the cache. Only there do they have folders that folderOf() can find.
        const QString firstWindow = start(first);
        QVERIFY(!firstWindow.isEmpty());
        const QString secondWindow = start(second);
        QVERIFY(!secondWindow.isEmpty());
        QVERIFY(!start(killed).isEmpty());
        const QString secondFolder = folderOf(second);
        const QString killedFolder = folderOf(killed);
        QVERIFY(!secondFolder.isEmpty() && !killedFolder.isEmpty());
        // On Unix this is SIGKILL, which a program cannot catch, so it has no chance to remove its
        // folder. The check below makes sure that something is left for the next start to sweep.
        killed.kill();
        QVERIFY(killed.waitForFinished(10000));
        QVERIFY(QFileInfo(killedFolder).isDir());

        const QString nextWindow = start(next);
        QVERIFY(!nextWindow.isEmpty());
        // Swept while the window opens.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(killedFolder), 10000);
        // The running instances keep theirs, the first its folders beside the program.
        QVERIFY(QFileInfo(QDir(secondFolder).filePath(QStringLiteral("temp_photos"))).isDir());
        QVERIFY(!folderOf(next).isEmpty());
        QVERIFY(QFileInfo(shared).isDir());

        for (const auto &[process, window] : {std::pair{&next, nextWindow}, std::pair{&second, secondWindow},
                                              std::pair{&first, firstWindow}}) {
            closeByExitButton(*process, window);
            QCOMPARE(process->state(), QProcess::NotRunning);
            QCOMPARE(process->exitCode(), 0);
        }
        QCOMPARE(cache.entryList({QStringLiteral("scratch-*")}, QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!QFileInfo::exists(shared));
    }

    void badLockNeitherHangsNorIsRead_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("beside");   // in temp_thumbnails beside the program, else in an instance folder in the cache
        // Two places with five shapes each give ten rows, each with a folder and a server of its
        // own.
        for (const bool beside : {true, false}) {
            const char *place = beside ? "temp_thumbnails beside the program" : "an instance folder in the cache";
            for (const char *shape : {"FIFO", "link to a FIFO", "device node", "folder", "2 GB sparse file"})
                QTest::addRow("%s in %s", shape, place) << QString::fromLatin1(shape) << beside;
        }
    }

    void badLockNeitherHangsNorIsRead()
    {
        QFETCH(QString, shape);
        QFETCH(bool, beside);
        // Process 1 runs on every Linux system, yet the sparse file row expects this folder to be
        // removed. The number in the name alone must therefore not count as a sign of a running
        // instance.
        const QString folder = m_dir->filePath(beside ? QStringLiteral("app/temp_thumbnails")
                                                      : QStringLiteral("cache/glimmerane/scratch-1-leftover"));
        QVERIFY(QDir().mkpath(folder));
        const QString lock = QDir(folder).filePath(QStringLiteral(".glimmerane.lock"));
        const QByteArray lockName = QFile::encodeName(lock);
        // The file whose reads are counted. For the link it becomes the FIFO behind it, which lies
        // outside the scratch folder. Opening a FIFO for reading normally blocks until a writer
        // comes, and none ever does here.
        QString watched = lock;
        if (shape == QLatin1String("FIFO")) {
            QCOMPARE(::mkfifo(lockName.constData(), 0600), 0);
        } else if (shape == QLatin1String("link to a FIFO")) {
            watched = m_dir->filePath(QStringLiteral("fifo"));
            QCOMPARE(::mkfifo(QFile::encodeName(watched).constData(), 0600), 0);
            QVERIFY(QFile::link(watched, lock));
        } else if (shape == QLatin1String("device node")) {
            // An endless one, as /dev/zero is.
            if (::mknod(lockName.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0)
                QSKIP("mknod is not permitted here");
        } else if (shape == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(lock));
        } else {
            QFile sparse(lock);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // 2 << 30 is 2147483648 bytes, one more than a 32-bit int can hold, hence the cast.
            // The file is all hole and takes up next to no disk space, but reading it whole would
            // be slow and costly.
            QVERIFY(sparse.resize(qint64(2) << 30));
        }
        struct stat before;
        // lstat() looks at the link itself and not at its target, so the comparison at the end
        // would notice a link that was replaced.
        QCOMPARE(::lstat(lockName.constData(), &before), 0);
        // The watch starts after the file was made and before the program runs, so the test's own
        // preparations are not counted. IN_NONBLOCK lets the loop below end when the queue is
        // empty, and IN_CLOEXEC keeps the descriptor out of the program. IN_ACCESS reports
        // reading; merely opening the file does not count.
        const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(watched).constData(), IN_ACCESS) >= 0);

        // Hang guard: the window comes within the usual wait, or not at all.
        const Run result = run();
        int reads = 0;
        alignas(inotify_event) char events[4096];
        // One read() can return several events of different length, each a 16-byte header followed
        // by `len` bytes of name. Two events without a name fill 32 bytes, and `at` goes 0, 16,
        // 32. The buffer is aligned because the headers are read in place.
        for (ssize_t got; (got = ::read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(events + at);
                reads += (event->mask & IN_ACCESS) ? 1 : 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        ::close(watch);
        QVERIFY(result.windowShown);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(reads, 0);
        if (shape == QLatin1String("2 GB sparse file")) {
            // A regular file is a lock like any other: the window's own beside the program, gone
            // with its folder at the close; an ended instance's in the cache, gone at the start.
            QVERIFY(!QFileInfo::exists(folder));
            return;
        }
        // The folders beside the program could not serve: none is left made there for nothing.
        if (beside)
            QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/temp_photos"))));
        // Anything else is no lock of ours: left as it was, and so is its folder.
        struct stat after;
        QCOMPARE(::lstat(lockName.constData(), &after), 0);
        // The same inode and mode mean that the entry was neither replaced nor changed in type or
        // permissions.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }

    void racingStartsEachGetAWindow()
    {
        // A first instance holds the folders beside the program: each later start sweeps the cache
        // and makes a folder of its own there, while the other start does the same.
        QProcess holder;
        prepare(holder);
        holder.start();
        const QString holderWindow = m_display->waitForWindow(holder.processId());
        QVERIFY(!holderWindow.isEmpty());
        const QDir cache(m_dir->filePath(QStringLiteral("cache/glimmerane")));
        for (int round = 0; round < 6; ++round) {
            // Ended instances' folders, for both sweeps to remove.
            for (int i = 0; i < 10; ++i) {
                // Round 2, folder 7 becomes `scratch-999999-2-7`, so no name comes twice. The
                // empty lock file is held by nobody, which marks the folder as left over.
                const QString leftover = QStringLiteral("scratch-999999-%1-%2").arg(round).arg(i);
                QVERIFY(cache.mkpath(leftover + QStringLiteral("/temp_photos")));
                m_dir->writeFile(QStringLiteral("cache/glimmerane/") + leftover + QStringLiteral("/.glimmerane.lock"), "");
            }
            QProcess starts[2];
            // Both are prepared before either is started, so that the two starts fall as close
            // together as possible and their sweeps overlap.
            for (QProcess &process : starts)
                prepare(process);
            for (QProcess &process : starts)
                process.start();
            QString windows[2];
            for (int i = 0; i < 2; ++i)
                windows[i] = m_display->waitForWindow(starts[i].processId());
            for (int i = 0; i < 2; ++i) {
                // A failed start opens a window too, its message box, so an id alone proves
                // nothing. The title tells the two apart, and on failure the program's error
                // stream is shown with the round.
                const QString title = windows[i].isEmpty() ? QString() : QString::fromUtf8(m_display->runTool(
                    QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), windows[i]}).trimmed());
                QVERIFY2(!windows[i].isEmpty() && title != QLatin1String("Ошибка запуска"),
                         qPrintable(QStringLiteral("round %1: %2").arg(round).arg(QString::fromUtf8(starts[i].readAllStandardError()))));
            }
            for (int i = 0; i < 2; ++i) {
                closeByExitButton(starts[i], windows[i]);
                QCOMPARE(starts[i].state(), QProcess::NotRunning);
                QCOMPARE(starts[i].exitCode(), 0);
            }
        }
        // The holder closes last: had it gone earlier, a start could have taken the folders beside
        // the program and not used the cache.
        closeByExitButton(holder, holderWindow);
        QCOMPARE(holder.exitCode(), 0);
        // Hidden entries count as well, so neither a scratch folder nor a dot file may be left in
        // the cache after the six rounds.
        QCOMPARE(cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void startWithNoScratchFolderSaysWhy_data()
    {
        QTest::addColumn<bool>("firstRuns");   // the folders beside the program are a first instance's
        QTest::newRow("a file in the way beside the program") << false;
        QTest::newRow("a first instance holds the folders beside the program") << true;
    }

    void startWithNoScratchFolderSaysWhy()
    {
        QFETCH(bool, firstRuns);
        QProcess first;
        QString firstWindow;
        if (firstRuns) {
            prepare(first);
            first.start();
            firstWindow = m_display->waitForWindow(first.processId());
            QVERIFY(!firstWindow.isEmpty());
        } else {
            m_dir->writeFile(QStringLiteral("app/temp_photos"), "in the way");
        }
        // The per-user cache below a plain file.
        const QString cacheFile = m_dir->writeFile(QStringLiteral("cache-file"), "not a folder");
        QProcess process;
        prepare(process);
        // Changed after prepare(), which would set the usual cache again. A first instance, if
        // there is one, keeps the working cache; only this process finds a plain file where its
        // cache folder should be.
        QProcessEnvironment environment = process.processEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFile);
        process.setProcessEnvironment(environment);
        process.start();

        // The message box is the program's one window; Return answers it.
        const QString box = m_display->waitForWindow(process.processId());
        QVERIFY(!box.isEmpty());
        QCOMPARE(m_display->runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), box}).trimmed(),
                 QByteArray("Ошибка запуска"));
        bool ok = false;
        // xdotool sends the key to whichever window has the focus, so the box is focused first,
        // and --sync waits until that has happened.
        m_display->runTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box}, &ok);
        QVERIFY(ok);
        m_display->runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}, &ok);
        QVERIFY(ok);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);

        // The same text on the error stream: each folder tried, beside the program first, and why.
        const QStringList errorLines =
            QString::fromUtf8(process.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The extra parentheses keep the commas inside the braces from being read as macro
        // arguments. The reason given for the first folder depends on the row: in use by another
        // instance, or a file in its place.
        QCOMPARE(errorLines, (QStringList{QStringLiteral("Не удаётся создать временную папку:"),
                                          m_dir->filePath(QStringLiteral("app/temp_photos")) + QStringLiteral(": ")
                                              + (firstRuns ? QStringLiteral("её использует другой экземпляр программы")
                                                           : QStringLiteral("на её месте файл")),
                                          cacheFile + QStringLiteral("/glimmerane: это не папка")}));
        // The analytics thread was stopped, after the one event construction had sent.
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.constLast(), STOPPED);

        if (firstRuns) {
            // Closed before the events are counted, so that its app_closed is among them.
            closeByExitButton(first, firstWindow);
            QCOMPARE(first.exitCode(), 0);
        }
        QStringList expected{QStringLiteral("show_import_page")};
        if (firstRuns)
            expected << QStringLiteral("show_import_page") << QStringLiteral("app_opened") << QStringLiteral("app_closed");
        QStringList names = eventNames();
        // With two processes the order of arrival is not fixed, so both lists are sorted.
        // Duplicates remain and are compared: with a first instance, show_import_page has to
        // appear twice among four names.
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
    }
};

// exitButtonCentre() shows a widget, so the application object made here has to exist before the
// tests run. The moc output is included below because the Q_OBJECT class is defined in a source
// file and not in a header.
QTEST_MAIN(TestEntryPoint)
#include "test_entry_point.moc"
