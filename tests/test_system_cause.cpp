/*
 * Checks how system error causes are worded in Russian, along two paths: with_russian_cause()
 * replaces a known English cause at the end of a message, and cause_text() starts from an errno
 * value. Both are expected to hand back the original text when they have no Russian wording for
 * it.
 */
#include "system_cause.h"

#include <QtTest/QTest>

#include <cerrno>

class TestSystemCause : public QObject
{
    Q_OBJECT

private slots:
    void englishCauseAtTheEndIsPutInRussian_data();
    void englishCauseAtTheEndIsPutInRussian();
    void codeGivesRussianElseSystemText();
};

void TestSystemCause::englishCauseAtTheEndIsPutInRussian_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ffmpeg's full disk") << "av_interleaved_write_frame(): No space left on device"
                                        << "av_interleaved_write_frame(): на диске нет места";
    QTest::newRow("Qt's not a folder") << "Not a directory" << "это не папка";
    QTest::newRow("permission") << "/x/y: Permission denied" << "/x/y: нет прав доступа";
    QTest::newRow("missing") << "No such file or directory" << "нет такого файла или папки";
    QTest::newRow("read-only") << "a: Read-only file system" << "a: файловая система только для чтения";
    QTest::newRow("too large") << "File too large" << "файл слишком большой";
    // A known cause counts only as the end of the text; here other words follow it, so the message
    // must come back unchanged.
    QTest::newRow("cause not at the end") << "Permission denied while reading x" << "Permission denied while reading x";
    QTest::newRow("unknown cause") << "Invalid data found when processing input"
                                   << "Invalid data found when processing input";
}

void TestSystemCause::englishCauseAtTheEndIsPutInRussian()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(with_russian_cause(text), expected);
}

void TestSystemCause::codeGivesRussianElseSystemText()
{
    // The same code gets another wording when the caller says it was writing; without that
    // argument the general one is used.
    QCOMPARE(cause_text(EACCES, QStringLiteral("x"), CauseUse::Writing), QStringLiteral("нет прав на запись"));
    QCOMPARE(cause_text(EACCES, QStringLiteral("x")), QStringLiteral("нет прав доступа"));
    // An exceeded quota is reported in the same words as a full disk.
    QCOMPARE(cause_text(EDQUOT, QStringLiteral("x")), QStringLiteral("на диске нет места"));
    // EIO has no Russian wording here, so the system text passed as second argument comes back.
    QCOMPARE(cause_text(EIO, QStringLiteral("Input/output error")), QStringLiteral("Input/output error"));
}

QTEST_GUILESS_MAIN(TestSystemCause)
#include "test_system_cause.moc"
