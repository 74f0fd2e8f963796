// The whole program in one process, driven only through the window: the form's own buttons, the
// real file dialogs, the real watermark editor, the real ffmpeg and real files.

#include "window_driver.h"

#include "app_version.h"
#include "main_window.h"
#include "number_text.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_watermark.h"
#include "watermark/watermark_core.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

using namespace test_support;
using namespace window_driver;

namespace {

constexpr int batch_time_limit_ms = 120000;

struct Photo
{
    QString name;
    QSize size;
};

// PNG, JPEG and WebP; the JPEG's name has Cyrillic letters and a space.
const QList<Photo> PHOTOS = {
    {QStringLiteral("flat.png"), QSize(320, 240)},
    {QStringLiteral("фото кота.jpg"), QSize(300, 220)},
    {QStringLiteral("last.webp"), QSize(280, 200)},
};

// Where the stroke is painted on the last photo, in its own pixels, and a point far from it.
const QPoint STROKE_FROM(64, 56);
const QPoint STROKE_TO(72, 60);
const QPoint FAR_AWAY(230, 170);

QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// The batch folders inside the saving folder.
QStringList batchFolders(const QString &saving_folder)
{
    return QDir(saving_folder).entryList({QStringLiteral("QAV_result_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// A point of the editor's canvas that shows the given photo pixel.
QPoint canvasPoint(const PaintLabel &canvas, QPoint photo_pixel)
{
    const QPixmap shown = canvas.pixmap();
    const int margin_x = (canvas.width() - shown.width()) / 2;
    const int margin_y = (canvas.height() - shown.height()) / 2;
    return QPoint(qRound(photo_pixel.x() / canvas.scale_x() + margin_x),
                  qRound(photo_pixel.y() / canvas.scale_y() + margin_y));
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WindowSession> m_session;

    Ui_MainWindow &ui() { return m_session->ui(); }

    // Every effect on: the three photo parameters, mirroring always, grid, noise, and the
    // watermark with rotation, opacity and size.
    void switchEveryEffectOn(const QString &watermark_file)
    {
        click(ui().photoParametrsButton);
        tick(ui().changePhotoBrightnessStatus);
        tick(ui().changePhotoContrastStatus);
        tick(ui().changePhotoSharpnessStatus);

        click(ui().photoEffectsButton);
        QComboBox *mirror = ui().photoHflipStatus;
        mirror->setFocus();
        QTest::keyClick(mirror, Qt::Key_End);
        QCOMPARE(mirror->currentText(), QStringLiteral("Всегда"));
        tick(ui().addGridStatus);
        tick(ui().addNoiseStatus);

        click(ui().watermarkButton);
        // The five menu buttons keep one of them checked: the one clicked last.
        for (QPushButton *menu : {ui().importPageButton, ui().savingSettingsButton, ui().photoParametrsButton,
                                  ui().photoEffectsButton, ui().watermarkButton})
            QCOMPARE(menu->isChecked(), menu == ui().watermarkButton);
        QCOMPARE(ui().photoSettingsStackedWidget->currentWidget(), ui().watermarkPage);
        tick(ui().addWatermarkStatus);
        tick(ui().rotateWatermarkStatus);
        tick(ui().opacityWatermarkStatus);
        tick(ui().changeSizeWatermarkStatus);

        DialogAnswer answer;
        answer.folder = QFileInfo(watermark_file).absolutePath();
        answer.typed = QFileInfo(watermark_file).fileName();
        clickAndAnswer(ui().pickWatermarkFileButton, answer);
        QVERIFY(answer.seen);
        QCOMPARE(answer.selected, QStringList{watermark_file});
        QVERIFY(answer.accepted);
        QCOMPARE(ui().watermarkPathLine->text(), watermark_file);
    }

    // Opens the editor on the current photo, paints one short stroke and confirms it.
    void paintPlaces()
    {
        click(ui().addWatermarkMaskButton);
        WatermarkPopup *editor = nullptr;
        QTRY_VERIFY((editor = m_session->window->findChild<WatermarkPopup *>()) && editor->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        PaintLabel *canvas = editor->paint_label();
        QVERIFY(canvas);
        QTRY_VERIFY(!canvas->pixmap().isNull());
        // The smallest brush keeps the places close together.
        QSlider *brush = editor->ui().brushSizeSlider;
        brush->setFocus();
        QTest::keyClick(brush, Qt::Key_Home);

        const QPoint from = canvasPoint(*canvas, STROKE_FROM);
        const QPoint to = canvasPoint(*canvas, STROKE_TO);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(canvas, (from + to) / 2);
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);

        QPointer<WatermarkPopup> watch(editor);
        click(editor->ui().addCoordinatesButton);
        QTRY_VERIFY(!watch || !watch->isVisible());
    }

private Q_SLOTS:
    void init() { m_session = std::make_unique<WindowSession>(); }
    void cleanup() { m_session.reset(); }

    void wholeBatchThroughTheWindow()
    {
        for (const Photo &photo : PHOTOS)
            QVERIFY(writeFlatPhoto(m_session->photo(photo.name), photo.size));
        // Opaque and strongly coloured, so that it shows on the flat grey photos.
        const QString watermark = m_session->dir.filePath(QStringLiteral("знак воды.png"));
        QVERIFY(writeFlatPhoto(watermark, QSize(96, 96), QColor(255, 0, 0)));
        QStringList sourceDigests;
        for (const Photo &photo : PHOTOS)
            sourceDigests.append(md5Of(m_session->photo(photo.name)));

        DRIVE(m_session->openWindow());
        QCOMPARE(ui().mainStackedWidget->currentWidget(), ui().beginnerPage);
        QStringList names;
        for (const Photo &photo : PHOTOS)
            names.append(photo.name);
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, names));
        QCOMPARE(ui().mainStackedWidget->currentWidget(), ui().allFunctionalityPage);
        QCOMPARE(ui().importedPhotosListWidget->count(), 3);
        QCOMPARE(m_session->window->current_photo_path_text(), m_session->photo(PHOTOS.constLast().name));

        DRIVE(m_session->chooseSavingFolder(m_session->savingFolder()));
        DRIVE(switchEveryEffectOn(watermark));
        DRIVE(paintPlaces());
        const WatermarkPlaces places = m_session->window->coordinates;
        QVERIFY(!places.isEmpty());
        QCOMPARE(ui().watermarkPlacesAmountCounterLable->text(), QString::fromStdString(grouped_integer_text(places.size())));
        QRect painted(places.constFirst(), QSize(1, 1));
        for (const QPoint &place : places)
            painted |= QRect(place, QSize(1, 1));
        // Every place lies within 25 pixels of the middle, and the watermark is 96 pixels wide
        // at 90 % of its size at the least: the middle is covered whichever place is drawn.
        QVERIFY2(painted.width() <= 50 && painted.height() <= 50, "the stroke painted too wide an area");
        QVERIFY(painted.adjusted(-2, -2, 2, 2).contains(STROKE_FROM) && painted.adjusted(-2, -2, 2, 2).contains(STROKE_TO));
        const QPoint middle = painted.center();

        click(ui().savingSettingsButton);
        DRIVE(m_session->setCopiesPerPhoto(2));
        DRIVE(m_session->runBatchToItsEnd());

        // Six rows, photo by photo, each with its path, nine values and both digests.
        const QTableWidget *table = ui().resultingPhotosTableWidget;
        QVERIFY(ui().bottomFrame->isVisible());
        QCOMPARE(table->rowCount(), 6);
        const QStringList folders = batchFolders(m_session->savingFolder());
        QCOMPARE(folders.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^QAV_result_\\d{8}_\\d{6}$")).match(folders.constFirst()).hasMatch());
        const QString batchFolder = QDir(m_session->savingFolder()).filePath(folders.constFirst());
        for (int row = 0; row < 6; ++row) {
            const Photo &photo = PHOTOS.at(row / 2);
            const QString copy = batchFolder + QStringLiteral("/pack%1/").arg(row % 2) + photo.name;
            QCOMPARE(cell(table, row, 0), copy);
            QCOMPARE(cell(table, row, 1), QStringLiteral("Готово!"));
            for (int column = 2; column <= 10; ++column) {
                const QString value = cell(table, row, column);
                QVERIFY2(!value.isEmpty() && value != QStringLiteral("-"),
                         qPrintable(QStringLiteral("row %1, column %2: \"%3\"").arg(row).arg(column).arg(value)));
            }
            QCOMPARE(cell(table, row, 5), QStringLiteral("Всегда"));
            QCOMPARE(cell(table, row, 11), sourceDigests.at(row / 2));
            QCOMPARE(cell(table, row, 12), md5Of(copy));

            // Decodable, the size of its source, and the watermark where the places were painted.
            const QImage image(copy);
            QVERIFY2(!image.isNull(), qPrintable(copy));
            QCOMPARE(image.size(), photo.size);
            const QColor marked = meanColour(image, middle, 3);
            const QColor plain = meanColour(image, FAR_AWAY, 3);
            QVERIFY2(marked.red() - marked.green() > 25,
                     qPrintable(QStringLiteral("%1 at the places: %2").arg(copy, marked.name())));
            QVERIFY2(qAbs(plain.red() - plain.green()) < 12,
                     qPrintable(QStringLiteral("%1 far from the places: %2").arg(copy, plain.name())));
        }
        // The sources are as they were.
        for (int i = 0; i < PHOTOS.size(); ++i)
            QCOMPARE(md5Of(m_session->photo(PHOTOS.at(i).name)), sourceDigests.at(i));

        // The settings file that the run left holds what was set in the window.
        const nlohmann::json settings =
            nlohmann::json::parse(m_session->dir.readFile(QStringLiteral("settings")).toStdString(), nullptr, false);
        QVERIFY(!settings.is_discarded());
        const nlohmann::json &general = settings["general"];
        QCOMPARE(QString::fromStdString(general["saving"]["saving_folder_path"]), m_session->savingFolder());
        QCOMPARE(general["saving"]["amount"].get<int>(), 2);
        for (const char *group : {"brightness", "contrast", "sharpness", "add_grid", "add_noise", "add_watermark"})
            QVERIFY2(general[group]["status"].get<bool>(), group);
        QCOMPARE(QString::fromStdString(general["horizontal_flip"]["current_text"]), QStringLiteral("Всегда"));
        const nlohmann::json &mark = general["add_watermark"];
        QCOMPARE(QString::fromStdString(mark["watermark_path"]), watermark);
        for (const char *group : {"rotate_watermark", "change_watermark_opacity", "change_watermark_size"})
            QVERIFY2(mark[group]["status"].get<bool>(), group);
        QCOMPARE(qsizetype(mark["coordinates"].size()), places.size());

        // The usage events, in the order the user caused them.
        const QStringList expected = {
            QStringLiteral("show_import_page"),
            QStringLiteral("app_opened"),
            QStringLiteral("photo_added_to_list"),
            QStringLiteral("show_saving_parametrs_page"),
            QStringLiteral("show_photo_parametrs_page"),
            QStringLiteral("show_photo_effects_page"),
            QStringLiteral("show_watermark_page"),
            QStringLiteral("show_saving_parametrs_page"),
            QStringLiteral("show_saving_parametrs_page"),
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("batch_photo_uniqueization_finished"),
        };
        QVERIFY(m_session->waitForEvents(expected.size()));
        QCOMPARE(m_session->eventNames(), expected);
        const nlohmann::json added = m_session->events().at(2);
        QCOMPARE(QString::fromStdString(added["params"].value("count", std::string())), QStringLiteral("3"));
        QCOMPARE(QString::fromStdString(added["params"].value("app_name", std::string())), QStringLiteral("QAV"));

        // The title bar's close button ends the run with "app_closed".
        click(ui().headerExitButton);
        QTRY_VERIFY(!m_session->window->isVisible());
        QCOMPARE(m_session->eventNames().size(), expected.size() + 1);
        QCOMPARE(m_session->eventNames().constLast(), QStringLiteral("app_closed"));

        // The next start restores every setting the run left, the painted places included, so a
        // batch runs again without painting anew.
        m_session->window.reset();
        DRIVE(m_session->openWindow());
        QCOMPARE(ui().SavingFolderLineEdit->text(), m_session->savingFolder());
        QCOMPARE(ui().createCopiesPerPhotoSpinBox->value(), 2);
        for (QCheckBox *box : {ui().changePhotoBrightnessStatus, ui().changePhotoContrastStatus,
                               ui().changePhotoSharpnessStatus, ui().addGridStatus, ui().addNoiseStatus,
                               ui().addWatermarkStatus, ui().rotateWatermarkStatus, ui().opacityWatermarkStatus,
                               ui().changeSizeWatermarkStatus})
            QVERIFY2(box->isChecked(), qPrintable(box->objectName()));
        QCOMPARE(ui().photoHflipStatus->currentText(), QStringLiteral("Всегда"));
        QCOMPARE(ui().watermarkPathLine->text(), watermark);
        QCOMPARE(ui().watermarkPlacesAmountCounterLable->text(), QString::fromStdString(grouped_integer_text(places.size())));
        QCOMPARE(m_session->window->coordinates, places);
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {PHOTOS.at(0).name}));
        DRIVE(m_session->runBatchToItsEnd());
        QCOMPARE(ui().resultingPhotosTableWidget->rowCount(), 2);
        QCOMPARE(batchFolders(m_session->savingFolder()).size(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(ui().resultingPhotosTableWidget, row, 1), QStringLiteral("Готово!"));
            const QImage again(cell(ui().resultingPhotosTableWidget, row, 0));
            QCOMPARE(again.size(), PHOTOS.at(0).size);
            const QColor marked = meanColour(again, middle, 3);
            QVERIFY2(marked.red() - marked.green() > 25, qPrintable(marked.name()));
        }

        // With the watermark file gone, the next start keeps no path and no places, and a batch
        // asks for a watermark file instead of running.
        m_session->window->close();
        m_session->window.reset();
        QVERIFY(QFile::remove(watermark));
        {
            OutputCapture output;
            DRIVE(m_session->openWindow());
            QVERIFY(output.lines().contains(QStringLiteral("Файл по пути ") + watermark + QStringLiteral(" не существует")));
        }
        QCOMPARE(ui().watermarkPathLine->text(), QString());
        QVERIFY(m_session->window->coordinates.isEmpty());
        QVERIFY(ui().addWatermarkStatus->isChecked());
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {PHOTOS.at(0).name}));
        click(ui().savingSettingsButton);
        click(ui().batchUniqueizationButton);
        QCOMPARE(ui().photoSettingsStackedWidget->currentWidget(), ui().watermarkPage);
        QCOMPARE(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QCOMPARE(ui().resultingPhotosTableWidget->rowCount(), 0);
        QVERIFY(!m_session->window->ffmpegIsBusy);
        QCOMPARE(batchFolders(m_session->savingFolder()).size(), 2);
    }

    // Cancelled while its second copy is written: the first copy stays, the second is marked and
    // no copy follows.
    void batchCancelledDuringItsSecondCopy()
    {
        // Large enough that ffmpeg takes a while over each copy.
        const QString name = QStringLiteral("large.png");
        QImage large = makeTestImage(3000, 2000);
        QVERIFY(large.save(m_session->photo(name)));

        DRIVE(m_session->openWindow());
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {name}));
        DRIVE(m_session->chooseSavingFolder(m_session->savingFolder()));
        click(ui().photoEffectsButton);
        tick(ui().addNoiseStatus);
        click(ui().savingSettingsButton);
        DRIVE(m_session->setCopiesPerPhoto(3));
        const qsizetype before = m_session->settledEventCount();

        click(ui().batchUniqueizationButton);
        QTableWidget *table = ui().resultingPhotosTableWidget;
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, batch_time_limit_ms);
        QVERIFY2(cell(table, 1, 1).isEmpty(), "the second copy ended before the cancel");
        click(ui().batchUniqueizationButton);
        QCOMPARE(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"));

        QTRY_COMPARE(cell(table, 1, 1), QStringLiteral("Прервано"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(cell(table, 0, 1), QStringLiteral("Готово!"));
        QCOMPARE(cell(table, 0, 12), md5Of(cell(table, 0, 0)));
        QVERIFY(!QImage(cell(table, 0, 0)).isNull());
        QCOMPARE(cell(table, 1, 12), QString());
        // The interrupted copy leaves no half-written file, and no third copy is made.
        QVERIFY(!QFileInfo::exists(cell(table, 1, 0)));

        const QStringList expected = {
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("batch_photo_uniqueization_canceled"),
            QStringLiteral("batch_photo_uniqueization_finished"),
        };
        QVERIFY(m_session->waitForEvents(before + expected.size()));
        QCOMPARE(m_session->eventNamesFrom(before), expected);
        // The batch has ended: a third copy would have had its row by now.
        QCOMPARE(table->rowCount(), 2);

        // Cancelled again and started anew at once, before the cancelled copy's report is
        // handled: that report belongs to the old batch and leaves the new one alone.
        const qsizetype second = m_session->settledEventCount();
        click(ui().batchUniqueizationButton);
        QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 2, batch_time_limit_ms);
        QVERIFY2(cell(table, 1, 1).isEmpty(), "the second copy ended before the cancel");
        click(ui().batchUniqueizationButton);
        QTest::keyClick(ui().createCopiesPerPhotoSpinBox, Qt::Key_Down);
        QTest::keyClick(ui().createCopiesPerPhotoSpinBox, Qt::Key_Down);
        QCOMPARE(ui().createCopiesPerPhotoSpinBox->value(), 1);
        click(ui().batchUniqueizationButton);
        QCOMPARE(ui().batchUniqueizationButton->text(), QStringLiteral("Остановить"));
        QTRY_COMPARE_WITH_TIMEOUT(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"), batch_time_limit_ms);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(cell(table, 0, 1), QStringLiteral("Готово!"));
        QCOMPARE(cell(table, 0, 12), md5Of(cell(table, 0, 0)));
        QVERIFY(!QImage(cell(table, 0, 0)).isNull());
        QVERIFY(!m_session->window->ffmpegIsBusy);
        const QStringList again = {
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("batch_photo_uniqueization_canceled"),
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("batch_photo_uniqueization_finished"),
        };
        QVERIFY(m_session->waitForEvents(second + again.size()));
        // The old report was handled before the new batch's last one, so an event of its own was
        // sent already; no sign tells when the server has it: give the delivery a moment.
        QTest::qWait(300);
        QCOMPARE(m_session->eventNamesFrom(second), again);
    }

    // A photo whose name reads like an ffmpeg frame pattern is still itself: its copy is made
    // from it and written under its own name, and the photo whose name the pattern would give
    // keeps its own copy.
    void photoNamedLikeAFramePattern()
    {
        const QString pattern = QStringLiteral("sale%d.png");
        const QString other = QStringLiteral("sale1.png");
        QVERIFY(writeFlatPhoto(m_session->photo(pattern), QSize(160, 120), QColor(30, 60, 200)));
        QVERIFY(writeFlatPhoto(m_session->photo(other), QSize(150, 100), QColor(200, 60, 30)));
        DRIVE(m_session->openWindow());
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {pattern, other}));
        DRIVE(m_session->chooseSavingFolder(m_session->savingFolder()));
        DRIVE(m_session->runBatchToItsEnd());

        const QTableWidget *table = ui().resultingPhotosTableWidget;
        QCOMPARE(table->rowCount(), 2);
        const QList<QPair<QSize, bool>> expected = {{QSize(160, 120), true}, {QSize(150, 100), false}};
        for (int row = 0; row < 2; ++row) {
            const QString copy = cell(table, row, 0);
            QVERIFY2(copy.endsWith(row == 0 ? pattern : other), qPrintable(copy));
            QCOMPARE(cell(table, row, 1), QStringLiteral("Готово!"));
            const QImage image(copy);
            QCOMPARE(image.size(), expected.at(row).first);
            const QColor colour = meanColour(image, QPoint(50, 50), 3);
            QCOMPARE(colour.blue() > colour.red(), expected.at(row).second);
            QCOMPARE(cell(table, row, 12), md5Of(copy));
        }
        QCOMPARE(QDir(QFileInfo(cell(table, 0, 0)).absolutePath()).entryList(QDir::Files).size(), 2);
    }

    // The file dialog may stay open while a batch runs: the batch goes on under it, and what is
    // imported then waits for the next batch.
    void importWhileABatchRuns()
    {
        const QString large = QStringLiteral("large.png");
        const QString later = QStringLiteral("later.jpg");
        QVERIFY(makeTestImage(3000, 2000).save(m_session->photo(large)));
        QVERIFY(writeFlatPhoto(m_session->photo(later), QSize(120, 90)));
        DRIVE(m_session->openWindow());
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {large}));
        DRIVE(m_session->chooseSavingFolder(m_session->savingFolder()));
        DRIVE(m_session->setCopiesPerPhoto(3));
        click(ui().batchUniqueizationButton);
        QCOMPARE(ui().batchUniqueizationButton->text(), QStringLiteral("Остановить"));

        bool finishedUnderTheDialog = false;
        DialogAnswer answer;
        answer.folder = m_session->photoFolder();
        answer.typed = later;
        whenModal<QFileDialog>([this, &answer, &finishedUnderTheDialog](QFileDialog *dialog) {
            QTRY_COMPARE_WITH_TIMEOUT(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"), batch_time_limit_ms);
            finishedUnderTheDialog = true;
            fillFileDialog(dialog, &answer);
        });
        click(ui().importPageButton);
        click(ui().importPhotosButton);
        QVERIFY(finishedUnderTheDialog);
        QVERIFY(answer.accepted);
        QCOMPARE(ui().importedPhotosListWidget->count(), 2);
        QTableWidget *table = ui().resultingPhotosTableWidget;
        QCOMPARE(table->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(cell(table, row, 1), QStringLiteral("Готово!"));
            QVERIFY(cell(table, row, 0).endsWith(large));
        }

        DRIVE(m_session->setCopiesPerPhoto(1));
        DRIVE(m_session->runBatchToItsEnd());
        QCOMPARE(table->rowCount(), 2);
        QVERIFY(cell(table, 1, 0).endsWith(later));
        QCOMPARE(cell(table, 1, 1), QStringLiteral("Готово!"));
    }

    // One job at a time: a preview refuses while a batch runs and a batch while a preview runs;
    // a second click on the preview button cancels it.
    void previewAndBatchTakeTurns()
    {
        const QString name = QStringLiteral("large.png");
        QVERIFY(makeTestImage(3000, 2000).save(m_session->photo(name)));
        DRIVE(m_session->openWindow());
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {name}));
        DRIVE(m_session->chooseSavingFolder(m_session->savingFolder()));
        const qsizetype before = m_session->settledEventCount();

        // The preview runs: the batch button refuses and starts nothing.
        click(ui().randomParametersPreviewButton);
        QVERIFY(m_session->window->randomParametersPreviewProcessing);
        click(ui().batchUniqueizationButton);
        QCOMPARE(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QCOMPARE(ui().resultingPhotosTableWidget->rowCount(), 0);
        // A second click cancels the preview, which then shows nothing.
        click(ui().randomParametersPreviewButton);
        QVERIFY(!m_session->window->ffmpegIsBusy);
        // The cancel waited for the preview's thread, so its report is posted: handle it.
        QVERIFY(!m_session->window->current_worker);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QVERIFY(!ui().tabWidget->isTabEnabled(1));
        // Anything the cancel sent would also break the full list compared below.
        QCOMPARE(m_session->eventNamesFrom(before), QStringList());

        // The batch runs: the preview refuses on the saving page and the batch goes on.
        click(ui().importPageButton);
        click(ui().batchUniqueizationButton);
        QCOMPARE(ui().batchUniqueizationButton->text(), QStringLiteral("Остановить"));
        click(ui().importPageButton);
        click(ui().randomParametersPreviewButton);
        QCOMPARE(ui().photoSettingsStackedWidget->currentWidget(), ui().savingSettingsPage);
        QVERIFY(!m_session->window->randomParametersPreviewProcessing);
        QTRY_COMPARE_WITH_TIMEOUT(ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"), batch_time_limit_ms);
        QCOMPARE(cell(ui().resultingPhotosTableWidget, 0, 1), QStringLiteral("Готово!"));
        QVERIFY(!ui().tabWidget->isTabEnabled(1));

        // Then the preview runs to its end and shows its variant.
        click(ui().randomParametersPreviewButton);
        QTRY_VERIFY_WITH_TIMEOUT(ui().tabWidget->isTabEnabled(1), batch_time_limit_ms);
        QCOMPARE(ui().tabWidget->currentIndex(), 1);
        QVERIFY(!m_session->window->ffmpegIsBusy);
        const QStringList expected = {
            QStringLiteral("show_import_page"),
            QStringLiteral("batch_photo_uniqueization_started"),
            QStringLiteral("show_import_page"),
            QStringLiteral("show_saving_parametrs_page"),
            QStringLiteral("batch_photo_uniqueization_finished"),
        };
        QVERIFY(m_session->waitForEvents(before + expected.size()));
        QCOMPARE(m_session->eventNamesFrom(before), expected);
    }

    // Usage events never hold the window up, however slowly the collection server answers;
    // only the close waits for them, for a while.
    void slowCollectionServerNeverHoldsTheWindow()
    {
        ScriptedReply slow;
        slow.status = 204;
        // Far longer than the window takes to open or to change pages; two answers in a row still
        // come within the request time limit.
        slow.delayMs = 4500;
        m_session->server.setReply("/mp/collect", slow);
        QElapsedTimer clock;
        clock.start();
        DRIVE(m_session->openWindow());
        // Below one answer's delay: the window waited for none.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        for (QPushButton *menu : {ui().savingSettingsButton, ui().photoParametrsButton, ui().photoEffectsButton,
                                  ui().watermarkButton, ui().importPageButton})
            click(menu);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(m_session->eventNames().size() < 7);

        clock.restart();
        click(ui().headerExitButton);
        QVERIFY(!m_session->window->isVisible());
        // The close waits for them, but only so long: what is still unanswered then is dropped.
        QVERIFY2(clock.elapsed() >= 2000 && clock.elapsed() < 6000, qPrintable(QString::number(clock.elapsed())));
    }

    // The preview draws one variant of the current photo and shows it on "После".
    void previewShownOnTheAfterTab()
    {
        for (const Photo &photo : PHOTOS)
            QVERIFY(writeFlatPhoto(m_session->photo(photo.name), photo.size, QColor(30, 60, 200)));
        DRIVE(m_session->openWindow());
        QVERIFY(!ui().tabWidget->isTabEnabled(1));
        DRIVE(m_session->importPhotos(ui().onBeginningImportPhotosButton, {PHOTOS.at(0).name, PHOTOS.at(1).name}));
        QCOMPARE(m_session->window->current_photo_path_text(), m_session->photo(PHOTOS.at(1).name));
        click(ui().photoEffectsButton);
        tick(ui().addNoiseStatus);
        // A double click on the list makes the first photo current, and so does the back arrow
        // from the second.
        QListWidget *list = ui().importedPhotosListWidget;
        click(ui().importPageButton);
        QTRY_VERIFY(list->visualItemRect(list->item(0)).isValid());
        const QRect first = list->visualItemRect(list->item(0));
        // As a mouse delivers a double click: a click, then the second press and its release.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
        QCOMPARE(m_session->window->current_photo_path_text(), m_session->photo(PHOTOS.at(0).name));
        QCOMPARE(list->currentRow(), 0);
        click(ui().onePhotoForwardButton);
        QCOMPARE(m_session->window->current_photo_path_text(), m_session->photo(PHOTOS.at(1).name));
        click(ui().onePhotoBackButton);
        QCOMPARE(m_session->window->current_photo_path_text(), m_session->photo(PHOTOS.at(0).name));
        const qsizetype before = m_session->settledEventCount();

        click(ui().randomParametersPreviewButton);
        QTRY_VERIFY_WITH_TIMEOUT(ui().tabWidget->isTabEnabled(1), batch_time_limit_ms);
        QCOMPARE(ui().tabWidget->currentIndex(), 1);
        QVERIFY(!ui().photoPreviewAfter->pixmap().isNull());
        QVERIFY(!m_session->window->ffmpegIsBusy);

        // One new JPEG in the scratch folder beside the program: the variant of the first photo.
        const QStringList scratch = QDir(m_session->window->temp_photos_folder).entryList(QDir::Files);
        QCOMPARE(scratch.size(), 1);
        QVERIFY(scratch.constFirst().endsWith(QStringLiteral(".jpg")));
        const QImage variant(QDir(m_session->window->temp_photos_folder).filePath(scratch.constFirst()));
        QCOMPARE(variant.size(), PHOTOS.at(0).size);
        const QColor shown = meanColour(variant, QPoint(160, 120), 4);
        QVERIFY2(shown.blue() - shown.red() > 80, qPrintable(shown.name()));

        // The preview sends nothing of its own, and no results row was made. Its report is
        // handled, so an event would have been sent; no sign tells when the server has it.
        QTest::qWait(200);
        QCOMPARE(m_session->eventNames().size(), before);
        QCOMPARE(ui().resultingPhotosTableWidget->rowCount(), 0);

        // Another photo hides the result behind the disabled tab again.
        click(ui().onePhotoForwardButton);
        QCOMPARE(ui().tabWidget->currentIndex(), 0);
        QVERIFY(!ui().tabWidget->isTabEnabled(1));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
