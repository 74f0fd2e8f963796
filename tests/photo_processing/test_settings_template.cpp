#include "photo_processing/settings_template.h"

#include "output_capture.h"
#include "test_support.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <chrono>
#include <future>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using test_support::OutputCapture;
using test_support::TempWorkDir;

namespace {

QByteArray crlf_lines(std::initializer_list<const char *> lines)
{
    QByteArray text;
    for (const char *line : lines) {
        if (!text.isEmpty())
            text += "\r\n";
        text += line;
    }
    return text;
}

// Every value differs from its neighbours so that a swapped member shows.
ProcessingSettings sample_settings()
{
    ProcessingSettings settings;
    GeneralSettings &g = settings.general;
    g.saving = {QStringLiteral("C:\\Фото\\\"new\"\ttab\x01"), 3, true};
    g.brightness = {true, 12, -7};
    g.contrast = {false, 0, 0};
    g.sharpness = {true, -20, 20};
    g.horizontal_flip.current_text = flip_random.toString();
    g.add_grid = {true, 50, 1, QStringLiteral("black")};
    g.add_noise = {false, 5, 2};
    g.add_watermark.status = true;
    g.add_watermark.watermark_path = QStringLiteral("/home/user/знак.png");
    g.add_watermark.coordinates = {QPoint(120, 45), QPoint(0, 7)};
    g.add_watermark.rotate_watermark = {true, 180, -180};
    g.add_watermark.change_watermark_opacity = {false, 100, 1};
    g.add_watermark.change_watermark_size = {true, -100, 100};
    return settings;
}

// Written by hand from the file format, not from the writer.
const QByteArray golden_template = crlf_lines({
    "{",
    "    \"general\": {",
    "        \"saving\": {",
    "            \"saving_folder_path\": \"C:\\\\Фото\\\\\\\"new\\\"\\ttab\\u0001\",",
    "            \"amount\": 3,",
    "            \"save_in_one_folder\": true",
    "        },",
    "        \"brightness\": {",
    "            \"status\": true,",
    "            \"max\": 12,",
    "            \"min\": -7",
    "        },",
    "        \"contrast\": {",
    "            \"status\": false,",
    "            \"max\": 0,",
    "            \"min\": 0",
    "        },",
    "        \"sharpness\": {",
    "            \"status\": true,",
    "            \"max\": -20,",
    "            \"min\": 20",
    "        },",
    "        \"horizontal_flip\": {",
    "            \"current_text\": \"Случайно\"",
    "        },",
    "        \"add_grid\": {",
    "            \"status\": true,",
    "            \"max\": 50,",
    "            \"min\": 1,",
    "            \"color\": \"black\"",
    "        },",
    "        \"add_noise\": {",
    "            \"status\": false,",
    "            \"max\": 5,",
    "            \"min\": 2",
    "        },",
    "        \"add_watermark\": {",
    "            \"status\": true,",
    "            \"watermark_path\": \"/home/user/знак.png\",",
    "@places@",
    "            \"rotate_watermark\": {",
    "                \"status\": true,",
    "                \"max\": 180,",
    "                \"min\": -180",
    "            },",
    "            \"change_watermark_opacity\": {",
    "                \"status\": false,",
    "                \"max\": 100,",
    "                \"min\": 1",
    "            },",
    "            \"change_watermark_size\": {",
    "                \"status\": true,",
    "                \"max\": -100,",
    "                \"min\": 100",
    "            }",
    "        }",
    "    }",
    "}",
});

const QByteArray two_places_block = crlf_lines({
    "            \"coordinates\": [",
    "                [",
    "                    120,",
    "                    45",
    "                ],",
    "                [",
    "                    0,",
    "                    7",
    "                ]",
    "            ],",
});

// Drops root's power to ignore file modes on this thread while it lives, so that a folder's mode
// refuses file creation as it would for a plain user. Changes nothing for a plain user.
class WithoutAccessOverride
{
public:
    WithoutAccessOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }

    ~WithoutAccessOverride()
    {
        if (m_changed)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    WithoutAccessOverride(const WithoutAccessOverride &) = delete;
    WithoutAccessOverride &operator=(const WithoutAccessOverride &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

// The whole file for sample_settings(), with `places` as its coordinates member.
QByteArray golden_with(const QByteArray &places)
{
    return QByteArray(golden_template).replace("@places@", places);
}

} // namespace

class TestSettingsTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileBytesMatchTheFormat_data()
    {
        QTest::addColumn<WatermarkPlaces>("places");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("two places") << WatermarkPlaces{QPoint(120, 45), QPoint(0, 7)} << two_places_block;
        QTest::newRow("one place") << WatermarkPlaces{QPoint(3, 99999)}
                                   << crlf_lines({"            \"coordinates\": [",
                                                  "                [",
                                                  "                    3,",
                                                  "                    99999",
                                                  "                ]",
                                                  "            ],"});
        QTest::newRow("no places") << WatermarkPlaces{} << QByteArray("            \"coordinates\": [],");
    }

    void fileBytesMatchTheFormat()
    {
        QFETCH(WatermarkPlaces, places);
        QFETCH(QByteArray, block);
        ProcessingSettings settings = sample_settings();
        settings.general.add_watermark.coordinates = places;
        QCOMPARE(settings_file_bytes(settings), golden_with(block));
    }

    void writtenFileIsByteExactAndStable()
    {
        TempWorkDir dir;
        QVERIFY(write_settings_file(sample_settings()));
        const QByteArray first = dir.readFile(QStringLiteral("settings"));
        QCOMPARE(first, golden_with(two_places_block));
        QVERIFY(write_settings_file(sample_settings()));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), first);
    }

    void failedWriteKeepsThePreviousFile()
    {
        TempWorkDir dir;
        QVERIFY(write_settings_file(sample_settings()));
        // A folder cannot be renamed over, so the commit fails after the data was written.
        QVERIFY(QDir().mkpath(QStringLiteral("blocked/settings/inner")));
        QString error;
        QVERIFY(!write_settings_file(ProcessingSettings(), QStringLiteral("blocked/settings"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(QStringLiteral("blocked/settings")).isDir());
        QCOMPARE(dir.readFile(QStringLiteral("settings")), golden_with(two_places_block));
        QCOMPARE(QDir(QStringLiteral("blocked")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void loaderAnswers_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<QByteArray>("printed");
        const QByteArray bad = "Error readuing settings. Check the file format.\n";
        QTest::newRow("empty object") << QByteArray("{}") << true << QByteArray();
        QTest::newRow("null") << QByteArray("null") << true << QByteArray();
        QTest::newRow("lacks keys") << QByteArray("{\"general\": {\"saving\": {}}}\r\n") << true << QByteArray();
        QTest::newRow("empty file") << QByteArray() << false << bad;
        QTest::newRow("only whitespace") << QByteArray(" \r\n\t") << false << bad;
        QTest::newRow("cut short") << QByteArray("{\"general\": {\"saving\": {") << false << bad;
        QTest::newRow("trailing text") << QByteArray("{} x") << false << bad;
        QTest::newRow("two documents") << QByteArray("{}{}") << false << bad;
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << false << bad;
        QTest::newRow("not UTF-8") << QByteArray("{\"a\": \"\xFF\"}") << false
                                   << QByteArray("Error reading settings: the file is not UTF-8 text.\n");
        QTest::newRow("NUL and text after the document") << QByteArray("{\"a\": 1}\0garbage", 16) << false << bad;
        QTest::newRow("NUL after the document") << QByteArray("{}\0", 3) << false << bad;
        QTest::newRow("number out of range") << QByteArray("{\"a\": 1e400}") << false << bad;
        QTest::newRow("lone surrogate") << QByteArray("{\"a\": \"\\ud800\"}") << false << bad;
        QTest::newRow("large numbers in range")
            << QByteArray("{\"a\": 1e300, \"b\": 123456789012345678901234567890, \"c\": -9223372036854775809}") << true
            << QByteArray();
    }

    void loaderAnswers()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, returned);
        QFETCH(QByteArray, printed);
        TempWorkDir dir;
        dir.writeFile(QStringLiteral("settings"), content);
        OutputCapture capture;
        const auto document = load_settings_from_file();
        QCOMPARE(capture.text(), printed);
        QCOMPARE(document.has_value(), returned);
    }

    void loaderReportsMissingFileAndFolder()
    {
        TempWorkDir dir;
        {
            OutputCapture capture;
            QVERIFY(!load_settings_from_file());
            QCOMPARE(capture.text(), QByteArray("File settings was not found. Default settings will be used.\n"));
        }
        QVERIFY(QDir().mkdir(QStringLiteral("settings")));
        OutputCapture capture;
        QVERIFY(!load_settings_from_file());
        QCOMPARE(capture.text(), QByteArray("Error reading settings: it is a folder.\n"));
    }

    // Reading a FIFO or a device would wait for a writer, or never end.
    void loaderRefusesWhatIsNotAFile_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("link to a device") << false;
    }

    void loaderRefusesWhatIsNotAFile()
    {
        QFETCH(bool, fifo);
        TempWorkDir dir;
        if (fifo)
            QCOMPARE(::mkfifo("settings", 0600), 0);
        else
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), QStringLiteral("settings")));
        OutputCapture capture;
        std::packaged_task<bool()> load([] { return load_settings_from_file().has_value(); });
        std::future<bool> loaded = load.get_future();
        std::thread reader(std::move(load));
        const bool in_time = loaded.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        if (!in_time) {
            // Lets a reader blocked on the FIFO go on, so the test fails instead of hanging.
            const int writer = ::open("settings", O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
        }
        reader.join();
        QVERIFY(in_time);
        QVERIFY(!loaded.get());
        QCOMPARE(capture.text(), QByteArray("Error reading settings: it is not a regular file.\n"));
    }

    // Where the folder does not let us create the file beside it, the file is rewritten in place.
    void writeGoesThroughAReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::newRow("writable folder: replaced") << true;
        QTest::newRow("read-only folder: written in place") << false;
    }

    void writeGoesThroughAReadOnlyFolder()
    {
        QFETCH(bool, folderWritable);
        TempWorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("folder")));
        const QString path = QStringLiteral("folder/settings");
        QVERIFY(write_settings_file(ProcessingSettings(), path));
        const auto inode = [&path] {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const ino_t before = inode();

        const QFileDevice::Permissions folder_permissions = QFile::permissions(QStringLiteral("folder"));
        if (!folderWritable)
            QVERIFY(QFile::setPermissions(QStringLiteral("folder"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        bool written = false;
        bool creation_refused = false;
        {
            const WithoutAccessOverride as_plain_user;
            QFile probe(QStringLiteral("folder/probe"));
            creation_refused = !probe.open(QIODevice::WriteOnly);
            written = write_settings_file(sample_settings(), path);
        }
        QFile::remove(QStringLiteral("folder/probe"));
        QFile::setPermissions(QStringLiteral("folder"), folder_permissions);
        if (creation_refused != !folderWritable)
            QSKIP("the folder's mode cannot be made to refuse file creation here");

        QVERIFY(written);
        QCOMPARE(dir.readFile(path), golden_with(two_places_block));
        QCOMPARE(inode() == before, !folderWritable);
        QCOMPARE(QDir(QStringLiteral("folder")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings")});
    }

    void writtenFileReadsBack()
    {
        TempWorkDir dir;
        QVERIFY(write_settings_file(sample_settings()));
        const auto document = load_settings_from_file();
        QVERIFY(document);
        const auto &general = (*document)["general"];
        QCOMPARE(general["saving"]["saving_folder_path"].get<std::string>(),
                 sample_settings().general.saving.saving_folder_path.toStdString());
        QCOMPARE(general["horizontal_flip"]["current_text"].get<std::string>(), std::string("Случайно"));
        QCOMPARE(general["add_watermark"]["coordinates"].dump(), std::string("[[120,45],[0,7]]"));
        std::vector<std::string> keys;
        for (const auto &[key, value] : general.items())
            keys.push_back(key);
        QCOMPARE(keys, (std::vector<std::string>{"saving", "brightness", "contrast", "sharpness",
                                                 "horizontal_flip", "add_grid", "add_noise", "add_watermark"}));
    }
};

QTEST_GUILESS_MAIN(TestSettingsTemplate)
#include "test_settings_template.moc"
