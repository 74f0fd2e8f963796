/*
 * Exercises the main window's results table: the cells a new row gets, the column widths that
 * follow, the measuring work a row costs, and the window's growth when a batch first shows the
 * results area. Every test but the last feeds rows straight to add_row_to_table and reads the
 * cells or header sections back; the last starts real batches through toggle_batch_uniqueization
 * with a fake ffmpeg. The width tests let the event loop run before they read the header, then
 * switch it to Qt's own ResizeToContents mode and expect the same numbers. All of them work on the
 * window in m_env, which is built anew for each run.
 */
#include "window_fixture.h"

#include "photo_processing/generate_ffmpeg_filters.h"

#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>

using namespace window_fixture;

namespace {

// Every key with a text of its own, in the order the filter builder inserts them.
ChosenValues distinct_values()
{
    // The texts all differ, so a value that lands in the wrong column cannot pass for the right
    // one. Width 17 and height 23 matter most, because the table shows these two in the opposite
    // order.
    ChosenValues values;
    values.insert(QStringLiteral("random_brightness"), QStringLiteral("0.05"));
    values.insert(QStringLiteral("random_contrast"), QStringLiteral("1.07"));
    values.insert(QStringLiteral("random_sharpness"), QStringLiteral("-0.3"));
    values.insert(QStringLiteral("random_horizontal_flip"), QStringLiteral("Да"));
    values.insert(QStringLiteral("random_grid_color"), QStringLiteral("white"));
    values.insert(QStringLiteral("random_grid_width"), QStringLiteral("17"));
    values.insert(QStringLiteral("random_grid_height"), QStringLiteral("23"));
    values.insert(QStringLiteral("random_grid_opacity"), QStringLiteral("0.4"));
    values.insert(QStringLiteral("random_noise"), QStringLiteral("12"));
    return values;
}

// The MD5 digest of zero bytes, which an empty but readable file must get.
const QString EMPTY_MD5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

// Counts how often cells are measured.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // sizeHint is const in the base class, so the counter has to be mutable to be raised here.
        // The size itself still comes from the base class, so counting does not alter the layout.
        ++measures;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int measures = 0;
};

QList<int> section_widths(const QHeaderView *header)
{
    QList<int> widths;
    for (int column = 0; column < header->count(); ++column)
        widths << header->sectionSize(column);
    return widths;
}

// A row's path: 0 short, 1 long, 2 Cyrillic, in turn from the kind given.
QString row_path(int kind, int row)
{
    // Kind sets where the cycle starts: kind 1 gives long, Cyrillic, short for rows 0, 1, 2. When
    // the row itself is passed as kind, the sum is 2 * row, so the order becomes short, Cyrillic,
    // long.
    switch ((kind + row) % 3) {
    case 0:
        return QStringLiteral("/o/pack%1/a.jpg").arg(row);
    case 1:
        // The run of x is 200 to 206 characters long depending on the row, so long paths are not
        // all equally wide.
        return QStringLiteral("/home/user/") + QString(200 + row % 7, u'x') + QStringLiteral("/photo.jpg");
    default:
        return QStringLiteral("/home/пользователь/Фотографии/Отпуск в горах/pack%1/снимок_001.jpg").arg(row);
    }
}

} // namespace

// Qt Test calls init and cleanup around each test function and around each row of a data-driven
// one, so no rows, widths or window sizes carry over between runs.
class TestResults : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<OutputCapture> m_out;

    // The window owns the table, so the pointer is good only between init and cleanup.
    QTableWidget *table() { return m_env->window->ui->resultingPhotosTableWidget; }

    QString text_at(int row, int column)
    {
        // A cell without an item reads as an empty string here, the same as an item with no text.
        // Tests that care about the difference ask the table for the item itself.
        const QTableWidgetItem *item = table()->item(row, column);
        return item ? item->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<Environment>();
        m_out = std::make_unique<OutputCapture>();
        m_env->open_window();
    }

    void cleanup()
    {
        // Torn down in the reverse order of init: the capture goes first, while the environment
        // and its window still exist.
        m_out.reset();
        m_env.reset();
    }

    void rowHoldsPathValuesAndDigests()
    {
        const QString photo = writeTestImage(m_env->dir.filePath(QStringLiteral("cat.jpg")), 40, 30);
        const QString copy = m_env->dir.filePath(QStringLiteral("out/pack0/cat.jpg"));
        QVERIFY(m_env->window->add_row_to_table(photo, copy, distinct_values()));

        QCOMPARE(table()->rowCount(), 1);
        // Height 23 stands before width 17, although distinct_values inserts the width first;
        // filling cells in insertion order would put 17 in column 7 and fail. The digest in column
        // 11 is that of the source photo, since no file is ever written at the copy's path.
        const QStringList expected{copy, QString(), "0.05", "1.07", "-0.3", "Да", "white", "23", "17", "0.4", "12",
                                   md5Of(photo), QString()};
        for (int column = 0; column < 13; ++column) {
            // Columns 1 and 12 are both empty in the expected list but differ in the table: the
            // status cell has no item yet, while column 12 must already hold an item with empty
            // text.
            if (column == 1) {
                QVERIFY(!table()->item(0, 1));
                continue;
            }
            QTableWidgetItem *item = table()->item(0, column);
            // Leaves the test before a missing item is dereferenced, and names the column that
            // lacks it.
            QVERIFY2(item, qPrintable(QString::number(column)));
            QCOMPARE(item->text(), expected[column]);
            QCOMPARE(item->textAlignment(), int(Qt::AlignCenter));
        }
        // Each grid size stands under the header that names it.
        QCOMPARE(table()->horizontalHeaderItem(7)->text(), QStringLiteral("Высота сетки"));
        QCOMPARE(table()->horizontalHeaderItem(8)->text(), QStringLiteral("Ширина сетки"));
    }

    void rowsAreAppendedWithDigestsOfTheirOwn()
    {
        const QString photo = writeTestImage(m_env->dir.filePath(QStringLiteral("a.png")), 20, 20);
        const QString empty = m_env->dir.writeFile(QStringLiteral("empty.jpg"), QByteArray());
        QVERIFY(m_env->window->add_row_to_table(photo, QStringLiteral("/o/1.png"), distinct_values()));
        // Puts a status in the first row by hand, so that the checks below can tell whether adding
        // later rows disturbs it.
        table()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Готово!")));
        QVERIFY(m_env->window->add_row_to_table(empty, QStringLiteral("/o/2.jpg"), distinct_values()));
        QVERIFY(m_env->window->add_row_to_table(photo, QStringLiteral("/o/3.png"), distinct_values()));

        QCOMPARE(table()->rowCount(), 3);
        QCOMPARE(text_at(0, 0), QStringLiteral("/o/1.png"));
        QCOMPARE(text_at(0, 1), QStringLiteral("Готово!"));
        QCOMPARE(text_at(1, 0), QStringLiteral("/o/2.jpg"));
        QCOMPARE(text_at(1, 11), EMPTY_MD5);
        QCOMPARE(text_at(2, 11), md5Of(photo));
        // Rows 0 and 2 come from the same photo, with the empty file between them, so equal
        // digests here show that each row's digest follows its own source.
        QCOMPARE(text_at(0, 11), text_at(2, 11));
    }

    void unreadablePhotoStillGetsItsRow()
    {
        const QString gone = m_env->dir.filePath(QStringLiteral("gone.jpg"));
        // A false result reports the unreadable source, but does not mean that nothing was added:
        // the row still carries its path and values, with an empty digest.
        QVERIFY(!m_env->window->add_row_to_table(gone, QStringLiteral("/o/gone.jpg"), distinct_values()));
        QCOMPARE(table()->rowCount(), 1);
        QCOMPARE(text_at(0, 0), QStringLiteral("/o/gone.jpg"));
        QCOMPARE(text_at(0, 7), QStringLiteral("23"));
        QCOMPARE(text_at(0, 11), QString());
        QVERIFY(table()->item(0, 12));
    }

    void effectsOffShowDashes()
    {
        ProcessingSettings settings;
        GeneralSettings &general = settings.general;
        general.brightness.status = general.contrast.status = general.sharpness.status = false;
        general.add_grid.status = general.add_noise.status = false;
        general.horizontal_flip.current_text = flip_never.toString();
        const std::optional<FilterGraph> graph = set_filters(settings, QString());
        // set_filters returns an optional, so this check has to come before graph is dereferenced
        // for its chosen values.
        QVERIFY(graph);
        const QString photo = writeTestImage(m_env->dir.filePath(QStringLiteral("a.png")), 20, 20);
        QVERIFY(m_env->window->add_row_to_table(photo, QStringLiteral("/o/a.png"), graph->chosen_values));
        // Columns 2 to 10 are the nine effect values; the path, status and digest columns around
        // them are left out.
        for (int column = 2; column <= 10; ++column)
            QCOMPARE(text_at(0, column), QStringLiteral("-"));
    }

    void columnsAreAsWideAsResizeToContentsMakesThem_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("statuses");
        QTest::newRow("no rows") << 0 << 0 << true << false;
        QTest::newRow("short paths") << 1 << 0 << true << false;
        QTest::newRow("long path") << 1 << 1 << true << false;
        QTest::newRow("Cyrillic path") << 1 << 2 << true << false;
        QTest::newRow("mixed, statuses and digests") << 30 << 0 << true << true;
        QTest::newRow("mixed, table hidden") << 30 << 1 << false << true;
        QTest::newRow("1000 rows") << 1000 << 2 << true << true;
    }

    void columnsAreAsWideAsResizeToContentsMakesThem()
    {
        QFETCH(int, rows);
        QFETCH(int, kind);
        QFETCH(bool, shown);
        QFETCH(bool, statuses);
        MainWindow &w = *m_env->window;
        w.ui->bottomFrame->setVisible(shown);
        const QString photo = writeTestImage(m_env->dir.filePath(QStringLiteral("a.png")), 8, 8);
        const QStringList status_texts{QStringLiteral("Готово!"), QStringLiteral("Прервано"), QStringLiteral("Ошибка")};
        for (int row = 0; row < rows; ++row) {
            QVERIFY(w.add_row_to_table(photo, row_path(kind, row), distinct_values()));
            // Rows 3, 7, 11 and so on get no status, so among 30 rows 23 have one and 7 do not,
            // and filled and empty status cells are mixed.
            if (statuses && row % 4 != 3) {
                auto *status = new QTableWidgetItem(status_texts[row % 3]);
                status->setTextAlignment(Qt::AlignCenter);
                table()->setItem(row, 1, status);
                // Replaces the empty item that add_row_to_table left in column 12; the table
                // deletes the old item and owns the new one.
                table()->setItem(row, 12, new QTableWidgetItem(md5Of(photo)));
            }
            // Events run after rows 0, 100, 200 and so on, so in the 1000-row case the rows arrive
            // in bursts, with the event loop turning between them.
            if (row % 100 == 0)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        QHeaderView *header = table()->horizontalHeader();
        // The widths must be read before the mode changes below, because ResizeToContents makes Qt
        // recompute the sections and overwrites them.
        const QList<int> widths = section_widths(header);
        for (int column = 0; column < header->count(); ++column)
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::Fixed);

        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        QCoreApplication::processEvents();
        QCOMPARE(widths, section_widths(header));
    }

    void emptiedTableNarrowsAgain()
    {
        MainWindow &w = *m_env->window;
        w.ui->bottomFrame->setVisible(true);
        const QString photo = writeTestImage(m_env->dir.filePath(QStringLiteral("a.png")), 8, 8);
        // Kind 1 at row 0 gives the path with 200 x characters; the row added after the clearing
        // has the short /o/pack0/a.jpg, so column 0 has to shrink.
        QVERIFY(w.add_row_to_table(photo, row_path(1, 0), distinct_values()));
        QCoreApplication::processEvents();
        QHeaderView *header = table()->horizontalHeader();
        const int long_width = header->sectionSize(0);

        // What a new batch does to the table.
        table()->clearContents();
        table()->setRowCount(0);
        QVERIFY(w.add_row_to_table(photo, row_path(0, 0), distinct_values()));
        QCoreApplication::processEvents();
        const QList<int> widths = section_widths(header);
        QVERIFY(widths[0] < long_width);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        QCoreApplication::processEvents();
        QCOMPARE(widths, section_widths(header));
    }

    void aRowCostsTheSameWhateverCameBefore()
    {
        MainWindow &w = *m_env->window;
        w.ui->bottomFrame->setVisible(true);
        // setItemDelegate does not take ownership, so the table is made the delegate's parent and
        // deletes it.
        auto *delegate = new CountingDelegate(table());
        table()->setItemDelegate(delegate);
        const QString photo = writeTestImage(m_env->dir.filePath(QStringLiteral("a.png")), 8, 8);
        QList<int> measures;
        for (int row = 0; row < 300; ++row) {
            // Reset for each row, so the count covers adding it, setting its status and the event
            // processing that follows.
            delegate->measures = 0;
            QVERIFY(w.add_row_to_table(photo, row_path(row, row), distinct_values()));
            table()->setItem(row, 1, new QTableWidgetItem(QStringLiteral("Готово!")));
            QCoreApplication::processEvents();
            measures << delegate->measures;
        }
        // A few measures of each of the row's cells, however many rows are above it.
        const int per_row = 3 * table()->columnCount();
        // With 13 columns the limit is 39. Measuring the whole table again would take 143 calls at
        // row 10, and at row 299 even one column measured over all rows would take 300.
        QVERIFY2(measures[10] <= per_row, qPrintable(QString::number(measures[10])));
        QVERIFY2(measures[299] <= per_row, qPrintable(QString::number(measures[299])));
    }

    void firstBatchGrowsTheWindowOnce()
    {
        MainWindow &w = *m_env->window;
        // The loop leaves the last argument in out, and the third argument is copied there, so
        // each copy is finished at once without any encoding.
        installFakeFfmpeg("for a in \"$@\"; do out=$a; done\ncp \"$3\" \"$out\"\n");
        add_photo(w, writeTestImage(m_env->dir.filePath(QStringLiteral("a.jpg")), 20, 20));
        w.ui->SavingFolderLineEdit->setText(m_env->dir.filePath(QStringLiteral("out")));
        w.ui->createCopiesPerPhotoSpinBox->setValue(2);
        // Hidden first, so that the batch below is what shows the results area and triggers the
        // growth.
        w.ui->bottomFrame->setVisible(false);
        w.resize(1237, 688);
        QCOMPARE(w.size(), QSize(1237, 688));

        w.toggle_batch_uniqueization();
        QVERIFY(w.ui->bottomFrame->isVisible());
        // The offscreen screen is too low for the whole growth: the window grows to its edge.
        const int grown = w.screen()->availableGeometry().height();
        // Guards the expectation that follows: if the whole growth fitted, the right height would
        // be 688 plus the hint and not the screen's height.
        QVERIFY(688 + w.ui->bottomFrame->sizeHint().height() > grown);
        QCOMPARE(w.size(), QSize(1237, grown));
        // The first batch has to end before the next toggle call, which is meant to start a second
        // one.
        QTRY_VERIFY_WITH_TIMEOUT(!w.batchUniqueizationProcessing, 20000);

        w.toggle_batch_uniqueization();
        // The results area is already visible by now, so a second batch must leave the size alone.
        QCOMPARE(w.size(), QSize(1237, grown));
        QCOMPARE(table()->rowCount(), 1);   // the earlier batch's rows are gone
        QTRY_VERIFY_WITH_TIMEOUT(!w.batchUniqueizationProcessing, 20000);
        QCOMPARE(table()->rowCount(), 2);
    }
};

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestResults)
#include "test_results.moc"
