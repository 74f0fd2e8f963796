/*
 * Checks how output names are built: joining paths under Windows and POSIX rules, taking the last
 * component, numbering copies, shortening long names and finding a name not yet taken. A slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row, which
 * fetches its columns by name. The searches for a free name have no table: they work in a
 * temporary directory, where what one step puts on disk decides what the next call has to return,
 * so their steps can't be reordered.
 */
#include "photo_processing/output_paths.h"

#include "test_support.h"

#include <QtCore/QDir>
#include <QtTest/QTest>

using namespace test_support;

class TestOutputPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joinFollowsEachPlatformsRule_data()
    {
        // The rules travel as int, a type Qt Test columns take without any metatype declaration,
        // and the test slot casts them back to PathRules.
        QTest::addColumn<int>("rules");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("joined");
        const int win = int(PathRules::Windows);
        const int posix = int(PathRules::Posix);
        // Only the added separator is a backslash; the slash already inside the left part stays as
        // given.
        QTest::newRow("win: dialog folder") << win << "D:/out" << "QAV_result_05032025_140709"
                                            << "D:/out\\QAV_result_05032025_140709";
        QTest::newRow("win: after backslash") << win << "D:/out\\QAV_result_1" << "pack2"
                                              << "D:/out\\QAV_result_1\\pack2";
        QTest::newRow("win: ends with slash") << win << "D:/" << "x" << "D:/x";
        QTest::newRow("win: ends with backslash") << win << "D:\\out\\" << "x" << "D:\\out\\x";
        // On Windows D:x means x in the current folder of drive D, so a separator after the colon
        // would turn it into a different path.
        QTest::newRow("win: bare drive") << win << "D:" << "x" << "D:x";
        QTest::newRow("win: blanks kept") << win << " D:/out " << "x" << " D:/out \\x";
        QTest::newRow("win: empty left") << win << "" << "x" << "x";
        QTest::newRow("posix: plain") << posix << "/home/u/out" << "QAV_result_1" << "/home/u/out/QAV_result_1";
        QTest::newRow("posix: ends with slash") << posix << "/home/u/out/" << "x" << "/home/u/out/x";
        // Under POSIX rules the backslash belongs to the folder's name and ends nothing, so a
        // slash is still added.
        QTest::newRow("posix: backslash is a name character") << posix << "/tmp/a\\" << "x" << "/tmp/a\\/x";
        QTest::newRow("posix: drive-like name") << posix << "D:" << "x" << "D:/x";
        QTest::newRow("posix: root") << posix << "/" << "x" << "/x";
    }

    void joinFollowsEachPlatformsRule()
    {
        QFETCH(int, rules);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(QString, joined);
        QCOMPARE(join_path(left, right, PathRules(rules)), joined);
    }

    void fileNameIsTheLastComponent_data()
    {
        QTest::addColumn<int>("rules");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("win slash") << int(PathRules::Windows) << "C:/photos/cat.jpg" << "cat.jpg";
        // Whichever separator comes last decides: here it is the slash after sub, in the next row
        // the backslash after photos.
        QTest::newRow("win backslash") << int(PathRules::Windows) << "C:\\photos\\sub/cat.jpg" << "cat.jpg";
        QTest::newRow("win mixed, backslash last") << int(PathRules::Windows) << "C:/photos\\cat.jpg" << "cat.jpg";
        QTest::newRow("posix") << int(PathRules::Posix) << "/home/u/cat.jpg" << "cat.jpg";
        QTest::newRow("posix keeps a backslash") << int(PathRules::Posix) << "/home/u/a\\cat.jpg" << "a\\cat.jpg";
        QTest::newRow("bare name") << int(PathRules::Posix) << "cat.jpg" << "cat.jpg";
    }

    void fileNameIsTheLastComponent()
    {
        QFETCH(int, rules);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(path_file_name(path, PathRules(rules)), name);
    }

    void copyNamesSplitAtTheLastDot_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<int>("copy");
        QTest::addColumn<QString>("together");
        QTest::newRow("jpg") << "cat.jpg" << 2 << "cat_2.jpg";
        QTest::newRow("two dots, letters kept") << "cat.final.JPG" << 0 << "cat.final_0.JPG";
        QTest::newRow("no dot") << "cat" << 3 << "cat_3";
        // A dot with nothing but dots before it starts no extension, so the number goes to the
        // very end instead of giving _1.jpg.
        QTest::newRow("only a dot name") << ".jpg" << 1 << ".jpg_1";
        QTest::newRow("dots before the last") << "..jpg" << 1 << "..jpg_1";
        // Here the extension is the lone dot, and the number goes in front of it.
        QTest::newRow("trailing dot") << "cat." << 1 << "cat_1.";
        QTest::newRow("large copy number") << "b.png" << 999 << "b_999.png";
    }

    void copyNamesSplitAtTheLastDot()
    {
        QFETCH(QString, photo);
        QFETCH(int, copy);
        QFETCH(QString, together);
        QCOMPARE(copy_file_name(photo, copy, true), together);
        // With one folder per copy the names can't collide, so the photo's own name comes back
        // without a number.
        QCOMPARE(copy_file_name(photo, copy, false), photo);
    }

    // Names that would pass the file system's 255 bytes lose characters at the end of the stem.
    void longNamesAreShortenedByWholeCharacters_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<int>("copy");
        QTest::addColumn<bool>("oneFolder");
        QTest::addColumn<QString>("name");
        // Lengths are counted in UTF-8 bytes, not in QChars: the Cyrillic letter takes two bytes,
        // the emoji four and the combining accent two.
        const QString latin = QString(251, u'a') + QStringLiteral(".jpg");                  // 255 bytes
        const QString cyrillic = QString(125, QChar(0x0436)) + QStringLiteral(".jpg");     // 254 bytes
        const QString emoji = QString(248, u'b') + QStringLiteral("\U0001F600.png");     // 252 + 4 bytes
        const QString combined = QString(247, u'c') + QStringLiteral("e\u0301.png");     // 247 + 3 + 4 bytes
        // "_0" needs two bytes and the name is already at 255, so two letters go: 249 + 2 + 4 =
        // 255. Copy 10 needs three bytes and leaves 248 letters.
        QTest::newRow("255-byte Latin, together") << latin << 0 << true << QString(249, u'a') + QStringLiteral("_0.jpg");
        QTest::newRow("255-byte Latin, copy 10") << latin << 10 << true << QString(248, u'a') + QStringLiteral("_10.jpg");
        QTest::newRow("255-byte Latin, per copy") << latin << 0 << false << latin;
        // With "_3" the name would take 250 + 2 + 4 = 256 bytes. One byte too many costs a whole
        // two-byte letter, which gives 254.
        QTest::newRow("254-byte Cyrillic, together")
            << cyrillic << 3 << true << QString(124, QChar(0x0436)) + QStringLiteral("_3.jpg");
        QTest::newRow("254-byte Cyrillic, per copy") << cyrillic << 3 << false << cyrillic;
        // 248 + 4 + 2 + 4 = 258 bytes is three over, but cutting three bytes would split the
        // emoji, so all four go.
        QTest::newRow("four-byte character goes whole")
            << emoji << 1 << true << QString(248, u'b') + QStringLiteral("_1.png");
        // One byte over the limit. Dropping just the accent would be enough, yet that would leave
        // a different letter, so the e goes with it.
        QTest::newRow("a letter and its accent go together")
            << combined << 1 << true << QString(247, u'c') + QStringLiteral("_1.png");
        // 249 + 2 + 4 is exactly 255, so the limit itself is still allowed.
        QTest::newRow("a name that fits is kept") << QString(249, u'd') + QStringLiteral(".jpg") << 0 << true
                                                  << QString(249, u'd') + QStringLiteral("_0.jpg");
    }

    void longNamesAreShortenedByWholeCharacters()
    {
        QFETCH(QString, photo);
        QFETCH(int, copy);
        QFETCH(bool, oneFolder);
        QFETCH(QString, name);
        const QString made = copy_file_name(photo, copy, oneFolder);
        QCOMPARE(made, name);
        QVERIFY(made.toUtf8().size() <= max_file_name_bytes);
    }

    // The " (N)" of a taken name shortens the stem too, and the name then written is free.
    void takenLongNameIsShortenedForItsNumber()
    {
        TempWorkDir dir;
        // With ".jpg" this makes 255 bytes. " (2)" needs four more, so the stem may keep 247: the
        // a goes (250), then two Cyrillic letters (246), as 124 of them would still take 248.
        const QString stem = QString(125, QChar(0x0436)) + u'a';   // 251 bytes
        const QString name = stem + QStringLiteral(".jpg");
        QVERIFY(!dir.writeFile(name, "x").isEmpty());
        const QString free = unused_file_path(dir.path(), name, {});
        QCOMPARE(free, dir.path() + u'/' + QString(123, QChar(0x0436)) + QStringLiteral(" (2).jpg"));
        // Writing the file shows that the file system accepts the name, and it makes (2) taken for
        // the next search.
        QVERIFY(!dir.writeFile(QFileInfo(free).fileName(), "x").isEmpty());
        QCOMPARE(unused_file_path(dir.path(), name, {}), dir.path() + u'/' + QString(123, QChar(0x0436)) + QStringLiteral(" (3).jpg"));
    }

    void batchFolderNameUsesTheStartTime()
    {
        // One-digit day, month, minute and second show the zero padding, and 05032025 fixes the
        // order as day, month, year.
        const QDateTime start(QDate(2025, 3, 5), QTime(14, 7, 9));
        QCOMPARE(batch_folder_name(start), QStringLiteral("QAV_result_05032025_140709"));
        QCOMPARE(batch_folder_name(QDateTime(QDate(2031, 12, 31), QTime(0, 0, 0))),
                 QStringLiteral("QAV_result_31122031_000000"));
    }

    void takenFolderGetsANumber()
    {
        TempWorkDir dir;
        const QString base = dir.filePath(QStringLiteral("QAV_result_05032025_140709"));
        QCOMPARE(unused_folder_path(base), base);
        // Each name is created before the next search, so the numbers start at 2 and move past
        // whatever exists.
        QVERIFY(QDir().mkpath(base));
        QCOMPARE(unused_folder_path(base), base + QStringLiteral("_2"));
        QVERIFY(QDir().mkpath(base + QStringLiteral("_2")));
        dir.writeFile(QStringLiteral("QAV_result_05032025_140709_3"), "a file takes the name too");
        QCOMPARE(unused_folder_path(base), base + QStringLiteral("_4"));
    }

    void takenFileGetsANumberBeforeItsExtension()
    {
        TempWorkDir dir;
        const QString folder = dir.path();
        const QString plain = folder + QStringLiteral("/cat.jpg");
        QCOMPARE(unused_file_path(folder, QStringLiteral("cat.jpg"), {}), plain);
        // The last argument lists paths that count as taken although nothing is on disk there yet;
        // cat.jpg was free one call earlier with an empty list.
        QCOMPARE(unused_file_path(folder, QStringLiteral("cat.jpg"), {plain}), folder + QStringLiteral("/cat (2).jpg"));
        dir.writeFile(QStringLiteral("cat (2).jpg"), "x");
        // Both sources count in one search: cat.jpg is taken by the list and cat (2).jpg by the
        // disk, which leaves 3.
        QCOMPARE(unused_file_path(folder, QStringLiteral("cat.jpg"), {plain}), folder + QStringLiteral("/cat (3).jpg"));
        dir.writeFile(QStringLiteral("dog"), "x");
        QCOMPARE(unused_file_path(folder, QStringLiteral("dog"), {}), folder + QStringLiteral("/dog (2)"));
        QCOMPARE(unused_file_path(folder, QStringLiteral("cat.final.JPG"), {folder + QStringLiteral("/cat.final.JPG")}),
                 folder + QStringLiteral("/cat.final (2).JPG"));
    }
};

// No GUI application is started, as names and files need none. The moc output has to be included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestOutputPaths)
#include "test_output_paths.moc"
