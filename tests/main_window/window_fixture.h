#pragma once

// What the batch, results and preview tests share besides the window fixture: an opened window
// with its events, and photo list items.

#include "main_window.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "window_test_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include <algorithm>
#include <memory>

namespace window_fixture {

using namespace test_support;

// The start of every stand-in for ffmpeg: "$out" is the last argument, the copy to write.
inline const QByteArray LAST_ARGUMENT = "for a in \"$@\"; do out=$a; done\n";

inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// A window test's working folder, registry and event collection, and the window itself.
struct Environment
{
    ~Environment() { window.reset(); }

    MainWindow &open_window()
    {
        const qsizetype before = fixture.eventNames().size();
        window = fixture.makeWindow();
        window->show();
        // The two events of every start are in before a test counts its own.
        fixture.waitForEvents(before + 2);
        return *window;
    }

    int event_count() const { return int(fixture.eventNames().size()); }

    // The names of the events after the first `from`, once `expected` of them have arrived and
    // no further one has come for a moment. Requests travel over parallel connections, so the
    // names are sorted.
    QStringList events_since(int from, int expected)
    {
        fixture.waitForEvents(from + expected);
        QTest::qWait(150);   // no sign shows that no further event is on its way
        return sorted(fixture.eventNames().mid(from));
    }

    WindowTestFixture fixture;
    TempWorkDir &dir = fixture.dir;
    std::unique_ptr<MainWindow> window;
};

// An item as the importer makes it: the name as text, the full path under Qt::UserRole.
inline void add_photo(MainWindow &window, const QString &path)
{
    auto *item = new QListWidgetItem(path.section(u'/', -1));
    item->setData(Qt::UserRole, path);
    window.ui->importedPhotosListWidget->addItem(item);
}

// The texts of the refusal tips.
inline const QString NO_PHOTO = QStringLiteral("Пожалуйста, загрузите хотя бы одно изображение");
inline const QString NO_FOLDER = QStringLiteral("Пожалуйста, укажите папку для сохранения изображений");
inline const QString NO_FILE = QStringLiteral("Пожалуйста, выберите файл водяного знака");
inline const QString NO_PLACES = QStringLiteral("Пожалуйста, добавьте места размещения для водяного знака");
inline const QString NOT_SAVED = QStringLiteral("Не удалось сохранить настройки: ");
inline const QString BATCH_RUNS = QStringLiteral("Пожалуйста, подождите, пока завершится обработка других изображений");
inline const QString PREVIEW_RUNS =
    QStringLiteral("Пожалуйста, подождите пока завершится обработка других изображений, или остановите ее");

// Every refusal of the batch button (`batch`) and of the dice: the situation, the control the
// tip is about and the tip's text (a settings tip goes on with the cause).
inline void add_refusal_rows()
{
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("message");
    QTest::newRow("batch, a preview runs") << true << "preview runs" << "randomParametersPreviewButton" << PREVIEW_RUNS;
    QTest::newRow("batch, no photo") << true << "no photo" << "importPhotosButton" << NO_PHOTO;
    QTest::newRow("batch, no saving folder") << true << "no saving folder" << "pickSavingFolderButton" << NO_FOLDER;
    QTest::newRow("batch, no watermark file") << true << "no watermark file" << "pickWatermarkFileButton" << NO_FILE;
    QTest::newRow("batch, no places") << true << "no places" << "addWatermarkMaskButton" << NO_PLACES;
    QTest::newRow("batch, settings not saved") << true << "settings not saved" << "batchUniqueizationButton" << NOT_SAVED;
    QTest::newRow("dice, no photo") << false << "no photo" << "importPhotosButton" << NO_PHOTO;
    QTest::newRow("dice, no watermark file") << false << "no watermark file" << "pickWatermarkFileButton" << NO_FILE;
    QTest::newRow("dice, no places") << false << "no places" << "addWatermarkMaskButton" << NO_PLACES;
    QTest::newRow("dice, a batch runs") << false << "batch runs" << "batchUniqueizationButton" << BATCH_RUNS;
    QTest::newRow("dice, settings not saved") << false << "settings not saved" << "randomParametersPreviewButton"
                                              << NOT_SAVED;
}

// The window set up so that a press on the batch button or the dice is refused for `situation`
// ("no photo", "no saving folder", "no watermark file", "no places", "settings not saved"; any
// other leaves a window that takes the press). What it needs is made in the working folder `work`.
inline void set_up_refusal(MainWindow &window, const QString &situation, const QString &photo, const QDir &work)
{
    if (situation != QLatin1String("no photo")) {
        add_photo(window, photo);
        window.set_current_photo(photo);
    }
    if (situation != QLatin1String("no saving folder"))
        window.ui->SavingFolderLineEdit->setText(work.filePath(QStringLiteral("out")));
    if (situation == QLatin1String("no watermark file") || situation == QLatin1String("no places"))
        window.ui->addWatermarkStatus->setChecked(true);
    if (situation == QLatin1String("no places"))
        window.ui->watermarkPathLine->setText(writeTestImage(work.filePath(QStringLiteral("mark.png")), 8, 8));
    if (situation == QLatin1String("settings not saved")) {
        QFile::remove(work.filePath(QStringLiteral("settings")));
        QVERIFY(QDir().mkpath(work.filePath(QStringLiteral("settings"))));
    }
}

} // namespace window_fixture
