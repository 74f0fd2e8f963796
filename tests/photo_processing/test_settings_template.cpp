/*
 * Checks how the settings record is written to disk and read back, against text laid out by hand.
 * sample_settings() supplies a record and golden_with() its expected bytes; the tests compare
 * these with settings_file_bytes(), with the file write_settings_file() leaves and with what
 * load_settings_from_file() returns, where the watermark places come apart from the JSON document.
 * Other helpers create awkward file-system situations, bound to a scope or a thread, and read
 * inodes, change times and memory figures to tell a replaced file from one left alone. File tests
 * work inside a TempWorkDir through relative paths, and a situation the account or kernel does not
 * allow makes the test skip.
 */
#include "photo_processing/settings_template.h"

#include "output_capture.h"
#include "test_support.h"

#include <nlohmann/json.hpp>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>

#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

using test_support::OutputCapture;
using test_support::TempWorkDir;
using Json = nlohmann::ordered_json;

namespace {

// Joins the lines with CRLF and puts none after the last, so {"a", "b"} gives a, CR, LF, b. The
// golden text therefore ends at its closing brace.
QByteArray crlf_lines(std::initializer_list<const char *> lines)
{
    QByteArray text;
    for (const char *line : lines) {
        // Emptiness stands for "first line", so a list must not begin with an empty string: its
        // line break would be lost.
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
    // The order is status, max, min: the golden text has 12 as max and -7 as min.
    g.brightness = {true, 12, -7};
    g.contrast = {false, 0, 0};
    // Here max is below min, and the golden text keeps both as given: the writer must neither swap
    // nor clamp them.
    g.sharpness = {true, -20, 20};
    g.horizontal_flip.current_text = flip_random.toString();
    g.add_grid = {true, 50, 1, QStringLiteral("black")};
    g.add_noise = {false, 5, 2};
    g.add_watermark.status = true;
    g.add_watermark.watermark_path = QStringLiteral("/home/user/знак.png");
    // These two points are the ones two_places_block spells out; change both together.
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

// Starts with its own indentation and ends with the comma but no line break, because the
// "@places@" line in the template stands at column zero and keeps its own CRLF.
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
    // Works on the calling thread alone. If either system call fails, m_changed stays false and
    // nothing is restored later.
    WithoutAccessOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // The permitted set is left as it was. That is what lets the destructor raise the two bits
        // again; a capability gone from the permitted set could not be regained.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_changed = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }

    // Has to run on the thread that ran the constructor, as a local object does, because capset
    // changes the caller's own capabilities.
    ~WithoutAccessOverride()
    {
        if (m_changed)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

    // A copy would restore the saved capabilities at its own end, while the original still counts
    // on them being dropped.
    WithoutAccessOverride(const WithoutAccessOverride &) = delete;
    WithoutAccessOverride &operator=(const WithoutAccessOverride &) = delete;

private:
    // Process id 0 means the calling thread. Version 3 of this interface passes 64 capability bits
    // as two 32-bit structures, hence the arrays of two; both bits dropped here lie in the first.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_changed = false;
};

// The whole file for sample_settings(), with `places` as its coordinates member.
QByteArray golden_with(const QByteArray &places)
{
    // replace() changes its object in place, so it works on a copy and the shared template keeps
    // its placeholder.
    return QByteArray(golden_template).replace("@places@", places);
}

// The coordinates member for `places` laid out by hand, as two_places_block is.
QByteArray places_block(const WatermarkPlaces &places)
{
    // Expects at least one place. With none, the bracket would close on a line of its own, while
    // the format writes an empty list as "[]," on one line.
    QByteArray block = "            \"coordinates\": [";
    for (qsizetype i = 0; i < places.size(); ++i) {
        // The comma goes before every place but the first, so none follows the last one.
        block += i ? ",\r\n" : "\r\n";
        block += "                [\r\n                    " + QByteArray::number(places[i].x()) + ",\r\n                    "
                 + QByteArray::number(places[i].y()) + "\r\n                ]";
    }
    return block + "\r\n            ],";
}

// Gives a repeatable list in which no two places are equal, since y runs 0, -1, -2 and so on. The
// x values jump about and vary in digit count, so the records of the places differ in length.
WatermarkPlaces many_places(int count)
{
    WatermarkPlaces places;
    // For i = 13 the product is 102947, so the place is (2944, -13). The product needs 64 bits:
    // near i = 299999, which the memory test reaches, it is about 2.38 thousand million, beyond
    // int.
    for (int i = 0; i < count; ++i)
        places.append(QPoint(int(qint64(i) * 7919 % 100003), -i));
    return places;
}

// Tells whether the same node still stands at a path. The device number is not part of it, so
// compare nodes of one file system only.
struct NodeId
{
    // Zeros stand for a path that could not be examined. Two such results compare equal, so the
    // node must be known to exist when the first one is taken.
    mode_t type = 0;
    ino_t inode = 0;
    bool operator==(const NodeId &) const = default;
};

// The node at `path` itself, links not followed.
NodeId node_at(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The mask keeps the kind of node and drops the permission bits, so a change of mode alone
    // does not count as another node.
    return {info.st_mode & S_IFMT, info.st_ino};
}

// The file's identity and last change: a rewrite, in place or by a renamed new file, changes one.
struct FileStamp
{
    ino_t inode = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    // A size of -1 keeps a failed stat apart from a real empty file, whose size is 0.
    off_t size = -1;
    bool operator==(const FileStamp &) const = default;
};

// Follows links, unlike node_at(), so for a link it describes the file behind it.
FileStamp stamp_of(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec, info.st_size};
}

// A figure of /proc/self/status in KiB ("VmRSS:" resident now, "VmHWM:" peak resident), or -1.
qint64 memory_kib(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The key includes its colon. From "VmRSS:", a tab, spaces and "1234 kB", cutting off the
        // key and trimming leaves "1234 kB", and the first word gives 1234.
        if (line.startsWith(key))
            return line.mid(qsizetype(qstrlen(key))).trimmed().split(' ').first().toLongLong();
    }
    // Reached when no line starts with the key; callers treat it like a file that cannot be
    // opened.
    return -1;
}

// Starts the peak resident figure afresh from what is resident now.
bool reset_peak_memory()
{
    // Writing 5 here makes the kernel set the peak resident size back to the current one. The
    // digit waits in QFile's buffer and goes out when `clear` is closed on return, before the
    // caller starts its measured work.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Takes from this thread, for the rest of its life, root's power to ignore file modes, so that
// modes refuse it as they refuse a plain user (Qt's own access checks included). Changes nothing
// for a plain user.
bool drop_access_override_for_good()
{
    // Unlike WithoutAccessOverride there is no way back, so call it only on a thread that is about
    // to end. save_in() starts one for each attempt.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2]{};
    if (::syscall(SYS_capget, &header, caps) != 0)
        return false;
    const __u32 override_bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    caps[0].effective &= ~override_bits;
    // access(2) judges a caller whose real user is root by the permitted set, not the effective
    // one. Clearing the effective bits alone would still let such a check answer that a read-only
    // file is writable.
    caps[0].permitted &= ~override_bits;
    caps[0].inheritable &= ~override_bits;
    // For a plain user the reduced sets are no larger than the present ones, so this succeeds as
    // well and the test goes on.
    return ::syscall(SYS_capset, &header, caps) == 0;
}

// What a save gave in a situation made for it.
struct SaveAttempt
{
    // When this is not empty no save was tried, and the members below keep their defaults.
    QString skipped; // why the situation cannot be made here
    bool saved = false;
    QString error;
    // Empty as well when the target is missing or is a folder or a FIFO, which are not read.
    QByteArray left; // the file afterwards, when it is one
};

// Lets writes beyond `bytes` fail for this process while it lives, as on a full disk.
class FileSizeLimit
{
public:
    // The limit and the signal setting belong to the whole process, so other threads are bound by
    // them too. Keep the object's life down to the one save under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write fails with EFBIG and the code under test can report it.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A plain user may raise that again up to the hard one,
        // but could never undo a lowered hard limit.
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The old limit comes back before the old signal action. In the reverse order a write between
    // the two steps could still kill the process.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
};

// Makes `situation` on a thread of its own, which may take a mount namespace of its own or drop
// root's powers for good, and saves sample_settings() there over an older file where one fits.
SaveAttempt save_in(const QString &situation, const QByteArray &old)
{
    // The thread fills this by reference. It is joined before the function returns, so neither
    // this nor the parameters can vanish under it.
    SaveAttempt attempt;
    // On Linux both unshare(CLONE_NEWNS) and capset act on the calling thread alone. Ending the
    // thread thus undoes the mounts and the dropped powers, and the test's main thread never has
    // them.
    std::thread([&] {
        QString target = QStringLiteral("settings");
        // Writes to whatever `target` names at the time of the call, so a branch that uses another
        // path has to set it first.
        const auto write_old = [&] {
            QFile file(target);
            return file.open(QIODevice::WriteOnly) && file.write(old) == old.size();
        };
        // Filled by one branch only. As an optional it can be lifted right after the save instead
        // of lasting until the thread ends.
        std::optional<FileSizeLimit> limit;
        if (situation == QLatin1String("read-only folder")) {
            QDir().mkdir(QStringLiteral("locked"));
            // The owner may list and enter the folder but not create anything in it. No older file
            // is put there, so writing in place is no way out either.
            QFile::setPermissions(QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            target = QStringLiteral("locked/settings");
            if (!drop_access_override_for_good())
                attempt.skipped = QStringLiteral("root's powers cannot be dropped here");
        } else if (situation == QLatin1String("read-only file")) {
            // The old content and the file's mode come first: once the powers are dropped, opening
            // the read-only file for writing is refused.
            write_old();
            // The folder around the file stays writable, so a new file could be renamed over this
            // one. The expected answer is a refusal all the same.
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
            if (!drop_access_override_for_good())
                attempt.skipped = QStringLiteral("root's powers cannot be dropped here");
        } else if (situation == QLatin1String("folder")) {
            QDir().mkdir(target);
        } else if (situation == QLatin1String("FIFO")) {
            ::mkfifo("settings", 0600);
        } else if (situation == QLatin1String("full disk") || situation == QLatin1String("read-only file system")) {
            // A tiny file system, seen by this thread alone and gone with it.
            const QByteArray disk = QFile::encodeName(QDir::current().absoluteFilePath(QStringLiteral("disk")));
            QDir().mkdir(QStringLiteral("disk"));
            // The order matters. The thread first gets its own mount namespace, then marks all
            // mounts private, as a shared mount would pass the new file system back to the rest of
            // the system. The tmpfs is mounted last. Without the needed privilege one of the calls
            // fails and the attempt counts as skipped.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                || ::mount("tmpfs", disk.constData(), "tmpfs", 0, "size=64k") != 0) {
                attempt.skipped = QStringLiteral("a file system of the test's own cannot be mounted here");
                return;
            }
            target = QStringLiteral("disk/settings");
            // Must come before the disk is filled or made read-only, as there would be no way to
            // write it afterwards.
            write_old();
            if (situation == QLatin1String("full disk")) {
                QFile filler(QStringLiteral("disk/filler"));
                // Unbuffered, so that write() itself reports the lack of space. With a buffer it
                // would go on accepting blocks that never reach the disk.
                filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
                const QByteArray block(4096, 'x');
                // Ends at the first block that is refused or cut short. The 64 KiB size allows
                // sixteen blocks of 4096 bytes at most, and the old file takes some of that room.
                while (filler.write(block) == block.size()) {
                }
            } else if (::mount("tmpfs", disk.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") != 0) {
                attempt.skipped = QStringLiteral("the file system cannot be made read-only here");
            }
        } else if (situation == QLatin1String("file too large")) {
            write_old();
            // The older file of a few bytes is already in place, and the sample record is longer
            // than 1024 bytes, so the save itself runs into the limit.
            limit.emplace(1024);
        } else if (situation == QLatin1String("missing folder")) {
            target = QStringLiteral("missing/settings");
        } else if (situation == QLatin1String("dangling link")) {
            // "settings" becomes a link to a file in a folder that does not exist, so the save can
            // neither open that file nor create it.
            QFile::link(QStringLiteral("missing/settings"), target);
        } else if (situation == QLatin1String("name too long")) {
            // File names on common Linux file systems end at 255 bytes, so 300 letters give
            // ENAMETOOLONG.
            target = QString(300, u'x');
        }
        // Saving in a situation that was not fully made would give an answer to some other
        // question.
        if (!attempt.skipped.isEmpty())
            return;
        attempt.saved = write_settings_file(sample_settings(), target, &attempt.error);
        limit.reset();
        // The file is read here, on this thread, because a mounted test disk is visible nowhere
        // else. isFile() is false for a FIFO, which matters: opening one for reading would wait
        // for a writer.
        if (QFileInfo(target).isFile()) {
            QFile file(target);
            if (file.open(QIODevice::ReadOnly))
                attempt.left = file.readAll();
        }
    }).join();
    return attempt;
}

} // namespace

// Qt Test runs each test slot once per row of the slot with the same name and "_data" added. A
// skip or a failed check returns from the slot and so ends that row only; a TempWorkDir made
// inside the slot gives the next row a fresh folder.
class TestSettingsTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileBytesMatchTheFormat_data()
    {
        QTest::addColumn<WatermarkPlaces>("places");
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("two places") << WatermarkPlaces{QPoint(120, 45), QPoint(0, 7)} << two_places_block;
        // A single place shows that no comma is written after the last entry.
        QTest::newRow("one place") << WatermarkPlaces{QPoint(3, 99999)}
                                   << crlf_lines({"            \"coordinates\": [",
                                                  "                [",
                                                  "                    3,",
                                                  "                    99999",
                                                  "                ]",
                                                  "            ],"});
        // An empty list stays on one line, unlike a filled one.
        QTest::newRow("no places") << WatermarkPlaces{} << QByteArray("            \"coordinates\": [],");
    }

    void fileBytesMatchTheFormat()
    {
        QFETCH(WatermarkPlaces, places);
        QFETCH(QByteArray, block);
        // Only the places change from row to row, so the rest of the golden text applies to all
        // rows.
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
        // Saving equal settings a second time must leave the same bytes, whether or not the file
        // is touched.
        QVERIFY(write_settings_file(sample_settings()));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), first);
    }

    void failedWriteKeepsThePreviousFile()
    {
        TempWorkDir dir;
        // This good file lies outside the blocked folder; the failed save below must not change
        // it.
        QVERIFY(write_settings_file(sample_settings()));
        // A folder cannot be renamed over, so the commit fails after the data was written.
        QVERIFY(QDir().mkpath(QStringLiteral("blocked/settings/inner")));
        QString error;
        QVERIFY(!write_settings_file(ProcessingSettings(), QStringLiteral("blocked/settings"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(QStringLiteral("blocked/settings")).isDir());
        QCOMPARE(dir.readFile(QStringLiteral("settings")), golden_with(two_places_block));
        // Looks for a leftover temporary file, hidden ones included. The folder "settings" is not
        // listed, as the filter asks for files only.
        QCOMPARE(QDir(QStringLiteral("blocked")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void loaderAnswers_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("returned");
        QTest::addColumn<QByteArray>("printed");
        // Compared byte for byte, spelling and line end included, so it has to follow what the
        // loader prints.
        const QByteArray bad = "Error readuing settings. Check the file format.\n";
        // This row and the next two show that any well-formed JSON is returned, even null or a
        // record without its keys. The loader does not judge the shape.
        QTest::newRow("empty object") << QByteArray("{}") << true << QByteArray();
        QTest::newRow("null") << QByteArray("null") << true << QByteArray();
        QTest::newRow("lacks keys") << QByteArray("{\"general\": {\"saving\": {}}}\r\n") << true << QByteArray();
        QTest::newRow("empty file") << QByteArray() << false << bad;
        QTest::newRow("only whitespace") << QByteArray(" \r\n\t") << false << bad;
        QTest::newRow("cut short") << QByteArray("{\"general\": {\"saving\": {") << false << bad;
        QTest::newRow("trailing text") << QByteArray("{} x") << false << bad;
        QTest::newRow("two documents") << QByteArray("{}{}") << false << bad;
        // The mark is valid UTF-8, so the answer is the message about the format and not the one
        // about encoding.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF{}") << false << bad;
        const QByteArray not_utf8 = "Error reading settings: the file is not UTF-8 text.\n";
        QTest::newRow("not UTF-8") << QByteArray("{\"a\": \"\xFF\"}") << false << not_utf8;
        // C0 AF is a two-byte form of "/", which UTF-8 allows in one byte only. In the rows below,
        // ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000, one past the last code
        // point.
        QTest::newRow("overlong UTF-8") << QByteArray("{\"a\": \"\xC0\xAF\"}") << false << not_utf8;
        QTest::newRow("UTF-8 surrogate") << QByteArray("{\"a\": \"\xED\xA0\x80\"}") << false << not_utf8;
        QTest::newRow("UTF-8 beyond U+10FFFF") << QByteArray("{\"a\": \"\xF4\x90\x80\x80\"}") << false << not_utf8;
        // The first two bytes of a three-byte character, after a complete document.
        QTest::newRow("UTF-8 cut at the end") << QByteArray("{}\xE2\x82") << false << not_utf8;
        // Both faults are present and the syntax error comes first in the file, yet the encoding
        // is what gets reported.
        QTest::newRow("not UTF-8 after bad syntax") << QByteArray("{,} \xFF") << false << not_utf8;
        QTest::newRow("four-byte UTF-8") << QByteArray("{\"a\": \"\xF0\x9F\x93\xB7\"}") << true << QByteArray();
        // Puts the list at general.add_watermark.coordinates and closes the groups. Places are
        // read straight from the bytes, so these rows hold that reading to the strictness of JSON.
        const auto places = [](const char *list) {
            return QByteArray("{\"general\": {\"add_watermark\": {\"coordinates\": ") + list + "}}}";
        };
        QTest::newRow("places with a leading zero") << places("[[01, 2]]") << false << bad;
        QTest::newRow("places with a trailing comma") << places("[[1, 2],]") << false << bad;
        QTest::newRow("places cut short") << places("[[1, 2], [3") << false << bad;
        QTest::newRow("places without a comma") << places("[[1 2]]") << false << bad;
        QTest::newRow("places with a plus sign") << places("[[+1, 2]]") << false << bad;
        QTest::newRow("places followed by garbage") << places("[[1, 2]] x") << false << bad;
        // The list is complete here, but the three objects around it are never closed.
        QTest::newRow("places, then the file ends") << QByteArray("{\"general\": {\"add_watermark\": {\"coordinates\": [[1, 2]]")
                                                    << false << bad;
        // A number that is no int is still good JSON: the document is returned and nothing is
        // printed. Only the places cannot be had as points.
        QTest::newRow("places with a real") << places("[[1.5, 2]]") << true << QByteArray();
        QTest::newRow("places beyond int") << places("[[99999999999, 2]]") << true << QByteArray();
        // The length is given because construction from a plain C string would stop at the NUL and
        // test a good document. It is 8 bytes of JSON, the NUL and 7 letters.
        QTest::newRow("NUL and text after the document") << QByteArray("{\"a\": 1}\0garbage", 16) << false << bad;
        QTest::newRow("NUL after the document") << QByteArray("{}\0", 3) << false << bad;
        // Too large for a double, whose top value is about 1.8e308, while 1e300 in the last row
        // fits.
        QTest::newRow("number out of range") << QByteArray("{\"a\": 1e400}") << false << bad;
        // The file holds the six ASCII characters of the escape, so its bytes are valid UTF-8 and
        // the fault is left to the JSON reading.
        QTest::newRow("lone surrogate") << QByteArray("{\"a\": \"\\ud800\"}") << false << bad;
        // The thirty-digit number and the one just below the 64-bit minimum fit no integer type,
        // but a double can hold them approximately, so they are accepted.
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
        // The output is compared first, so that a wrong answer shows up with the message the
        // loader gave.
        QCOMPARE(capture.text(), printed);
        QCOMPARE(document.has_value(), returned);
    }

    void loaderReportsMissingFileAndFolder()
    {
        TempWorkDir dir;
        {
            // The inner block ends this capture before the next begins, so each compares the
            // output of one load.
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
        if (fifo) {
            QCOMPARE(::mkfifo("settings", 0600), 0);
        } else {
            // The null device's numbers, on a node of our own.
            if (::mknod("device", S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("device nodes can only be made by root");
            QVERIFY(QFile::link(QStringLiteral("device"), QStringLiteral("settings")));
        }
        OutputCapture capture;
        // The load runs on a thread of its own because a loader that opened the FIFO would block.
        // The future must be taken before the task is moved into the thread.
        std::packaged_task<bool()> load([] { return load_settings_from_file().has_value(); });
        std::future<bool> loaded = load.get_future();
        std::thread reader(std::move(load));
        // A hang guard: the refusal takes a millisecond or so.
        const bool in_time = loaded.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        if (!in_time) {
            // Lets a reader blocked on the FIFO go on, so the test fails instead of hanging.
            const int writer = ::open("settings", O_WRONLY | O_NONBLOCK);
            // Opening without blocking fails at once if nobody is reading. If the loader does wait
            // there, the open releases it, and closing gives it end of file.
            if (writer >= 0)
                ::close(writer);
        }
        // Joined before any check: a failed check returns from the slot, and destroying a thread
        // that is still joinable ends the whole program.
        reader.join();
        QVERIFY(in_time);
        QVERIFY(!loaded.get());
        QCOMPARE(capture.text(), QByteArray("Error reading settings: it is not a regular file.\n"));
    }

    // Where the folder does not let us create the file beside it, the file is rewritten in place;
    // a change after the places then finds the shared part emptied, and lays the record out again.
    void writeGoesThroughAReadOnlyFolder_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("lateChange");
        QTest::newRow("writable folder: replaced") << true << false;
        QTest::newRow("read-only folder: written in place") << false << false;
        QTest::newRow("writable folder, change after the places: replaced") << true << true;
        QTest::newRow("read-only folder, change after the places: written in place") << false << true;
    }

    void writeGoesThroughAReadOnlyFolder()
    {
        QFETCH(bool, folderWritable);
        QFETCH(bool, lateChange);
        TempWorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("folder")));
        const QString path = QStringLiteral("folder/settings");
        ProcessingSettings settings = sample_settings();
        // The file first gets the full record of many places, then one member after them changes.
        // The old and the new bytes are thus alike for megabytes and differ near the end.
        if (lateChange) {
            settings.general.add_watermark.coordinates = many_places(40000);
            QVERIFY(write_settings_file(settings, path));
            settings.general.add_watermark.change_watermark_size.min = 7;
        } else {
            // The default settings give a file that differs from the record saved below, so the
            // save has something to write.
            QVERIFY(write_settings_file(ProcessingSettings(), path));
        }
        // Gives 0 when the file cannot be examined.
        const auto inode = [&path] {
            struct stat info {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        const ino_t before = inode();

        // Kept so that the folder can be opened up again; otherwise a plain user could not clear
        // it away.
        const QFileDevice::Permissions folder_permissions = QFile::permissions(QStringLiteral("folder"));
        if (!folderWritable)
            QVERIFY(QFile::setPermissions(QStringLiteral("folder"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        bool written = false;
        bool creation_refused = false;
        {
            // The capabilities are dropped for this block only. The probe and the save run under
            // the same conditions, and the cleanup after the block has root's powers back.
            const WithoutAccessOverride as_plain_user;
            QFile probe(QStringLiteral("folder/probe"));
            // Finds out whether the mode really stops file creation here, which it may not, for
            // example if the capabilities could not be dropped.
            creation_refused = !probe.open(QIODevice::WriteOnly);
            written = write_settings_file(settings, path);
        }
        QFile::remove(QStringLiteral("folder/probe"));
        QFile::setPermissions(QStringLiteral("folder"), folder_permissions);
        // Skips unless creation was refused exactly when the folder was meant to be read-only. The
        // checks wait until after the cleanup, since a failed one would return and leave the
        // folder locked.
        if (creation_refused != !folderWritable)
            QSKIP("the folder's mode cannot be made to refuse file creation here");

        QVERIFY(written);
        QCOMPARE(dir.readFile(path), settings_file_bytes(settings));
        if (!lateChange)
            QCOMPARE(dir.readFile(path), golden_with(two_places_block));
        // Rewriting in place keeps the inode. A replacement is a new file created while the old
        // one still exists, so it cannot have the same inode.
        QCOMPARE(inode() == before, !folderWritable);
        // Neither the probe nor a temporary file may remain.
        QCOMPARE(QDir(QStringLiteral("folder")).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings")});
    }

    // Places come straight from the bytes; the result must be what the general JSON reading gives.
    void placesAreReadAsTheDocumentHoldsThem_data()
    {
        QTest::addColumn<QByteArray>("content");
        const auto row = [](const char *name, const QByteArray &content) { QTest::newRow(name) << content; };
        // Wraps the given members in the two groups that lead to the places, so a row shows just
        // the part that matters.
        const auto in_watermark = [](const char *members) {
            return QByteArray("{\"general\": {\"add_watermark\": {") + members + "}}}";
        };
        row("as written", settings_file_bytes(sample_settings()));
        // The lambda is called on the spot to build the content from a changed copy of the sample.
        row("no places as written", [] {
            ProcessingSettings settings = sample_settings();
            settings.general.add_watermark.coordinates.clear();
            return settings_file_bytes(settings);
        }());
        row("compact", in_watermark(R"("coordinates":[[1,2],[3,4]])"));
        // JSON allows spaces, tabs and line breaks around any bracket, comma or colon, so the
        // places cannot be found by the writer's own layout.
        row("spaced", in_watermark("\"coordinates\" :\t[ \r\n[ 1 ,\n2 ] ,[3,4]\r\n]  "));
        row("empty list", in_watermark(R"("coordinates": [ ])"));
        row("empty text", in_watermark(R"("coordinates": "")"));
        // The two ends of int, which must pass; the next two rows go one beyond each end.
        row("limits of int", in_watermark(R"("coordinates": [[2147483647, -2147483648], [-0, 0]])"));
        row("beyond int", in_watermark(R"("coordinates": [[2147483648, 0]])"));
        row("below int", in_watermark(R"("coordinates": [[0, -2147483649]])"));
        // The unfit number follows a good place, so the outcome for the whole list depends on its
        // last entry. 1.0 is a real to JSON even though its value is whole.
        row("a real", in_watermark(R"("coordinates": [[1, 2], [1.0, 2]])"));
        row("an exponent", in_watermark(R"("coordinates": [[1e2, 2]])"));
        row("three numbers", in_watermark(R"("coordinates": [[1, 2, 3]])"));
        row("a flat list", in_watermark(R"("coordinates": [1, 2])"));
        row("an object", in_watermark(R"("coordinates": {"x": 1})"));
        row("null", in_watermark(R"("coordinates": null)"));
        row("a text", in_watermark(R"("coordinates": "1,2")"));
        // The parser keeps the later value of a repeated key, so [[5, 6]] counts here.
        row("the later of two lists", in_watermark(R"("coordinates": [[1, 2]], "status": true, "coordinates": [[5, 6]])"));
        row("a list, then a text", in_watermark(R"("coordinates": [[1, 2]], "coordinates": "x")"));
        // The later group replaces the earlier one as a whole and is not merged with it. The
        // result therefore has no places, although the first group lists some.
        row("two watermark groups", QByteArray(R"({"general": {"add_watermark": {"coordinates": [[1, 2]]},)"
                                               R"( "add_watermark": {"status": true}}})"));
        row("two general groups", QByteArray(R"({"general": {"add_watermark": {"coordinates": [[1, 2]]}},)"
                                             R"( "general": {"add_watermark": {"coordinates": [[3, 4]]}}})"));
        row("escaped key", in_watermark(R"("coordin\u0061tes": [[7, 8]])"));
        row("a list, then the same key escaped", in_watermark(R"("coordinates": [[1, 2]], "coordin\u0061tes": [[3, 4]])"));
        row("escaped group", QByteArray(R"({"general": {"add_w\u0061termark": {"coordinates": [[7, 8]]}}})"));
        // The text holds what looks like the key and a list, and ends in an escaped backslash. The
        // quote after that pair closes the text; taken as escaped, it would hide the real key that
        // follows.
        row("the key in a text",
            in_watermark("\"watermark_path\": \"\\\"coordinates\\\": [[9, 9]] \\\\\", \"coordinates\": [[1, 2]]"));
        // Here the key stands at the top, directly in "general", inside a list and one group too
        // deep. None of these is general.add_watermark.coordinates, so all stay in the document.
        row("elsewhere only", QByteArray(R"({"coordinates": [[1, 2]], "general": {"coordinates": [[3, 4]],)"
                                         R"( "add_watermark": [{"coordinates": [[5, 6]]}], "x": {"add_watermark": {"coordinates": [[7, 8]]}}}})"));
        row("general a list", QByteArray(R"({"general": [{"add_watermark": {"coordinates": [[1, 2]]}}]})"));
        row("top level a list", QByteArray(R"([{"general": {"add_watermark": {"coordinates": [[1, 2]]}}}])"));
    }

    void placesAreReadAsTheDocumentHoldsThem()
    {
        QFETCH(QByteArray, content);
        TempWorkDir dir;
        dir.writeFile(QStringLiteral("settings"), content);
        OutputCapture capture;
        const std::optional<StoredSettings> loaded = load_settings_from_file();
        QCOMPARE(capture.text(), QByteArray());
        QVERIFY(loaded);
        // The yardstick: the library parses the whole text, and the StoredSettings constructor
        // then takes the places out of the finished document.
        const StoredSettings expected(Json::parse(content.constBegin(), content.constEnd()));
        QCOMPARE(loaded->places, expected.places);
        // The document keeps its members in order, so comparing the dumps checks order and values
        // at once, and that the places were removed in both.
        QCOMPARE(loaded->document->dump(), expected.document->dump());
    }

    // A document parsed elsewhere gives up its places by the same rules.
    void placesAreTakenOutOfAParsedDocument()
    {
        // The list leaves the document and its neighbour "status" stays.
        const StoredSettings list(Json::parse(R"({"general": {"add_watermark": {"status": true, "coordinates": [[1, 2], [-3, 4]]}}})"));
        QCOMPARE(list.places, std::optional<WatermarkPlaces>(WatermarkPlaces{QPoint(1, 2), QPoint(-3, 4)}));
        QCOMPARE(list.document->dump(), std::string(R"({"general":{"add_watermark":{"status":true}}})"));
        // The cases below tell two results apart: an empty text, a missing key or a top level that
        // is no object gives an empty list, while a list with an unfit number gives no list at
        // all.
        QCOMPARE(StoredSettings(Json::parse(R"({"general": {"add_watermark": {"coordinates": ""}}})")).places,
                 std::optional<WatermarkPlaces>(WatermarkPlaces()));
        QCOMPARE(StoredSettings(Json::parse(R"({"general": {"add_watermark": {"coordinates": [[1.5, 2]]}}})")).places,
                 std::optional<WatermarkPlaces>());
        QCOMPARE(StoredSettings(Json::parse(R"({"general": {}})")).places, std::optional<WatermarkPlaces>(WatermarkPlaces()));
        QCOMPARE(StoredSettings(Json::parse("[]")).places, std::optional<WatermarkPlaces>(WatermarkPlaces()));
    }

    void largeFileIsWrittenWholeAndReadBack()
    {
        TempWorkDir dir;
        ProcessingSettings settings = sample_settings();
        // About 3.5 MB: the bytes go out in several chunks.
        settings.general.add_watermark.coordinates = many_places(40000);
        QVERIFY(write_settings_file(settings));
        const QByteArray written = dir.readFile(QStringLiteral("settings"));
        QVERIFY(written.size() > 3 * 1024 * 1024);
        // places_block() lays the list out independently of the writer, so a fault shared by the
        // file and settings_file_bytes() would still show.
        QCOMPARE(written, golden_with(places_block(settings.general.add_watermark.coordinates)));
        QCOMPARE(written, settings_file_bytes(settings));

        const std::optional<StoredSettings> stored = load_settings_from_file();
        QVERIFY(stored);
        QCOMPARE(stored->places, std::optional<WatermarkPlaces>(settings.general.add_watermark.coordinates));
    }

    // A write that fails after the first chunks, as on a full disk, leaves the previous file whole,
    // whether the new file was begun with a copy of the part both share or not.
    void writeFailingPartWayKeepsThePreviousFile_data()
    {
        QTest::addColumn<bool>("lateChange");
        QTest::newRow("over a small file") << false;
        QTest::newRow("over the record with a change after the places") << true;
    }

    void writeFailingPartWayKeepsThePreviousFile()
    {
        QFETCH(bool, lateChange);
        TempWorkDir dir;
        ProcessingSettings large = sample_settings();
        large.general.add_watermark.coordinates = many_places(40000);
        // With the late change, the old file is the same large record but for one member after the
        // places. Otherwise it is the short sample.
        if (lateChange)
            QVERIFY(write_settings_file(large));
        else
            QVERIFY(write_settings_file(sample_settings()));
        const QByteArray old = dir.readFile(QStringLiteral("settings"));
        // Changed after the old file was written, so the new record differs from it in both rows
        // and there is something to write.
        large.general.add_watermark.change_watermark_size.min = 7;
        QString error;
        bool written = true;
        {
            // 1.5 MiB is less than half of the record, so the failure comes when much has already
            // been written. The block lifts the limit before the results are checked.
            const FileSizeLimit limit(1536 * 1024);
            written = write_settings_file(large, QStringLiteral("settings"), &error);
        }
        QVERIFY(!written);
        QCOMPARE(error, QStringLiteral("файл слишком большой"));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), old);
        // The partly written new file must be gone as well.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings")});
    }

    // Writing beside a node and renaming over it would turn a FIFO or a device into a file.
    void writeLeavesWhatIsNotAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("linked");
        QTest::newRow("link to a FIFO") << QStringLiteral("fifo") << true;
        QTest::newRow("FIFO") << QStringLiteral("fifo") << false;
        QTest::newRow("link to a character device") << QStringLiteral("device") << true;
        QTest::newRow("folder") << QStringLiteral("folder") << false;
        QTest::newRow("link to a folder") << QStringLiteral("folder") << true;
    }

    void writeLeavesWhatIsNotAFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, linked);
        TempWorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("private")));
        // With a link, the node goes into a folder of its own, so that a stray file beside the
        // node and one beside the link can be told apart.
        const QString node = linked ? QStringLiteral("private/node") : QStringLiteral("settings");
        const QByteArray native = QFile::encodeName(node);
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // The null device's numbers, on a node of our own.
            if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0)
                QSKIP("device nodes can only be made by root");
        } else {
            QVERIFY(QDir().mkdir(node));
        }
        if (linked)
            QVERIFY(QFile::link(node, QStringLiteral("settings")));
        // Without a link both identities describe the same node; with one, the link itself has to
        // survive as well as the node.
        const NodeId before = node_at(node);
        const NodeId link_before = node_at(QStringLiteral("settings"));

        QString error;
        QVERIFY(!write_settings_file(sample_settings(), QStringLiteral("settings"), &error));
        // The message names the path that was passed in, not the node behind the link.
        QCOMPARE(error, QStringLiteral("«settings» — не обычный файл"));
        QCOMPARE(node_at(node), before);
        QCOMPARE(node_at(QStringLiteral("settings")), link_before);
        // Nothing was written beside either of them.
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({QStringLiteral("private"), QStringLiteral("settings")}));
        // QDir lists FIFOs and devices only when asked for System entries, so without that flag
        // the node itself would be missing from the result.
        QCOMPARE(QDir(QStringLiteral("private")).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot),
                 linked ? QStringList{QStringLiteral("node")} : QStringList());
    }

    // The reason a failed save gives is what the user reads after "Не удалось сохранить настройки: ".
    void failedSaveSaysWhy_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("reason");
        const QString no_permission = QStringLiteral("нет прав на запись");
        const QString not_a_file = QStringLiteral("«settings» — не обычный файл");
        // The second value selects the branch in save_in(). A name unknown there would make no
        // situation at all, and the save would succeed and fail the test.
        QTest::newRow("read-only folder") << "read-only folder" << no_permission;
        QTest::newRow("read-only file") << "read-only file" << no_permission;
        QTest::newRow("folder at the file's place") << "folder" << not_a_file;
        QTest::newRow("FIFO at the file's place") << "FIFO" << not_a_file;
        QTest::newRow("full disk") << "full disk" << QStringLiteral("на диске нет места");
        QTest::newRow("read-only file system") << "read-only file system" << QStringLiteral("файловая система только для чтения");
        QTest::newRow("file too large") << "file too large" << QStringLiteral("файл слишком большой");
        const QString missing = QStringLiteral("нет такого файла или папки");
        QTest::newRow("missing folder") << "missing folder" << missing;
        QTest::newRow("link into a missing folder") << "dangling link" << missing;
        // Other causes keep the system's own words.
        QTest::newRow("name too long") << "name too long" << qt_error_string(ENAMETOOLONG);
    }

    void failedSaveSaysWhy()
    {
        QFETCH(QString, situation);
        QFETCH(QString, reason);
        TempWorkDir dir;
        const QByteArray old = "{\"general\": {}}";
        const SaveAttempt attempt = save_in(situation, old);
        // The folder may be locked; its contents go with the working folder.
        QFile::setPermissions(QStringLiteral("locked"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Comes after the folder is unlocked, because a skip returns at once and the working
        // folder must still be removable.
        if (!attempt.skipped.isEmpty())
            QSKIP(qPrintable(attempt.skipped));
        QVERIFY(!attempt.saved);
        QCOMPARE(attempt.error, reason);
        // Where an older file stood, it is kept whole.
        static const QStringList without_old_file = {QStringLiteral("read-only folder"), QStringLiteral("missing folder"),
                                                     QStringLiteral("folder"), QStringLiteral("FIFO"),
                                                     QStringLiteral("dangling link"), QStringLiteral("name too long")};
        // The other situations put `old` in place first, so an empty or changed content here means
        // that the failed save damaged it.
        if (!without_old_file.contains(situation))
            QCOMPARE(attempt.left, old);
        // The link must still be there and point to the same missing file.
        if (situation == QLatin1String("dangling link"))
            QCOMPARE(QFileInfo(QStringLiteral("settings")).symLinkTarget(), QDir::current().absoluteFilePath(QStringLiteral("missing/settings")));
    }

    // A file that holds exactly what the save would write is neither written nor replaced: with
    // many places a rewrite is hundreds of megabytes written and synced.
    void fileHoldingTheRecordIsLeftAlone_data()
    {
        QTest::addColumn<bool>("writtenBySave");
        QTest::newRow("written by an earlier save") << true;
        QTest::newRow("written by someone else") << false;
    }

    void fileHoldingTheRecordIsLeftAlone()
    {
        QFETCH(bool, writtenBySave);
        TempWorkDir dir;
        ProcessingSettings settings = sample_settings();
        settings.general.add_watermark.coordinates = many_places(40000); // several chunks
        if (writtenBySave)
            QVERIFY(write_settings_file(settings));
        else
            dir.writeFile(QStringLiteral("settings"), settings_file_bytes(settings));
        const FileStamp before = stamp_of(QStringLiteral("settings"));
        // A failed stat gives the same default stamp each time, so without this check two failures
        // would pass for an untouched file.
        QVERIFY(before.inode != 0);

        // Qt lists share their data when copied. Building this one afresh means the save cannot
        // recognise it by its storage and has to compare contents.
        ProcessingSettings rebuilt = sample_settings(); // equal, with a list of its own
        rebuilt.general.add_watermark.coordinates = many_places(40000);
        QString error;
        QVERIFY(write_settings_file(rebuilt, QStringLiteral("settings"), &error));
        QCOMPARE(error, QString());
        // Inode, time of change and size are all as before, which rules out both a rewrite in
        // place and a replacement.
        QCOMPARE(stamp_of(QStringLiteral("settings")), before);
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(settings));
        QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings")});
    }

    // Any difference, wherever it lies, has the file written whole again.
    void fileDifferingAnywhereIsRewritten_data()
    {
        QTest::addColumn<QByteArray>("stored");
        ProcessingSettings settings = sample_settings();
        settings.general.add_watermark.coordinates = many_places(40000);
        const QByteArray bytes = settings_file_bytes(settings);
        // Always yields a different byte: a space becomes a tab and anything else a space. The
        // length stays the same, so only the content can give the change away.
        const auto changed_at = [&bytes](qsizetype at) {
            QByteArray other = bytes;
            other[at] = other[at] == ' ' ? '\t' : ' ';
            return other;
        };
        QTest::newRow("first byte") << changed_at(0);
        // Offsets 1048575 and 1048576 lie on either side of the first mebibyte, where a comparison
        // made in blocks is most easily off by one.
        QTest::newRow("last byte of the first mebibyte") << changed_at(1024 * 1024 - 1);
        QTest::newRow("first byte of the second mebibyte") << changed_at(1024 * 1024);
        QTest::newRow("a byte in the third mebibyte") << changed_at(2 * 1024 * 1024 + 12345);
        // The last "max" belongs to change_watermark_size, which is written after the places.
        QTest::newRow("a byte after the places") << changed_at(bytes.lastIndexOf("\"max\""));
        QTest::newRow("last byte") << changed_at(bytes.size() - 1);
        // In this row and the next the stored file is a true beginning of the record, so every
        // byte it has matches and only its length is wrong.
        QTest::newRow("one byte short") << bytes.chopped(1);
        QTest::newRow("the first mebibyte only") << bytes.left(1024 * 1024);
        // The reverse case: the whole record is there with something after it, which must not
        // remain.
        QTest::newRow("one byte more") << bytes + ' ';
        QTest::newRow("twice as long") << bytes + bytes;
        QTest::newRow("longer by a mebibyte and a half") << bytes + QByteArray(1536 * 1024, ' ');
        QTest::newRow("empty") << QByteArray();
    }

    void fileDifferingAnywhereIsRewritten()
    {
        QFETCH(QByteArray, stored);
        TempWorkDir dir;
        dir.writeFile(QStringLiteral("settings"), stored);
        const FileStamp before = stamp_of(QStringLiteral("settings"));
        ProcessingSettings settings = sample_settings();
        settings.general.add_watermark.coordinates = many_places(40000);
        QVERIFY(write_settings_file(settings));
        QCOMPARE(dir.readFile(QStringLiteral("settings")), settings_file_bytes(settings));
        // A new inode shows that the file was replaced and not patched in place.
        QVERIFY(stamp_of(QStringLiteral("settings")).inode != before.inode);
    }

    // The bytes go to the file as they are laid out, and are compared with the old file as they
    // are laid out: the save never holds more than a few chunks, however large the record.
    void largeSaveHoldsLittleMemory_data()
    {
        QTest::addColumn<QString>("oldFile");
        QTest::newRow("no file yet") << QStringLiteral("none");
        QTest::newRow("the file holds the record") << QStringLiteral("same");
        QTest::newRow("the file differs after the places") << QStringLiteral("late change");
    }

    void largeSaveHoldsLittleMemory()
    {
        QFETCH(QString, oldFile);
        TempWorkDir dir;
        ProcessingSettings settings = sample_settings();
        settings.general.add_watermark.coordinates = many_places(300000);
        if (oldFile != QLatin1String("none"))
            QVERIFY(write_settings_file(settings));
        // The file keeps the earlier value, so it matches the new record up to a point behind all
        // the places.
        if (oldFile == QLatin1String("late change"))
            settings.general.add_watermark.change_watermark_size.min = 7;
        // Built before the measurement, so that its more than 25 MiB belong to the starting figure
        // and not to the save.
        const QByteArray expected = settings_file_bytes(settings);
        QVERIFY(expected.size() > 25 * 1024 * 1024);

        // Freed memory that was still resident would count in `before`, and the save could then
        // use it without raising the peak.
        release_freed_memory();
        const qint64 before = memory_kib("VmRSS:");
        // The current figure is read first and the peak then starts from about the same level, so
        // their difference is what the save adds.
        if (before < 0 || !reset_peak_memory())
            QSKIP("the kernel does not show this process's peak memory here");
        QVERIFY(write_settings_file(settings));
        const qint64 peak = memory_kib("VmHWM:");
        // The bound is 8 MiB against a file of more than 25 MiB, so holding the whole record once
        // would already fail.
        QVERIFY2(peak - before <= 8 * 1024,
                 qPrintable(QStringLiteral("%1 KiB held for a %2 KiB file").arg(peak - before).arg(expected.size() / 1024)));
        // Read back after the peak is taken, since this brings the whole file into memory.
        QCOMPARE(dir.readFile(QStringLiteral("settings")), expected);
    }

    // A link to a regular file stays a link; the file it names gets the bytes.
    void writeGoesThroughALinkToAFile()
    {
        TempWorkDir dir;
        QVERIFY(QDir().mkdir(QStringLiteral("elsewhere")));
        dir.writeFile(QStringLiteral("elsewhere/settings.json"), "{}");
        QVERIFY(QFile::link(QStringLiteral("elsewhere/settings.json"), QStringLiteral("settings")));
        // Taken without following the link, so it would change if the link were replaced by a
        // file.
        const NodeId link = node_at(QStringLiteral("settings"));
        QVERIFY(write_settings_file(sample_settings()));
        QCOMPARE(node_at(QStringLiteral("settings")), link);
        QCOMPARE(dir.readFile(QStringLiteral("elsewhere/settings.json")), golden_with(two_places_block));
    }

    void writtenFileReadsBack()
    {
        TempWorkDir dir;
        QVERIFY(write_settings_file(sample_settings()));
        const auto stored = load_settings_from_file();
        QVERIFY(stored);
        const auto &general = stored->document->at("general");
        // The folder path has characters that are escaped in the file, so this checks that they
        // come back unchanged.
        QCOMPARE(general["saving"]["saving_folder_path"].get<std::string>(),
                 sample_settings().general.saving.saving_folder_path.toStdString());
        QCOMPARE(general["horizontal_flip"]["current_text"].get<std::string>(), std::string("Случайно"));
        QCOMPARE(stored->places, std::optional<WatermarkPlaces>(sample_settings().general.add_watermark.coordinates));
        // The places are handed over in `places` alone; the document does not hold them a second
        // time.
        QVERIFY(!general["add_watermark"].contains("coordinates"));
        // The document keeps the order of the file, so this list is the order in which the groups
        // were written.
        std::vector<std::string> keys;
        for (const auto &[key, value] : general.items())
            keys.push_back(key);
        QCOMPARE(keys, (std::vector<std::string>{"saving", "brightness", "contrast", "sharpness",
                                                 "horizontal_flip", "add_grid", "add_noise", "add_watermark"}));
    }
};

// Runs the slots with a core application only, so no display is needed. The class is declared in a
// source file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestSettingsTemplate)
#include "test_settings_template.moc"
