/*
 * Tests the dice button, which makes a preview with random parameters: when it refuses, how a
 * second click cancels it, what reaches the result tab and how it shares ffmpeg with the batch.
 * Most tests install a shell script as ffmpeg and steer it through two files in the working
 * folder: "slow" keeps a job running, and "hanging" tells that it has got that far. A job's report
 * comes back as a posted event, so several tests choose when to deliver it and check that a late
 * one doesn't disturb the job that runs now.
 */
#include "window_fixture.h"

#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/page_manager.h"

#include "xvfb_display.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <sys/inotify.h>
#include <unistd.h>

using namespace window_fixture;

namespace {

// The button shows the dice while idle and the cross while a preview runs; idle() and
// preview_runs() check the icon along with the flags.
const QString DICE = QStringLiteral(":/resources/svg_icons/perspective-dice-six-faces-random.svg");
const QString CANCEL = QStringLiteral(":/resources/svg_icons/close-circle.svg");

// Stand-ins for ffmpeg; "$3" is the photo and the last argument the output file. While the file
// "slow" is in the working folder the job goes on until it is stopped.
const QByteArray COPY_OR_HANG = LAST_ARGUMENT + "if [ -f slow ]; then touch hanging; fi\n"
                                                "while [ -f slow ]; do echo frame >&2; sleep 0.05; done\n"
                                                "cp \"$3\" \"$out\"\n";

// QIcon has no comparison of its own, so both icons are drawn at the same size and their pixels
// compared.
bool shows_icon(const QPushButton *button, const QString &resource)
{
    const QSize size(32, 32);
    return button->icon().pixmap(size).toImage() == QIcon(resource).pixmap(size).toImage();
}

// Hidden entries count too, so a leftover dot file can't escape a check for an empty folder. The
// names come sorted, and a folder that doesn't exist gives an empty list.
QStringList entries_of(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}


// Counts, as the kernel reports them, the times a file of a folder was opened for reading and closed.
class ReadsOfFiles
{
public:
    // Counting starts here, so the object must exist before the reads of interest, and the folder
    // before the object, or the watch fails and isValid() says so. IN_NONBLOCK lets of() stop when
    // the queue is empty instead of waiting for another event.
    explicit ReadsOfFiles(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          // The opens too: the kernel merges two like events in a row into one.
          m_watch(inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_CLOSE_NOWRITE))
    {
    }
    // Closing the inotify descriptor also removes its watch.
    ~ReadsOfFiles() { ::close(m_fd); }
    // A copy would close the same descriptor a second time.
    ReadsOfFiles(const ReadsOfFiles &) = delete;
    ReadsOfFiles &operator=(const ReadsOfFiles &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // Empties the kernel's queue into m_reads and then looks up the name. The counts add up over
    // calls, and a name without reads gives 0.
    int of(const QString &name)
    {
        // The bytes are read in place as inotify_event records, so the buffer needs that type's
        // alignment.
        alignas(inotify_event) char buffer[4096];
        // One read can return several events, and a queue longer than the buffer takes several
        // reads. The loop ends when read() gives -1 because nothing is waiting.
        for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event with len 0 concerns the folder itself, as when it is listed, and
                // carries no name. A file that was open for writing ends in another event, so
                // ffmpeg's own writing isn't counted.
                if (event->len > 0 && (event->mask & IN_CLOSE_NOWRITE))
                    ++m_reads[QFile::decodeName(event->name)];
                // Records vary in length: len covers the name with its padding, so a 16-byte
                // header with a len of 16 puts the next record 32 bytes on.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_reads.value(name);
    }

private:
    int m_fd;
    int m_watch;
    QHash<QString, int> m_reads;
};

// The page of the main stack that holds the settings and the preview.
QWidget *work_page(MainWindow &window)
{
    // Finds the page by what it contains, so the result doesn't depend on its position in the
    // stack. Null if no page holds the batch button.
    QStackedWidget *stack = window.ui->mainStackedWidget;
    for (int index = 0; index < stack->count(); ++index) {
        if (stack->widget(index)->isAncestorOf(window.ui->batchUniqueizationButton))
            return stack->widget(index);
    }
    return nullptr;
}

} // namespace

class TestRandomPreview : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<OutputCapture> m_out;
    QString m_photo;

    MainWindow &window() { return *m_env->window; }
    ImagePreviewControls &preview() { return *m_env->window->image_preview_controls; }
    QString path(const QString &name) const { return m_env->dir.filePath(name); }
    // Previews write their output here, and a run that starts clears the folder of earlier files.
    QString scratch() const { return m_env->window->temp_photos_folder; }
    void write_scratch(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(scratch()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Both flags and the icon must agree, so a run that frees ffmpeg but forgets the button
    // doesn't pass as ended.
    bool idle()
    {
        return !window().ffmpegIsBusy && !window().randomParametersPreviewProcessing
            && shows_icon(window().ui->randomParametersPreviewButton, DICE);
    }

    // Not the opposite of idle(): while a batch runs ffmpegIsBusy is set but the preview's flag
    // isn't, and both functions return false.
    bool preview_runs()
    {
        return window().ffmpegIsBusy && window().randomParametersPreviewProcessing
            && shows_icon(window().ui->randomParametersPreviewButton, CANCEL);
    }

    // Has to come before the job starts, as the script looks for the file early on and would
    // otherwise just copy the photo and end.
    void make_slow() { m_env->dir.writeFile(QStringLiteral("slow"), ""); }

    // The photo current and an ffmpeg that runs until its job is stopped.
    MainWindow &window_with_a_hanging_ffmpeg()
    {
        installFakeFfmpeg(COPY_OR_HANG);
        make_slow();
        window().set_current_photo(m_photo);
        return window();
    }

    bool wait_hanging()
    {
        // Waits until the script itself says it is running, which is later than the window's flags
        // turn. The mark is then removed, so that the next call waits for a new job.
        const bool up = QTest::qWaitFor([this] { return QFile::exists(path(QStringLiteral("hanging"))); }, 20000);
        QFile::remove(path(QStringLiteral("hanging")));
        return up;
    }

    // A batch of one photo and `copies` copies, started through its button.
    void start_batch(int copies)
    {
        // Adds the photo on each call, so a test calls this once and restarts the batch through
        // toggle_batch_uniqueization().
        add_photo(window(), m_photo);
        window().ui->SavingFolderLineEdit->setText(path(QStringLiteral("out")));
        window().ui->createCopiesPerPhotoSpinBox->setValue(copies);
        window().toggle_batch_uniqueization();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<Environment>();
        // Set up before the window opens, so that output written while it opens is caught as well.
        m_out = std::make_unique<OutputCapture>();
        MainWindow &w = m_env->open_window();
        // Every test starts from an empty scratch folder; an earlier test's window left its own.
        for (const QString &entry : entries_of(w.temp_photos_folder))
            QFile::remove(QDir(w.temp_photos_folder).filePath(entry));
        m_photo = writeTestImage(path(QStringLiteral("photo.jpg")), 64, 48);
    }

    void cleanup()
    {
        // A job left running by a failed test ends, so that the window can be closed.
        QFile::remove(path(QStringLiteral("slow")));
        // The reverse of init(): the capture, made second, goes before the environment.
        m_out.reset();
        m_env.reset();
    }

    // The rows also fix the order of the checks. A running batch is reported before a missing
    // photo, and a missing photo before an incomplete watermark. The settings are written between
    // the last two, so settingsWritten is true just for the watermark rows.
    void refusals_data()
    {
        QTest::addColumn<int>("photo");   // 0 none, 1 empty path, 2 a photo
        QTest::addColumn<bool>("batchRuns");
        QTest::addColumn<bool>("watermarkOn");
        QTest::addColumn<bool>("watermarkFile");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("settingsWritten");
        QTest::newRow("no photo") << 0 << false << false << false << "importPage" << "importPhotosButton" << NO_PHOTO << false;
        QTest::newRow("empty photo path") << 1 << false << false << false << "importPage" << "importPhotosButton" << NO_PHOTO << false;
        QTest::newRow("no photo, watermark incomplete") << 0 << false << true << false << "importPage" << "importPhotosButton"
                                                        << NO_PHOTO << false;
        QTest::newRow("watermark without file or places") << 2 << false << true << false << "watermarkPage"
                                                          << "pickWatermarkFileButton" << NO_FILE << true;
        QTest::newRow("watermark without places") << 2 << false << true << true << "watermarkPage" << "addWatermarkMaskButton"
                                                  << NO_PLACES << true;
        QTest::newRow("batch runs") << 2 << true << false << false << "savingSettingsPage" << "batchUniqueizationButton"
                                    << BATCH_RUNS << false;
        QTest::newRow("batch runs, no photo") << 0 << true << true << false << "savingSettingsPage"
                                              << "batchUniqueizationButton" << BATCH_RUNS << false;
    }

    void refusals()
    {
        QFETCH(int, photo);
        QFETCH(bool, batchRuns);
        QFETCH(bool, watermarkOn);
        QFETCH(bool, watermarkFile);
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(QString, message);
        QFETCH(bool, settingsWritten);
        MainWindow &w = window();
        // An empty string held by the optional isn't the same as nullopt, yet both must be refused
        // as no photo. It is assigned directly, so set_current_photo() has no say in it.
        if (photo == 1)
            w.current_photo_path = QString();
        if (photo == 2)
            w.set_current_photo(m_photo);
        w.ui->addWatermarkStatus->setChecked(watermarkOn);
        if (watermarkFile)
            w.ui->watermarkPathLine->setText(writeTestImage(path(QStringLiteral("mark.png")), 8, 8));
        // The batch is imitated by its two flags without starting a job, which is why no worker
        // may be found at the end.
        w.batchUniqueizationProcessing = w.ffmpegIsBusy = batchRuns;
        // A run that starts clears this folder, so the file surviving shows that the refusal came
        // before the clearing.
        write_scratch(QStringLiteral("old.jpg"), "old");
        // Without this, a settings file written earlier would look as if the click had saved it.
        QFile::remove(path(QStringLiteral("settings")));
        // No row expects this page, so each expected page must have been opened by the refusal.
        w.ui->photoSettingsStackedWidget->setCurrentWidget(w.ui->photoEffectsPage);

        // Called directly rather than by a mouse click: the tip, the page and the flags are all
        // read right after it returns.
        preview().toggle_random_parameters_and_preview();

        const Tip tip = currentTip();
        QCOMPARE(tip.text, message);
        // The tip belongs above the control that puts the matter right, found by its object name,
        // and not above the dice.
        QCOMPARE(tip.pos, tipPositionAbove(w.findChild<QWidget *>(control), message));
        QCOMPARE(w.ui->photoSettingsStackedWidget->currentWidget()->objectName(), page);
        QCOMPARE(QFileInfo::exists(path(QStringLiteral("settings"))), settingsWritten);
        QCOMPARE(entries_of(scratch()), QStringList{QStringLiteral("old.jpg")});
        QCOMPARE(w.ffmpegIsBusy, batchRuns);
        QVERIFY(!w.randomParametersPreviewProcessing);
        QVERIFY(shows_icon(w.ui->randomParametersPreviewButton, DICE));
        QVERIFY(!w.current_worker);
        QVERIFY(w.workers.isEmpty());
    }

    void resultIsShownOnAfter()
    {
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        MainWindow &w = window();
        w.set_current_photo(m_photo);
        // Two leftovers, one hidden, which the first run has to clear away.
        write_scratch(QStringLiteral("earlier.jpg"), "earlier preview");
        write_scratch(QStringLiteral(".hidden"), "x");
        QVERIFY(!w.ui->tabWidget->isTabEnabled(1));

        QStringList outputs;
        // The second run shows that a new preview gets a new file name, deletes the output before
        // it and opens the result tab again.
        for (int run = 0; run < 2; ++run) {
            preview().toggle_random_parameters_and_preview();
            QVERIFY(preview_runs());
            QVERIFY(w.current_worker);
            QVERIFY(w.workers.contains(w.current_worker));
            const QStringList entries = entries_of(scratch());
            // Checked before the event loop runs: the old files are already gone, and the one
            // entry is the file this run writes to.
            QCOMPARE(entries.size(), 1);
            QVERIFY(entries[0].endsWith(QLatin1String(".jpg")));
            outputs << QDir(scratch()).filePath(entries[0]);
            QTRY_VERIFY_WITH_TIMEOUT(idle(), 30000);

            QVERIFY(decodes(outputs.last()));
            QVERIFY(w.ui->tabWidget->isTabEnabled(1));
            QCOMPARE(w.ui->tabWidget->currentIndex(), 1);
            QVERIFY(!preview().after_preview_pixmap.isNull());
            QCOMPARE(preview().after_preview_pixmap.size(), QSize(64, 48));
            // Back to the first tab, so that the next run has to switch by itself.
            w.ui->tabWidget->setCurrentIndex(0);
        }
        QVERIFY(outputs[0] != outputs[1]);
        QVERIFY(!QFile::exists(outputs[0]));
        // Previews must not add rows to the table of results.
        QCOMPARE(w.ui->resultingPhotosTableWidget->rowCount(), 0);
    }

    void secondClickCancels()
    {
        MainWindow &w = window_with_a_hanging_ffmpeg();
        preview().toggle_random_parameters_and_preview();
        QVERIFY(wait_hanging());
        // The cancel empties current_worker, so a pointer of our own is needed to look at the
        // stopped job afterwards.
        const std::shared_ptr<Worker> worker = w.current_worker;

        preview().toggle_random_parameters_and_preview();
        // No events have been processed since the click, so the cancel itself must reset flags and
        // icon and end the job before it returns. The worker stays in the list although it is no
        // longer current.
        QVERIFY(idle());
        QVERIFY(!w.current_worker);
        QVERIFY(w.workers.contains(worker));
        QVERIFY(!worker->isRunning());

        QCoreApplication::sendPostedEvents();   // the ended job's report is posted: deliver it
        // The report of a cancelled job must change nothing: still idle, and the result tab
        // neither enabled nor opened.
        QVERIFY(idle());
        QVERIFY(!w.ui->tabWidget->isTabEnabled(1));
        QCOMPARE(w.ui->tabWidget->currentIndex(), 0);
        QVERIFY(m_out->lines().contains(QStringLiteral("Process was terminated by user.")));
    }

    void failedRunLeavesAfterAsItWas_data()
    {
        QTest::addColumn<QByteArray>("ffmpeg");
        QTest::addColumn<bool>("startable");
        QTest::newRow("ffmpeg fails") << QByteArray("echo 'bad input' >&2\nexit 1\n") << true;
        // The script ends with success but its output can't be decoded, so the exit code alone
        // must not count as a result.
        QTest::newRow("ffmpeg writes no picture") << (LAST_ARGUMENT + "echo 'not a picture' > \"$out\"\n") << true;
        QTest::newRow("ffmpeg cannot start") << QByteArray("exit 0\n") << false;
    }

    void failedRunLeavesAfterAsItWas()
    {
        QFETCH(QByteArray, ffmpeg);
        QFETCH(bool, startable);
        MainWindow &w = window();
        w.set_current_photo(m_photo);
        // No "slow" file exists, so this script simply copies the photo. One good run first gives
        // the failing one a result that it could wrongly replace.
        installFakeFfmpeg(COPY_OR_HANG);
        preview().toggle_random_parameters_and_preview();
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QCOMPARE(w.ui->tabWidget->currentIndex(), 1);
        // The key changes when a pixmap is loaded anew, so it would reveal a reload even if the
        // pixels were the same.
        const qint64 shown = preview().after_preview_pixmap.cacheKey();
        w.ui->tabWidget->setCurrentIndex(0);

        const QString fake = installFakeFfmpeg(ffmpeg);
        // Without the execute permission the program is found but can't be started.
        if (!startable)
            QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        preview().toggle_random_parameters_and_preview();
        // Even a program that can't start leaves the preview marked as running at first; the
        // failure is handled later, through the event loop.
        QVERIFY(preview_runs());
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QCoreApplication::sendPostedEvents();

        QCOMPARE(preview().after_preview_pixmap.cacheKey(), shown);
        QCOMPARE(w.ui->tabWidget->currentIndex(), 0);
        // The earlier result can still be opened, though the failed run doesn't bring it to the
        // front.
        QVERIFY(w.ui->tabWidget->isTabEnabled(1));
    }

    void lateReportOfCancelledPreviewLeavesTheNewOneAlone()
    {
        installFakeFfmpeg(COPY_OR_HANG);
        MainWindow &w = window();
        w.set_current_photo(m_photo);
        preview().toggle_random_parameters_and_preview();
        // The job ends and its success report waits in the queue while the cancel runs.
        w.current_worker->wait();
        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
        // Created only now, because the first job had to run to its end.
        make_slow();
        preview().toggle_random_parameters_and_preview();
        QVERIFY(preview_runs());

        // The wait runs the event loop, so the first job's report may be delivered here already;
        // the next line makes sure that it has been.
        QVERIFY(wait_hanging());
        QCoreApplication::sendPostedEvents();   // the first job's late report
        // The first job did succeed. Taking its report for the second one's would end the running
        // preview and show the wrong picture.
        QVERIFY(preview_runs());
        QVERIFY(!w.ui->tabWidget->isTabEnabled(1));
        QVERIFY(preview().after_preview_pixmap.isNull());

        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
    }

    void batchAndPreviewRefuseEachOther()
    {
        MainWindow &w = window_with_a_hanging_ffmpeg();

        preview().toggle_random_parameters_and_preview();
        QVERIFY(wait_hanging());
        // Refused, but the photo, folder and number of copies remain set in the window, so the
        // later direct call can start this same batch.
        start_batch(2);
        QVERIFY(!w.batchUniqueizationProcessing);
        QCOMPARE(currentTip().text,
                 QStringLiteral("Пожалуйста, подождите пока завершится обработка других изображений, или остановите ее"));
        QVERIFY(preview_runs());
        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
        QCoreApplication::sendPostedEvents();   // the stopped preview's report

        w.toggle_batch_uniqueization();
        QVERIFY(w.batchUniqueizationProcessing);
        QVERIFY(wait_hanging());
        preview().toggle_random_parameters_and_preview();
        QCOMPARE(currentTip().text, BATCH_RUNS);
        QVERIFY(w.batchUniqueizationProcessing);
        QVERIFY(w.ffmpegIsBusy);
        QVERIFY(!w.randomParametersPreviewProcessing);
        // The cancel emptied it, and a refused preview must not create a new worker.
        QVERIFY(!w.current_worker);
        w.toggle_batch_uniqueization();
        QVERIFY(!w.ffmpegIsBusy);
    }

    void cancelledBatchReportKeepsThePreviewsLock()
    {
        MainWindow &w = window_with_a_hanging_ffmpeg();
        start_batch(2);
        QVERIFY(wait_hanging());
        // Cancel, and start a preview before the stopped copy's report is handled.
        w.toggle_batch_uniqueization();
        // Starts at once, as cancelling the batch has already released ffmpeg although its report
        // is still to come.
        preview().toggle_random_parameters_and_preview();
        QVERIFY(preview_runs());

        // The cell has no item until something is written there, hence the empty text meanwhile.
        // The word for "interrupted" appearing in it shows that the stopped copy's report has been
        // handled.
        QTRY_COMPARE(w.ui->resultingPhotosTableWidget->item(0, 1) ? w.ui->resultingPhotosTableWidget->item(0, 1)->text()
                                                                  : QString(),
                     QStringLiteral("Прервано"));
        // Both jobs use ffmpegIsBusy. If the batch's late report cleared it, another job could
        // start beside the preview.
        QVERIFY(preview_runs());
        w.toggle_batch_uniqueization();
        QVERIFY(!w.batchUniqueizationProcessing);   // still refused: the preview runs
        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
    }

    void resultIsDecodedOnce()
    {
        MainWindow &w = window();
        installFakeFfmpeg(LAST_ARGUMENT + "cp \"$3\" \"$out\"\n");
        w.set_current_photo(m_photo);
        // The watch can only be set on a folder that exists.
        QVERIFY(QDir().mkpath(scratch()));
        ReadsOfFiles reads(scratch());
        QVERIFY(reads.isValid());

        preview().toggle_random_parameters_and_preview();
        // Read right after the click, while the output is the single entry; an empty folder would
        // give an empty name.
        const QString output = entries_of(scratch()).value(0);
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QCOMPARE(w.ui->tabWidget->currentIndex(), 1);
        // The script copies the file byte for byte, so the preview must decode to the photo's own
        // pixels. The common format leaves no difference but the pixels.
        QCOMPARE(preview().after_preview_pixmap.toImage().convertToFormat(QImage::Format_RGB32),
                 QImage(m_photo).convertToFormat(QImage::Format_RGB32));
        // The script writes this file and doesn't read it, so the one read is the window's own
        // decoding.
        QCOMPARE(reads.of(output), 1);
    }

    void finishedPreviewsLeaveTheWorkerList()
    {
        MainWindow &w = window();
        installFakeFfmpeg(LAST_ARGUMENT + "cp \"$3\" \"$out\"\n");
        w.set_current_photo(m_photo);
        // A weak pointer watches the first worker without keeping it alive, so expired() shows
        // that nothing else holds it either.
        std::weak_ptr<Worker> first;
        for (int run = 0; run < 50; ++run) {
            preview().toggle_random_parameters_and_preview();
            QVERIFY(preview_runs());
            if (run == 0)
                first = w.current_worker;
            QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        }
        // The last job may stay listed. What must not happen is that the list grows with the 50
        // runs.
        QTRY_VERIFY_WITH_TIMEOUT(w.workers.size() <= 1, 20000);
        QVERIFY(first.expired());
        // After a normal end the last worker stays current, though no longer running; a cancel
        // empties the pointer instead.
        QVERIFY(w.current_worker);
        QVERIFY(!w.current_worker->isRunning());
        QCOMPARE(w.ui->tabWidget->currentIndex(), 1);
    }

    // Both buttons are tried with each obstacle, since each of them saves the settings before it
    // starts its job.
    void unwritableSettingsAreShownOverTheClickedButton_data()
    {
        QTest::addColumn<QString>("blocker");   // what keeps the file from being written
        QTest::addColumn<bool>("batch");        // the batch button, or the dice
        const bool root = ::geteuid() == 0;
        for (const bool batch : {true, false}) {
            const char *button = batch ? "batch" : "preview";
            QTest::addRow("%s, settings is a folder", button) << "folder" << batch;
            // Root writes whatever the permissions say.
            if (!root) {
                QTest::addRow("%s, read-only file", button) << "read-only file" << batch;
                QTest::addRow("%s, read-only working folder", button) << "read-only folder" << batch;
            }
        }
    }

    void unwritableSettingsAreShownOverTheClickedButton()
    {
        QFETCH(QString, blocker);
        QFETCH(bool, batch);
        MainWindow &w = window();
        installFakeFfmpeg(LAST_ARGUMENT + "cp \"$3\" \"$out\"\n");
        add_photo(w, m_photo);
        w.set_current_photo(m_photo);
        w.ui->SavingFolderLineEdit->setText(path(QStringLiteral("out")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        write_scratch(QStringLiteral("old.jpg"), "old");
        w.ui->createCopiesPerPhotoSpinBox->setValue(w.ui->createCopiesPerPhotoSpinBox->value() + 1);
        const QString settings_file = path(QStringLiteral("settings"));
        // Each obstacle needs the old file gone: a folder takes its name, a read-only file
        // replaces it, or the read-only working folder keeps it from being created again.
        QFile::remove(settings_file);
        if (blocker == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(settings_file));
        if (blocker == QLatin1String("read-only file")) {
            m_env->dir.writeFile(QStringLiteral("settings"), "{}");
            QVERIFY(QFile::setPermissions(settings_file, QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                                             | QFileDevice::ReadOther));
        }
        // Kept so that the folder can be made writable again once the click is over.
        const QFileDevice::Permissions folder_permissions = QFile::permissions(m_env->dir.path());
        if (blocker == QLatin1String("read-only folder"))
            QVERIFY(QFile::setPermissions(m_env->dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const int events = m_env->event_count();
        // Marks the end of the earlier output, so that a message from before the click can't be
        // taken for this one.
        const qsizetype lines_before = m_out->lines().size();

        QPushButton *button = batch ? w.ui->batchUniqueizationButton : w.ui->randomParametersPreviewButton;
        if (batch)
            w.toggle_batch_uniqueization();
        else
            preview().toggle_random_parameters_and_preview();
        const Tip tip = currentTip();
        // Restored before the first check after the click. A failed check returns at once, and the
        // folder would then stay read-only when the environment is cleared away.
        QFile::setPermissions(m_env->dir.path(), folder_permissions);

        const QStringList lines = m_out->lines().mid(lines_before);
        const QString prefix = batch ? QStringLiteral("Could not save the settings: ")
                                     : QStringLiteral("Preview not started: the settings could not be saved: ");
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); });
        QVERIFY2(line != lines.end(), qPrintable(lines.join(u'\n')));
        // What follows the prefix is the system's reason, which differs between obstacles. It
        // isn't spelled out here but must appear unchanged in the tip.
        const QString error = line->mid(prefix.size());
        QVERIFY(!error.isEmpty());
        QVERIFY(tip.shown);
        QCOMPARE(tip.text, NOT_SAVED + error);
        QCOMPARE(tip.pos, tipPositionAbove(button, NOT_SAVED + error));

        QVERIFY(idle());
        QVERIFY(!w.batchUniqueizationProcessing);
        QVERIFY(w.workers.isEmpty());
        QVERIFY(!w.current_worker);
        QCOMPARE(entries_of(path(QStringLiteral("out"))), QStringList());
        // The attempt ends before the scratch folder is cleared, so the earlier file is still
        // there.
        QCOMPARE(entries_of(scratch()), QStringList{QStringLiteral("old.jpg")});
        QCOMPARE(w.ui->resultingPhotosTableWidget->rowCount(), 0);
        QCOMPARE(button->text(), batch ? QStringLiteral("Запуск") : QString());
        // The batch records its start and its cancellation even though no copy was made; the
        // preview records nothing.
        const QStringList expected = batch ? sorted({QStringLiteral("batch_photo_uniqueization_started"),
                                                     QStringLiteral("batch_photo_uniqueization_canceled")})
                                           : QStringList();
        QCOMPARE(m_env->events_since(events, int(expected.size())), expected);
    }

    void refusalTipsStayInSight_data() { add_refusal_rows(); }

    void refusalTipsStayInSight()
    {
        // A real pointer and real window-system events decide whether Qt hides a tip, so this runs
        // on an X server of its own: the test runs itself again there.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // This tag names the first row. It alone starts the second process, which goes through
            // all the rows; the other rows are skipped here.
            if (QByteArray(QTest::currentDataTag()) != "batch, a preview runs")
                QSKIP("all rows run at once under Xvfb, with the first");
            XvfbDisplay display;
            if (!display.isValid())
                QSKIP(qPrintable(display.error()));
            QByteArray output;
            // The child runs this same function. Its platform is xcb, so it passes the branch and
            // does the real work, with 240 seconds for all rows together.
            QVERIFY2(display.runThisProgram({QString::fromLatin1(QTest::currentTestFunction())}, 240000, &output),
                     output.constData());
            // One PASS line per row, so a row that fails or is skipped in the child lowers the
            // count. The number has to follow the rows that add_refusal_rows() adds.
            QCOMPARE(output.count("PASS   : TestRandomPreview::refusalTipsStayInSight("), 11);
            return;
        }
        QFETCH(bool, batch);
        QFETCH(QString, situation);
        QFETCH(QString, control);
        QFETCH(QString, message);
        MainWindow &w = window();
        w.resize(1237, 688);
        w.move(40, 40);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ui->mainStackedWidget->setCurrentWidget(work_page(w));
        installFakeFfmpeg(COPY_OR_HANG);
        set_up_refusal(w, situation, m_photo, QDir(m_env->dir.path()));
        // A failed check inside set_up_refusal() returns only from there, so the test has to stop
        // by itself.
        if (QTest::currentTestFailed())
            return;
        if (situation == QLatin1String("preview runs") || situation == QLatin1String("batch runs")) {
            // The two situations with a running job need one that lasts until the tip has been
            // checked.
            make_slow();
            if (situation == QLatin1String("preview runs"))
                preview().toggle_random_parameters_and_preview();
            else
                w.toggle_batch_uniqueization();
            QVERIFY(wait_hanging());
        }
        QPushButton *button = batch ? w.ui->batchUniqueizationButton : w.ui->randomParametersPreviewButton;
        // The batch button lies on the saving page, which must be in front before the pointer can
        // reach it.
        if (batch)
            w.page_manager->show_saving_parametrs_page();
        QTRY_VERIFY(button->isVisible());
        // Clears any tip the set-up left, so that the next one to appear belongs to the click.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        // A click of the real pointer, as a user makes it.
        const QPoint at = button->mapTo(&w, button->rect().center());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   // --sync would wait for ever when the pointer is already there.
                                   {QStringLiteral("mousemove"), QStringLiteral("--window"),
                                    QString::number(w.winId()), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1")}),
                 0);
        QTRY_VERIFY(QToolTip::isVisible());
        QTest::qWait(1000);   // what the user sees a second later: there is no sign to wait for
        QVERIFY(QToolTip::isVisible());
        // Compared by its beginning, because NOT_SAVED is followed by the reason; the next check
        // asks that a reason is really there.
        QVERIFY2(QToolTip::text().startsWith(message), qPrintable(QToolTip::text()));
        if (message == NOT_SAVED)
            QVERIFY(QToolTip::text().size() > message.size());
        const Tip tip = currentTip();
        QVERIFY(tip.shown);
        // The expected place is worked out from the whole text shown, reason included, and not
        // from the bare message.
        QCOMPARE(tip.pos, tipPositionAbove(w.findChild<QWidget *>(control), QToolTip::text()));

        QFile::remove(path(QStringLiteral("slow")));
        // The same call starts and stops, so it may be made only while the flag is set; otherwise
        // it would begin a new batch.
        if (w.batchUniqueizationProcessing)
            w.toggle_batch_uniqueization();
        if (w.randomParametersPreviewProcessing)
            preview().toggle_random_parameters_and_preview();
    }

    void cancelledPreviewReportKeepsTheBatchsLock()
    {
        MainWindow &w = window_with_a_hanging_ffmpeg();
        preview().toggle_random_parameters_and_preview();
        QVERIFY(wait_hanging());
        // Cancel, and start a batch before the stopped preview's report is handled.
        preview().toggle_random_parameters_and_preview();
        start_batch(2);
        QVERIFY(w.batchUniqueizationProcessing);

        QVERIFY(wait_hanging());
        QCoreApplication::sendPostedEvents();   // the stopped preview's report
        QVERIFY(w.batchUniqueizationProcessing);
        // The mirror image of cancelledBatchReportKeepsThePreviewsLock(): the batch holds ffmpeg
        // now, and the late report of the preview must not release it. The refused click that
        // follows confirms this from the user's side.
        QVERIFY(w.ffmpegIsBusy);
        preview().toggle_random_parameters_and_preview();
        QCOMPARE(currentTip().text, BATCH_RUNS);
        QVERIFY(!w.randomParametersPreviewProcessing);
        w.toggle_batch_uniqueization();
        QVERIFY(!w.ffmpegIsBusy);
    }
};

QTEST_MAIN(TestRandomPreview)
#include "test_random_preview.moc"
