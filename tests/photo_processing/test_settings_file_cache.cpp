/*
 * Checks write_settings_file_if_changed, which skips the write when the record equals the one last
 * written and the file is still as that write left it. The tests save a record, then change the
 * record, the target path or the file itself, call the function again and look at the bytes on
 * disk. Where the bytes would be equal either way, the inode tells whether a write took place. The
 * first save in a test therefore matters: it sets the remembered state that the second call is
 * judged against. File times, links and FIFOs are arranged with POSIX calls.
 */
#include "photo_processing/settings_file_cache.h"

#include "test_support.h"

#include <QtTest/QTest>

#include <fcntl.h>
#include <sys/stat.h>

#include <climits>

using namespace test_support;

namespace {

// A write goes through a new file renamed over the old one, so the inode tells a rewrite.
ino_t inode_of(const QString &path)
{
    // `struct` is required here, because the function stat hides the type of the same name.
    struct stat info {};
    // Links are followed, so for a link this is the inode of its target. A failure gives 0, which
    // the caller has to rule out, or two failures would look like an unchanged file.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Two calls with one count give equal records that share no list: place i is (i, 2i), so a list of
// 50 ends with (49, 98).
ProcessingSettings record_with_places(int count)
{
    ProcessingSettings settings;
    settings.general.saving.saving_folder_path = QStringLiteral("/tmp/out");
    settings.general.add_watermark.status = true;
    for (int i = 0; i < count; ++i)
        settings.general.add_watermark.coordinates.append(QPoint(i, 2 * i));
    return settings;
}

using Change = void (*)(GeneralSettings &);

// What someone else does to the file after a save.
enum class Touch { removed, other_bytes, later_time, earlier_time, swapped_keeping_time, edited_keeping_time };

} // namespace

// Needed to use both types as test columns. The macro specializes a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(Touch)

class TestSettingsFileCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void unchangedRecordIsNotRewritten()
    {
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(1000);
        QVERIFY(write_settings_file_if_changed(settings));
        const QString path = dir.filePath(QStringLiteral("settings"));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(settings));
        // A rewrite creates its new file while the old one still exists, so the two can't have the
        // same inode, and an equal number after one more call means that nothing was written.
        const ino_t first = inode_of(path);
        QVERIFY(first != 0);

        ProcessingSettings copy = settings;   // shares the places list, as a batch's records do
        // True means that the file holds the record, not that a write happened.
        QVERIFY(write_settings_file_if_changed(copy));
        QCOMPARE(inode_of(path), first);

        ProcessingSettings rebuilt = record_with_places(1000);   // equal, but a list of its own
        // Equality goes by the content of the list, not by whether the two records share its
        // storage.
        QVERIFY(write_settings_file_if_changed(rebuilt));
        QCOMPARE(inode_of(path), first);
    }

    // Every field of the record, one row each: a change of it alone makes the records differ and
    // the file is written again.
    void anyDifferenceIsWritten_data()
    {
        QTest::addColumn<Change>("change");
        // Taking the lambda as a Change turns it into a plain function pointer, the exact type of
        // the column. That works only for lambdas that capture nothing.
        const auto row = [](const char *field, Change change) { QTest::newRow(field) << change; };
        row("saving_folder_path", [](GeneralSettings &g) { g.saving.saving_folder_path += QStringLiteral("/x"); });
        row("amount", [](GeneralSettings &g) { g.saving.amount = 7; });
        row("save_in_one_folder", [](GeneralSettings &g) { g.saving.save_in_one_folder = true; });
        row("brightness.status", [](GeneralSettings &g) { g.brightness.status = false; });
        row("brightness.max", [](GeneralSettings &g) { g.brightness.max = 11; });
        row("brightness.min", [](GeneralSettings &g) { g.brightness.min = -11; });
        row("contrast.status", [](GeneralSettings &g) { g.contrast.status = false; });
        row("contrast.max", [](GeneralSettings &g) { g.contrast.max = 11; });
        row("contrast.min", [](GeneralSettings &g) { g.contrast.min = -11; });
        row("sharpness.status", [](GeneralSettings &g) { g.sharpness.status = false; });
        row("sharpness.max", [](GeneralSettings &g) { g.sharpness.max = 11; });
        row("sharpness.min", [](GeneralSettings &g) { g.sharpness.min = -11; });
        row("horizontal_flip.current_text", [](GeneralSettings &g) { g.horizontal_flip.current_text = flip_always.toString(); });
        row("add_grid.status", [](GeneralSettings &g) { g.add_grid.status = true; });
        row("add_grid.max", [](GeneralSettings &g) { g.add_grid.max = 6; });
        row("add_grid.min", [](GeneralSettings &g) { g.add_grid.min = 2; });
        row("add_grid.color", [](GeneralSettings &g) { g.add_grid.color = QStringLiteral("white"); });
        row("add_noise.status", [](GeneralSettings &g) { g.add_noise.status = true; });
        row("add_noise.max", [](GeneralSettings &g) { g.add_noise.max = 6; });
        row("add_noise.min", [](GeneralSettings &g) { g.add_noise.min = 2; });
        // record_with_places already sets this flag to true, so here the change is false.
        row("add_watermark.status", [](GeneralSettings &g) { g.add_watermark.status = false; });
        row("add_watermark.watermark_path", [](GeneralSettings &g) { g.add_watermark.watermark_path = QStringLiteral("a.png"); });
        // Place 49 is the last of the 50, so a comparison that stopped early would miss it.
        row("add_watermark.coordinates: one place moved",
            [](GeneralSettings &g) { g.add_watermark.coordinates[49] = QPoint(1, 1); });
        row("add_watermark.coordinates: one place more",
            [](GeneralSettings &g) { g.add_watermark.coordinates.append(QPoint(0, 0)); });
        row("rotate_watermark.status", [](GeneralSettings &g) { g.add_watermark.rotate_watermark.status = true; });
        // Bounds move by one from the default, here from 15 to 16, so even the smallest step has
        // to count.
        row("rotate_watermark.max", [](GeneralSettings &g) { g.add_watermark.rotate_watermark.max = 16; });
        row("rotate_watermark.min", [](GeneralSettings &g) { g.add_watermark.rotate_watermark.min = -16; });
        row("change_watermark_opacity.status",
            [](GeneralSettings &g) { g.add_watermark.change_watermark_opacity.status = true; });
        row("change_watermark_opacity.max", [](GeneralSettings &g) { g.add_watermark.change_watermark_opacity.max = 36; });
        row("change_watermark_opacity.min", [](GeneralSettings &g) { g.add_watermark.change_watermark_opacity.min = 16; });
        row("change_watermark_size.status", [](GeneralSettings &g) { g.add_watermark.change_watermark_size.status = true; });
        row("change_watermark_size.max", [](GeneralSettings &g) { g.add_watermark.change_watermark_size.max = 11; });
        row("change_watermark_size.min", [](GeneralSettings &g) { g.add_watermark.change_watermark_size.min = -11; });
    }

    void anyDifferenceIsWritten()
    {
        QFETCH(Change, change);
        TempWorkDir dir;
        const ProcessingSettings written = record_with_places(50);
        QVERIFY(write_settings_file_if_changed(written));
        // The copy shares the list of places until a change touches it, so `written` keeps its own
        // values.
        ProcessingSettings settings = written;
        // Equal before the change and unequal after it: the one field is the cause, and a field
        // missing from the comparison would fail here by name of its row.
        QVERIFY(settings == written);
        change(settings.general);
        QVERIFY(settings != written);
        QVERIFY(write_settings_file_if_changed(settings));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(settings));
    }

    void fileTouchedByOthersIsWrittenAgain_data()
    {
        QTest::addColumn<Touch>("touch");
        QTest::newRow("removed") << Touch::removed;
        QTest::newRow("other bytes") << Touch::other_bytes;
        QTest::newRow("same size, later time") << Touch::later_time;
        // An older time counts as much as a newer one, so looking for a newer file would not be
        // enough.
        QTest::newRow("same size, earlier time") << Touch::earlier_time;
        // As cp -p, rsync or an archive leave a file: only the inode or the status change tells.
        QTest::newRow("same size and time, swapped in by rename") << Touch::swapped_keeping_time;
        QTest::newRow("same size and time, edited in place") << Touch::edited_keeping_time;
    }

    void fileTouchedByOthersIsWrittenAgain()
    {
        QFETCH(Touch, touch);
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(10);
        QVERIFY(write_settings_file_if_changed(settings));
        const QString path = dir.filePath(QStringLiteral("settings"));
        const QByteArray native = QFile::encodeName(path);
        const QByteArray bytes = settings_file_bytes(settings);
        struct stat saved {};
        // State of the file right after the save, which the cases below imitate and are measured
        // against.
        QCOMPARE(::stat(native.constData(), &saved), 0);
        // Same length as the saved bytes with just the last one overwritten, so the size gives
        // nothing away.
        QByteArray other = bytes;
        other[other.size() - 1] = ' ';
        // Times as the save left them, or moved by `shift` seconds.
        const auto set_times = [&saved](const QByteArray &file, int shift = 0) {
            // utimensat takes the access time first and the modification time second; only the
            // latter is shifted.
            timespec times[2] = {saved.st_atim, saved.st_mtim};
            times[1].tv_sec += shift;
            return ::utimensat(AT_FDCWD, file.constData(), times, 0) == 0;
        };
        // ReadWrite doesn't truncate and keeps the inode, so equally long bytes replace the old
        // ones in the same file. The file closes, and so flushes, when the lambda returns, before
        // any times are set.
        const auto write_in_place = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadWrite) && file.write(other) == other.size();
        };
        switch (touch) {
        case Touch::removed: QVERIFY(QFile::remove(path)); break;
        case Touch::other_bytes: dir.writeFile(QStringLiteral("settings"), "{}"); break;
        case Touch::later_time:
        case Touch::earlier_time:
            // The write comes first, because it stamps a new modification time that would undo the
            // one set after it.
            QVERIFY(write_in_place());
            QVERIFY(set_times(native, touch == Touch::later_time ? 5 : -5));
            break;
        case Touch::swapped_keeping_time: {
            dir.writeFile(QStringLiteral("settings.new"), other);
            const QByteArray swapped = QFile::encodeName(dir.filePath(QStringLiteral("settings.new")));
            // The new file gets the old times before it is moved; the rename then keeps them and
            // brings in another inode.
            QVERIFY(set_times(swapped));
            QCOMPARE(::rename(swapped.constData(), native.constData()), 0);
            break;
        }
        case Touch::edited_keeping_time: {
            QVERIFY(write_in_place());
            // The status change is stamped from a clock that may not have moved on since the save
            // when both fall in one tick; a real edit comes much later.
            struct stat edited {};
            // Setting the times puts the modification time back but stamps the status change with
            // the present, and that stamp can't be set by this call. It is the one trace left, so
            // the loop runs until it differs from the save's.
            do {
                QVERIFY(set_times(native));
                QCOMPARE(::stat(native.constData(), &edited), 0);
            } while (edited.st_ctim.tv_sec == saved.st_ctim.tv_sec && edited.st_ctim.tv_nsec == saved.st_ctim.tv_nsec);
            break;
        }
        }
        // Checks the staging itself: if a case changed more than it claims, the write below would
        // prove nothing. A removed file has no state to read, and "{}" has another size by design.
        if (touch != Touch::removed && touch != Touch::other_bytes) {
            struct stat now {};
            QCOMPARE(::stat(native.constData(), &now), 0);
            QCOMPARE(now.st_size, saved.st_size);
            // Both sides are truth values: the time has to be equal in exactly those rows that
            // don't shift it.
            QCOMPARE(now.st_mtim.tv_sec == saved.st_mtim.tv_sec && now.st_mtim.tv_nsec == saved.st_mtim.tv_nsec,
                     touch != Touch::later_time && touch != Touch::earlier_time);
        }
        // The record is the one just saved, so only the state of the file can lead to this write.
        QVERIFY(write_settings_file_if_changed(settings));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), bytes);
    }

    // A batch's record that differs from the saved one only after the places: the file's start is
    // taken from the file unread, and the result is still the record's own bytes, however the
    // places are written.
    void changeAfterThePlacesIsWritten_data()
    {
        QTest::addColumn<WatermarkPlaces>("places");
        WatermarkPlaces mixed;
        // Mixes signs and digit counts so that places take different numbers of bytes: 13 gives
        // (2944, -13), 3 gives (23757, 159). The largest product, 39999 * 7919, still fits in int.
        for (int i = 0; i < 40000; ++i) // over several chunks
            mixed.append(QPoint(i * 7919 % 100003, i % 3 ? -i : i * 53));
        // The extremes of int, the lower one being the longest number a coordinate can have, with
        // its sign and ten digits.
        mixed.append(QPoint(INT_MIN, INT_MAX));
        QTest::newRow("many places of every width") << mixed;
        QTest::newRow("one place") << WatermarkPlaces{QPoint(0, 9)};
        QTest::newRow("no places") << WatermarkPlaces{};
    }

    void changeAfterThePlacesIsWritten()
    {
        QFETCH(WatermarkPlaces, places);
        TempWorkDir dir;
        ProcessingSettings settings = record_with_places(0);
        settings.general.add_watermark.coordinates = places;
        // Sets both the remembered record and the file whose start the next write can take over.
        QVERIFY(write_settings_file_if_changed(settings));
        ProcessingSettings changed = settings;
        // Both changed fields are written after the places, so the text up to the end of the list
        // stays the same.
        changed.general.add_watermark.change_watermark_size.min = 7;
        changed.general.add_watermark.rotate_watermark.status = true;
        QVERIFY(write_settings_file_if_changed(changed));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(changed));
        // Going back repeats the step on a file that was itself put together this way, so a slip
        // in where the places end would show here too.
        QVERIFY(write_settings_file_if_changed(settings));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(settings));
    }

    void otherFileIsWritten()
    {
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(3);
        QVERIFY(write_settings_file_if_changed(settings));
        // The same record was just written, but to another path, so the path has to be part of
        // what is remembered.
        QVERIFY(write_settings_file_if_changed(settings, QStringLiteral("other")));
        QCOMPARE(dir.readFile(QStringLiteral("other")), settings_file_bytes(settings));
    }

    // The record is the one last written, but what stands at the path now is a link to a FIFO.
    void nodeInPlaceOfTheWrittenFileIsNotReplaced()
    {
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(3);
        QVERIFY(write_settings_file_if_changed(settings));
        // The first save makes the record count as written, so an answer from memory alone would
        // wrongly be true below.
        QVERIFY(QFile::remove(QStringLiteral("settings")));
        QCOMPARE(::mkfifo("fifo", 0600), 0);
        // The target comes first and the link's own name second.
        QVERIFY(QFile::link(QStringLiteral("fifo"), QStringLiteral("settings")));
        // Opening a FIFO with nobody at its other end can block, so the test only asks for its
        // status.
        const ino_t fifo = inode_of(QStringLiteral("fifo"));
        QString error;
        QVERIFY(!write_settings_file_if_changed(settings, QStringLiteral("settings"), &error));
        // The message says that the path is not a regular file, and names it as the caller gave
        // it.
        QCOMPARE(error, QStringLiteral("«settings» — не обычный файл"));
        QCOMPARE(inode_of(QStringLiteral("fifo")), fifo);
        struct stat node {};
        // lstat looks at the node itself. Together with the link check below it shows that neither
        // the FIFO nor the link was replaced.
        QCOMPARE(::lstat("fifo", &node), 0);
        QVERIFY(S_ISFIFO(node.st_mode));
        QVERIFY(QFileInfo(QStringLiteral("settings")).isSymLink());
    }

    void failedWriteIsReported()
    {
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(3);
        // A successful save comes first, so that the failure has to be noticed even for a record
        // that is remembered as written.
        QVERIFY(write_settings_file_if_changed(settings));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("settings"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("settings"))));   // a folder in its way
        QString error;
        QVERIFY(!write_settings_file_if_changed(settings, QStringLiteral("settings"), &error));
        QVERIFY(!error.isEmpty());
    }
};

// Records and files need no GUI application, so a core application is enough.
QTEST_GUILESS_MAIN(TestSettingsFileCache)
#include "test_settings_file_cache.moc"
