#include "photo_processing/settings_file_cache.h"

#include "test_support.h"

#include <QtTest/QTest>

#include <sys/stat.h>

#include <filesystem>

using namespace test_support;

namespace {

// A write goes through a new file renamed over the old one, so the inode tells a rewrite.
ino_t inode_of(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

ProcessingSettings record_with_places(int count)
{
    ProcessingSettings settings;
    settings.general.saving.saving_folder_path = QStringLiteral("/tmp/out");
    settings.general.add_watermark.status = true;
    for (int i = 0; i < count; ++i)
        settings.general.add_watermark.coordinates.append(QPoint(i, 2 * i));
    return settings;
}

} // namespace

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
        const ino_t first = inode_of(path);
        QVERIFY(first != 0);

        ProcessingSettings copy = settings;   // shares the places list, as a batch's records do
        QVERIFY(write_settings_file_if_changed(copy));
        QCOMPARE(inode_of(path), first);

        ProcessingSettings rebuilt = record_with_places(1000);   // equal, but a list of its own
        QVERIFY(write_settings_file_if_changed(rebuilt));
        QCOMPARE(inode_of(path), first);
    }

    void anyDifferenceIsWritten_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("amount") << 0;
        QTest::newRow("one place moved") << 1;
        QTest::newRow("flip text") << 2;
        QTest::newRow("watermark opacity") << 3;
        QTest::newRow("one-folder flag") << 4;
    }

    void anyDifferenceIsWritten()
    {
        QFETCH(int, change);
        TempWorkDir dir;
        ProcessingSettings settings = record_with_places(50);
        QVERIFY(write_settings_file_if_changed(settings));
        switch (change) {
        case 0: settings.general.saving.amount = 7; break;
        case 1: settings.general.add_watermark.coordinates[49] = QPoint(1, 1); break;
        case 2: settings.general.horizontal_flip.current_text = flip_always.toString(); break;
        case 3: settings.general.add_watermark.change_watermark_opacity.max = 36; break;
        case 4: settings.general.saving.save_in_one_folder = true; break;
        }
        QVERIFY(write_settings_file_if_changed(settings));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(settings));
    }

    void fileTouchedByOthersIsWrittenAgain_data()
    {
        QTest::addColumn<int>("touch");
        QTest::newRow("removed") << 0;
        QTest::newRow("other bytes") << 1;
        QTest::newRow("same size, later time") << 2;
        QTest::newRow("same size, earlier time") << 3;
    }

    void fileTouchedByOthersIsWrittenAgain()
    {
        QFETCH(int, touch);
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(10);
        QVERIFY(write_settings_file_if_changed(settings));
        const QString path = dir.filePath(QStringLiteral("settings"));
        const QByteArray bytes = settings_file_bytes(settings);
        const std::filesystem::path native = QFile::encodeName(path).toStdString();
        const auto written = std::filesystem::last_write_time(native);
        switch (touch) {
        case 0: QVERIFY(QFile::remove(path)); break;
        case 1: dir.writeFile(QStringLiteral("settings"), "{}"); break;
        case 2:
        case 3: {
            QByteArray other = bytes;
            other[other.size() - 1] = ' ';
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QCOMPARE(file.write(other), other.size());
            file.close();
            std::filesystem::last_write_time(native, written + std::chrono::seconds(touch == 2 ? 5 : -5));
            break;
        }
        }
        QVERIFY(write_settings_file_if_changed(settings));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), bytes);
    }

    void otherFileIsWritten()
    {
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(3);
        QVERIFY(write_settings_file_if_changed(settings));
        QVERIFY(write_settings_file_if_changed(settings, QStringLiteral("other")));
        QCOMPARE(dir.readFile(QStringLiteral("other")), settings_file_bytes(settings));
    }

    void failedWriteIsReported()
    {
        TempWorkDir dir;
        const ProcessingSettings settings = record_with_places(3);
        QVERIFY(write_settings_file_if_changed(settings));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("settings"))));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("settings"))));   // a folder in its way
        QString error;
        QVERIFY(!write_settings_file_if_changed(settings, QStringLiteral("settings"), &error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettingsFileCache)
#include "test_settings_file_cache.moc"
