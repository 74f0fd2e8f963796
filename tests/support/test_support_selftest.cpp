#include "test_support.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtTest/QTest>

using namespace test_support;

class TestSupportSelfTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void workDirIsEnteredAndLeft()
    {
        const QString before = QDir::currentPath();
        QString inside;
        {
            TempWorkDir dir;
            QVERIFY(dir.isValid());
            inside = QDir::currentPath();
            // Canonical paths are compared because the temporary folder may be reached through a
            // symbolic link, and then the two spellings differ.
            QCOMPARE(QFileInfo(inside).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
            dir.writeFile(QStringLiteral("a/b.txt"), "x");
            QCOMPARE(dir.readFile(QStringLiteral("a/b.txt")), QByteArray("x"));
        }
        QCOMPARE(QDir::currentPath(), before);
        QVERIFY(!QFileInfo::exists(inside));
    }

    void fakeFfmpegRunsWithItsArguments()
    {
        TempWorkDir dir;
        // The script sends its second argument to standard error and ends with status 3, so the
        // checks below cover arguments, output and exit code in one run.
        const QString path = installFakeFfmpeg("echo \"$2\" >&2; exit 3");
        QProcess process;
        process.start(path, {QStringLiteral("-y"), QStringLiteral("hello")});
        QVERIFY(process.waitForFinished(5000));
        QCOMPARE(process.exitCode(), 3);
        QCOMPARE(process.readAllStandardError(), QByteArray("hello\n"));
    }

    void testImagesAreWrittenInTheirFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << QStringLiteral("p.png");
        QTest::newRow("jpeg") << QStringLiteral("p.jpg");
        QTest::newRow("webp") << QStringLiteral("p.webp");
    }

    void testImagesAreWrittenInTheirFormat()
    {
        QFETCH(QString, name);
        TempWorkDir dir;
        const QString path = writeTestImage(dir.filePath(name), 17, 9);
        QVERIFY(!path.isEmpty());
        const QImage back(path);
        QCOMPARE(back.size(), QSize(17, 9));
    }
};

QTEST_GUILESS_MAIN(TestSupportSelfTest)
#include "test_support_selftest.moc"
