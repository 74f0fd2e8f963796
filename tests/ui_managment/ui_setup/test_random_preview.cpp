#include "window_fixture.h"

#include "ui_managment/ui_setup/media_player_controls.h"

#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

using namespace window_fixture;

namespace {

const QString DICE = QStringLiteral(":/resources/svg_icons/perspective-dice-six-faces-random.svg");
const QString CANCEL = QStringLiteral(":/resources/svg_icons/close-circle.svg");
const QString NO_PHOTO = QStringLiteral("Пожалуйста, загрузите хотя бы одно изображение");
const QString NO_FILE = QStringLiteral("Пожалуйста, выберите файл водяного знака");
const QString NO_PLACES = QStringLiteral("Пожалуйста, добавьте места размещения для водяного знака");
const QString BATCH_RUNS = QStringLiteral("Пожалуйста, подождите, пока завершится обработка других изображений");

// Stand-ins for ffmpeg; "$3" is the photo and the last argument the output file. While the file
// "slow" is in the working folder the job goes on until it is stopped.
const QByteArray COPY_OR_HANG = LAST_ARGUMENT + "if [ -f slow ]; then touch hanging; fi\n"
                                                "while [ -f slow ]; do echo frame >&2; sleep 0.05; done\n"
                                                "cp \"$3\" \"$out\"\n";

bool shows_icon(const QPushButton *button, const QString &resource)
{
    const QSize size(32, 32);
    return button->icon().pixmap(size).toImage() == QIcon(resource).pixmap(size).toImage();
}

QStringList entries_of(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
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
    QString scratch() const { return m_env->window->temp_photos_folder; }

    bool idle()
    {
        return !window().ffmpegIsBusy && !window().randomParametersPreviewProcessing
            && shows_icon(window().ui->randomParametersPreviewButton, DICE);
    }

    bool preview_runs()
    {
        return window().ffmpegIsBusy && window().randomParametersPreviewProcessing
            && shows_icon(window().ui->randomParametersPreviewButton, CANCEL);
    }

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
        const bool up = QTest::qWaitFor([this] { return QFile::exists(path(QStringLiteral("hanging"))); }, 20000);
        QFile::remove(path(QStringLiteral("hanging")));
        return up;
    }

    // A batch of one photo and `copies` copies, started through its button.
    void start_batch(int copies)
    {
        add_photo(window(), m_photo);
        window().ui->SavingFolderLineEdit->setText(path(QStringLiteral("out")));
        window().ui->createCopiesPerPhotoSpinBox->setValue(copies);
        window().toggle_batch_uniqueization();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<Environment>();
        m_out = std::make_unique<OutputCapture>();
        MainWindow &w = m_env->open_window();
        // A scratch folder in the test's own folder, so every test starts from an empty one.
        w.temp_photos_folder = path(QStringLiteral("scratch/temp_photos"));
        m_photo = writeTestImage(path(QStringLiteral("photo.jpg")), 64, 48);
    }

    void cleanup()
    {
        // A job left running by a failed test ends, so that the window can be closed.
        QFile::remove(path(QStringLiteral("slow")));
        m_out.reset();
        m_env.reset();
    }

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
        if (photo == 1)
            w.current_photo_path = QString();
        if (photo == 2)
            w.set_current_photo(m_photo);
        w.ui->addWatermarkStatus->setChecked(watermarkOn);
        if (watermarkFile)
            w.ui->watermarkPathLine->setText(writeTestImage(path(QStringLiteral("mark.png")), 8, 8));
        w.batchUniqueizationProcessing = w.ffmpegIsBusy = batchRuns;
        m_env->dir.writeFile(QStringLiteral("scratch/temp_photos/old.jpg"), "old");
        QFile::remove(path(QStringLiteral("settings")));
        w.ui->photoSettingsStackedWidget->setCurrentWidget(w.ui->photoEffectsPage);

        preview().toggle_random_parameters_and_preview();

        const Tip tip = current_tip();
        QCOMPARE(tip.text, message);
        QCOMPARE(tip.pos, tip_position_above(w.findChild<QWidget *>(control), message));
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
        m_env->dir.writeFile(QStringLiteral("scratch/temp_photos/earlier.jpg"), "earlier preview");
        m_env->dir.writeFile(QStringLiteral("scratch/temp_photos/.hidden"), "x");
        QVERIFY(!w.ui->tabWidget->isTabEnabled(1));

        QStringList outputs;
        for (int run = 0; run < 2; ++run) {
            preview().toggle_random_parameters_and_preview();
            QVERIFY(preview_runs());
            QVERIFY(w.current_worker);
            QVERIFY(w.workers.contains(w.current_worker));
            const QStringList entries = entries_of(scratch());
            QCOMPARE(entries.size(), 1);
            QVERIFY(entries[0].endsWith(QLatin1String(".jpg")));
            outputs << QDir(scratch()).filePath(entries[0]);
            QTRY_VERIFY_WITH_TIMEOUT(idle(), 30000);

            QVERIFY(decodes(outputs.last()));
            QVERIFY(w.ui->tabWidget->isTabEnabled(1));
            QCOMPARE(w.ui->tabWidget->currentIndex(), 1);
            QVERIFY(!preview().after_preview_pixmap.isNull());
            QCOMPARE(preview().after_preview_pixmap.size(), QSize(64, 48));
            w.ui->tabWidget->setCurrentIndex(0);
        }
        QVERIFY(outputs[0] != outputs[1]);
        QVERIFY(!QFile::exists(outputs[0]));
        QCOMPARE(w.ui->resultingPhotosTableWidget->rowCount(), 0);
    }

    void secondClickCancels()
    {
        MainWindow &w = window_with_a_hanging_ffmpeg();
        preview().toggle_random_parameters_and_preview();
        QVERIFY(wait_hanging());
        const std::shared_ptr<Worker> worker = w.current_worker;

        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
        QVERIFY(!w.current_worker);
        QVERIFY(w.workers.contains(worker));
        QVERIFY(!worker->isRunning());

        QTest::qWait(200);   // the stopped job's report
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
        QTest::newRow("ffmpeg writes no picture") << (LAST_ARGUMENT + "echo 'not a picture' > \"$out\"\n") << true;
        QTest::newRow("ffmpeg cannot start") << QByteArray("exit 0\n") << false;
    }

    void failedRunLeavesAfterAsItWas()
    {
        QFETCH(QByteArray, ffmpeg);
        QFETCH(bool, startable);
        MainWindow &w = window();
        w.set_current_photo(m_photo);
        installFakeFfmpeg(COPY_OR_HANG);
        preview().toggle_random_parameters_and_preview();
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QCOMPARE(w.ui->tabWidget->currentIndex(), 1);
        const qint64 shown = preview().after_preview_pixmap.cacheKey();
        w.ui->tabWidget->setCurrentIndex(0);

        const QString fake = installFakeFfmpeg(ffmpeg);
        if (!startable)
            QFile::setPermissions(fake, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        preview().toggle_random_parameters_and_preview();
        QVERIFY(preview_runs());
        QTRY_VERIFY_WITH_TIMEOUT(idle(), 20000);
        QTest::qWait(50);

        QCOMPARE(preview().after_preview_pixmap.cacheKey(), shown);
        QCOMPARE(w.ui->tabWidget->currentIndex(), 0);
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
        make_slow();
        preview().toggle_random_parameters_and_preview();
        QVERIFY(preview_runs());

        QVERIFY(wait_hanging());
        QTest::qWait(100);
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
        start_batch(2);
        QVERIFY(!w.batchUniqueizationProcessing);
        QCOMPARE(current_tip().text,
                 QStringLiteral("Пожалуйста, подождите пока завершится обработка других изображений, или остановите ее"));
        QVERIFY(preview_runs());
        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
        QTest::qWait(100);

        w.toggle_batch_uniqueization();
        QVERIFY(w.batchUniqueizationProcessing);
        QVERIFY(wait_hanging());
        preview().toggle_random_parameters_and_preview();
        QCOMPARE(current_tip().text, BATCH_RUNS);
        QVERIFY(w.batchUniqueizationProcessing);
        QVERIFY(w.ffmpegIsBusy);
        QVERIFY(!w.randomParametersPreviewProcessing);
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
        preview().toggle_random_parameters_and_preview();
        QVERIFY(preview_runs());

        QTRY_COMPARE(w.ui->resultingPhotosTableWidget->item(0, 1) ? w.ui->resultingPhotosTableWidget->item(0, 1)->text()
                                                                  : QString(),
                     QStringLiteral("Прервано"));
        QVERIFY(preview_runs());
        w.toggle_batch_uniqueization();
        QVERIFY(!w.batchUniqueizationProcessing);   // still refused: the preview runs
        preview().toggle_random_parameters_and_preview();
        QVERIFY(idle());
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
        QTest::qWait(100);
        QVERIFY(w.batchUniqueizationProcessing);
        QVERIFY(w.ffmpegIsBusy);
        preview().toggle_random_parameters_and_preview();
        QCOMPARE(current_tip().text, BATCH_RUNS);
        QVERIFY(!w.randomParametersPreviewProcessing);
        w.toggle_batch_uniqueization();
        QVERIFY(!w.ffmpegIsBusy);
    }
};

QTEST_MAIN(TestRandomPreview)
#include "test_random_preview.moc"
