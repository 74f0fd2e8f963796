/*
 * Drives the main window through stepping, choosing photos and loading results, and checks what
 * the two preview tabs then show. Each test gets its own PhotoWindow from init(), sets the scene
 * with list_photos(), size_labels() or show_a_result(), acts through a button, a signal or a
 * direct call, and compares the current path, the list's row, the stored pixmaps and the tabs. The
 * rule behind most checks is that a change of photo returns to the first tab and disables the
 * second, which loading a result enables again.
 */
#include "photo_window_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QStackedWidget>

using namespace photo_test;

class TestMediaPlayerControlsView : public QObject
{
    Q_OBJECT

private:
    // Null outside init() and cleanup(), so w() and the helpers built on it may be used only while
    // a test runs.
    std::unique_ptr<PhotoWindow> m_window;

    PhotoWindow &w() { return *m_window; }
    ImagePreviewControls &view() { return *w().main().image_preview_controls; }
    // Tab 0 is "До", the photo as it was; tab 1 is "После", the result.
    QTabWidget *tabs() { return w().ui().tabWidget; }

    // Lists `count` photos of different colours, named p0.png, p1.png, ...
    QStringList list_photos(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // Width and colour both change with the index (60, 70, 80 pixels and so on), so an
            // image comparison can't pass with the wrong photo.
            paths.append(w().photo(QStringLiteral("p%1.png").arg(i), QSize(60 + 10 * i, 40), colour(i)));
            w().main().photo_importer->add_photo_to_list(paths.last());
        }
        // Takes out whatever the additions recorded, so that a test sees just the events of its
        // own actions; stepping() relies on this when it expects none.
        w().take_events();
        return paths;
    }

    // Steps of 67 degrees give hues 0, 67, 134, 201, 268, 335 and then 402 % 360 = 42. As 67 and
    // 360 share no factor, no hue comes back within 360 photos.
    static QColor colour(int i) { return QColor::fromHsv((i * 67) % 360, 200, 220); }

    // As after a successful preview: the result on "После", that tab enabled and shown.
    void show_a_result()
    {
        view().load_after_photo(w().photo(QStringLiteral("result.png"), QSize(30, 20), Qt::red));
        // A failed check in a helper returns from the helper alone: the test is marked failed, but
        // the calling test function goes on with its next line.
        QVERIFY(tabs()->isTabEnabled(1));
        QCOMPARE(tabs()->currentIndex(), 1);
    }

    // Proves in one go that the photo at `path` was read in full and that the view went back to
    // "До" with "После" disabled.
    void expect_before_shows(const QString &path)
    {
        // QImage's comparison also fails on different pixel formats, and a pixmap may hold another
        // format than the decoded file, so the file is converted first.
        QCOMPARE(view().before_preview_pixmap.toImage(), QImage(path).convertToFormat(view().before_preview_pixmap.toImage().format()));
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(!tabs()->isTabEnabled(1));
    }

    // Both labels at `size`: their pages' layouts stand aside, as if the window had been sized
    // so, and the labels take the size the layout would have given them.
    bool size_labels(QSize size)
    {
        for (QLabel *label : {w().ui().photoPreviewBefore, w().ui().photoPreviewAfter}) {
            if (QLayout *layout = label->parentWidget()->layout())
                layout->setEnabled(false);
            // With its layout still enabled, the label would get the layout's size again at the
            // next activation and the numbers in the tests would no longer hold.
            label->resize(size);
        }
        // A widget's minimum or maximum size can clamp resize(), so the caller learns whether both
        // labels really have the size asked for.
        return w().ui().photoPreviewBefore->size() == size && w().ui().photoPreviewAfter->size() == size;
    }

private Q_SLOTS:
    // QtTest calls this pair around each data row as well as each plain test, so no row sees the
    // list or tabs of the row before.
    void init() { m_window = std::make_unique<PhotoWindow>(); }
    void cleanup() { m_window.reset(); }

    void stepping_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("currentRow");   // -1: no current row
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expectedRow");   // -1: nothing changes

        QTest::newRow("forward from the last row wraps") << 5 << 4 << 1 << 0;
        QTest::newRow("back from row 0 wraps") << 5 << 0 << -1 << 4;
        QTest::newRow("forward in the middle") << 5 << 2 << 1 << 3;
        QTest::newRow("back in the middle") << 5 << 2 << -1 << 1;
        // These two rows expect a missing current row to count as row 0: forward gives 1, and back
        // gives 0 - 1 = -1, which wraps to 4.
        QTest::newRow("no current row, forward") << 5 << -1 << 1 << 1;
        QTest::newRow("no current row, back") << 5 << -1 << -1 << 4;
        // The row can't move, yet 0 is expected rather than -1: the step still has to load the
        // photo and take the result away.
        QTest::newRow("one photo, forward") << 1 << 0 << 1 << 0;
        QTest::newRow("one photo, back") << 1 << 0 << -1 << 0;
        QTest::newRow("empty list, forward") << 0 << -1 << 1 << -1;
        QTest::newRow("empty list, back") << 0 << -1 << -1 << -1;
    }

    void stepping()
    {
        QFETCH(int, count);
        QFETCH(int, currentRow);
        QFETCH(int, step);
        QFETCH(int, expectedRow);

        const QStringList paths = list_photos(count);
        // For the rows with -1 this clears the current row; the comparison after it confirms that
        // the list took the value.
        w().list()->setCurrentRow(currentRow);
        QCOMPARE(w().list()->currentRow(), currentRow);
        // With "После" in front beforehand, the return to "До" must come from the click and can't
        // be just the state the window began in.
        show_a_result();

        (step > 0 ? w().ui().onePhotoForwardButton : w().ui().onePhotoBackButton)->click();

        // An empty list makes the click do nothing: no path is set, no photo is read, and the
        // result stays enabled and in front.
        if (expectedRow < 0) {
            QCOMPARE(w().main().current_photo_path, std::nullopt);
            QCOMPARE(tabs()->currentIndex(), 1);
            QVERIFY(tabs()->isTabEnabled(1));
            QVERIFY(view().before_preview_pixmap.isNull());
        } else {
            QCOMPARE(w().list()->currentRow(), expectedRow);
            QCOMPARE(w().main().current_photo_path, std::optional<QString>(paths.at(expectedRow)));
            expect_before_shows(paths.at(expectedRow));
        }
        // Stepping records no event, unlike load_photo_from_list(), whose event double_click()
        // checks.
        QCOMPARE(w().take_event_names(), QStringList());
    }

    // The step starts from the list's current row, not from the photo shown.
    void stepping_starts_from_the_current_row()
    {
        const QStringList paths = list_photos(4);
        w().list()->setCurrentRow(1);
        // Row 1 is current while photo 3 is shown. A step from the row leads to 2, a step from the
        // photo would wrap to 0, so the outcome tells which one counted.
        w().main().set_current_photo(paths.at(3));
        // The argument is an offset, not a row: 1 leads from row 1 to row 2.
        view().show_photo_by_index(1);
        QCOMPARE(w().list()->currentRow(), 2);
        QCOMPARE(w().main().current_photo_path, std::optional<QString>(paths.at(2)));
    }

    void every_change_of_photo_disables_the_result_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("set_current_photo") << QStringLiteral("set");
        QTest::newRow("the same photo again") << QStringLiteral("same");
        QTest::newRow("double click") << QStringLiteral("double click");
        QTest::newRow("arrow") << QStringLiteral("arrow");
        QTest::newRow("import") << QStringLiteral("import");
    }

    void every_change_of_photo_disables_the_result()
    {
        QFETCH(QString, way);
        const QStringList paths = list_photos(3);
        w().main().set_current_photo(paths.at(0));
        // The arrow way needs this start, since a step forward from row 0 gives the photo at 1
        // that it expects.
        w().list()->setCurrentRow(0);
        show_a_result();
        const QImage result = w().ui().photoPreviewAfter->pixmap().toImage();

        QString expected;
        if (way == QLatin1String("set")) {
            expected = paths.at(2);
            w().main().set_current_photo(expected);
        } else if (way == QLatin1String("same")) {
            expected = paths.at(0);
            // Setting the path that is already current must disable the result too, so a shortcut
            // for an unchanged path would fail here.
            w().main().set_current_photo(expected);
        } else if (way == QLatin1String("double click")) {
            expected = paths.at(1);
            // Emitting the list's own signal also tests its connection; double_click() calls the
            // slot directly instead.
            emit w().list()->itemDoubleClicked(w().list()->item(1));
        } else if (way == QLatin1String("arrow")) {
            expected = paths.at(1);
            w().ui().onePhotoForwardButton->click();
        } else {
            expected = w().photo(QStringLiteral("new.png"));
            // The answer has to be ready before the click, because the click is what asks for the
            // files.
            answer_file_dialog(w().dir().path(), {QStringLiteral("new.png")});
            w().ui().importPhotosButton->click();
        }
        QCOMPARE(w().main().current_photo_path, std::optional<QString>(expected));
        expect_before_shows(expected);
        // The result waits behind its disabled tab.
        QCOMPARE(w().ui().photoPreviewAfter->pixmap().toImage(), result);
    }

    void double_click_data()
    {
        QTest::addColumn<bool>("withPath");
        QTest::newRow("item with a path") << true;
        QTest::newRow("item without a path") << false;
    }

    void double_click()
    {
        QFETCH(bool, withPath);
        const QStringList paths = list_photos(3);
        w().list()->setCurrentRow(0);
        QListWidgetItem *item = w().list()->item(2);
        // The photo's path is kept under Qt::UserRole; emptying it leaves an item that has nothing
        // to load.
        if (!withPath)
            item->setData(Qt::UserRole, QVariant());

        w().main().load_photo_from_list(item);

        // The event is recorded in both cases, even when the item gives no path and nothing else
        // changes.
        QCOMPARE(w().take_event_names(), QStringList{QStringLiteral("photo_loaded_from_list_to_preview")});
        if (withPath) {
            QCOMPARE(w().main().current_photo_path, std::optional<QString>(paths.at(2)));
            QCOMPARE(w().list()->currentItem(), item);
            expect_before_shows(paths.at(2));
        } else {
            QCOMPARE(w().main().current_photo_path, std::nullopt);
            // Without a path the current row stays at 0 as well, so list and preview don't drift
            // apart.
            QCOMPARE(w().list()->currentRow(), 0);
            QVERIFY(view().before_preview_pixmap.isNull());
        }
    }

    void set_current_photo_leaves_the_list_alone()
    {
        const QStringList paths = list_photos(3);
        w().list()->setCurrentRow(0);
        // Current row and selection are separate states in Qt, so both are set here and both are
        // checked afterwards.
        w().list()->item(0)->setSelected(true);
        w().main().set_current_photo(paths.at(2));
        QCOMPARE(w().list()->currentRow(), 0);
        QCOMPARE(w().list()->selectedItems(), QList<QListWidgetItem *>{w().list()->item(0)});
    }

    void small_photo_fills_the_label_centred()
    {
        // A 200x100 photo in a 600x600 label grows by min(600 / 200, 600 / 100) = 3, which gives
        // the 600x300 expected below.
        QVERIFY(size_labels(QSize(600, 600)));
        const QString path = w().photo(QStringLiteral("small.png"), QSize(200, 100), QColor(250, 20, 20));
        w().main().set_current_photo(path);

        QLabel *label = w().ui().photoPreviewBefore;
        QCOMPARE(label->pixmap().size(), QSize(600, 300));
        // Drawn centred: a band above and below, the photo across the middle.
        const QImage drawn = label->grab().toImage();
        // The photo's middle column is red (188) over blue 20; the label's background is not.
        const auto is_photo = [&](int y) {
            const QColor pixel = drawn.pixelColor(300, y);
            return std::abs(pixel.red() - 188) <= 3 && std::abs(pixel.blue() - 20) <= 3;
        };
        QVERIFY(!is_photo(100));
        // Centring leaves (600 - 300) / 2 = 150 rows above, so the photo covers rows 150 to 449:
        // 160 and 440 lie just inside, 100 and 500 in the bands.
        QVERIFY(is_photo(160));
        QVERIFY(is_photo(440));
        QVERIFY(!is_photo(500));
    }

    // Every refit starts from the photo as read, so shrinking and growing again loses nothing.
    void refit_starts_from_the_full_photo()
    {
        const QString path = w().photo(QStringLiteral("photo.png"), QSize(800, 400));
        QVERIFY(size_labels(QSize(400, 400)));
        w().main().set_current_photo(path);
        show_a_result();
        // The stored result keeps its 30x20 whatever the label's size; the label holds the scaled
        // copy.
        QVERIFY(view().after_preview_pixmap.size() == QSize(30, 20));

        QVERIFY(size_labels(QSize(40, 40)));
        view().update_photo_preview();
        QCOMPARE(w().ui().photoPreviewBefore->pixmap().size(), QSize(40, 20));
        // 30x20 in 40x40 is bound by the width: 40 * 20 / 30 = 26.67, cut to 26. In 500x300 the
        // height binds and gives 300 * 30 / 20 = 450.
        QCOMPARE(w().ui().photoPreviewAfter->pixmap().size(), QSize(40, 26));

        QVERIFY(size_labels(QSize(500, 300)));
        view().update_photo_preview();
        // Scaled straight from the file. A refit from the 40x20 picture shown before would have
        // lost detail and differ in its pixels.
        const QImage expected =
            QPixmap(path).scaled(QSize(500, 300), Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
        QCOMPARE(w().ui().photoPreviewBefore->pixmap().toImage(), expected);
        QCOMPARE(w().ui().photoPreviewAfter->pixmap().size(), QSize(450, 300));
    }

    void no_result_leaves_the_after_label_empty()
    {
        QVERIFY(size_labels(QSize(300, 300)));
        w().main().set_current_photo(w().photo(QStringLiteral("photo.png")));
        // A refit with no result loaded must skip the second label rather than put something on
        // it.
        view().update_photo_preview();
        QVERIFY(w().ui().photoPreviewAfter->pixmap().isNull());
        QVERIFY(!w().ui().photoPreviewBefore->pixmap().isNull());
    }

    void unreadable_photo_keeps_the_previous_picture_data()
    {
        QTest::addColumn<bool>("shownBefore");
        QTest::addColumn<bool>("exists");
        QTest::newRow("file gone") << true << false;
        QTest::newRow("not a picture") << true << true;
        QTest::newRow("nothing shown before") << false << true;
    }

    void unreadable_photo_keeps_the_previous_picture()
    {
        QFETCH(bool, shownBefore);
        QFETCH(bool, exists);
        QVERIFY(size_labels(QSize(300, 300)));
        if (shownBefore)
            w().main().set_current_photo(w().photo(QStringLiteral("good.png")));
        const QImage previous = w().ui().photoPreviewBefore->pixmap().toImage();
        show_a_result();

        // Nothing writes gone.jpg, so the read fails for want of a file, while bad.jpg exists but
        // can't be decoded.
        const QString bad = exists ? w().not_a_photo(QStringLiteral("bad.jpg")) : w().dir().filePath(QStringLiteral("gone.jpg"));
        w().main().set_current_photo(bad);

        // The path moves on although the picture doesn't: the new path counts as current even when
        // it can't be read, and the result is disabled as for a good photo.
        QCOMPARE(w().main().current_photo_path, std::optional<QString>(bad));
        QCOMPARE(w().ui().photoPreviewBefore->pixmap().toImage(), previous);
        QCOMPARE(w().ui().photoPreviewBefore->pixmap().isNull(), !shownBefore);
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(!tabs()->isTabEnabled(1));
    }

    // The result's label lies on a page that was never shown, so its size is not the one it
    // will be seen at; the picture must still fit the label as the user sees it.
    void result_fits_the_label_it_is_seen_in()
    {
        MainWindow &window = w().main();
        QVERIFY(test_support::showActive(window));
        const QString photo = w().photo(QStringLiteral("wide.png"), QSize(800, 600));
        // As an import does: the work screen first, then the photo.
        window.ui->mainStackedWidget->setCurrentWidget(window.ui->allFunctionalityPage);
        window.ui->photoPreviewStackedWidget->setCurrentWidget(window.ui->photoPreviewPageInWidget);
        QCoreApplication::processEvents();
        window.set_current_photo(photo);

        // The picture must lie within the label and touch it on at least one side. For example, an
        // 800x600 photo in a 500x300 label has to be 400x300, which fills the height.
        const auto fits = [](const QLabel *label) {
            const QSize shown = label->pixmap().size();
            const QSize room = label->size();
            return !shown.isEmpty() && shown.width() <= room.width() && shown.height() <= room.height()
                && (shown.width() == room.width() || shown.height() == room.height());
        };
        // Layout and resize events arrive through the event loop, so the fit is polled for instead
        // of checked at once.
        QTRY_VERIFY(fits(window.ui->photoPreviewBefore));
        view().load_after_photo(photo);
        QTRY_VERIFY(fits(window.ui->photoPreviewAfter));

        // A resize while "До" is shown refits the result too, once its page is seen again.
        tabs()->setCurrentIndex(0);
        window.resize(window.width() + 120, window.height() + 80);
        QTRY_VERIFY(fits(window.ui->photoPreviewBefore));
        tabs()->setCurrentIndex(1);
        QTRY_VERIFY(fits(window.ui->photoPreviewAfter));
    }

    void unreadable_result_keeps_the_previous_result()
    {
        QVERIFY(size_labels(QSize(300, 300)));
        show_a_result();
        const QImage previous = w().ui().photoPreviewAfter->pixmap().toImage();
        // Leaves the result's tab, so that the load has to bring it back by itself.
        tabs()->setCurrentIndex(0);
        // A result that can't be decoded still enables and opens "После", where the earlier
        // picture remains.
        view().load_after_photo(w().not_a_photo(QStringLiteral("broken_result.jpg")));
        QCOMPARE(w().ui().photoPreviewAfter->pixmap().toImage(), previous);
        QVERIFY(tabs()->isTabEnabled(1));
        QCOMPARE(tabs()->currentIndex(), 1);
    }
};

// The class is declared in a .cpp file, so moc's output must be included after it for the test to
// link.
QTEST_MAIN(TestMediaPlayerControlsView)
#include "test_media_player_controls_view.moc"
