/*
 * Checks that photos are read under Qt's process-wide image allocation limit and that icons come
 * out at the right size. Qt Test runs each private slot as a test, once for each row supplied by
 * the slot of the same name ending in `_data`. Tests that change the limit hold a guard, so later
 * tests start from the earlier value. The others write their files into a temporary directory and
 * compare what the icon readers return with fixed sizes, with null images or with each other.
 */
#include "photo_processing/photo_limits.h"
#include "ui_managment/ui_functions/photo_reading.h"
#include "watermark/watermark_core.h"

#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QThread>
#include <QtGui/QImageReader>
#include <QtGui/QPixmap>
#include <QtTest/QTest>

// Restores the process-wide reader limit whatever the test did to it.
class AllocationLimitGuard
{
public:
    AllocationLimitGuard() : m_saved(QImageReader::allocationLimit()) {}
    ~AllocationLimitGuard() { QImageReader::setAllocationLimit(m_saved); }

private:
    int m_saved;
};

class TestPhotoReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limit_leaves_room_for_100_megapixels_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        // The limits are in megabytes. An `after` of -1 means the exact result is left open and
        // just `minimum` is checked.
        QTest::addColumn<int>("minimum");

        // 100 megapixels at 8 bytes a pixel (16 bits per channel) is 800 MB.
        QTest::newRow("Qt's default") << 256 << -1 << 800;
        QTest::newRow("a tiny limit") << 1 << -1 << 800;
        QTest::newRow("a higher limit stays") << 4096 << 4096 << 4096;
        // Qt reads 0 as no limit at all, so it must survive as 0 and cannot be held to the minimum
        // of 800.
        QTest::newRow("no limit stays") << 0 << 0 << 0;
    }

    void limit_leaves_room_for_100_megapixels()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, minimum);

        // Declared before the first change, because a failing check returns early and the
        // destructor still has to restore the limit.
        AllocationLimitGuard guard;
        QImageReader::setAllocationLimit(before);
        allow_large_photos();
        if (after >= 0)
            QCOMPARE(QImageReader::allocationLimit(), after);
        QVERIFY(QImageReader::allocationLimit() >= minimum);
        allow_large_photos();
        if (after >= 0)
            QCOMPARE(QImageReader::allocationLimit(), after);
    }

    // Under a limit too small for the photo the view refuses it; once raised, the list's icon,
    // the view's pixmap and the editor all load it.
    void every_reader_follows_the_one_limit()
    {
        AllocationLimitGuard guard;
        test_support::TempWorkDir dir;
        const QString path = test_support::writeTestImage(dir.filePath(QStringLiteral("big.png")), 1200, 1000);
        QVERIFY(!path.isEmpty());

        // At 4 bytes a pixel the 1200 x 1000 image needs about 4.8 MB, well over this 1 MB.
        QImageReader::setAllocationLimit(1);
        QVERIFY(QPixmap(path).isNull());

        allow_large_photos();
        // The longer side fills the box and the other keeps the proportion: 1000 * 100 / 1200 =
        // 83.3, so 83.
        QCOMPARE(read_list_icon(path, QSize(100, 100), 1.0).size(), QSize(100, 83));
        QCOMPARE(QPixmap(path).size(), QSize(1200, 1000));
        test_support::OutputCapture quiet(STDERR_FILENO);
        QVERIFY(PaintLabel::create(path) != nullptr);
    }

    void icon_size_follows_the_pixel_ratio_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QSize>("icon");
        QTest::newRow("1") << qreal(1.0) << QSize(100, 75);
        // The 100 x 100 box grows to 150 x 150 device pixels, and 3000 * 150 / 4000 = 112.5 is
        // expected as 112.
        QTest::newRow("1.5") << qreal(1.5) << QSize(150, 112);
        QTest::newRow("2") << qreal(2.0) << QSize(200, 150);
    }

    void icon_size_follows_the_pixel_ratio()
    {
        QFETCH(qreal, ratio);
        QFETCH(QSize, icon);
        test_support::TempWorkDir dir;
        const QString path = test_support::writeTestImage(dir.filePath(QStringLiteral("photo.jpg")), 4000, 3000);
        QCOMPARE(read_list_icon(path, QSize(100, 100), ratio).size(), icon);
    }

    // Decoded several at a time, the icons are those of one file after another, in the files'
    // order, whatever mix of formats, sizes and broken files is chosen.
    void icons_decoded_together_are_those_decoded_one_by_one_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("count");
        QTest::newRow("one file") << qreal(1.0) << 1;
        QTest::newRow("more files than threads") << qreal(1.0) << 3 * QThread::idealThreadCount() + 5;
        QTest::newRow("at ratio 1.5") << qreal(1.5) << 17;
        QTest::newRow("none") << qreal(1.0) << 0;
    }

    void icons_decoded_together_are_those_decoded_one_by_one()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, count);

        test_support::TempWorkDir dir;
        const char *const suffixes[] = {"jpg", "png", "webp", "jpeg"};
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("photo_%1.%2").arg(i).arg(QLatin1String(suffixes[i % 4]));
            // Among the 17 files of the ratio 1.5 row, 5 and 12 hold text and 9 is missing.
            if (i % 7 == 5) {
                paths.append(dir.writeFile(name, "no picture"));
            } else if (i % 11 == 9) {
                paths.append(dir.filePath(QStringLiteral("gone_") + name));
            } else {
                // Size and hue change with the index, so icons returned in the wrong order would
                // not match: file 3 is 1624 x 1200, file 4 is 94 x 68.
                const QSize size = i % 3 == 0 ? QSize(1600 + 8 * i, 1200) : QSize(90 + i, 60 + 2 * i);
                paths.append(test_support::writeTestImage(dir.filePath(name), size.width(), size.height(),
                                                          QColor::fromHsv((i * 37) % 360, 180, 200)));
                QVERIFY(!paths.last().isEmpty());
            }
        }

        const std::vector<QImage> together = read_list_icons(paths, QSize(100, 100), ratio);
        // Checked before the loop, which indexes `together` by positions in `paths`.
        QCOMPARE(qsizetype(together.size()), paths.size());
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QImage alone = read_list_icon(paths.at(i), QSize(100, 100), ratio);
            // A file that cannot be read keeps its place as a null image, so later icons still
            // line up with their paths.
            QCOMPARE(together[std::size_t(i)].isNull(), alone.isNull());
            QVERIFY2(together[std::size_t(i)] == alone, qPrintable(paths.at(i)));
        }
    }

    void unreadable_files_give_no_icon_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("text") << QByteArray("no picture");
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end.
        QTest::newRow("cut-off JPEG header") << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF", 10);
    }

    void unreadable_files_give_no_icon()
    {
        QFETCH(QByteArray, bytes);
        test_support::TempWorkDir dir;
        const QString path = bytes.isNull() ? dir.filePath(QStringLiteral("gone.jpg"))
                                            : dir.writeFile(QStringLiteral("broken.jpg"), bytes);
        QVERIFY(read_list_icon(path, QSize(100, 100), 1.0).isNull());
    }
};

QTEST_MAIN(TestPhotoReading)
#include "test_photo_reading.moc"
