/*
 * Runs a real MainWindow through start, previews, batch jobs and close, and checks its controls,
 * the events it sends and, above all, what happens on disk to the scratch folders temp_photos and
 * temp_thumbnails. Tests build a WindowTestFixture, make one or two windows from it, disturb the
 * folders or the job, and then close the windows; settings, photos and marker files lie in the
 * fixture's directory. The tests share the executable's folder and one cache directory, so what a
 * test leaves beside the program must be cleared before the next. Previews run the real ffmpeg or
 * a shell script in its place, which can be held back until a marker file appears.
 */
#include "window_test_fixture.h"
#include "xvfb_display.h"

#include "photo_processing/settings_exchange.h"
#include "scratch_folders.h"
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <system_error>

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace test_support;

namespace {

// At file level because a Qt message handler is a plain function pointer and cannot carry state of
// its own. The list is filled only while recordWarnings is installed.
QStringList gWarnings;
QtMessageHandler gPreviousHandler = nullptr;

// Keeps every message above debug and info level, so criticals count as well as warnings. Each
// message of any level is also passed on to the handler that was there before, so the test log
// still shows it.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings << message;
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Resolves against the executable's folder and not the current directory, which the tests change.
// The name is read as Latin-1, which suits the plain ASCII folder names passed here, including
// those that go through qPrintable.
QString exeFolderEntry(const char *name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(name));
}

// The settings file the form's own initial state writes.
QByteArray formSettingsBytes()
{
    // A form without a MainWindow around it: nothing has loaded settings into it, so its controls
    // hold just what setupUi gave them.
    QMainWindow bare;
    Ui_MainWindow ui;
    ui.setupUi(&bare);
    QTemporaryDir scratch;
    const QString previous = QDir::currentPath();
    // get_current_settings writes to the relative name "settings", so the current directory
    // decides where the file lands. Without the switch it would land in the calling test's
    // directory.
    QDir::setCurrent(scratch.path());
    get_current_settings(ui, {});
    QFile file(QStringLiteral("settings"));
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    // Restored before the return, because the scratch directory is deleted when the function ends
    // and must not be the current one by then.
    QDir::setCurrent(previous);
    return bytes;
}

// Every file below `folder`, as paths relative to it, links not followed.
QStringList filesBelow(const QString &folder)
{
    // Hidden brings in dot files such as .glimmerane.lock, and System brings in entries like FIFOs
    // and dangling links, so a stray entry cannot go unnoticed. Folders are not listed: an empty
    // subfolder leaves no trace in the result, and a missing folder gives an empty list.
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory order is not defined, so the list is sorted to make two listings comparable with
    // QCOMPARE.
    files.sort();
    return files;
}

// A folder outside the program's that someone links to: two files, one in a subfolder.
QString makeLinkTarget(const TempWorkDir &dir, const QString &name)
{
    dir.writeFile(name + QStringLiteral("/keep.txt"), "keep");
    dir.writeFile(name + QStringLiteral("/sub/deep.txt"), "deep");
    return dir.filePath(name);
}

// In the sorted order that filesBelow returns, so an untouched link target compares equal as it
// stands.
const QStringList TARGET_FILES = {QStringLiteral("keep.txt"), QStringLiteral("sub/deep.txt")};

// An item as the importer makes it: the name as text, the full path under Qt::UserRole.
void addPhoto(MainWindow &window, const QString &path)
{
    // Created without a parent; addItem hands the item over to the list widget, which deletes it.
    auto *item = new QListWidgetItem(QFileInfo(path).fileName());
    item->setData(Qt::UserRole, path);
    window.ui->importedPhotosListWidget->addItem(item);
}

// Signal 0 delivers nothing and just asks whether the process exists; ESRCH is the answer that it
// does not, while EPERM would mean it does. For "4711\n" the text is trimmed and process 4711 is
// asked for. Empty or non-numeric text gives false, and so does a pid of zero or less, which kill
// would take as a process group. A child that has ended but was not yet reaped still counts as
// existing.
bool processGone(const QByteArray &pidText)
{
    bool ok = false;
    const pid_t pid = pid_t(pidText.trimmed().toInt(&ok));
    return ok && pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

// Starts a preview of `photo` and waits until it has ended; true when it showed its result.
bool previewShown(MainWindow &window, const QString &photo)
{
    // The photo has to be set before the click, which previews the current one. If the window is
    // not busy right after the click, no preview was started, and the wait below would end at once
    // and prove nothing.
    window.set_current_photo(photo);
    window.image_preview_controls->toggle_random_parameters_and_preview();
    if (!window.ffmpegIsBusy)
        return false;
    // qWaitFor keeps the event loop running, which anything queued for this thread needs in order
    // to arrive. A preview still busy after 60 seconds counts as not shown.
    if (!QTest::qWaitFor([&window] { return !window.ffmpegIsBusy; }, 60000))
        return false;
    // The tab at index 1 starts out disabled, so finding it enabled is taken as the sign of a
    // shown result.
    return window.ui->tabWidget->isTabEnabled(1);
}

} // namespace

// QtTest runs each private slot as a test in the order of declaration; a slot ending in _data
// supplies the rows for the slot of the same name without the suffix. initTestCase runs once at
// the start, and cleanup runs after each row.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so every test shares it. A test that points XDG_CACHE_HOME
    // elsewhere must set it back to this path before it ends.
    QTemporaryDir m_cache;

private Q_SLOTS:
    // QStandardPaths looks at the variable on each call, so it has to be set before the first
    // window is built, and a test can still change it halfway through.
    void initTestCase()
    {
        // The per-user cache is the scratch folders' second home; keep it inside the test.
        qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    }

    // Also runs after a failed check, which returns from the test early, so one failure does not
    // spill into the next test. The names removed here are the ones windows use beside the
    // executable; anything a test renames it has to remove itself.
    void cleanup()
    {
        // Otherwise the one-second limit of one row would still hold for the tests after it.
        qunsetenv(JOB_TIME_LIMIT_AT_CLOSE_VARIABLE);
        // Links first, so that removing the folders cannot reach a test's link target.
        QFile::remove(exeFolderEntry("temp_thumbnails"));
        // QFile::remove takes away a plain file or a link but fails on a real folder, which
        // removeRecursively then handles. Between them they cover whatever a test put in this
        // place, and a missing entry does no harm.
        QFile::remove(exeFolderEntry("temp_photos"));
        QDir(exeFolderEntry("temp_photos")).removeRecursively();
        QDir(exeFolderEntry("temp_thumbnails")).removeRecursively();
    }

    void firstStartShowsTheFormsInitialState()
    {
        WindowTestFixture fixture;
        // The capture starts before the window is built, because the line about the missing
        // settings file is printed during construction.
        OutputCapture out;
        MainWindow window(QStringLiteral("1.2.0"));
        // The analytics thread writes each event it sends whenever it gets to it.
        QStringList lines = out.lines();
        // These lines come from another thread at no fixed moment and could take the first place
        // in the list. value(0) below gives an empty string if nothing is left, so the comparison
        // fails instead of reading past the end.
        lines.removeIf([](const QString &line) { return line.startsWith(QLatin1String("{\"client_id\"")); });
        QCOMPARE(lines.value(0), QStringLiteral("File settings was not found. Default settings will be used."));
        out.stop();
        Ui_MainWindow &ui = *window.ui;

        QCOMPARE(window.APP_VERSION, QStringLiteral("1.2.0"));
        // The low bits of windowFlags hold the window type, which Qt fills in for a top-level
        // widget. They are masked off so that just the hint bits are compared.
        QCOMPARE(window.windowFlags() & ~Qt::WindowType_Mask, Qt::WindowFlags(Qt::FramelessWindowHint));
        QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(window.isHidden());
        QCOMPARE(ui.mainStackedWidget->currentWidget(), ui.beginnerPage);
        QVERIFY(ui.bottomFrame->isHidden());
        QCOMPARE(ui.photoSettingsStackedWidget->currentWidget(), ui.importPage);
        QVERIFY(!ui.tabWidget->isTabEnabled(1));
        QCOMPARE(ui.tabWidget->currentIndex(), 0);
        // Widths follow the contents (test_results) and cannot be dragged.
        QCOMPARE(ui.resultingPhotosTableWidget->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(ui.resultingPhotosTableWidget->horizontalHeader()->sectionResizeMode(12), QHeaderView::Fixed);
        QCOMPARE(ui.importedPhotosListWidget->contextMenuPolicy(), Qt::CustomContextMenu);

        // Every control keeps the form's own value: rotation -20..20, not the stored default.
        QCOMPARE(ui.rotateWatermarkRangeSlider->value(), QList<int>({-20, 20}));
        QCOMPARE(ui.watermarkPlacesAmountCounterLable->text(), QStringLiteral("0"));
        // The settings file serves as a summary of the controls: an untouched form and the new
        // window are each saved, and the bytes must match. formSettingsBytes restores the current
        // directory, so the second save lands in the fixture's directory.
        const QByteArray formBytes = formSettingsBytes();
        QVERIFY(get_current_settings(ui, window.coordinates));
        QCOMPARE(fixture.dir.readFile(QStringLiteral("settings")), formBytes);

        QVERIFY(!window.current_photo_path);
        QVERIFY(!window.cancel_requested);
        QVERIFY(!window.batchUniqueizationProcessing);
        QVERIFY(!window.randomParametersPreviewProcessing);
        QVERIFY(!window.ffmpegIsBusy);
        QVERIFY(window.workers.isEmpty());
        QVERIFY(!window.current_worker);
        QVERIFY(window.file_queue.isEmpty());
        QVERIFY(window.coordinates.isEmpty());
        QVERIFY(!window.resizing);
        QVERIFY(!window._dragging);
        QVERIFY(!window.start_pos && !window.start_geometry && !window._startPos);
        QVERIFY(window.resize_directions.isEmpty());
        QCOMPARE(window.resize_margin, 10);

        // Listed in the same order as the keys below, since the loop pairs them by index; adding a
        // grip means extending both lists.
        const QList<PyGrips *> grips = {window.grip_top_left, window.grip_top_right, window.grip_bottom_left,
                                        window.grip_bottom_right, window.grip_top, window.grip_bottom,
                                        window.grip_left, window.grip_right};
        const QStringList keys = {"top_left", "top_right", "bottom_left", "bottom_right", "top", "bottom", "left", "right"};
        for (qsizetype i = 0; i < grips.size(); ++i) {
            QVERIFY(grips[i]);
            QCOMPARE(grips[i]->parentWidget(), &window);
            QCOMPARE(grips[i]->position, keys[i]);
            QCOMPARE(grips[i]->ui, window.ui.get());
        }

        // Direct children only, so that a group belonging to some nested widget would not be
        // counted as the window's own navigation group.
        const QList<QButtonGroup *> groups = window.findChildren<QButtonGroup *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(groups.size(), 1);
        QVERIFY(groups[0]->exclusive());
        // buttons() returns the buttons in the order they were added, so this pins the order as
        // well as the set.
        QCOMPARE(groups[0]->buttons(),
                 QList<QAbstractButton *>({ui.importPageButton, ui.savingSettingsButton, ui.photoParametrsButton,
                                           ui.photoEffectsButton, ui.watermarkButton}));

        // Both events are handed over while the window is built, in this order; a close adds one.
        QVERIFY(fixture.waitForEvents(2));
        QCOMPARE(fixture.eventNames(), QStringList({"show_import_page", "app_opened"}));
        closeQuietly(window);
        QCOMPARE(fixture.eventNames(), QStringList({"show_import_page", "app_opened", "app_closed"}));
    }

    void storedSettingsReachTheControls()
    {
        WindowTestFixture fixture;
        const QString watermark = writeTestImage(fixture.dir.filePath(QStringLiteral("mark.png")), 8, 8);
        // Builds "[0,7],[1,7],[2,7]" and so on, with a comma before every pair but the first. The
        // count of 12345 is large enough to show the thousands separator in the label, which reads
        // "12,345".
        QByteArray places;
        for (int i = 0; i < 12345; ++i)
            places += (i ? "," : "") + QByteArray("[") + QByteArray::number(i) + ",7]";
        fixture.dir.writeFile(QStringLiteral("settings"),
                              R"({"general":{"saving":{"amount":7},"add_watermark":{"status":true,"watermark_path":")"
                                  + watermark.toUtf8() + R"(","coordinates":[)" + places + "]}}}");
        const std::unique_ptr<MainWindow> window = fixture.makeWindow();
        QCOMPARE(window->ui->createCopiesPerPhotoSpinBox->value(), 7);
        QCOMPARE(window->coordinates.size(), 12345);
        QCOMPARE(window->ui->watermarkPlacesAmountCounterLable->text(), QStringLiteral("12,345"));
        // The stored file says nothing about rotation, so this value comes from the stored
        // defaults, -15..15. Without any settings file the slider would keep the form's -20..20,
        // as the first test checks.
        QCOMPARE(window->ui->rotateWatermarkRangeSlider->value(), QList<int>({-15, 15}));
        closeQuietly(*window);
    }

    void nothingIsWarnedWhileBuiltShownResizedAndClosed()
    {
        // The offscreen platform warns about every frameless window it shows, so this runs on a
        // real X server: the test runs itself again there.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            XvfbDisplay display;
            if (!display.isValid())
                QSKIP(qPrintable(display.error()));
            QByteArray output;
            // The child runs just this test function. It finds the platform to be xcb, so it takes
            // the lower half of the function and does not start another child.
            QVERIFY2(display.runThisProgram({QString::fromLatin1(QTest::currentTestFunction())}, 60000, &output),
                     output.constData());
            // A skipped test also ends with a successful exit code, so the PASS line is required
            // as proof that the checks really ran in the child.
            QVERIFY2(output.contains("PASS   : TestMainWindow::nothingIsWarned"), output.constData());
            return;
        }
        WindowTestFixture fixture;
        gWarnings.clear();
        // Installed before the window is built, so that warnings from its construction are
        // recorded too.
        gPreviousHandler = qInstallMessageHandler(recordWarnings);
        {
            // The window lives in a block of its own, so it is destroyed while the handler is
            // still installed and warnings from its destruction count as well.
            std::unique_ptr<MainWindow> window = fixture.makeWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            window->resize(1400, 800);
            QTRY_COMPARE(window->size(), QSize(1400, 800));
            window->resize(900, 600);
            QTRY_COMPARE(window->size(), QSize(900, 600));
            // With no window manager on this server nothing answers a maximise, so there is no
            // sign to wait for: the event loop runs a moment for what Qt does itself.
            window->toggle_window_size();
            QTest::qWait(50);
            window->toggle_window_size();
            QTest::qWait(50);
            closeQuietly(*window);
            QTRY_VERIFY(!window->isVisible());
            // Delivers what the close has posted while the window still exists and messages are
            // still recorded.
            QCoreApplication::processEvents();
        }
        // The previous handler goes back before the check, because a failing QVERIFY returns at
        // once and would leave the recorder installed for later tests.
        qInstallMessageHandler(gPreviousHandler);
        QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
    }

    void scratchFoldersAreUsedAndRemovedAtClose()
    {
        WindowTestFixture fixture;
        // Left over from an earlier run, with files in them.
        QVERIFY(QDir().mkpath(exeFolderEntry("temp_photos/old")));
        QFile leftOver(exeFolderEntry("temp_photos/old/preview.jpg"));
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
        leftOver.write("x");
        leftOver.close();
        QVERIFY(QDir().mkpath(exeFolderEntry("temp_thumbnails")));

        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        QCOMPARE(window->temp_photos_folder, exeFolderEntry("temp_photos"));
        QCOMPARE(window->temp_thumbnails_folder, exeFolderEntry("temp_thumbnails"));
        // A start takes over folders that already exist and leaves their contents alone; emptying
        // them is left to later steps, here the close.
        QVERIFY(QFileInfo::exists(exeFolderEntry("temp_photos/old/preview.jpg")));
        // Beside the executable, not in the working directory.
        QVERIFY(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("temp_photos"))));

        // A file held open does not hold up the close, and nothing is reported.
        QFile held(exeFolderEntry("temp_photos/held.jpg"));
        QVERIFY(held.open(QIODevice::WriteOnly));
        window->show();
        // Started after show(), so the lines compared below are those of the close.
        OutputCapture out;
        window->close();
        QCOMPARE(out.lines().filter(QStringLiteral("Error")), QStringList());
        // This being the last line, and the folders being looked at without any wait, requires
        // close() to have done all its work by the time it returns.
        QCOMPARE(out.lines().constLast(), QStringLiteral("Event loop and thread have been stopped."));
        QVERIFY(window->isHidden());
        QVERIFY(!QFileInfo::exists(exeFolderEntry("temp_thumbnails")));
#ifndef Q_OS_WIN
        // POSIX lets a file be deleted while it is open, so the folder can go completely. Windows
        // refuses that for the held file, and the folder around it then has to stay.
        QVERIFY(!QFileInfo::exists(exeFolderEntry("temp_photos")));
#endif
    }

    void unwritableProgramFolderFallsBackToTheCache()
    {
        WindowTestFixture fixture;
        // Something that is not a folder stands where the scratch folder would go.
        QFile blocker(exeFolderEntry("temp_photos"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        // Makes sure the cache really lies inside the test's own directory before its paths are
        // compared and removed.
        QVERIFY(cache.absolutePath().startsWith(m_cache.path()));
        QCOMPARE(window->temp_photos_folder, cache.filePath(QStringLiteral("temp_photos")));
        // temp_thumbnails could have been created beside the program, yet it moves too: the two
        // folders are used as a pair from one place.
        QCOMPARE(window->temp_thumbnails_folder, cache.filePath(QStringLiteral("temp_thumbnails")));
        QVERIFY(QFileInfo(window->temp_photos_folder).isDir());
        closeQuietly(*window);
        // The window still holds its paths after the close, so they can be used to check that the
        // folders are gone.
        QVERIFY(!QFileInfo::exists(window->temp_photos_folder));
        // The file in the way does not belong to the window, so the close has to leave it there.
        QVERIFY(QFileInfo(exeFolderEntry("temp_photos")).isFile());
    }

    void noWritableFolderAnywhereStopsConstruction_data()
    {
        // Each row blocks the program's folder in a different way. The lock file lies in
        // temp_thumbnails, so the FIFO row expects that folder to be named, while the other two
        // name temp_photos.
        QTest::addColumn<QString>("inTheWay");   // what stands beside the program
        QTest::addColumn<QString>("failed");     // the folder beside the program that is named
        QTest::addColumn<QString>("cause");
        QTest::newRow("a file") << "file" << "temp_photos" << "на её месте файл";
        QTest::newRow("a link") << "link" << "temp_photos" << "на её месте ссылка";
        QTest::newRow("a FIFO for a lock") << "fifo lock" << "temp_thumbnails"
                                           << "файл блокировки .glimmerane.lock в ней не обычный файл";
    }

    void noWritableFolderAnywhereStopsConstruction()
    {
        QFETCH(QString, inTheWay);
        QFETCH(QString, failed);
        QFETCH(QString, cause);
        WindowTestFixture fixture;
        if (inTheWay == QLatin1String("file")) {
            QFile blocker(exeFolderEntry("temp_photos"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (inTheWay == QLatin1String("link")) {
            QVERIFY(QFile::link(makeLinkTarget(fixture.dir, QStringLiteral("target")), exeFolderEntry("temp_photos")));
        } else {
            QVERIFY(QDir().mkpath(exeFolderEntry("temp_thumbnails")));
            // Opening a FIFO can block until the other end is opened, so the window has to notice
            // from the file's type that this is no usable lock.
            QVERIFY(::mkfifo(QFile::encodeName(exeFolderEntry("temp_thumbnails/.glimmerane.lock")).constData(), 0600) == 0);
        }
        // With a plain file as the cache root, no folder can be created below it, which closes the
        // second way out as well.
        const QString cacheFile = fixture.dir.writeFile(QStringLiteral("cache-file"), "x");
        qputenv("XDG_CACHE_HOME", cacheFile.toLocal8Bit());
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        // Stays empty if the constructor does not throw, and the comparison below then fails.
        QString message;
        {
            OutputCapture quiet;
            try {
                MainWindow window(QStringLiteral("1.2.0"));
            } catch (const ScratchFolderError &error) {
                message = error.message();
            }
        }
        // Set back before the comparison, because a failing QCOMPARE returns and would leave later
        // tests without a usable cache.
        qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
        // Each folder tried, beside the program first, with its cause in Russian.
        QCOMPARE(message, QStringLiteral("Не удаётся создать временную папку:\n%1: %2\n%3: это не папка")
                              .arg(exeFolderEntry(qPrintable(failed)), cause, cache));
    }

    void tooltipStandsOneControlHeightAboveTheControl()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        // The button's page has to be the visible one, since the expected place of the tip is
        // worked out from the button's position on the screen.
        window->ui->mainStackedWidget->setCurrentWidget(window->ui->allFunctionalityPage);
        window->page_manager->show_saving_parametrs_page();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QPushButton *button = window->ui->batchUniqueizationButton;
        // Kept to show later that show_tooltip displays its text without overwriting the control's
        // permanent tooltip.
        const QString ownTip = button->toolTip();
        window->show_tooltip(button, QStringLiteral("Сначала выберите папку"));
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Сначала выберите папку"));
        QWidget *tip = nullptr;
        // Qt shows tooltips in a private top-level widget that QToolTip does not hand out, so it
        // is looked up by its class name.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->inherits("QTipLabel") && widget->isVisible())
                tip = widget;
        }
        QVERIFY(tip);
        // One control height above the control, or the tip's own height when that is more.
        const QPoint anchor = button->mapToGlobal(QPoint(0, -std::max(button->height(), tip->height())));
        QCOMPARE(tip->pos(), anchor);
        QCOMPARE(button->toolTip(), ownTip);
        QCOMPARE(window->ui->photoSettingsStackedWidget->currentWidget(), window->ui->savingSettingsPage);
        // The tooltip belongs to the application and not to this window, so it would otherwise
        // still be up in the next test.
        QToolTip::hideText();
        closeQuietly(*window);
    }

    void linkedScratchFolderIsNotUsed_data()
    {
        // Whichever of the two folders is the link, the test expects both to move to the cache.
        QTest::addColumn<QString>("linked");
        QTest::newRow("temp_photos") << QStringLiteral("temp_photos");
        QTest::newRow("temp_thumbnails") << QStringLiteral("temp_thumbnails");
    }

    void linkedScratchFolderIsNotUsed()
    {
        QFETCH(QString, linked);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        WindowTestFixture fixture;
        const QString target = makeLinkTarget(fixture.dir, QStringLiteral("someone-elses"));
        const QString link = exeFolderEntry(qPrintable(linked));
        // Made before the window, so it is the start that has to recognise the link.
        QVERIFY(QFile::link(target, link));
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);

        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        bool shown = false;
        {
            OutputCapture quiet;
            shown = previewShown(*window, photo);
        }
        // The target is compared before the preview's outcome is checked, so damage to someone's
        // files is reported even when the preview failed as well.
        QCOMPARE(filesBelow(target), TARGET_FILES);
        QVERIFY(shown);
        closeQuietly(*window);
        // Repeated after the close, which removes scratch folders and must not reach through the
        // link while doing so.
        QCOMPARE(filesBelow(target), TARGET_FILES);
        QVERIFY(QFileInfo(link).isSymLink());
        // The per-user cache served instead, as when the program's folder cannot be written.
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QVERIFY2(window->temp_photos_folder.startsWith(cache.absolutePath()), qPrintable(window->temp_photos_folder));
        QVERIFY(window->temp_thumbnails_folder.startsWith(cache.absolutePath()));
        QVERIFY(!QFileInfo::exists(window->temp_photos_folder));
        QVERIFY(!QFileInfo::exists(window->temp_thumbnails_folder));
    }

    void linksInsideAScratchFolderAreRemovedAsLinks()
    {
        WindowTestFixture fixture;
        const QString target = makeLinkTarget(fixture.dir, QStringLiteral("linked-folder"));
        const QString file = fixture.dir.writeFile(QStringLiteral("linked-file.txt"), "file");
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        const QDir photos(window->temp_photos_folder);
        QVERIFY(photos.mkpath(QStringLiteral("nested")));
        QVERIFY(QFile::link(target, photos.filePath(QStringLiteral("to-folder"))));
        QVERIFY(QFile::link(file, photos.filePath(QStringLiteral("nested/to-file"))));
        // For a dangling link, exists() answers false because it asks about the missing target.
        // Removal that relied on it would leave the link behind, and the folder around it could
        // not be deleted.
        QVERIFY(QFile::link(fixture.dir.filePath(QStringLiteral("nowhere")), photos.filePath(QStringLiteral("dangling"))));
        QVERIFY(QFile::link(target, QDir(window->temp_thumbnails_folder).filePath(QStringLiteral("to-folder"))));

        closeQuietly(*window);
        // exists() follows links, so on its own it would also be satisfied by a dangling link left
        // at this path; isSymLink rules that out.
        QVERIFY(!QFileInfo(window->temp_photos_folder).isSymLink() && !QFileInfo::exists(window->temp_photos_folder));
        QVERIFY(!QFileInfo::exists(window->temp_thumbnails_folder));
        QCOMPARE(filesBelow(target), TARGET_FILES);
        QCOMPARE(fixture.dir.readFile(QStringLiteral("linked-file.txt")), QByteArray("file"));
    }

    void scratchFolderSwappedForALinkIsLeftAlone_data()
    {
        QTest::addColumn<bool>("secondWindow");   // the swapped folder is a second window's own, in the cache
        QTest::addColumn<bool>("previewFirst");   // one preview before the swap
        QTest::newRow("after start") << false << false;
        QTest::newRow("after one preview") << false << true;
        QTest::newRow("a second window's, after start") << true << false;
        QTest::newRow("a second window's, after one preview") << true << true;
    }

    void scratchFolderSwappedForALinkIsLeftAlone()
    {
        QFETCH(bool, secondWindow);
        QFETCH(bool, previewFirst);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        WindowTestFixture fixture;
        // Someone's folder: three files, one of them hidden, and a subfolder.
        const QString target = fixture.dir.filePath(QStringLiteral("pictures"));
        for (const char *name : {"holiday.jpg", "notes.txt", ".hidden", "sub/deep.jpg"})
            fixture.dir.writeFile(QStringLiteral("pictures/") + QLatin1String(name), name);
        const QStringList targetFiles = filesBelow(target);
        // Also proves that the hidden file is part of the listing, without which its loss would
        // pass unseen.
        QCOMPARE(targetFiles.size(), 4);
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);

        std::unique_ptr<MainWindow> first = fixture.makeWindow();
        // The first window already holds the folders beside the program, so the second gets its
        // own in the cache. In the other rows the pointer stays null, and the window under test is
        // the first.
        std::unique_ptr<MainWindow> second = secondWindow ? fixture.makeWindow() : nullptr;
        MainWindow &window = secondWindow ? *second : *first;
        OutputCapture out;
        if (previewFirst)
            QVERIFY(previewShown(window, photo));
        // A copy, because the window changes temp_photos_folder once it moves to the cache, and
        // the old path is still needed afterwards.
        const QString swapped = window.temp_photos_folder;
        QVERIFY(QDir(swapped).removeRecursively());
        QVERIFY(QFile::link(target, swapped));

        // The preview itself has to notice the swap before it empties or writes the folder;
        // nothing else tells the window about it.
        QVERIFY(previewShown(window, photo));
        QCOMPARE(filesBelow(target), targetFiles);
        // The preview ran in the per-user cache and shows its result.
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        // The slash is added so that a neighbouring folder whose name merely begins with the cache
        // folder's name does not match.
        QVERIFY2(window.temp_photos_folder.startsWith(cache.absolutePath() + QLatin1Char('/')),
                 qPrintable(window.temp_photos_folder));
        const QStringList previews = QDir(window.temp_photos_folder).entryList(QDir::Files);
        QCOMPARE(previews.size(), 1);
        QVERIFY(!QImage(QDir(window.temp_photos_folder).filePath(previews.constFirst())).isNull());
        QVERIFY(!window.image_preview_controls->after_preview_pixmap.isNull());
        QVERIFY(out.lines().contains(
            QStringLiteral("The scratch folder %1 is no folder of its own any more; the per-user cache serves instead.")
                .arg(swapped)));
        // A link in the program's folder stays for the user; one inside the window's own folder
        // went with that folder, as a link.
        QCOMPARE(QFileInfo(swapped).isSymLink(), !secondWindow);
        QCOMPARE(filesBelow(target), targetFiles);
        // The first window's folders beside the program are still its own.
        QCOMPARE(first->temp_photos_folder == exeFolderEntry("temp_photos"), secondWindow);

        // A second click empties the new folder, no longer the link's target.
        QVERIFY(previewShown(window, photo));
        QCOMPARE(filesBelow(target), targetFiles);

        const QStringList folders = {window.temp_photos_folder, window.temp_thumbnails_folder};
        closeQuietly(window);
        QCOMPARE(filesBelow(target), targetFiles);
        for (const QString &folder : folders)
            QVERIFY2(!QFileInfo::exists(folder), qPrintable(folder));
        // With a single window, the first is the one already closed above.
        if (second)
            closeQuietly(*first);
        QCOMPARE(filesBelow(target), targetFiles);
    }

    void swapAnywhereOnTheScratchPathLosesNothing_data()
    {
        QTest::addColumn<QString>("swapped");   // the folder swapped for a link to someone's folder
        QTest::addColumn<bool>("beforeClose");  // swapped before the close, else before a preview
        // Four places on the path times two moments give eight rows.
        for (const bool beforeClose : {false, true}) {
            const char *when = beforeClose ? "before the close" : "before a preview";
            QTest::addRow("temp_photos, %s", when) << "temp_photos" << beforeClose;
            QTest::addRow("the cache folder above it, %s", when) << "cache" << beforeClose;
            QTest::addRow("an instance folder above it, %s", when) << "instance" << beforeClose;
            QTest::addRow("temp_thumbnails over a lock, %s", when) << "temp_thumbnails" << beforeClose;
        }
    }

    void swapAnywhereOnTheScratchPathLosesNothing()
    {
        QFETCH(QString, swapped);
        QFETCH(bool, beforeClose);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        WindowTestFixture fixture;
        // Someone's folder, laid out as the swapped folder's would be, and a lock file of theirs.
        const QString target = fixture.dir.filePath(QStringLiteral("someones"));
        // Each file's content is its own relative path, so targetKept can check the contents with
        // nothing but the list of names. The lock file is there to catch a window that takes over
        // or deletes a lock of the same name.
        for (const char *name : {"temp_photos/holiday.jpg", "temp_photos/.hidden", "temp_thumbnails/notes.txt",
                                 "temp_thumbnails/.glimmerane.lock", "own.txt", "sub/deep.jpg"})
            fixture.dir.writeFile(QStringLiteral("someones/") + QLatin1String(name), name);
        const QStringList targetFiles = filesBelow(target);
        const auto targetKept = [&] {
            for (const QString &file : targetFiles) {
                if (fixture.dir.readFile(QStringLiteral("someones/") + file) != file.toUtf8())
                    return false;
            }
            return true;
        };
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (swapped == QLatin1String("cache")) {
            // The program's folder cannot serve, so the shared folders lie in the cache.
            QFile blocker(exeFolderEntry("temp_photos"));
            // The file is closed when this block ends but stays on disk, where the window's start
            // meets it.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        std::unique_ptr<MainWindow> first = fixture.makeWindow();
        // A second window's folders lie together in a folder of its own, and that parent is what
        // this case swaps.
        std::unique_ptr<MainWindow> second = swapped == QLatin1String("instance") ? fixture.makeWindow() : nullptr;
        MainWindow &window = second ? *second : *first;
        QString folder;
        if (swapped == QLatin1String("temp_photos"))
            folder = window.temp_photos_folder;
        else if (swapped == QLatin1String("temp_thumbnails"))
            folder = window.temp_thumbnails_folder;
        else if (swapped == QLatin1String("cache"))
            folder = cache;
        else
            folder = QFileInfo(window.temp_photos_folder).absolutePath();
        const QString inside = swapped == QLatin1String("temp_thumbnails") ? window.temp_thumbnails_folder
                                                                             : window.temp_photos_folder;
        // Guards the setup: if the swapped folder were not on the window's path, the rest would
        // pass without testing anything.
        QVERIFY2(inside.startsWith(folder), qPrintable(inside));

        OutputCapture quiet;
        QVERIFY(previewShown(window, photo));
        // Moved away whole, as a swap does it: the window's own folder lives on under another name.
        const QString moved = folder + QStringLiteral(".old");
        QVERIFY(QFile::rename(folder, moved));
        // A scratch folder's link leads to the like-named folder of someone's, a base folder's to the whole.
        const bool base = swapped == QLatin1String("cache") || swapped == QLatin1String("instance");
        // For "cache" the link leads to the whole of "someones", so the window's old path to
        // temp_photos now reaches someones/temp_photos and its holiday.jpg. For "temp_photos" the
        // link has to lead to that subfolder directly to give the same result.
        QVERIFY(QFile::link(base ? target : QDir(target).filePath(swapped), folder));
        // In the other rows no preview runs after the swap, so the close is the first step to meet
        // the link and has to recognise it unaided.
        if (!beforeClose) {
            QVERIFY(previewShown(window, photo));
            QVERIFY(targetKept());
            QVERIFY(!window.image_preview_controls->after_preview_pixmap.isNull());
            const QStringList previews = QDir(window.temp_photos_folder).entryList(QDir::Files);
            QCOMPARE(previews.size(), 1);
            QVERIFY(!QImage(QDir(window.temp_photos_folder).filePath(previews.constFirst())).isNull());
        }
        closeQuietly(window);
        if (second)
            closeQuietly(*first);
        // Nothing of the target went, and nothing of the window's is left in it.
        QCOMPARE(filesBelow(target), targetFiles);
        QVERIFY(targetKept());
        // QFile::remove fails on a real folder or a missing entry, so this also checks that the
        // link was left in place. The renamed folder goes too, as a later row may need the same
        // name and a rename does not replace an existing entry.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir(moved).removeRecursively());
    }

    void swappedFolderWithNoCacheKeepsItsLockAndSaysWhy()
    {
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        WindowTestFixture fixture;
        const QString target = makeLinkTarget(fixture.dir, QStringLiteral("someones"));
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->ui->mainStackedWidget->setCurrentWidget(window->ui->allFunctionalityPage);
        const QString swapped = window->temp_photos_folder;
        QVERIFY(QDir(swapped).removeRecursively());
        QVERIFY(QFile::link(target, swapped));
        const QString cacheFile = fixture.dir.writeFile(QStringLiteral("cache-file"), "x");
        // Changed after the window has started, so the start succeeds and it is the move to new
        // folders that fails.
        qputenv("XDG_CACHE_HOME", cacheFile.toLocal8Bit());
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        {
            OutputCapture quiet;
            window->set_current_photo(photo);
            window->image_preview_controls->toggle_random_parameters_and_preview();
        }
        qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
        // The preview is refused within the click itself, so there is no job to wait for.
        QVERIFY(!window->ffmpegIsBusy);
        const Tip tip = currentTip();
        QVERIFY(tip.shown);
        // Laid out in lines that fit the screen, breaking where it must.
        const auto words = [](QString text) { return text.remove(QLatin1Char('\n')).remove(QLatin1Char(' ')); };
        QCOMPARE(words(tip.text),
                 words(QStringLiteral("Предпросмотр не сделан: временную папку %1 подменили, а новую создать не удаётся.\n"
                                      "Не удаётся создать временную папку %2: это не папка")
                           .arg(swapped, cache)));
        QVERIFY(QToolTip::isVisible());
        // The folders beside the program are still this window's: no other start takes them.
        const QFileInfo lock(QDir(window->temp_thumbnails_folder).filePath(QStringLiteral(".glimmerane.lock")));
        QVERIFY(lock.isFile());
        QFile other(lock.filePath());
        QVERIFY(other.open(QIODevice::ReadWrite));
        // flock locks belong to one opening of the file, so this second opening conflicts even
        // though it is in the same process. A result of -1 therefore shows that the window still
        // holds its lock, and LOCK_NB keeps the call from waiting for it.
        QCOMPARE(::flock(other.handle(), LOCK_EX | LOCK_NB), -1);
        other.close();
        QCOMPARE(filesBelow(target), TARGET_FILES);
        QToolTip::hideText();

        // With the cache back, the next click moves to new folders there.
        {
            OutputCapture quiet;
            // The refused attempt must leave the window able to try again, without a restart.
            QVERIFY(previewShown(*window, photo));
        }
        QVERIFY(window->temp_photos_folder.startsWith(m_cache.path()));
        closeQuietly(*window);
        QCOMPARE(filesBelow(target), TARGET_FILES);
        QVERIFY(QFileInfo(swapped).isSymLink());
    }

    void secondWindowHasScratchFoldersOfItsOwn_data()
    {
        QTest::addColumn<bool>("firstPreviews");
        QTest::newRow("the first closes while the second previews") << false;
        QTest::newRow("the second closes while the first previews") << true;
    }

    void secondWindowHasScratchFoldersOfItsOwn()
    {
        QFETCH(bool, firstPreviews);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        WindowTestFixture fixture;
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);
        // Runs the real ffmpeg once the test lets it.
        installFakeFfmpeg(": > started\nwhile [ ! -e go ]; do sleep 0.05; done\nexec '" + realFfmpeg().toUtf8()
                          + "' \"$@\"\n");

        // The order matters: the window built first gets the folders beside the program.
        std::unique_ptr<MainWindow> first = fixture.makeWindow();
        std::unique_ptr<MainWindow> second = fixture.makeWindow();
        // The first keeps the folders beside the program, as it would alone.
        QCOMPARE(first->temp_photos_folder, exeFolderEntry("temp_photos"));
        QCOMPARE(first->temp_thumbnails_folder, exeFolderEntry("temp_thumbnails"));
        QVERIFY(QFileInfo(first->temp_photos_folder).isDir());
        QVERIFY(QFileInfo(second->temp_photos_folder).isDir() && QFileInfo(second->temp_thumbnails_folder).isDir());

        // References to the pointers, so the steps below are the same for both rows whichever
        // window takes which part.
        std::unique_ptr<MainWindow> &previewing = firstPreviews ? first : second;
        std::unique_ptr<MainWindow> &closing = firstPreviews ? second : first;
        OutputCapture quiet;
        previewing->set_current_photo(photo);
        previewing->image_preview_controls->toggle_random_parameters_and_preview();
        // Waits until the process is really running, so the other window's close falls in the
        // middle of the preview.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fixture.dir.filePath(QStringLiteral("started"))), 20000);
        const QStringList previewFiles = QDir(previewing->temp_photos_folder).entryList(QDir::Files);
        // The script has not yet become ffmpeg, so the file already in the folder was put there by
        // the window. Its path stays known for the checks after the other window's close.
        QCOMPARE(previewFiles.size(), 1);
        const QString previewFile = QDir(previewing->temp_photos_folder).filePath(previewFiles.constFirst());

        closing->close();
        QVERIFY(!QFileInfo::exists(closing->temp_photos_folder));
        QVERIFY(!QFileInfo::exists(closing->temp_thumbnails_folder));
        QVERIFY(QFileInfo::exists(previewFile));

        fixture.dir.writeFile(QStringLiteral("go"), "");
        QTRY_VERIFY_WITH_TIMEOUT(!previewing->ffmpegIsBusy, 60000);
        QVERIFY(previewing->ui->tabWidget->isTabEnabled(1));
        QVERIFY(!QImage(previewFile).isNull());

        previewing->close();
        QVERIFY(!QFileInfo::exists(previewing->temp_photos_folder));
        QVERIFY(!QFileInfo::exists(previewing->temp_thumbnails_folder));
        // The second window's folders were its own, in the per-user cache, and nothing of them is left.
        const QDir cache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        for (const QString &folder : {second->temp_photos_folder, second->temp_thumbnails_folder})
            QVERIFY2(folder.startsWith(cache.absolutePath() + QLatin1Char('/')), qPrintable(folder));
        // Hidden entries are included so that a forgotten lock file shows up. The cache is shared
        // by all tests, so this also relies on earlier ones having left nothing there.
        QCOMPARE(cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    void folderSwappedWhileAPreviewRunsIsNotRead()
    {
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        WindowTestFixture fixture;
        const QString target = makeLinkTarget(fixture.dir, QStringLiteral("someones"));
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);
        installFakeFfmpeg(": > started\nwhile [ ! -e go ]; do sleep 0.05; done\nexec '" + realFfmpeg().toUtf8()
                          + "' \"$@\"\n");
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        OutputCapture quiet;
        window->set_current_photo(photo);
        window->image_preview_controls->toggle_random_parameters_and_preview();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fixture.dir.filePath(QStringLiteral("started"))), 20000);
        const QString folder = window->temp_photos_folder;
        const QString moved = folder + QStringLiteral(".old");
        // Done while the script waits, so the window has already checked its folder and handed
        // ffmpeg the path; what remains is the check before the result is read.
        QVERIFY(QFile::rename(folder, moved));
        QVERIFY(QFile::link(target, folder));
        fixture.dir.writeFile(QStringLiteral("go"), "");
        QTRY_VERIFY_WITH_TIMEOUT(!window->ffmpegIsBusy, 60000);
        // ffmpeg had the path already and wrote through the link; what lies there is not read.
        QVERIFY(window->image_preview_controls->after_preview_pixmap.isNull());
        QVERIFY(!window->ui->tabWidget->isTabEnabled(1));
        closeQuietly(*window);
        // Looks for the original files and not for an equal list, because ffmpeg may have left its
        // output beside them.
        const QStringList kept = filesBelow(target);
        for (const QString &file : TARGET_FILES)
            QVERIFY2(kept.contains(file), qPrintable(file));
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir(moved).removeRecursively());
    }

    void jobStillRunningAtCloseHasItsTime_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("hangs");
        QTest::newRow("a batch copy that never ends") << false << true;
        QTest::newRow("a preview that never ends") << true << true;
        QTest::newRow("a batch copy that ends in time") << false << false;
    }

    void jobStillRunningAtCloseHasItsTime()
    {
        QFETCH(bool, preview);
        QFETCH(bool, hangs);
        if (!hangs && realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        // A job that never ends gets one second, to keep the test short; one that should finish
        // gets thirty, well beyond its own one-second pause.
        const int limitMs = hangs ? 1000 : 30000;
        qputenv(JOB_TIME_LIMIT_AT_CLOSE_VARIABLE, QByteArray::number(limitMs));
        WindowTestFixture fixture;
        const QString photo = writeTestImage(fixture.dir.filePath(QStringLiteral("photo.png")), 64, 48);
        const QString saving = fixture.dir.filePath(QStringLiteral("saving"));
        QVERIFY(QDir().mkpath(saving));
        // Writes part of the copy and then nothing more, or takes a moment before the real work.
        installFakeFfmpeg(hangs ? "for a in \"$@\"; do out=$a; done\necho $$ > ffmpeg.pid\nprintf partial > \"$out\"\n"
                                  "exec sleep 600\n"
                                : "echo $$ > ffmpeg.pid\nsleep 1\nexec '" + realFfmpeg().toUtf8() + "' \"$@\"\n");

        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        OutputCapture out;
        if (preview) {
            window->set_current_photo(photo);
            window->image_preview_controls->toggle_random_parameters_and_preview();
        } else {
            addPhoto(*window, photo);
            window->ui->SavingFolderLineEdit->setText(saving);
            window->ui->createCopiesPerPhotoSpinBox->setValue(1);
            window->toggle_batch_uniqueization();
        }
        QVERIFY(window->ffmpegIsBusy);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(fixture.dir.filePath(QStringLiteral("ffmpeg.pid"))), 20000);
        // The shell creates the file before echo writes to it, so it can exist and still be empty;
        // the pid is read only once there is text.
        QTRY_VERIFY(!fixture.dir.readFile(QStringLiteral("ffmpeg.pid")).trimmed().isEmpty());

        QElapsedTimer clock;
        clock.start();
        // The close hides the window although the job still runs. The clock covers both this and
        // the release below, so the waiting may happen in either.
        window->close();
        QVERIFY(window->isHidden());
        // As at the program's end: the window is released once the event loop has returned.
        window.reset();
        const qint64 elapsed = clock.elapsed();

        // Checked without any wait: by the time the window is gone, ffmpeg must have ended and
        // been reaped.
        QVERIFY(processGone(fixture.dir.readFile(QStringLiteral("ffmpeg.pid"))));
        const QStringList written = filesBelow(saving);
        if (hangs) {
            // With a limit of 1000 ms the time must lie from 900 up to, but not including, 11000.
            // The 100 below allows for timer granularity, and the 10 seconds above for a slow
            // machine.
            QVERIFY2(elapsed >= limitMs - 100 && elapsed < limitMs + 10000, qPrintable(QString::number(elapsed)));
            // The script had already written part of the batch copy, so an empty folder shows that
            // the unfinished file was removed. In the preview row nothing is written here in the
            // first place.
            QCOMPARE(written, QStringList());
            QVERIFY(out.lines().contains(QStringLiteral("The job still running at the close did not end in time and was stopped.")));
        } else {
            // The copy is written whole and kept; nothing was stopped.
            QCOMPARE(written.size(), 1);
            QVERIFY(!QImage(QDir(saving).filePath(written.constFirst())).isNull());
            QVERIFY(out.lines().filter(QStringLiteral("did not end in time")).isEmpty());
        }
    }

    void destructionWaitsForARunningJob()
    {
        WindowTestFixture fixture;
        std::unique_ptr<MainWindow> window = fixture.makeWindow();
        // Atomic because the worker's thread and the test's thread both use them while the job
        // runs.
        std::atomic_bool ended{false};
        std::atomic_bool closed{false};
        // The job ends only once the window has been closed, so the release meets it running.
        auto job = [&ended, &closed](const QString &, const QString &, const QString &, const ProcessingSettings &,
                                     const StopCallback &) {
            while (!closed)
                QThread::msleep(5);
            // Keeps the job running a little beyond the close, so that a release which did not
            // wait would reach the check below before "ended" is set.
            QThread::msleep(100);
            ended = true;
            return true;
        };
        auto worker = std::make_shared<Worker>(job, JobArguments{});
        // Placed in the window's own list by hand, so the window treats it as one of its jobs and
        // no ffmpeg is needed.
        window->workers.append(worker);
        worker->start();
        closeQuietly(*window);
        closed = true;
        QVERIFY(worker->isRunning());
        // Gives up the test's share of the worker, so that what happens to the running job is left
        // to the window's destructor.
        worker.reset();
        window.reset();
        // Set at the very end of the job, so it can be true here only if the release waited for
        // the job to finish.
        QVERIFY(ended);
    }
};

// Supplies main(), creates the application object and runs the slots. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
