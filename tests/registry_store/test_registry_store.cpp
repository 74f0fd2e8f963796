/*
 * Checks reading and writing of registry-like values that are kept in an INI file. Each test gets
 * its own temporary folder, and user_registry::set_root points the store at a file inside it
 * before any value is touched. The store prints its results and errors to standard output, so the
 * tests capture that output and compare the lines as well as the returned values. A successful
 * read prints nothing, while a write or a missing value prints one line.
 */
#include "registry_store/registry_store.h"
#include "registry_store/user_registry.h"

#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

using namespace test_support;

namespace {
const QString KEY = QStringLiteral("Software\\HalvekSoftware");
const QString MISSING_LINE = QStringLiteral("The key or value does not exist");
}

// Qt Test calls init and cleanup around each test function and around each data row, so no row
// sees a file left by another.
class TestRegistryStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempWorkDir> m_dir;

private Q_SLOTS:
    // The folder "profile" is not created here, so a first write has to create the folder as well
    // as the file.
    void init()
    {
        m_dir = std::make_unique<TempWorkDir>();
        user_registry::set_root(m_dir->filePath(QStringLiteral("profile/registry.ini")));
    }

    // Runs after a failed test too. The root is changed before the folder is deleted, so the store
    // is not left pointing into a removed folder.
    void cleanup()
    {
        user_registry::set_root(QString());
        m_dir.reset();
    }

    // Three calls give two lines: the miss and the write report, while the second read is silent.
    void firstStartReadsNothingThenWriteCreatesTheKey()
    {
        OutputCapture out;
        QCOMPARE(get_registry_value(KEY, QStringLiteral("user_id")), std::nullopt);
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("MTI3LjAuMC4x"));
        QCOMPARE(get_registry_value(KEY, QStringLiteral("user_id")), QStringLiteral("MTI3LjAuMC4x"));
        QCOMPARE(out.lines(), QStringList({MISSING_LINE, QStringLiteral("Successfully wrote value 'MTI3LjAuMC4x'")}));
    }

    // The write comes before the capture, so its own line is not counted. A missing value in a
    // known key and a wholly unknown key must give the same result and message.
    void keyWithoutTheValueReadsAsMissing()
    {
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("x"));
        OutputCapture out;
        QCOMPARE(get_registry_value(KEY, QStringLiteral("client_id")), std::nullopt);
        QCOMPARE(get_registry_value(QStringLiteral("Software\\Other"), QStringLiteral("user_id")), std::nullopt);
        QCOMPARE(out.lines(), QStringList({MISSING_LINE, MISSING_LINE}));
    }

    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty is not missing") << QString();
        QTest::newRow("base64 padding") << QStringLiteral("aXBfcmVxdWVzdF9mYWlsZWQ=");
        QTest::newRow("ini syntax") << QStringLiteral("a;b=c,d \"q\" [s] @x \\ / #");
        QTest::newRow("non-latin") << QStringLiteral("Обновление ✓");
    }

    // The has_value check stands apart from the comparison because a stored empty string must come
    // back as a value and not as nullopt.
    void valuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        write_registry_value(KEY, QStringLiteral("client_id"), value);
        OutputCapture out;
        const std::optional<QString> back = get_registry_value(KEY, QStringLiteral("client_id"));
        QVERIFY(back.has_value());
        QCOMPARE(*back, value);
        QVERIFY(out.lines().isEmpty());
    }

    // The last write repeats the value already stored. Counting the name in the raw file shows
    // that entries are replaced and not appended, which reading back alone could not tell.
    void writingAgainReplacesTheValue()
    {
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("first"));
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("second"));
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("second"));
        QCOMPARE(get_registry_value(KEY, QStringLiteral("user_id")), QStringLiteral("second"));
        const QByteArray file = m_dir->readFile(QStringLiteral("profile/registry.ini"));
        QCOMPARE(file.count("user_id"), 1);
    }

    void unreadableStoreReportsTheSystemError()
    {
        // A folder where the file should be cannot be read, even by root.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("profile/registry.ini"))));
        OutputCapture out;
        QCOMPARE(get_registry_value(KEY, QStringLiteral("user_id")), std::nullopt);
        const QStringList lines = out.lines();
        QCOMPARE(lines.size(), 1);
        // The prefix is 45 characters long, so a longer line proves that some system error text
        // follows it. That text is not compared, as it depends on the platform.
        QVERIFY2(lines[0].startsWith(QStringLiteral("An error occurred while cheing key or value: "))
                     && lines[0].size() > 45,
                 qPrintable(lines[0]));
    }

    void malformedStoreIsAFormatErrorAndIsRewrittenWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("seenOnRead");   // Qt's reader finds some faults only when it writes
        QTest::newRow("section never closed")
            << QByteArray("[Software]\nHalvekSoftware\\user_id=old\n[broken\nx=1\n") << true;
        // The length is passed because the data starts with a zero byte, where a plain C string
        // would end at once. The 14 bytes are the 13 written ones and the closing zero of the
        // literal.
        QTest::newRow("binary garbage") << QByteArray("\x00\x01\xff[\x00garbage\n", 14) << false;
    }

    // Read, write and read again must print two lines only: one from the first read and one from
    // the write. The last read has to succeed silently.
    void malformedStoreIsAFormatErrorAndIsRewrittenWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, seenOnRead);
        m_dir->writeFile(QStringLiteral("profile/registry.ini"), content);
        OutputCapture out;
        const std::optional<QString> read = get_registry_value(KEY, QStringLiteral("user_id"));
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("fresh"));
        const std::optional<QString> back = get_registry_value(KEY, QStringLiteral("user_id"));
        const QStringList lines = out.lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(read, std::nullopt);
        if (seenOnRead)
            QCOMPARE(lines[0], QStringLiteral("An error occurred while cheing key or value: Format error: ")
                                   + m_dir->filePath(QStringLiteral("profile/registry.ini"))
                                   + QStringLiteral(" is not a valid INI file"));
        else
            QCOMPARE(lines[0], MISSING_LINE);
        // The write replaces the broken file with a sound one, so the next start reads it.
        QCOMPARE(lines[1], QStringLiteral("Successfully wrote value 'fresh'"));
        QCOMPARE(back, QStringLiteral("fresh"));
    }

    void unwritableStoreReportsTheSystemError_data()
    {
        QTest::addColumn<QString>("blocker");   // made a folder or a file to stop the write
        QTest::newRow("store is a folder") << QStringLiteral("profile/registry.ini/");
        QTest::newRow("parent is a file") << QStringLiteral("profile");
    }

    // A trailing slash in blocker asks for a folder at the store's own path; without it a plain
    // file takes the place of the parent folder, so registry.ini cannot be created below it.
    void unwritableStoreReportsTheSystemError()
    {
        QFETCH(QString, blocker);
        if (blocker.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(m_dir->filePath(blocker)));
        else
            QVERIFY(!m_dir->writeFile(blocker, "not a folder").isEmpty());
        OutputCapture out;
        write_registry_value(KEY, QStringLiteral("user_id"), QStringLiteral("x"));
        const QStringList lines = out.lines();
        QCOMPARE(lines.size(), 1);
        // As in the read test, the length of the prefix, here 49, is the limit that the line must
        // exceed to carry a reason.
        QVERIFY2(lines[0].startsWith(QStringLiteral("An error occurred while writing to the registry: "))
                     && lines[0].size() > 49,
                 qPrintable(lines[0]));
    }
};

QTEST_GUILESS_MAIN(TestRegistryStore)
#include "test_registry_store.moc"
