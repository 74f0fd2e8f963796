// The built program in a real X window on a private Xvfb display, driven with xdotool as a user
// drives it: the start page's import button, a path typed into the file dialog, a one-copy batch
// into the saving folder that the settings file of its working directory restores, and the
// title bar's close button.

#include "http_test_server.h"
#include "test_support.h"
#include "window_driver.h"
#include "xvfb_display.h"

#include "photo_processing/settings_template.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace test_support;

namespace {

const QByteArray MANIFEST_PATH = "/free_tools/QAV/updates/update_info.json";
const QByteArray COLLECT_PATH = "/mp/collect";
const QByteArray WEBHOOK_PATH = "/hooks/0123456789abcdefghijklmnopqrstuv";
const QString PHOTO = QStringLiteral("photo.png");
constexpr QSize PHOTO_SIZE(320, 240);

// Runs a helper program to its end within `limit_ms`; its standard output, or nothing when it
// failed or took too long.
struct Ran
{
    bool ok = false;
    QString output;
};

Ran runTool(const QString &program, const QStringList &arguments, const QString &display, int limit_ms = 10000)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(limit_ms)) {
        tool.kill();
        tool.waitForFinished(1000);
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
            QString::fromUtf8(tool.readAllStandardOutput()).trimmed()};
}

// Where a control of the form lies in the window, from the same form laid out here at the
// same size and on the same page.
struct FormState
{
    QSize window;
    bool workPage = false;        // the work page instead of the start page
    QWidget *(*settingsPage)(Ui_MainWindow &) = nullptr;
    bool resultsShown = false;
};

template<typename Control>
QPoint controlCentre(const FormState &state, Control control)
{
    QMainWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    Ui_MainWindow ui;
    ui.setupUi(&window);
    ui.bottomFrame->setVisible(state.resultsShown);
    ui.mainStackedWidget->setCurrentWidget(state.workPage ? ui.allFunctionalityPage : ui.beginnerPage);
    ui.photoPreviewStackedWidget->setCurrentWidget(ui.photoPreviewPageInWidget);
    ui.photoSettingsStackedWidget->setCurrentWidget(state.settingsPage ? state.settingsPage(ui) : ui.importPage);
    window.resize(state.window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return {};
    QWidget *widget = control(ui);
    return widget->mapTo(&window, widget->rect().center());
}

} // namespace

class TestEndToEndXvfb : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempWorkDir> m_dir;
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<XvfbDisplay> m_x;
    QString m_xdotool;
    QProcess m_program;
    QString m_window;
    QSize m_size;
    QString m_photo;
    QString m_saving;
    QString m_answerUpdateOffer;   // the key that answers the update offer, when one is made
    QByteArray m_programOutput;
    QByteArray m_programErrors;

    Ran xdotool(const QStringList &arguments, int limit_ms = 10000)
    {
        return runTool(m_xdotool, arguments, m_x->display(), limit_ms);
    }

    // The visible windows of the process, polled until `accept` takes the list or time is up.
    QStringList waitForWindows(qint64 pid, const std::function<bool(const QStringList &)> &accept, int limit_ms)
    {
        QElapsedTimer clock;
        clock.start();
        QStringList windows;
        do {
            const Ran found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                       QString::number(pid)});
            windows = found.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (accept(windows))
                return windows;
            if (m_program.state() == QProcess::NotRunning)
                break;   // no window of it is coming
            QTest::qWait(25);
        } while (clock.elapsed() < limit_ms);
        return {};
    }

    // What the program did, for a wait that failed: whether it still runs or how it ended, the
    // end of what it wrote, and every window the X server shows.
    QString programReport()
    {
        QString report;
        if (m_program.state() != QProcess::NotRunning)
            report = QStringLiteral("The program still runs (pid %1).").arg(m_program.processId());
        else if (m_program.exitStatus() == QProcess::CrashExit)
            report = QStringLiteral("The program crashed (signal %1).").arg(m_program.exitCode());
        else
            report = QStringLiteral("The program ended with status %1.").arg(m_program.exitCode());
        m_programErrors += m_program.readAllStandardError();
        m_programOutput += m_program.readAllStandardOutput();
        const auto tail = [](const QByteArray &text) {
            const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
            return lines.mid(std::max<qsizetype>(0, lines.size() - 30)).join(QLatin1Char('\n'));
        };
        report += QStringLiteral("\nThe end of its standard error:\n") + tail(m_programErrors);
        report += QStringLiteral("\nThe end of its standard output:\n") + tail(m_programOutput);
        report += QStringLiteral("\nThe visible windows (id, process, name):");
        const Ran windows = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QString()});
        for (const QString &id : windows.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            report += QStringLiteral("\n  %1 %2 %3").arg(id, xdotool({QStringLiteral("getwindowpid"), id}).output,
                                                       xdotool({QStringLiteral("getwindowname"), id}).output);
        }
        if (!windows.ok)
            report += QStringLiteral("\n  (xdotool could not list them)");
        return report + QLatin1Char('\n') + m_x->report();
    }

    // A second visible window of the program beside its main window (a dialog, the editor), or
    // nothing when none came in time.
    QString waitForSecondWindow()
    {
        const QStringList windows =
            waitForWindows(m_program.processId(), [](const QStringList &w) { return w.size() >= 2; }, 15000);
        for (const QString &id : windows)
            if (id != m_window)
                return id;
        return {};
    }

    // Where the window is on the screen, and its size.
    QRect windowGeometry(const QString &window)
    {
        const Ran geometry = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QRect rect;
        for (const QString &line : geometry.output.split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QStringLiteral("X=")))
                rect.moveLeft(value.toInt());
            else if (line.startsWith(QStringLiteral("Y=")))
                rect.moveTop(value.toInt());
            else if (line.startsWith(QStringLiteral("WIDTH=")))
                rect.setWidth(value.toInt());
            else if (line.startsWith(QStringLiteral("HEIGHT=")))
                rect.setHeight(value.toInt());
        }
        return rect;
    }

    QSize windowSize(const QString &window) { return windowGeometry(window).size(); }

    // Presses the left button at `from` on the screen, moves to `to` and lets go there.
    bool dragOnScreen(QPoint from, QPoint to)
    {
        const auto text = [](int n) { return QString::number(n); };
        return xdotool({QStringLiteral("mousemove"), text(from.x()), text(from.y()), QStringLiteral("sleep"),
                        QStringLiteral("0.1"), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                        QStringLiteral("0.1"), QStringLiteral("mousemove"), text((from.x() + to.x()) / 2),
                        text((from.y() + to.y()) / 2), QStringLiteral("sleep"), QStringLiteral("0.1"),
                        QStringLiteral("mousemove"), text(to.x()), text(to.y()), QStringLiteral("sleep"),
                        QStringLiteral("0.1"), QStringLiteral("mouseup"), QStringLiteral("1")})
            .ok;
    }

    // Polls the window's geometry until it is `expected`; the last one seen.
    QRect waitForGeometry(const QRect &expected)
    {
        QElapsedTimer clock;
        clock.start();
        QRect seen;
        do {
            seen = windowGeometry(m_window);
            if (seen == expected)
                break;
            QTest::qWait(50);
        } while (clock.elapsed() < 5000);
        return seen;
    }

    bool clickAt(const QString &window, QPoint where)
    {
        return xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(where.x()),
                        QString::number(where.y()), QStringLiteral("click"), QStringLiteral("1")})
            .ok;
    }

    QStringList eventNames() const
    {
        QStringList names;
        for (const RecordedRequest &request : m_server->requestsTo(COLLECT_PATH)) {
            const nlohmann::json body = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_discarded())
                for (const nlohmann::json &event : body["events"])
                    names.append(QString::fromStdString(event.value("name", std::string())));
        }
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (m_xdotool.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            QSKIP("Xvfb and xdotool are needed (scripts/install-deps installs them)");
    }

    void init()
    {
        m_dir = std::make_unique<TempWorkDir>();
        m_server = std::make_unique<HttpTestServer>();
        m_x = std::make_unique<XvfbDisplay>();
        QVERIFY2(m_x->isValid(), qPrintable(m_x->error()));

        const QByteArray base = m_server->url().toString().toUtf8();
        m_server->setJsonReply(MANIFEST_PATH, R"({"version":"1.2.0","description":"same"})");
        m_server->setJsonReply("/ip", R"({"ip":"203.0.113.7"})");
        m_server->setJsonReply(WEBHOOK_PATH, R"({"client_id":"77.88"})");
        ScriptedReply accepted;
        accepted.status = 204;
        m_server->setReply(COLLECT_PATH, accepted);

        // The program in a folder of its own, so its scratch folders and endpoints are private.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("app"))));
        QVERIFY(QFile::copy(QStringLiteral(GLIMMERANE_PROGRAM), m_dir->filePath(QStringLiteral("app/glimmerane"))));
        m_dir->writeFile(QStringLiteral("app/endpoints.ini"),
                         "[update]\nhost=" + base + "\n[analytics]\nhost=" + base
                             + "\napi_secret=Ab3-def456ghi789jkl012\nmeasurement_id=G-AB12CD34EF\n[identity]\npublic_ip_url="
                             + base + "/ip\nwebhook_url=" + base + WEBHOOK_PATH + "\n");
    }

    void cleanup()
    {
        m_answerUpdateOffer.clear();
        m_programOutput.clear();
        m_programErrors.clear();
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
        m_x.reset();
        m_server.reset();
        m_dir.reset();
    }

private:
    // Writes the photo and the settings file, then starts the program on the display and waits
    // for its window.
    void startProgram(QSize photo_size, int copies, const QString &photo_name = PHOTO, QColor flat = QColor(),
                      bool watermark = false)
    {
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("photos"))));
        m_photo = m_dir->filePath(QStringLiteral("photos/") + photo_name);
        if (flat.isValid()) {
            QImage image(photo_size, QImage::Format_RGB32);
            image.fill(flat);
            QVERIFY(image.save(m_photo, nullptr, 95));
        } else {
            QVERIFY(!writeTestImage(m_photo, photo_size.width(), photo_size.height()).isEmpty());
        }
        m_saving = m_dir->filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(m_saving));
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("work"))));
        ProcessingSettings stored;
        stored.general.saving.saving_folder_path = m_saving;
        stored.general.saving.amount = copies;
        stored.general.add_noise.status = true;
        stored.general.add_watermark.status = watermark;
        m_dir->writeFile(QStringLiteral("work/settings"), settings_file_bytes(stored));

        m_program.setProgram(m_dir->filePath(QStringLiteral("app/glimmerane")));
        m_program.setWorkingDirectory(m_dir->filePath(QStringLiteral("work")));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_x->display());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
        environment.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
        m_program.setProcessEnvironment(environment);
        QElapsedTimer started;
        started.start();
        m_program.start();
        QVERIFY(m_program.waitForStarted(10000));
        if (!m_answerUpdateOffer.isEmpty()) {
            // The update offer comes before the window: its box is the program's first window.
            const QStringList box =
                waitForWindows(m_program.processId(), [](const QStringList &w) { return w.size() == 1; }, 30000);
            QVERIFY2(box.size() == 1, qPrintable(QStringLiteral("No update offer. ") + programReport()));
            QCOMPARE(xdotool({QStringLiteral("getwindowname"), box.constFirst()}).output,
                     QStringLiteral("Обновление доступно"));
            QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box.constFirst()}).ok);
            QVERIFY(xdotool({QStringLiteral("key"), m_answerUpdateOffer}).ok);
            if (m_answerUpdateOffer == u"alt+y")
                return;
            const QString gone = box.constFirst();
            QVERIFY(!waitForWindows(m_program.processId(), [gone](const QStringList &w) { return !w.contains(gone); }, 10000)
                         .contains(gone));
        }

        const QStringList first =
            waitForWindows(m_program.processId(), [](const QStringList &w) { return w.size() == 1; }, 30000);
        QVERIFY2(first.size() == 1, qPrintable(QStringLiteral("No single window of the program. ") + programReport()));
        m_window = first.constFirst();
        qInfo("The window was shown %lld ms after the program started.", static_cast<long long>(started.elapsed()));
        QCOMPARE(xdotool({QStringLiteral("getwindowname"), m_window}).output, QStringLiteral("Glimmerane"));
        m_size = windowSize(m_window);
        QVERIFY(m_size.isValid());
    }

    // The start page's import button opens the file dialog; the photo's path is typed into it.
    void importThroughTheDialog()
    {
        QVERIFY(clickAt(m_window, controlCentre({m_size}, [](Ui_MainWindow &ui) { return ui.onBeginningImportPhotosButton; })));
        const QString dialog = waitForSecondWindow();
        QVERIFY2(!dialog.isEmpty(), "no file dialog");
        QVERIFY(xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog}).ok);
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), m_photo}, 30000).ok);
        const QString window = m_window;
        const auto dialogGone = [window](const QStringList &w) { return w == QStringList{window}; };
        QStringList afterDialog;
        for (int attempt = 0; attempt < 3 && afterDialog.isEmpty(); ++attempt) {
            // The first Return may only close the name completer's list.
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            afterDialog = waitForWindows(m_program.processId(), dialogGone, 3000);
        }
        QVERIFY2(!afterDialog.isEmpty(), "the file dialog did not close");
        QTRY_VERIFY_WITH_TIMEOUT(eventNames().contains(QStringLiteral("photo_added_to_list")), 10000);
    }

    // The saving page, restored with its folder and number of copies, and its start button.
    void startTheBatch()
    {
        QVERIFY(clickAt(m_window, controlCentre({m_size, true}, [](Ui_MainWindow &ui) { return ui.savingSettingsButton; })));
        QTRY_VERIFY_WITH_TIMEOUT(eventNames().contains(QStringLiteral("show_saving_parametrs_page")), 10000);
        QVERIFY(clickAt(m_window, controlCentre({m_size, true, savingPage}, [](Ui_MainWindow &ui) { return ui.batchUniqueizationButton; })));
    }

    // The title bar's close button; the results area has grown the window by then.
    void closeWithTheTitleBarButton()
    {
        m_size = windowSize(m_window);
        QVERIFY(clickAt(m_window, controlCentre({m_size, true, savingPage, true}, [](Ui_MainWindow &ui) { return ui.headerExitButton; })));
        QVERIFY2(m_program.waitForFinished(60000), "the program did not end after its close button");
        QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program.exitCode(), 0);
        // The scratch folders beside the program are gone.
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/temp_photos"))));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("app/temp_thumbnails"))));
    }

    QString batchFolder() const
    {
        const QStringList batches =
            QDir(m_saving).entryList({QStringLiteral("QAV_result_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        return batches.size() == 1 ? QDir(m_saving).filePath(batches.constFirst()) : QString();
    }

    static QWidget *savingPage(Ui_MainWindow &ui) { return ui.savingSettingsPage; }

private Q_SLOTS:
    void oneCopyInARealWindow()
    {
        DRIVE(startProgram(PHOTO_SIZE, 1));
        // The scratch folders lie beside the program, whatever its working directory.
        QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("app/temp_photos"))).isDir());
        QVERIFY(QFileInfo(m_dir->filePath(QStringLiteral("app/temp_thumbnails"))).isDir());
        DRIVE(importThroughTheDialog());
        DRIVE(startTheBatch());

        // The copy, whole, in the batch folder.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000 && !eventNames().contains(QStringLiteral("batch_photo_uniqueization_finished")))
            QTest::qWait(50);
        QVERIFY(!batchFolder().isEmpty());
        const QString copy = batchFolder() + QStringLiteral("/pack0/") + PHOTO;
        const QImage written(copy);
        QVERIFY2(!written.isNull(), qPrintable(copy));
        QCOMPARE(written.size(), PHOTO_SIZE);

        // The results area has grown the window downwards, once.
        const QSize before = m_size;
        QTRY_VERIFY_WITH_TIMEOUT(windowSize(m_window).height() > before.height(), 5000);
        QCOMPARE(windowSize(m_window).width(), before.width());

        // A picture of the window after the batch, kept in the build folder; nothing tells when the
        // last repaint has reached the server, so it is given a moment.
        QTest::qWait(300);
        const QString shot = QStringLiteral(GLIMMERANE_ARTEFACT_DIR "/end_to_end_xvfb_after_batch.png");
        QFile::remove(shot);
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (!import.isEmpty())
            runTool(import, {QStringLiteral("-window"), m_window, shot}, m_x->display(), 20000);
        if (!QFileInfo::exists(shot))
            qWarning("No picture of the window was taken (ImageMagick's import is missing or failed).");

        DRIVE(closeWithTheTitleBarButton());
        QCOMPARE(eventNames(), QStringList({
            QStringLiteral("show_import_page"),
            QStringLiteral("app_opened"),
            QStringLiteral("photo_added_to_list"),
            QStringLiteral("show_saving_parametrs_page"),
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("batch_photo_uniqueization_finished"),
            QStringLiteral("app_closed"),
        }));
    }

    // The frameless window moves with its title bar and grows from its corner, under the real
    // pointer of an X server.
    void frameFollowsThePointer()
    {
        DRIVE(startProgram(PHOTO_SIZE, 1));
        const QRect start = windowGeometry(m_window);
        // A free point of the title bar, between the menu button and the window buttons.
        const QPoint grip = QPoint(start.width() / 2, controlCentre({start.size()}, [](Ui_MainWindow &ui) {
                                                          return ui.headerExitButton;
                                                      }).y());
        QVERIFY(dragOnScreen(start.topLeft() + grip, start.topLeft() + grip + QPoint(120, 70)));
        const QRect moved = start.translated(120, 70);
        QCOMPARE(waitForGeometry(moved), moved);

        // The bottom-right corner, inside the 10-pixel band.
        const QPoint corner = moved.topLeft() + QPoint(moved.width() - 4, moved.height() - 4);
        QVERIFY(dragOnScreen(corner, corner + QPoint(90, 60)));
        const QRect grown(moved.topLeft(), moved.size() + QSize(90, 60));
        QCOMPARE(waitForGeometry(grown), grown);

        m_size = grown.size();
        QVERIFY(clickAt(m_window, controlCentre({m_size}, [](Ui_MainWindow &ui) { return ui.headerExitButton; })));
        QVERIFY2(m_program.waitForFinished(30000), "the program did not end after its close button");
        QCOMPARE(m_program.exitCode(), 0);
        QCOMPARE(eventNames(), QStringList({QStringLiteral("show_import_page"), QStringLiteral("app_opened"),
                                            QStringLiteral("app_closed")}));
    }

    // A photo of 48 megapixels is read whole by the program and shown on the "До" tab.
    void largePhotoIsShown()
    {
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (import.isEmpty())
            QSKIP("ImageMagick's import is needed to look at the window");
        DRIVE(startProgram(QSize(8000, 6000), 1, QStringLiteral("large.jpg"), QColor(0, 200, 0)));
        DRIVE(importThroughTheDialog());
        const QPoint before = controlCentre({m_size, true}, [](Ui_MainWindow &ui) { return ui.photoPreviewBefore; });
        const QString shot = m_dir->filePath(QStringLiteral("window.png"));
        QColor shown;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(200);
            QFile::remove(shot);
            runTool(import, {QStringLiteral("-window"), m_window, shot}, m_x->display(), 20000);
            shown = QImage(shot).pixelColor(before);
        } while (shown.green() < 150 && clock.elapsed() < 20000);
        QVERIFY2(shown.green() > 150 && shown.red() < 60 && shown.blue() < 60, qPrintable(shown.name()));
        DRIVE(closeWithTheTitleBarButton());
    }

    // The update offer in a real box: "No" leads on to the window, "Yes" hands over to the
    // updater and ends the program without a window.
    void updateOfferAnswered_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("updater");
        QTest::newRow("No by Escape") << QStringLiteral("Escape") << false;
        QTest::newRow("Yes") << QStringLiteral("alt+y") << true;
    }

    void updateOfferAnswered()
    {
        QFETCH(QString, key);
        QFETCH(bool, updater);
        m_server->setJsonReply(MANIFEST_PATH, R"({"version":"1.3.0","description":"Быстрее и лучше"})");
        const QString marker = m_dir->filePath(QStringLiteral("updater-ran"));
        QVERIFY(!writeShellScript(m_dir->filePath(QStringLiteral("app/Updater")),
                                  "echo \"$#\" > '" + marker.toUtf8() + "'\n")
                     .isEmpty());
        m_answerUpdateOffer = key;
        DRIVE(startProgram(PHOTO_SIZE, 1));
        if (updater) {
            QVERIFY2(m_program.waitForFinished(30000), "the program did not end after the hand-over");
            QCOMPARE(m_program.exitCode(), 0);
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 10000);
            QCOMPARE(m_dir->readFile(QStringLiteral("updater-ran")), QByteArray("0\n"));
            QCOMPARE(eventNames(), QStringList());
            return;
        }
        QVERIFY(!QFileInfo::exists(marker));
        DRIVE(closeWithTheTitleBarButton());
        QCOMPARE(eventNames(), QStringList({QStringLiteral("show_import_page"), QStringLiteral("app_opened"),
                                            QStringLiteral("app_closed")}));
    }

    // The watermark editor is a window of its own; closing the main window while it is open
    // still ends the program.
    void closeWithTheEditorOpen()
    {
        DRIVE(startProgram(PHOTO_SIZE, 1, PHOTO, QColor(), true));
        DRIVE(importThroughTheDialog());
        QVERIFY(clickAt(m_window, controlCentre({m_size, true}, [](Ui_MainWindow &ui) { return ui.watermarkButton; })));
        QTRY_VERIFY_WITH_TIMEOUT(eventNames().contains(QStringLiteral("show_watermark_page")), 10000);
        QVERIFY(clickAt(m_window, controlCentre({m_size, true, [](Ui_MainWindow &ui) -> QWidget * { return ui.watermarkPage; }},
                                                [](Ui_MainWindow &ui) { return ui.addWatermarkMaskButton; })));
        const QString editor = waitForSecondWindow();
        QVERIFY2(!editor.isEmpty(), "the watermark editor did not open");
        QCOMPARE(xdotool({QStringLiteral("getwindowname"), editor}).output,
                 QStringLiteral("Пожалуйста, выделите область для водяного знака"));

        // The editor may cover part of the main window; bring that to the front first.
        xdotool({QStringLiteral("windowraise"), m_window});
        QTest::qWait(200);   // nothing tells when the server has restacked
        DRIVE(closeWithTheTitleBarButton());
        QCOMPARE(eventNames().constLast(), QStringLiteral("app_closed"));
    }

    // Closing while a copy is written neither cancels it nor starts the next: the copy is
    // finished whole, and the program ends after it.
    void closeWhileACopyIsWritten()
    {
        DRIVE(startProgram(QSize(4000, 3000), 3));
        DRIVE(importThroughTheDialog());
        DRIVE(startTheBatch());
        // The copy folder is made just before its job starts.
        QTRY_VERIFY_WITH_TIMEOUT(!batchFolder().isEmpty() && QFileInfo::exists(batchFolder() + QStringLiteral("/pack0")), 30000);
        QVERIFY2(!QFileInfo::exists(batchFolder() + QStringLiteral("/pack1")), "the first copy ended before the close");
        DRIVE(closeWithTheTitleBarButton());

        const QImage written(batchFolder() + QStringLiteral("/pack0/") + PHOTO);
        QCOMPARE(written.size(), QSize(4000, 3000));
        QVERIFY(!QFileInfo::exists(batchFolder() + QStringLiteral("/pack1")));
        QCOMPARE(eventNames(), QStringList({
            QStringLiteral("show_import_page"),
            QStringLiteral("app_opened"),
            QStringLiteral("photo_added_to_list"),
            QStringLiteral("show_saving_parametrs_page"),
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("app_closed"),
        }));
    }
};

QTEST_MAIN(TestEndToEndXvfb)
#include "test_end_to_end_xvfb.moc"
