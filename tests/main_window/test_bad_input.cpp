// Bad input through the window: each case runs a batch and a preview, and the program must go on
// running, end the batch, and lose no file.

#include "window_driver.h"

#include "watermark/watermark_core.h"

#include <QtCore/QDirIterator>
#include <QtCore/QProcess>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace test_support;
using namespace window_driver;

namespace {

// The one thing that is wrong in a data row. The corrupt photo and both settings faults are laid
// down before the window opens; the other three are brought about after the import, just before
// the batch starts.
enum class Fault {
    PhotoDeletedAfterImport,
    CorruptJpeg,
    ReadOnlySavingFolder,
    FfmpegMissing,
    SettingsNotJson,
    SettingsOfTheWrongKind,
};

// The import order matters: the second photo is the current one afterwards, so it is the one the
// preview uses.
const QString FIRST = QStringLiteral("first.png");
const QString SECOND = QStringLiteral("second.jpg");
const QString DONE = QStringLiteral("Готово!");
const QString FAILED = QStringLiteral("Ошибка");

// A cell without an item reads as empty text, so a missing cell fails a comparison instead of
// crashing the test.
QString cell(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

// Every file below `folder` with its digest.
QMap<QString, QString> digests(const QString &folder)
{
    // The map is sorted by path, so two snapshots compare equal whatever order the directory walk
    // takes. Comparing them finds added, removed and changed files alike.
    QMap<QString, QString> all;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        all.insert(path, md5Of(path));
    }
    return all;
}

// A folder in which nothing can be created, not even by root: without write permission and,
// where the file system allows it, marked immutable.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &path)
        : m_path(path)
    {
        ::chmod(QFile::encodeName(path).constData(), 0555);
        // Root passes over permission bits, so mode 0555 alone wouldn't stop it. The flag is
        // remembered only if chattr ended with status 0, and only then is it taken off again.
        if (::geteuid() == 0)
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) == 0;
    }
    // The immutable flag has to go first: while it is set, the mode can't be changed back and the
    // folder couldn't be cleaned up.
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        ::chmod(QFile::encodeName(m_path).constData(), 0755);
    }
    // A copy would lift the protection when it dies, while the first object still counts on it.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Tries to create a folder instead of trusting the mode, since the file system or the user's
    // rights may overrule it. A probe that succeeds is removed again, so the folder stays empty.
    bool holds() const
    {
        const QString probe = QDir(m_path).filePath(QStringLiteral("probe"));
        if (QDir().mkdir(probe)) {
            QDir().rmdir(probe);
            return false;
        }
        return true;
    }

private:
    QString m_path;
    bool m_immutable = false;
};

// PATH without ffmpeg while it lives.
class PathWithoutFfmpeg
{
public:
    // The search path becomes this one folder, so not just ffmpeg but any program looked up by
    // bare name is out of reach until the object dies.
    explicit PathWithoutFfmpeg(const QString &empty_folder)
        : m_saved(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(empty_folder));
    }
    ~PathWithoutFfmpeg() { qputenv("PATH", m_saved); }
    PathWithoutFfmpeg(const PathWithoutFfmpeg &) = delete;
    PathWithoutFfmpeg &operator=(const PathWithoutFfmpeg &) = delete;

private:
    QByteArray m_saved;
};

} // namespace

// Lets the enum be stored in a column of the test data and fetched back by type.
Q_DECLARE_METATYPE(Fault)

class TestBadInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a fault with the outcome per photo. The preview column follows the second
    // photo: deleting the first leaves the preview working, a corrupt second one spoils it. A
    // read-only saving folder fails both copies yet not the preview, while a missing ffmpeg fails
    // all three.
    void faultLeavesTheProgramRunning_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QStringList>("statuses");       // of the first photo's copy, then the second's
        QTest::addColumn<QList<bool>>("written");        // which copies exist afterwards
        QTest::addColumn<bool>("previewShown");          // the preview of the second photo
        QTest::addColumn<QString>("unreadable");         // a listed photo that no longer reads

        QTest::newRow("photo deleted after import")
            << Fault::PhotoDeletedAfterImport << QStringList{FAILED, DONE} << QList<bool>{false, true} << true << FIRST;
        QTest::newRow("corrupt JPEG") << Fault::CorruptJpeg << QStringList{DONE, FAILED} << QList<bool>{true, false}
                                      << false << SECOND;
        QTest::newRow("read-only saving folder")
            << Fault::ReadOnlySavingFolder << QStringList{FAILED, FAILED} << QList<bool>{false, false} << true << QString();
        QTest::newRow("ffmpeg missing from PATH")
            << Fault::FfmpegMissing << QStringList{FAILED, FAILED} << QList<bool>{false, false} << false << QString();
        QTest::newRow("settings file not JSON")
            << Fault::SettingsNotJson << QStringList{DONE, DONE} << QList<bool>{true, true} << true << QString();
        QTest::newRow("settings of the wrong kind")
            << Fault::SettingsOfTheWrongKind << QStringList{DONE, DONE} << QList<bool>{true, true} << true << QString();
    }

    // Sets the fault up, runs a batch, then a preview, then tries the watermark editor if a listed
    // photo no longer reads. After that the source photos, the settings file and the closing of
    // the window are checked, so a fault that does its damage late is noticed as well.
    void faultLeavesTheProgramRunning()
    {
        QFETCH(Fault, fault);
        QFETCH(QStringList, statuses);
        QFETCH(QList<bool>, written);
        QFETCH(bool, previewShown);
        QFETCH(QString, unreadable);

        OutputCapture output;
        WindowSession session;
        QVERIFY(writeFlatPhoto(session.photo(FIRST), QSize(160, 120)));
        if (fault == Fault::CorruptJpeg) {
            // The file opens with the bytes a JPEG starts with and goes on with 3000 equal bytes
            // that hold no picture, so its name and head look right and only decoding it fails.
            QByteArray broken("\xff\xd8\xff\xe0", 4);
            broken += QByteArray(3000, '\x5a');
            QVERIFY(!session.dir.writeFile(QStringLiteral("photos/") + SECOND, broken).isEmpty());
        } else {
            QVERIFY(writeFlatPhoto(session.photo(SECOND), QSize(150, 100)));
        }
        // The text stops in the middle of an object, so it doesn't parse at all. The next fault
        // parses well but holds values of the wrong types. Both must be on disk before the window
        // opens and reads them.
        if (fault == Fault::SettingsNotJson)
            QVERIFY(!session.dir.writeFile(QStringLiteral("settings"), "{\"general\": {\"saving\": ").isEmpty());
        if (fault == Fault::SettingsOfTheWrongKind)
            QVERIFY(!session.dir
                         .writeFile(QStringLiteral("settings"),
                                    R"({"general": {"saving": {"saving_folder_path": 5, "amount": "two"},
                                        "brightness": [1, 2], "horizontal_flip": {"current_text": null},
                                        "add_watermark": {"status": "yes", "coordinates": "many"}}})")
                         .isEmpty());

        DRIVE(session.openWindow());
        if (fault == Fault::SettingsNotJson)
            QVERIFY(output.lines().contains(QStringLiteral("Error readuing settings. Check the file format.")));
        if (fault == Fault::SettingsNotJson || fault == Fault::SettingsOfTheWrongKind) {
            // Unusable settings fall back to an empty folder and one copy per photo; the wrong
            // values, 5 and "two", must not show up here.
            QCOMPARE(session.ui().SavingFolderLineEdit->text(), QString());
            QCOMPARE(session.ui().createCopiesPerPhotoSpinBox->value(), 1);
        }
        DRIVE(session.importPhotos(session.ui().onBeginningImportPhotosButton, {FIRST, SECOND}));
        DRIVE(session.chooseSavingFolder(session.savingFolder()));
        // Taken after the import but before the late faults, so the final comparison covers all
        // that the batch, the preview and the editor did. A photo the test deletes is struck from
        // it by hand.
        QMap<QString, QString> before = digests(session.photoFolder());

        std::unique_ptr<ReadOnlyFolder> read_only;
        std::unique_ptr<PathWithoutFfmpeg> no_ffmpeg;
        switch (fault) {
        case Fault::PhotoDeletedAfterImport:
            QVERIFY(QFile::remove(session.photo(FIRST)));
            before.remove(session.photo(FIRST));
            break;
        case Fault::ReadOnlySavingFolder:
            read_only = std::make_unique<ReadOnlyFolder>(session.savingFolder());
            // Without a folder that really refuses new files the expected failures can't occur, so
            // the row is skipped and the guard restores the folder on the way out.
            if (!read_only->holds())
                QSKIP("this file system lets the test create files in a read-only folder");
            break;
        case Fault::FfmpegMissing:
            QVERIFY(QDir().mkpath(session.dir.filePath(QStringLiteral("empty"))));
            no_ffmpeg = std::make_unique<PathWithoutFfmpeg>(session.dir.filePath(QStringLiteral("empty")));
            break;
        case Fault::CorruptJpeg:
        case Fault::SettingsNotJson:
        case Fault::SettingsOfTheWrongKind:
            break;
        }

        // Events from the opening and the import have to be in before counting, or they would be
        // taken for the batch's own below.
        const qsizetype eventsBefore = session.settledEventCount();
        DRIVE(session.runBatchToItsEnd());

        // One row per copy, each ended; a copy that could not be made says so and has no digest.
        const QTableWidget *table = session.ui().resultingPhotosTableWidget;
        QCOMPARE(table->rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(table, row, 1), statuses.at(row));
            const QString copy = cell(table, row, 0);
            QVERIFY2(copy.endsWith(row == 0 ? FIRST : SECOND), qPrintable(copy));
            QCOMPARE(QFileInfo::exists(copy), written.at(row));
            if (written.at(row)) {
                QVERIFY(!QImage(copy).isNull());
                // Column 0 holds the copy's path, column 1 its status and column 12 its digest,
                // which must match the file that is on disk now.
                QCOMPARE(cell(table, row, 12), md5Of(copy));
            } else {
                QCOMPARE(cell(table, row, 12), QString());
            }
        }
        const QStringList batchEvents = {QStringLiteral("show_saving_parametrs_page"),
                                         QStringLiteral("batch_photo_uniqueization_started"),
                                         QStringLiteral("batch_photo_uniqueization_finished")};
        QVERIFY(session.waitForEvents(eventsBefore + batchEvents.size()));
        QCOMPARE(session.eventNamesFrom(eventsBefore), batchEvents);

        // A preview of the current photo, the second, ends too.
        QCOMPARE(session.window->current_photo_path_text(), session.photo(SECOND));
        click(session.ui().randomParametersPreviewButton);
        // The busy flag falls whether or not the preview worked; the preview tab, index 1, is
        // enabled only if there is something to show.
        QTRY_VERIFY_WITH_TIMEOUT(!session.window->ffmpegIsBusy, 60000);
        QCOMPARE(session.ui().tabWidget->isTabEnabled(1), previewShown);
        QVERIFY(!session.window->randomParametersPreviewProcessing);

        // The watermark editor opens on no photo that cannot be read, and the places stay.
        if (!unreadable.isEmpty()) {
            click(session.ui().watermarkButton);
            tick(session.ui().addWatermarkStatus);
            // The second photo is current at this point, so one step back is needed when the first
            // is the unreadable one and none when it is the second.
            if (session.window->current_photo_path_text() != session.photo(unreadable))
                click(session.ui().onePhotoBackButton);
            QCOMPARE(session.window->current_photo_path_text(), session.photo(unreadable));
            QCOMPARE(session.ui().tabWidget->currentIndex(), 0);
            // A tip left from an earlier step would satisfy the wait below at once, so it is
            // hidden before the click.
            QToolTip::hideText();
            click(session.ui().addWatermarkMaskButton);
            // The refusal says why at the button; no editor opens after that.
            QTRY_VERIFY(QToolTip::isVisible());
            QVERIFY(!QToolTip::text().isEmpty());
            // A popup object may exist without being open, so visibility is what counts.
            const QList<WatermarkPopup *> editors = session.window->findChildren<WatermarkPopup *>();
            QVERIFY(std::none_of(editors.cbegin(), editors.cend(), [](const WatermarkPopup *e) { return e->isVisible(); }));
            QVERIFY(session.window->coordinates.isEmpty());
            QCOMPARE(session.ui().watermarkPlacesAmountCounterLable->text(), QStringLiteral("0"));
        }

        // Still running, ready for more, and every source file as it was.
        QVERIFY(session.window->isVisible());
        QCOMPARE(session.ui().batchUniqueizationButton->text(), QStringLiteral("Запуск"));
        QCOMPARE(digests(session.photoFolder()), before);
        if (fault == Fault::SettingsNotJson || fault == Fault::SettingsOfTheWrongKind) {
            // With exceptions switched off, bad JSON gives a discarded value, which the next check
            // reports. The broken file must have been replaced by a valid one that carries the
            // folder chosen in this run.
            const nlohmann::json saved = nlohmann::json::parse(
                session.dir.readFile(QStringLiteral("settings")).toStdString(), nullptr, false);
            QVERIFY(!saved.is_discarded());
            QCOMPARE(QString::fromStdString(saved["general"]["saving"]["saving_folder_path"]), session.savingFolder());
        }
        // Both guards end before the window closes, so the search path and the folder's rights are
        // back to normal for the last steps.
        no_ffmpeg.reset();
        read_only.reset();

        // The window closes by its own button as always.
        click(session.ui().headerExitButton);
        QTRY_VERIFY(!session.window->isVisible());
        // Exactly one event more than the batch's is awaited, and it has to be the one for
        // closing.
        QVERIFY(session.waitForEvents(eventsBefore + batchEvents.size() + 1));
        QCOMPARE(session.eventNames().constLast(), QStringLiteral("app_closed"));
    }
};

QTEST_MAIN(TestBadInput)
#include "test_bad_input.moc"
