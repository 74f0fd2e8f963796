/*
 * Runs whole batches through the main window and checks the result table, the files on disk, the
 * settings file and the recorded events. Most tests put a shell script in ffmpeg's place and steer
 * it with marker files in the test's folder, where it also leaves traces of its runs. The usual
 * path is: build a window with photos, toggle the batch, wait until it has ended and late reports
 * are in, then check row by row. The same toggle cancels a running batch. Each test gets a new
 * environment, so no state passes between them.
 */
#include "window_fixture.h"

#include "photo_processing/output_paths.h"
#include "photo_processing/settings_exchange.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontMetrics>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace window_fixture;

namespace {

const QString DONE = QStringLiteral("Готово!");
const QString STOPPED = QStringLiteral("Прервано");
const QString FAILED = QStringLiteral("Ошибка");
const QString STARTED_EVENT = QStringLiteral("batch_photo_uniqueization_started");
const QString CANCELED_EVENT = QStringLiteral("batch_photo_uniqueization_canceled");
const QString FINISHED_EVENT = QStringLiteral("batch_photo_uniqueization_finished");

// Stand-ins for ffmpeg; "$3" is the photo and the last argument the copy.
const QByteArray COPYING = LAST_ARGUMENT + "printf '%s\\n' \"$3\" >> jobs.txt\ncp \"$3\" \"$out\"\n";
// Runs until the job is stopped, or until the test removes the file "hold".
const QByteArray LOOP_UNTIL_KILLED = "touch hold; while [ -f hold ]; do echo frame >&2; sleep 0.05; done\n";

// What a failed row's status cell tells.
const QString PHOTO_TIP = QStringLiteral("Не удаётся прочитать исходное фото: проверьте, что файл на месте и доступен");
// A photo that is there but doesn't decode gets other words than one that can't be opened. The
// watermark file has the same pair below.
const QString DAMAGED_PHOTO_TIP =
    QStringLiteral("Не удаётся прочитать исходное фото: файл повреждён или не является изображением");
const QString WATERMARK_TIP = QStringLiteral("Не удаётся прочитать файл водяного знака: проверьте, что файл на месте и доступен");
const QString DAMAGED_WATERMARK_TIP =
    QStringLiteral("Не удаётся прочитать файл водяного знака: файл повреждён или не является изображением");
const QString FFMPEG_TIP = QStringLiteral("ffmpeg не найден или не запускается");
const QString FOLDER_TIP =
    QStringLiteral("Не удаётся записать в папку сохранения: выберите другую папку или проверьте права на неё");
const QString NOT_A_PICTURE_TIP = QStringLiteral("ffmpeg записал файл, который не читается как изображение; файл удалён");

// Once every worker thread has ended, each report it sends has been posted; handling the
// posted events then delivers any report still due, so one that must not come has had its chance.
bool reportsDelivered(MainWindow &w, int timeout_ms = 20000)
{
    // The running worker may be held in the list, in the separate pointer, or in both, so both
    // places are checked. On a timeout the events are handled all the same and the result is
    // false.
    const bool ended = QTest::qWaitFor([&w] {
        return std::none_of(w.workers.cbegin(), w.workers.cend(),
                            [](const std::shared_ptr<Worker> &worker) { return worker->isRunning(); })
            && (!w.current_worker || !w.current_worker->isRunning());
    }, timeout_ms);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return ended;
}

// Gives empty text where the table has no item, so tests can compare cells without asking first
// whether the row was filled.
QString cell(const MainWindow &window, int row, int column)
{
    const QTableWidgetItem *item = window.ui->resultingPhotosTableWidget->item(row, column);
    return item ? item->text() : QString();
}

QString tip(const MainWindow &window, int row, int column)
{
    const QTableWidgetItem *item = window.ui->resultingPhotosTableWidget->item(row, column);
    return item ? item->toolTip() : QString();
}

// PATH without ffmpeg while it lives.
class PathWithoutFfmpeg
{
public:
    // The saved value is taken before the path is replaced. The temporary folder, a member,
    // already exists when the constructor's body runs and serves as the whole search path.
    PathWithoutFfmpeg()
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", m_empty.path().toUtf8());
    }
    // The old path is back before the members are destroyed, so the search path never names a
    // folder that has been deleted.
    ~PathWithoutFfmpeg() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
    QTemporaryDir m_empty;
};

int rows(const MainWindow &window)
{
    return window.ui->resultingPhotosTableWidget->rowCount();
}

// A file that can't be opened gives an empty list, which then fails the caller's comparison. The
// newline after the last entry adds no empty line.
QStringList lines_of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// A tmpfs of `kib` KiB mounted on `folder` while it lives, read-only or full on request; only root
// can have one, and only where mounting is allowed.
class TinyMount
{
public:
    enum Kind { ReadOnly, Full };

    TinyMount(const QString &folder, Kind kind)
        : m_folder(folder)
    {
        // Without root rights or the folder nothing is mounted, and the object stays harmless. The
        // caller has to ask mounted() and skip its test when the answer is false.
        if (::geteuid() != 0 || !QDir().mkpath(folder))
            return;
        const QString options = kind == ReadOnly ? QStringLiteral("size=64k,ro") : QStringLiteral("size=64k");
        m_mounted = QProcess::execute(QStringLiteral("mount"),
                                      {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                       QStringLiteral("tmpfs"), folder}) == 0;
        if (m_mounted && kind == Full) {
            QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
            if (filler.open(QIODevice::WriteOnly)) {
                // 64 KiB take 16 blocks of 4096 bytes. Writes go to a buffer first, so it is the
                // flush after each block that brings out the lack of space and ends the loop.
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
        }
    }
    ~TinyMount()
    {
        // Only a mount that succeeded is undone. The object has to die before the test's folder is
        // removed, which holds for a local variable of a test, as cleanup runs later.
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_folder});
    }
    TinyMount(const TinyMount &) = delete;
    TinyMount &operator=(const TinyMount &) = delete;

    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

bool process_gone(const QByteArray &pid_text)
{
    bool ok = false;
    const pid_t pid = pid_t(pid_text.trimmed().toInt(&ok));
    // Signal 0 delivers nothing and only asks whether the process exists. Only "no such process"
    // counts as gone: a lack of rights doesn't, nor does an ended process that its parent hasn't
    // collected yet. The number must be positive because 0 and below address process groups.
    return ok && pid > 0 && ::kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<OutputCapture> m_out;

    // Valid only while the environment holds a window, that is after prepared() or open_window()
    // and until the window is released.
    MainWindow &window() { return *m_env->window; }
    // Names are relative to the test's own folder. The scripts' marker files are looked up there
    // too, so their plain names and these paths mean the same files.
    QString path(const QString &name) const { return m_env->dir.filePath(name); }

    // A window with `photos` (written as test pictures unless named "missing...") in the list,
    // a saving folder and `copies` copies per photo.
    MainWindow &prepared(const QStringList &photos, int copies, bool one_folder = false)
    {
        MainWindow &w = m_env->open_window();
        // Each written photo gets a hue 40 degrees further on, so up to nine photos differ in
        // content and in digest: 40, 80, and so on to 320, then 0. The tenth would repeat the
        // first.
        int shade = 0;
        for (const QString &photo : photos) {
            const QString full = path(photo);
            QDir().mkpath(QFileInfo(full).path());
            if (!QFileInfo(photo).fileName().startsWith(QLatin1String("missing"))) {
                // Saved under a name whose suffix names the format, then given the name under test.
                const bool png = full.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
                const QString saved = full + (png ? QStringLiteral(".tmp.png") : QStringLiteral(".tmp.jpg"));
                writeTestImage(saved, 64, 48, QColor::fromHsv((shade += 40) % 360, 200, 200));
                QFile::rename(saved, full);
            }
            // A photo named "missing..." is listed without ever being written, which gives a batch
            // a source that can't be read.
            add_photo(w, full);
        }
        w.ui->SavingFolderLineEdit->setText(path(QStringLiteral("out")));
        w.ui->createCopiesPerPhotoSpinBox->setValue(copies);
        w.ui->saveAllPhotosInOneFolderCheckBox->setChecked(one_folder);
        return w;
    }

    // Clicks the start and waits until the batch has ended.
    bool run_batch(MainWindow &w, int timeout_ms = 60000)
    {
        w.toggle_batch_uniqueization();
        const bool ended = QTest::qWaitFor([&w] { return !w.batchUniqueizationProcessing; }, timeout_ms);
        // The flag is looked at twice. The first wait sees the batch end; after the late reports
        // have been delivered it must still be down, or a stray report has set things going again.
        return ended && reportsDelivered(w) && !w.batchUniqueizationProcessing;
    }

    // Every written row: its digests match the source and the copy on disk, and the copy decodes.
    void verify_written_row(int row, const QString &source)
    {
        // Column 11 is the digest of the source and column 12 that of the copy. A failed check
        // here leaves only this helper: the test is marked as failed, but its own code runs on.
        QCOMPARE(cell(window(), row, 1), DONE);
        QCOMPARE(cell(window(), row, 11), md5Of(source));
        const QString copy = cell(window(), row, 0);
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));
        QCOMPARE(cell(window(), row, 12), md5Of(copy));
        QVERIFY2(decodes(copy), qPrintable(copy));
    }

private Q_SLOTS:
    // Runs before each test and each data row, so settings, photos and recorded events start from
    // nothing every time.
    void init()
    {
        m_env = std::make_unique<Environment>();
        m_out = std::make_unique<OutputCapture>();
    }

    void cleanup()
    {
        // A job left running by a failed test ends, so that the window can be closed.
        QFile::remove(path(QStringLiteral("hold")));
        // Released in the reverse of the order in which init makes them.
        m_out.reset();
        m_env.reset();
    }

    // The rows also fix which refusal comes first. A running preview wins even with no photo and
    // no folder given, a missing photo comes before a missing folder, and a folder of blanks
    // counts as none.
    void refusalsBeforeTheStart_data()
    {
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("previewRuns");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("events");
        const QString busy = QStringLiteral("Пожалуйста, подождите пока завершится обработка других изображений, или остановите ее");
        const QString noPhoto = QStringLiteral("Пожалуйста, загрузите хотя бы одно изображение");
        const QString noFolder = QStringLiteral("Пожалуйста, укажите папку для сохранения изображений");
        QTest::newRow("preview runs") << true << "/tmp" << true << "randomParametersPreviewButton" << "" << busy << QStringList();
        QTest::newRow("preview runs, nothing else given") << false << "" << true << "randomParametersPreviewButton" << "" << busy
                                                          << QStringList();
        QTest::newRow("no photo, no folder") << false << "" << false << "importPhotosButton" << "importPage" << noPhoto
                                             << QStringList{"show_import_page"};
        QTest::newRow("no folder") << true << "" << false << "pickSavingFolderButton" << "savingSettingsPage" << noFolder
                                   << QStringList{"show_saving_parametrs_page"};
        QTest::newRow("blank folder") << true << " \t " << false << "pickSavingFolderButton" << "savingSettingsPage"
                                      << noFolder << QStringList{"show_saving_parametrs_page"};
    }

    void refusalsBeforeTheStart()
    {
        QFETCH(bool, photo);
        QFETCH(QString, folder);
        QFETCH(bool, previewRuns);
        QFETCH(QString, control);
        QFETCH(QString, page);
        QFETCH(QString, message);
        QFETCH(QStringList, events);
        MainWindow &w = prepared(photo ? QStringList{QStringLiteral("a.jpg")} : QStringList(), 1);
        w.ui->SavingFolderLineEdit->setText(folder);
        // Starting from the effects page shows whether the refusal turned to the page with the
        // control at fault; a busy refusal leaves the page alone.
        w.ui->photoSettingsStackedWidget->setCurrentWidget(w.ui->photoEffectsPage);
        // The two flags are set by hand to look like a running preview, with no job behind them.
        // The refusal must leave the busy flag as it found it, which is checked below.
        w.ffmpegIsBusy = w.randomParametersPreviewProcessing = previewRuns;
        const int before = m_env->event_count();

        w.toggle_batch_uniqueization();

        const Tip tip = currentTip();
        QVERIFY(tip.shown);
        QCOMPARE(tip.text, message);
        auto *anchor = w.findChild<QWidget *>(control);
        QVERIFY(anchor);
        // The tip has to sit above the control that the user should turn to, so its position is
        // checked along with its text.
        QCOMPARE(tip.pos, tipPositionAbove(anchor, message));
        QCOMPARE(w.ui->photoSettingsStackedWidget->currentWidget()->objectName(),
                 page.isEmpty() ? QStringLiteral("photoEffectsPage") : page);
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QVERIFY(!w.batchUniqueizationProcessing);
        QCOMPARE(w.ffmpegIsBusy, previewRuns);
        QVERIFY(w.ui->bottomFrame->isHidden());
        // Expected events are sorted before they are compared, so this checks which ones came and
        // how many, not their order.
        QCOMPARE(m_env->events_since(before, int(events.size())), sorted(events));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
    }

    // With neither file nor places the missing file is named first. Unlike the plain refusals,
    // these come once the batch counts as started, so a start event and a cancel event are both
    // expected.
    void watermarkRefusalsCancelTheStart_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("places");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file, no places") << false << false << "pickWatermarkFileButton"
                                            << "Пожалуйста, выберите файл водяного знака";
        QTest::newRow("no file") << false << true << "pickWatermarkFileButton" << "Пожалуйста, выберите файл водяного знака";
        QTest::newRow("no places") << true << false << "addWatermarkMaskButton"
                                   << "Пожалуйста, добавьте места размещения для водяного знака";
    }

    void watermarkRefusalsCancelTheStart()
    {
        QFETCH(bool, file);
        QFETCH(bool, places);
        QFETCH(QString, control);
        QFETCH(QString, message);
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, 2);
        w.ui->addWatermarkStatus->setChecked(true);
        if (file)
            w.ui->watermarkPathLine->setText(writeTestImage(path(QStringLiteral("mark.png")), 8, 8));
        if (places)
            w.coordinates = {QPoint(3, 4)};
        // A row left from before shows that the start has already cleared the table by the time
        // the watermark is refused.
        w.ui->resultingPhotosTableWidget->setRowCount(1);   // a row of an earlier batch
        w.ui->resultingPhotosTableWidget->setItem(0, 0, new QTableWidgetItem(QStringLiteral("old")));
        const int before = m_env->event_count();

        w.toggle_batch_uniqueization();

        const Tip tip = currentTip();
        QCOMPARE(tip.text, message);
        QCOMPARE(tip.pos, tipPositionAbove(w.findChild<QWidget *>(control), message));
        QCOMPARE(w.ui->photoSettingsStackedWidget->currentWidget(), w.ui->watermarkPage);
        QVERIFY(!w.ui->bottomFrame->isHidden());
        QCOMPARE(rows(w), 0);
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QVERIFY(!w.batchUniqueizationProcessing);
        QVERIFY(!w.ffmpegIsBusy);
        QCOMPARE(m_env->events_since(before, 3),
                 sorted({STARTED_EVENT, QStringLiteral("show_watermark_page"), CANCELED_EVENT}));
        // The refusal comes before any folder is made.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
    }

    // All copies of one photo come before the next photo's. With a folder per copy the copy's
    // number goes into the folder name, otherwise between the stem and the suffix: a.jpg becomes
    // pack1/a.jpg or a_1.jpg.
    void copiesAreMadePhotoByPhoto_data()
    {
        QTest::addColumn<bool>("oneFolder");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("a folder per copy") << false
                                           << QStringList{"pack0/a.jpg", "pack1/a.jpg", "pack2/a.jpg",
                                                          "pack0/b.png", "pack1/b.png", "pack2/b.png"};
        QTest::newRow("one folder") << true << QStringList{"a_0.jpg", "a_1.jpg", "a_2.jpg", "b_0.png", "b_1.png", "b_2.png"};
    }

    void copiesAreMadePhotoByPhoto()
    {
        QFETCH(bool, oneFolder);
        QFETCH(QStringList, copies);
        installFakeFfmpeg(COPYING);
        MainWindow &w = prepared({QStringLiteral("a.jpg"), QStringLiteral("b.png")}, 3, oneFolder);
        const QDateTime before_start = QDateTime::currentDateTime();
        const int before = m_env->event_count();

        QVERIFY(run_batch(w));

        // Two photos times three copies.
        QCOMPARE(w.total_workers, 6);
        const QString folder = w.output_dir;
        QVERIFY2(folder.startsWith(path(QStringLiteral("out/QAV_result_"))), qPrintable(folder));
        // The fixed prefix QAV_result_ is 11 characters long; what follows it is the start time,
        // which may be a second off as the clock moves on.
        const QDateTime started = QDateTime::fromString(folder.section(u'/', -1).mid(11), QStringLiteral("ddMMyyyy_HHmmss"));
        QVERIFY(qAbs(started.secsTo(before_start)) <= 1);
        QCOMPARE(rows(w), 6);
        QStringList expected_jobs;
        for (int row = 0; row < 6; ++row) {
            // Rows 0 to 2 belong to the first photo and rows 3 to 5 to the second.
            const QString source = path(row < 3 ? QStringLiteral("a.jpg") : QStringLiteral("b.png"));
            expected_jobs << source;
            QCOMPARE(cell(w, row, 0), folder + u'/' + copies[row]);
            verify_written_row(row, source);
        }
        // The script adds a line per run, so this file shows the real order of the jobs and that
        // none ran twice.
        QCOMPARE(lines_of(path(QStringLiteral("jobs.txt"))), expected_jobs);
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QVERIFY(!w.ffmpegIsBusy);
        // Workers that are done must not pile up over a batch; at most the last one is still held.
        QVERIFY(w.workers.size() <= 1);
        QCOMPARE(m_env->events_since(before, 2), sorted({STARTED_EVENT, FINISHED_EVENT}));
    }

    // The number goes before the last dot, so cat.final.JPG gives cat.final_0.JPG. In .jpg the dot
    // opens the name and doesn't start a suffix, so the number goes to the end, as it does in a
    // name without a dot.
    void copyNamesFollowThePhotoName_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<bool>("oneFolder");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("two dots, per copy") << "cat.final.JPG" << false << QStringList{"pack0/cat.final.JPG", "pack1/cat.final.JPG"};
        QTest::newRow("two dots, together") << "cat.final.JPG" << true << QStringList{"cat.final_0.JPG", "cat.final_1.JPG"};
        QTest::newRow("dot name, per copy") << ".jpg" << false << QStringList{"pack0/.jpg", "pack1/.jpg"};
        QTest::newRow("dot name, together") << ".jpg" << true << QStringList{".jpg_0", ".jpg_1"};
        QTest::newRow("no dot, per copy") << "cat" << false << QStringList{"pack0/cat", "pack1/cat"};
        QTest::newRow("no dot, together") << "cat" << true << QStringList{"cat_0", "cat_1"};
    }

    void copyNamesFollowThePhotoName()
    {
        QFETCH(QString, photo);
        QFETCH(bool, oneFolder);
        QFETCH(QStringList, copies);
        installFakeFfmpeg(COPYING);
        MainWindow &w = prepared({QStringLiteral("in/") + photo}, 2, oneFolder);
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(w, row, 0), w.output_dir + u'/' + copies[row]);
            verify_written_row(row, path(QStringLiteral("in/") + photo));
        }
    }

    void realFfmpegWritesEveryCopy()
    {
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        MainWindow &w = prepared({QStringLiteral("a.jpg"), QStringLiteral("b.png")}, 2);
        w.ui->addWatermarkStatus->setChecked(true);
        w.ui->watermarkPathLine->setText(writeTestImage(path(QStringLiteral("mark.png")), 8, 8, Qt::red));
        w.coordinates = {QPoint(10, 10), QPoint(30, 20), QPoint(50, 40)};
        const int before = m_env->event_count();
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 4);
        for (int row = 0; row < 4; ++row) {
            verify_written_row(row, path(row < 2 ? QStringLiteral("a.jpg") : QStringLiteral("b.png")));
            // Column 2 is only checked for having text, whatever it says.
            QVERIFY(!cell(w, row, 2).isEmpty());
        }
        QCOMPARE(m_env->events_since(before, 2), sorted({STARTED_EVENT, FINISHED_EVENT}));
        // The copies skipped rewriting the unchanged record, and the file holds it.
        const std::optional<ProcessingSettings> record = get_current_settings(*w.ui, w.coordinates);
        QVERIFY(record);
        QCOMPARE(m_env->dir.readFile(QStringLiteral("settings")), settings_file_bytes(*record));
    }

    // The script counts its runs in a file. Runs one and two copy the photo, while run three
    // leaves a mark and loops, which gives the test a fixed moment to cancel with two copies done,
    // one in work and three not begun.
    void cancelDuringTheThirdOfSixCopies()
    {
        installFakeFfmpeg(LAST_ARGUMENT + "n=$(cat count 2>/dev/null || echo 0); n=$((n+1)); echo $n > count\n"
                          "if [ $n -eq 3 ]; then touch third_started; " + LOOP_UNTIL_KILLED + "fi\n"
                          "cp \"$3\" \"$out\"\n");
        MainWindow &w = prepared({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, 3);
        const int before = m_env->event_count();
        w.toggle_batch_uniqueization();
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Остановить"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("third_started"))), 20000);

        // The same call that starts a batch stops a running one. Button, flags and worker list are
        // reset before it returns, so they are checked without waiting.
        w.toggle_batch_uniqueization();
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QVERIFY(!w.batchUniqueizationProcessing);
        QVERIFY(!w.ffmpegIsBusy);
        QVERIFY(w.workers.isEmpty());

        // The row's status comes later, with the stopped job's own report, so this check has to
        // wait.
        QTRY_COMPARE(cell(w, 2, 1), STOPPED);
        QVERIFY(reportsDelivered(w));
        // The three copies not yet begun get no rows at all, not even cancelled ones.
        QCOMPARE(rows(w), 3);
        verify_written_row(0, path(QStringLiteral("a.jpg")));
        verify_written_row(1, path(QStringLiteral("a.jpg")));
        QCOMPARE(cell(w, 2, 12), QString());
        // The script's third run never writes its output, and the cancelled row still names the
        // path that it would have had.
        QVERIFY(!QFileInfo::exists(cell(w, 2, 0)));
        // The two copies keep their folders; the cancelled copy's folder, left empty, is gone.
        QCOMPARE(QDir(w.output_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{QStringLiteral("pack0"), QStringLiteral("pack1")}));
        QCOMPARE(QDir(w.output_dir + QStringLiteral("/pack0")).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
        QCOMPARE(QDir(w.output_dir + QStringLiteral("/pack1")).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
        // A cancelled batch that isn't restarted also records a finish once its last job has
        // reported, so three events come in all.
        QCOMPARE(m_env->events_since(before, 3), sorted({STARTED_EVENT, CANCELED_EVENT, FINISHED_EVENT}));
        QVERIFY(m_out->lines().contains(QStringLiteral("Batch processing was terminated.")));
    }

    void failedCopyReadsError()
    {
        installFakeFfmpeg(LAST_ARGUMENT + "printf '%s\\n' \"$3\" >> jobs.txt\necho 'broken input' >&2\nexit 1\n");
        MainWindow &w = prepared({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, 1);
        const int before = m_env->event_count();
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(w, row, 1), FAILED);
            QCOMPARE(cell(w, row, 12), QString());
        }
        // Two lines for two photos: the first failure doesn't stop the batch, and no failed job is
        // tried again.
        QCOMPARE(lines_of(path(QStringLiteral("jobs.txt"))).size(), 2);
        QCOMPARE(m_env->events_since(before, 2), sorted({STARTED_EVENT, FINISHED_EVENT}));
    }

    // A failed row keeps "Ошибка"; its status cell, and only that, tells why.
    void failedRowSaysWhy_data()
    {
        // An empty script stands for having no ffmpeg at all. The statuses and tips are listed by
        // row, and a copy that is done has an empty tip.
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<QByteArray>("ffmpeg");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("tips");
        QTest::newRow("photo missing") << QStringList{"a.jpg", "missing.jpg"} << COPYING << "out"
                                       << QStringList{DONE, FAILED} << QStringList{"", PHOTO_TIP};
        QTest::newRow("ffmpeg missing from the search path")
            << QStringList{"a.jpg", "b.jpg"} << QByteArray() << "out" << QStringList{FAILED, FAILED}
            << QStringList{FFMPEG_TIP, FFMPEG_TIP};
        // A plain file stands where the parent folder should be, so the saving folder can't be
        // created, not even by root, who would pass over mere permission bits.
        QTest::newRow("saving folder cannot be written") << QStringList{"a.jpg"} << COPYING << "blocker/out"
                                                         << QStringList{FAILED} << QStringList{FOLDER_TIP};
        // Of the three lines only the middle one says what went wrong. The first is a header and
        // the last a general closing line, so the tip has to quote "broken input".
        QTest::newRow("ffmpeg fails with an error line")
            << QStringList{"a.jpg"}
            << QByteArray("echo 'Input #0, image2, from x:' >&2; echo 'broken input' >&2; echo 'Conversion failed!' >&2; exit 1")
            << "out" << QStringList{FAILED} << QStringList{QStringLiteral("Ошибка ffmpeg: broken input")};
    }

    void failedRowSaysWhy()
    {
        QFETCH(QStringList, photos);
        QFETCH(QByteArray, ffmpeg);
        QFETCH(QString, folder);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, tips);
        // Stays empty unless the row asks for it, and is emptied right after the batch, so the
        // checks run with the usual search path again.
        std::optional<PathWithoutFfmpeg> no_ffmpeg;
        if (ffmpeg.isEmpty())
            no_ffmpeg.emplace();
        else
            installFakeFfmpeg(ffmpeg);
        m_env->dir.writeFile(QStringLiteral("blocker"), "a file where the saving folder should be");
        MainWindow &w = prepared(photos, 1);
        w.ui->SavingFolderLineEdit->setText(path(folder));
        QVERIFY(run_batch(w));
        no_ffmpeg.reset();

        QCOMPARE(rows(w), statuses.size());
        for (int row = 0; row < rows(w); ++row) {
            QCOMPARE(cell(w, row, 1), statuses[row]);
            QCOMPARE(tip(w, row, 1), tips[row]);
            // Goes through the other columns as well, so the reason can't turn up in the wrong
            // cell or be spread over the row.
            for (int column = 0; column < w.ui->resultingPhotosTableWidget->columnCount(); ++column) {
                if (column != 1)
                    QCOMPARE(tip(w, row, column), QString());
            }
            if (statuses[row] == DONE)
                verify_written_row(row, path(photos[row]));
            else
                QCOMPARE(cell(w, row, 12), QString());
        }
        // A batch that wrote nothing leaves no folder behind.
        QCOMPARE(QFileInfo::exists(w.output_dir), statuses.contains(DONE));
    }

    // Only a copy that reads as a whole picture is done; anything else is removed and the batch goes on.
    void copyThatIsNoPictureReadsError_data()
    {
        // Both scripts end with status 0, so the exit status alone can't tell that the copy is
        // bad. The cut JPEG starts like a proper one, so looking at its head isn't enough either.
        QTest::addColumn<QByteArray>("write");
        QTest::newRow("garbage") << QByteArray("yes no-picture | head -c 20000 > \"$out\"");
        QTest::newRow("the first 1000 bytes of a JPEG") << QByteArray("head -c 1000 \"$3\" > \"$out\"");
    }

    void copyThatIsNoPictureReadsError()
    {
        QFETCH(QByteArray, write);
        // The marker file makes only the first run write the bad copy; later runs copy the photo
        // as it is, which shows that the batch goes on.
        installFakeFfmpeg(LAST_ARGUMENT + "if [ ! -f first_done ]; then touch first_done; " + write + "; exit 0; fi\n"
                          "cp \"$3\" \"$out\"\n");
        MainWindow &w = prepared({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, 1, true);
        // The small picture from the setup is replaced by a larger one so that 1000 bytes are
        // truly a part of it. The size check guards that: a shorter file would be copied whole and
        // the row would test nothing.
        QVERIFY(!writeTestImage(path(QStringLiteral("a.jpg")), 640, 480).isEmpty());
        QVERIFY(QFileInfo(path(QStringLiteral("a.jpg"))).size() > 1000);
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 2);
        QCOMPARE(cell(w, 0, 1), FAILED);
        QCOMPARE(tip(w, 0, 1), NOT_A_PICTURE_TIP);
        QCOMPARE(cell(w, 0, 12), QString());
        QVERIFY(!QFileInfo::exists(cell(w, 0, 0)));
        verify_written_row(1, path(QStringLiteral("b.jpg")));
        QCOMPARE(tip(w, 1, 1), QString());
    }

    // The failed row's tip says why, not what ffmpeg said last: a photo that no reader decodes is
    // blamed, ffmpeg's line that names the cause is quoted, and a signal that ended ffmpeg is named.
    void failedRowTellsTheCause_data()
    {
        // The cause says what the test damages around the batch, and an empty cause damages
        // nothing. A row without a script runs the real ffmpeg, because its own words or its way
        // of failing are under test.
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QByteArray>("ffmpeg");   // empty: the real one
        QTest::addColumn<QString>("expected");    // a pattern for the whole tip
        const QString photo_tip = QRegularExpression::escape(DAMAGED_PHOTO_TIP);
        QTest::newRow("text file named .jpg") << "text" << QByteArray() << photo_tip;
        QTest::newRow("JPEG cut to 300 bytes") << "cut" << QByteArray() << photo_tip;
        QTest::newRow("empty file") << "empty" << QByteArray() << photo_tip;
        QTest::newRow("watermark of text") << "damaged watermark" << QByteArray()
                                           << QRegularExpression::escape(DAMAGED_WATERMARK_TIP);
        QTest::newRow("watermark gone") << "watermark gone" << QByteArray() << QRegularExpression::escape(WATERMARK_TIP);
        QTest::newRow("ffmpeg killed by a signal")
            << "" << LAST_ARGUMENT + "echo \"Output #0, image2, to '$out':\" >&2\nkill -9 $$\n"
            << QStringLiteral("ffmpeg завершился по сигналу 9");
        // The real ffmpeg catches TERM, says so and ends with a status of its own; it is sent TERM
        // once it reports progress, so its handler is in place by then.
        QTest::newRow("ffmpeg stopped by TERM")
            << ""
            << QByteArray("(i=0; while [ ! -s progress ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
                          " [ -s progress ] && kill -TERM $$) &\n"
                          "exec '@ffmpeg@' -nostdin -f lavfi -i testsrc=size=32x32:rate=25 -progress progress -f null -\n")
            << QStringLiteral("ffmpeg завершился по сигналу 15");
        // The script makes a good copy and then puts a folder in the settings file's place, so the
        // copy being made is fine and the next one can't save its settings.
        QTest::newRow("settings not saved")
            << "settings" << LAST_ARGUMENT + "cp \"$3\" \"$out\"\nrm -f settings; mkdir settings\n"
            << QRegularExpression::escape(QStringLiteral("Не удалось сохранить настройки: ")) + ".+";
        // Two general lines follow the useful one, so taking the last line would give the wrong
        // reason. The part in square brackets with the address is dropped from the quoted line:
        // only "x.jpg: Invalid data..." stays.
        QTest::newRow("generic line last")
            << ""
            << QByteArray("echo 'Input #0, image2, from x:' >&2\n"
                          "echo '[image2 @ 0x55d4305a68c0] x.jpg: Invalid data found when processing input' >&2\n"
                          "echo 'Cannot determine format of input stream 0:0 after EOF' >&2\n"
                          "echo 'Error marking filters as finished' >&2; echo 'Conversion failed!' >&2; exit 1\n")
            << QRegularExpression::escape(QStringLiteral("Ошибка ffmpeg: x.jpg: Invalid data found when processing input"));
        QTest::newRow("read-only saving folder") << "read-only" << QByteArray() << QRegularExpression::escape(FOLDER_TIP);
        // The system's cause in Russian; ffmpeg's own words before it stay.
        QTest::newRow("full disk") << "full" << QByteArray()
                                   << QStringLiteral("Ошибка ffmpeg: .*\\S: на диске нет места");
    }

    // Prepares a good photo first and spoils one thing afterwards, so the list and the controls
    // are in order and the failure can come only from the chosen cause. The tip must then match
    // the whole expected pattern.
    void failedRowTellsTheCause()
    {
        QFETCH(QString, cause);
        QFETCH(QByteArray, ffmpeg);
        QFETCH(QString, expected);
        // The real program is needed both by rows without a script and by the script that holds
        // the @ffmpeg@ mark, which is replaced by its path below.
        if ((ffmpeg.isEmpty() || ffmpeg.contains("@ffmpeg@")) && realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        // In the script that ends itself with TERM, "$$" inside the background part still means
        // the main shell, and exec keeps that process number for ffmpeg, so the signal reaches
        // ffmpeg. Its wait is bounded: 1200 rounds of 0.05 s make 60 s.
        if (!ffmpeg.isEmpty())
            installFakeFfmpeg(ffmpeg.replace("@ffmpeg@", realFfmpeg().toUtf8()));
        // The settings row fails at its second copy, once the first has put a folder in the
        // settings file's place.
        const int copies = cause == u"settings" ? 2 : 1;
        // The last row is the one that must fail: row 1 of two for the settings cause, row 0
        // otherwise.
        const int row = copies - 1;
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, copies);
        const QString photo = path(QStringLiteral("a.jpg"));
        QFile file(photo);
        // The photo is already in the list when it is spoiled, so the import can't turn it away
        // and the batch has to find the damage.
        if (cause == u"text")
            QVERIFY(!m_env->dir.writeFile(QStringLiteral("a.jpg"), "hello, I am text, not a photo\n").isEmpty());
        else if (cause == u"cut")
            QVERIFY(file.resize(300));
        else if (cause == u"empty")
            QVERIFY(file.resize(0));
        if (cause.contains(u"watermark")) {
            const QString mark = writeTestImage(path(QStringLiteral("mark.png")), 8, 8);
            w.ui->addWatermarkStatus->setChecked(true);
            w.ui->watermarkPathLine->setText(mark);
            // One place is enough to get past the start's check for missing places.
            w.coordinates = {QPoint(3, 4)};
            if (cause == u"watermark gone")
                QVERIFY(QFile::remove(mark));
            else
                QVERIFY(!m_env->dir.writeFile(QStringLiteral("mark.png"), "hello, I am text, not a picture\n").isEmpty());
        }
        // Mounted over the saving folder itself and kept until the test returns, so the batch
        // meets the read-only or full file system when it writes its copy.
        std::optional<TinyMount> mount;
        if (cause == u"read-only" || cause == u"full") {
            mount.emplace(path(QStringLiteral("out")), cause == u"full" ? TinyMount::Full : TinyMount::ReadOnly);
            if (!mount->mounted())
                QSKIP("no small file system can be mounted here");
        }
        QVERIFY(run_batch(w));

        QCOMPARE(rows(w), copies);
        QCOMPARE(cell(w, row, 1), FAILED);
        const QString shown = tip(w, row, 1);
        // The anchored pattern has to cover all of the text, so extra words around the reason fail
        // too.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(expected)).match(shown).hasMatch(), qPrintable(shown));
        QCOMPARE(cell(w, row, 12), QString());
        // Whatever the failed job had written is removed; the row keeps only the path.
        QVERIFY(!QFileInfo::exists(cell(w, row, 0)));
    }

    // A reason as long as ffmpeg's longest lines still shows on the screen, all of it that fits.
    void longReasonFitsTheScreen()
    {
        // "yes a" gives a letter and a newline each time, so 40000 bytes less the newlines leave a
        // name of 20000 letters, far wider than a screen.
        installFakeFfmpeg("name=$(yes a | head -c 40000 | tr -d '\\n')\n"
                          "echo \"[image2 @ 0x55d4305a68c0] $name.jpg: Invalid data found when processing input\" >&2\n"
                          "exit 1\n");
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, 1);
        QVERIFY(run_batch(w));
        QCOMPARE(cell(w, 0, 1), FAILED);
        const QString shown = tip(w, 0, 1);
        // The long text is broken into lines, and a break may fall where a space was. Turning
        // breaks back into spaces makes the start comparable.
        QVERIFY2(QString(shown).replace(u'\n', u' ').startsWith(QStringLiteral("Ошибка ffmpeg: aaaa")),
                 qPrintable(shown.left(80)));
        const QRect screen = w.ui->resultingPhotosTableWidget->screen()->geometry();
        const QFontMetrics metrics(QToolTip::font());
        const QStringList lines = shown.split(u'\n');
        // One line only would mean that nothing was wrapped. After that each line has to fit the
        // screen's width and all of them together its height, measured in the tooltip's own font.
        QVERIFY(lines.size() > 1);
        for (const QString &line : lines)
            QVERIFY2(metrics.horizontalAdvance(line) <= screen.width(), qPrintable(line.left(80)));
        QVERIFY(metrics.lineSpacing() * lines.size() <= screen.height());
    }

    // Names ffmpeg or the file system refused: a copy is written, it decodes, in the photo's format.
    void awkwardNamesAreWritten_data()
    {
        // File names are commonly limited to 255 bytes. The Latin name has 251 + 4 = 255, the
        // Cyrillic one 125 letters of two bytes + 4 = 254.
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("oneFolder");
        QTest::addColumn<QStringList>("copies");
        const QString latin = QString(251, u'a') + QStringLiteral(".jpg");                 // 255 bytes
        const QString cyrillic = QString(125, QChar(0x0436)) + QStringLiteral(".jpg");    // 254 bytes
        // Room for "_0" comes out of the stem: 249 + 2 + 4 = 255 bytes. In Cyrillic, 125 letters
        // would make 256, so one whole letter goes and 248 + 2 + 4 = 254 are left; a letter is
        // never cut in half.
        const QString latin_stem = QString(249, u'a');
        const QString cyrillic_stem = QString(124, QChar(0x0436));
        QTest::newRow("255-byte Latin, per copy") << latin << QByteArray("jpeg") << false
                                                  << QStringList{"pack0/" + latin, "pack1/" + latin};
        QTest::newRow("255-byte Latin, together") << latin << QByteArray("jpeg") << true
                                                  << QStringList{latin_stem + "_0.jpg", latin_stem + "_1.jpg"};
        QTest::newRow("254-byte Cyrillic, per copy") << cyrillic << QByteArray("jpeg") << false
                                                     << QStringList{"pack0/" + cyrillic, "pack1/" + cyrillic};
        QTest::newRow("254-byte Cyrillic, together") << cyrillic << QByteArray("jpeg") << true
                                                     << QStringList{cyrillic_stem + "_0.jpg", cyrillic_stem + "_1.jpg"};
        QTest::newRow("trailing dot, per copy") << "trailing.jpg." << QByteArray("jpeg") << false
                                                << QStringList{"pack0/trailing.jpg.", "pack1/trailing.jpg."};
        // The last dot ends the name, so the suffix is empty and the number goes just before that
        // dot.
        QTest::newRow("trailing dot, together") << "trailing.jpg." << QByteArray("jpeg") << true
                                                << QStringList{"trailing.jpg_0.", "trailing.jpg_1."};
        QTest::newRow("no extension, per copy") << "noext" << QByteArray("png") << false
                                                << QStringList{"pack0/noext", "pack1/noext"};
        QTest::newRow("no extension, together") << "noext" << QByteArray("png") << true
                                                << QStringList{"noext_0", "noext_1"};
    }

    void awkwardNamesAreWritten()
    {
        QFETCH(QString, photo);
        QFETCH(QByteArray, format);
        QFETCH(bool, oneFolder);
        QFETCH(QStringList, copies);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        // The window is made without photos because the setup's way of writing them adds
        // ".tmp.jpg" for a moment, which would push a 255-byte name past the limit.
        MainWindow &w = prepared({}, 2, oneFolder);
        const QString source = path(QStringLiteral("in/") + photo);
        QVERIFY(QDir().mkpath(path(QStringLiteral("in"))));
        // The format is given outright, since some of these names don't tell it.
        QVERIFY(makeTestImage(64, 48).save(source, format.constData()));
        add_photo(w, source);
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(w, row, 0), w.output_dir + u'/' + copies[row]);
            verify_written_row(row, source);
            // The format is read from the copy's content, not its name: "noext" must still hold a
            // PNG.
            QCOMPARE(QImageReader::imageFormat(cell(w, row, 0)), format);
        }
    }

    // Folders that a cancelled batch made and left empty go; the saving folder that was there stays.
    void cancelBeforeTheFirstCopyLeavesNoFolder_data()
    {
        // The two rows differ in who made the saving folder. One that the batch created goes away
        // with it, one that was there before stays and ends up empty.
        QTest::addColumn<bool>("folderThere");
        QTest::addColumn<bool>("oneFolder");
        QTest::newRow("saving folder made by the batch, a folder per copy") << false << false;
        QTest::newRow("saving folder there before, one folder") << true << true;
    }

    void cancelBeforeTheFirstCopyLeavesNoFolder()
    {
        QFETCH(bool, folderThere);
        QFETCH(bool, oneFolder);
        // The partial output is written before the loop makes the "hold" file, so once the test
        // sees that file there is something for the cancel to remove.
        installFakeFfmpeg(LAST_ARGUMENT + "echo partial > \"$out\"\n" + LOOP_UNTIL_KILLED);
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, 3, oneFolder);
        if (folderThere)
            QVERIFY(QDir().mkpath(path(QStringLiteral("out"))));
        w.toggle_batch_uniqueization();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("hold"))), 20000);
        QVERIFY(QFileInfo(w.output_dir).isDir());

        w.toggle_batch_uniqueization();
        QTRY_COMPARE(cell(w, 0, 1), STOPPED);
        // Checked as soon as the row reads as stopped: by then the partial copy and the batch's
        // folder have to be gone already.
        QVERIFY(!QFileInfo::exists(w.output_dir));
        QCOMPARE(QFileInfo::exists(path(QStringLiteral("out"))), folderThere);
        if (folderThere)
            QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
    }

    // The close's bound stops a copy that never ends; what it had written and the folders the batch
    // made for it go, as after a cancel, and the saving folder that was there stays.
    void closeBoundStopsAHangingCopyAndLeavesNoFolder()
    {
        // Shortens the limit for the close through the environment and unsets it again when the
        // test returns, early returns included, so other tests keep the usual limit.
        struct ShortBound
        {
            ShortBound() { qputenv(JOB_TIME_LIMIT_AT_CLOSE_VARIABLE, "300"); }
            ~ShortBound() { qunsetenv(JOB_TIME_LIMIT_AT_CLOSE_VARIABLE); }
        } bound;
        // "exec" lets sleep take over the shell's process, so the number written to the file
        // belongs to the process that has to end. The copy is written before the number, so it
        // exists once the file has content.
        installFakeFfmpeg(LAST_ARGUMENT + "printf partial > \"$out\"\necho $$ > ffmpeg.pid\nexec sleep 600\n");
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, 2);
        const QString saving = path(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(saving));
        w.toggle_batch_uniqueization();
        QTRY_VERIFY_WITH_TIMEOUT(!m_env->dir.readFile(QStringLiteral("ffmpeg.pid")).trimmed().isEmpty(), 20000);
        // The path is kept as text of its own because the window and its table are gone by the
        // time it is checked.
        const QString copy = cell(w, 0, 0);
        QVERIFY2(QFileInfo(copy).isFile(), qPrintable(copy));

        w.close();
        // As at the program's end: the window is released once the event loop has returned.
        m_env->window.reset();

        // The window has to have waited for the stopped process, as one that ended but wasn't
        // collected would still count as existing.
        QVERIFY(process_gone(m_env->dir.readFile(QStringLiteral("ffmpeg.pid"))));
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(QDir(saving).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // Folders are named by the second, so two batches could meet in one name. The test occupies
    // the names from one second before now to five after, so the first batch finds its name taken
    // whenever in that span it starts.
    void batchesNeverShareAFolder()
    {
        installFakeFfmpeg(COPYING);
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, 1);
        // Earlier batches of this and the next seconds, each with a copy of its own.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int second = -1; second <= 5; ++second) {
            const QString folder = path(QStringLiteral("out/") + batch_folder_name(now.addSecs(second)));
            // The file helper takes names relative to the test's folder, so the full path is
            // turned back into a relative one here.
            m_env->dir.writeFile(QDir(path(QString())).relativeFilePath(folder) + QStringLiteral("/pack0/a.jpg"), "earlier copy");
            taken << folder;
        }

        QVERIFY(run_batch(w));
        const QString first = w.output_dir;
        // The way out of a taken name is a number at its end. Cutting off the two characters of
        // "_2" must give one of the occupied names.
        QVERIFY2(!taken.contains(first) && taken.contains(first.chopped(2)) && first.endsWith(QLatin1String("_2")),
                 qPrintable(first));
        QVERIFY(run_batch(w));
        // The second batch may get a higher number or the name of a later second; it only has to
        // be a folder that nobody else has used.
        const QString second = w.output_dir;
        QVERIFY2(second != first && !taken.contains(second), qPrintable(second));

        // The earlier copies have to be untouched, byte for byte, as another a.jpg in the same
        // pack0 would have overwritten them.
        for (const QString &folder : std::as_const(taken)) {
            QFile earlier(folder + QStringLiteral("/pack0/a.jpg"));
            QVERIFY(earlier.open(QIODevice::ReadOnly));
            QCOMPARE(earlier.readAll(), QByteArray("earlier copy"));
        }
        for (const QString &folder : {first, second})
            QCOMPARE(md5Of(folder + QStringLiteral("/pack0/a.jpg")), md5Of(path(QStringLiteral("a.jpg"))));
    }

    // Photos of one name are told apart by " (2)", " (3)" and so on before the suffix, after the
    // copy's own number: the second cat.jpg becomes cat_0 (2).jpg. The count follows the photo, so
    // both of its copies carry the same one.
    void photosNamedAlikeGetCopiesOfTheirOwn_data()
    {
        QTest::addColumn<bool>("oneFolder");
        QTest::addColumn<QStringList>("copies");
        QTest::newRow("a folder per copy") << false << QStringList{"pack0/cat.jpg", "pack1/cat.jpg", "pack0/cat (2).jpg",
                                                                   "pack1/cat (2).jpg", "pack0/cat (3).jpg", "pack1/cat (3).jpg"};
        QTest::newRow("one folder") << true << QStringList{"cat_0.jpg", "cat_1.jpg", "cat_0 (2).jpg", "cat_1 (2).jpg",
                                                           "cat_0 (3).jpg", "cat_1 (3).jpg"};
    }

    void photosNamedAlikeGetCopiesOfTheirOwn()
    {
        QFETCH(bool, oneFolder);
        QFETCH(QStringList, copies);
        installFakeFfmpeg(COPYING);
        // Two folders hold a cat.jpg, and the first one is imported twice.
        MainWindow &w = prepared({QStringLiteral("x/cat.jpg"), QStringLiteral("y/cat.jpg")}, 2, oneFolder);
        // A third entry that repeats the first file. It still counts as a photo of its own, so
        // three entries times two copies make six rows.
        add_photo(w, path(QStringLiteral("x/cat.jpg")));
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 6);
        const QStringList sources{"x/cat.jpg", "x/cat.jpg", "y/cat.jpg", "y/cat.jpg", "x/cat.jpg", "x/cat.jpg"};
        for (int row = 0; row < 6; ++row) {
            QCOMPARE(cell(w, row, 0), w.output_dir + u'/' + copies[row]);
            verify_written_row(row, path(sources[row]));
        }
        // If both pictures were the same, the digests above couldn't show that each copy came from
        // its own source.
        QVERIFY(md5Of(path(QStringLiteral("x/cat.jpg"))) != md5Of(path(QStringLiteral("y/cat.jpg"))));
    }

    // A path once given to a row stays taken even if its copy failed and no file is there.
    // Otherwise two rows would name the same file, and the failed one would seem to have a copy.
    void pathOfAFailedCopyIsNotGivenTwice()
    {
        installFakeFfmpeg(COPYING);
        MainWindow &w = prepared({QStringLiteral("x/cat.jpg"), QStringLiteral("y/cat.jpg")}, 1);
        QVERIFY(QFile::remove(path(QStringLiteral("x/cat.jpg"))));
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 2);
        QCOMPARE(cell(w, 0, 1), FAILED);
        QCOMPARE(cell(w, 0, 0), w.output_dir + QStringLiteral("/pack0/cat.jpg"));
        QCOMPARE(cell(w, 1, 0), w.output_dir + QStringLiteral("/pack0/cat (2).jpg"));
        verify_written_row(1, path(QStringLiteral("y/cat.jpg")));
    }

    // Covers a stopped job whose report arrives while the next batch is already running: it must
    // neither fill a row of the new batch nor count towards its end.
    void restartRightAfterCancelIgnoresTheOldReport()
    {
        installFakeFfmpeg(LAST_ARGUMENT + "if [ -f slow ]; then touch slow_started; " + LOOP_UNTIL_KILLED + "fi\n"
                          "cp \"$3\" \"$out\"\n");
        m_env->dir.writeFile(QStringLiteral("slow"), "");
        MainWindow &w = prepared({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, 2);
        const int before = m_env->event_count();
        w.toggle_batch_uniqueization();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("slow_started"))), 20000);
        // Taken away before the restart, so only the first job loops and the new batch's jobs copy
        // at once.
        QFile::remove(path(QStringLiteral("slow")));

        // Cancel and start again before the stopped job's report is handled.
        w.toggle_batch_uniqueization();
        // No event loop runs between the two calls, so a report posted by the stopped job is still
        // waiting when the new batch begins.
        w.toggle_batch_uniqueization();
        QVERIFY(w.batchUniqueizationProcessing);
        QTRY_VERIFY_WITH_TIMEOUT(!w.batchUniqueizationProcessing, 20000);
        QVERIFY(reportsDelivered(w));

        QCOMPARE(rows(w), 4);
        // Two photos times two copies; a report of the old batch that got counted would throw this
        // number off.
        QCOMPARE(w.completed_workers, 4);
        for (int row = 0; row < 4; ++row)
            verify_written_row(row, path(row < 2 ? QStringLiteral("a.jpg") : QStringLiteral("b.jpg")));
        // Two starts but only one finish: once a new batch has taken its place, the cancelled one
        // records no finish of its own.
        QCOMPARE(m_env->events_since(before, 4), sorted({STARTED_EVENT, CANCELED_EVENT, STARTED_EVENT, FINISHED_EVENT}));
    }

    void copyThatCannotBePreparedReadsError_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QByteArray>("ffmpeg");
        QTest::addColumn<QStringList>("statuses");
        QTest::newRow("photo gone") << "photo" << COPYING << QStringList{DONE, FAILED, DONE};
        // After the first copy the script puts a plain file named pack1 into the batch's folder,
        // so the second copy's folder can't be made while pack2 still can. The closing "exit 0" is
        // needed because in later runs the test before it is false and would become the script's
        // exit status.
        QTest::newRow("copy folder blocked")
            << "folder"
            << (COPYING + "n=$(cat count 2>/dev/null || echo 0); echo $((n+1)) > count\n"
                          "[ $n -eq 0 ] && touch \"$(dirname \"$(dirname \"$out\")\")/pack1\"\nexit 0\n")
            << QStringList{DONE, FAILED, DONE};
        // The first copy replaces the settings file by a folder, and the block stays, so both
        // later copies fail.
        QTest::newRow("settings file blocked") << "settings" << (COPYING + "rm -f settings; mkdir settings\n")
                                               << QStringList{DONE, FAILED, FAILED};
        // The first job waits for the file "go" while the test switches the watermark on without
        // any places. That job was set up before the change and succeeds; the next two find
        // settings that can't be used.
        QTest::newRow("watermark on without places")
            << "watermark" << (LAST_ARGUMENT + "touch started\nwhile [ ! -f go ]; do sleep 0.02; done\ncp \"$3\" \"$out\"\n")
            << QStringList{DONE, FAILED, FAILED};
    }

    void copyThatCannotBePreparedReadsError()
    {
        QFETCH(QString, failure);
        QFETCH(QByteArray, ffmpeg);
        QFETCH(QStringList, statuses);
        installFakeFfmpeg(ffmpeg);
        const bool three_photos = failure == QLatin1String("photo");
        // The missing photo sits between two good ones, to show that the batch steps over it; the
        // other causes use one photo and three copies.
        MainWindow &w = three_photos ? prepared({"a.jpg", "missing.jpg", "c.jpg"}, 1) : prepared({"a.jpg"}, 3);
        const int before = m_env->event_count();
        w.toggle_batch_uniqueization();
        if (failure == QLatin1String("watermark")) {
            // The controls may change only after the first job has begun, or the start itself
            // would refuse the missing places and there would be no batch.
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path(QStringLiteral("started"))), 20000);
            w.ui->addWatermarkStatus->setChecked(true);
            w.ui->watermarkPathLine->setText(writeTestImage(path(QStringLiteral("mark.png")), 8, 8));
            m_env->dir.writeFile(QStringLiteral("go"), "");
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w.batchUniqueizationProcessing, 20000);
        QVERIFY(reportsDelivered(w));

        QCOMPARE(rows(w), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(w, row, 1), statuses[row]);
            if (statuses[row] == DONE) {
                // The empty entry in the middle is never used, as row 1 has failed in this case.
                verify_written_row(row, path(three_photos ? QStringList{"a.jpg", "", "c.jpg"}[row] : QStringLiteral("a.jpg")));
            } else {
                // A failed row still names the file it was meant for.
                QVERIFY(!cell(w, row, 0).isEmpty());
                QCOMPARE(cell(w, row, 12), QString());
            }
        }
        // There is no source to read, so its digest is missing as well.
        if (three_photos)
            QCOMPARE(cell(w, 1, 11), QString());
        QVERIFY(!w.ffmpegIsBusy);
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QCOMPARE(m_env->events_since(before, 2), sorted({STARTED_EVENT, FINISHED_EVENT}));
    }

    // When the settings can't be saved at the start, nothing else happens: no row, no worker, no
    // folder, and a cancel event that answers the start event. All of it is settled before the
    // call returns.
    void settingsThatCannotBeSavedEndTheStart()
    {
        installFakeFfmpeg(COPYING);
        MainWindow &w = prepared({QStringLiteral("a.jpg")}, 2);
        // Made after the window has opened, so the window itself started without anything in the
        // settings file's place.
        QVERIFY(QDir().mkpath(path(QStringLiteral("settings"))));
        const int before = m_env->event_count();
        w.toggle_batch_uniqueization();
        QVERIFY(!w.batchUniqueizationProcessing);
        QVERIFY(!w.ffmpegIsBusy);
        QCOMPARE(w.ui->batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QCOMPARE(rows(w), 0);
        QVERIFY(w.workers.isEmpty());
        QCOMPARE(m_env->events_since(before, 2), sorted({STARTED_EVENT, CANCELED_EVENT}));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out"))));
    }

    // A window started over a settings file that holds its record already: the first batch leaves
    // the file as it is (with many places a rewrite freezes the window), a changed setting is written.
    void firstBatchLeavesAnUnchangedSettingsFile()
    {
        installFakeFfmpeg(COPYING);
        ProcessingSettings stored;
        // The same folder, two copies and a folder for each copy, which has to match what the
        // window will read back and then save.
        stored.general.saving = {path(QStringLiteral("out")), 2, false};
        WatermarkSettings &watermark = stored.general.add_watermark;
        watermark.watermark_path = writeTestImage(path(QStringLiteral("mark.png")), 8, 8);
        // The remainder gives x from 0 to 199 and the quotient gives y from 0 to 99, so all 20000
        // places differ; the last one, 19999, is (199, 99).
        for (int i = 0; i < 20000; ++i) // a file of two chunks
            watermark.coordinates.append(QPoint(i % 200, i / 200));
        const QString settings_file = path(QStringLiteral("settings"));
        m_env->dir.writeFile(QStringLiteral("settings"), settings_file_bytes(stored));
        // File number, modification time down to nanoseconds, and size. Rewriting the same bytes
        // would leave the content equal, so only these can show that the file was left alone.
        const auto stamp = [&settings_file] {
            struct stat info {};
            ::stat(QFile::encodeName(settings_file).constData(), &info);
            return QList<qint64>{qint64(info.st_ino), info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
        };
        const QList<qint64> before = stamp();

        MainWindow &w = m_env->open_window();
        // Shows that the window has read the whole stored record; without that, the unchanged file
        // below would prove nothing.
        QCOMPARE(w.coordinates.size(), 20000);
        add_photo(w, writeTestImage(path(QStringLiteral("a.jpg")), 64, 48));
        QVERIFY(run_batch(w));
        QCOMPARE(rows(w), 2);
        verify_written_row(1, path(QStringLiteral("a.jpg")));
        QCOMPARE(stamp(), before);

        // One changed setting must be enough for the next batch to write the file again.
        w.ui->changePhotoBrightnessStatus->setChecked(false);
        QVERIFY(run_batch(w));
        stored.general.brightness.status = false;
        QCOMPARE(m_env->dir.readFile(QStringLiteral("settings")), settings_file_bytes(stored));
        // The first value is the file number: a new one means that the settings were written to
        // another file that took the old one's place.
        QVERIFY(stamp().first() != before.first());
    }

    void longRunOfFailuresEndsTheBatch()
    {
        QStringList missing;
        for (int i = 0; i < 10; ++i)
            missing << QStringLiteral("missing%1.jpg").arg(i);
        // Ten photos times a thousand copies give 10000 failures in a row, none of which starts a
        // job.
        MainWindow &w = prepared(missing, 1000);
        const int before = m_env->event_count();
        w.toggle_batch_uniqueization();
        // The whole run is over when the call returns, with no wait in between, so working through
        // that many failures must neither need the event loop nor run out of stack.
        QVERIFY(!w.batchUniqueizationProcessing);
        QVERIFY(!w.ffmpegIsBusy);
        QCOMPARE(rows(w), 10000);
        QCOMPARE(w.completed_workers, 10000);
        for (int row = 0; row < 10000; ++row) {
            // The message is put together only for a wrong row, and the first one ends the test.
            if (cell(w, row, 1) != FAILED)
                QFAIL(qPrintable(QStringLiteral("row %1 reads %2").arg(row).arg(cell(w, row, 1))));
        }
        // The last row is copy 999 of photo 9, as both are counted from 0.
        QCOMPARE(cell(w, 9999, 0), w.output_dir + QStringLiteral("/pack999/missing9.jpg"));
        QCOMPARE(m_env->events_since(before, 2), sorted({STARTED_EVENT, FINISHED_EVENT}));
    }
};

QTEST_MAIN(TestBatch)
#include "test_batch.moc"
