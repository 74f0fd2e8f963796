/*
 * Checks a paint canvas from loading a photo to reading back the painted places. Mouse input
 * passes through three linked states: a press saves an undo entry and starts a stroke, moves add
 * disks to it, and a release files its record, from which the painted coordinates are computed.
 * Geometry tests deliver resize events to a hidden widget, while most stroke tests use a canvas at
 * scale 1, where widget and photo coordinates agree. Two tests show the widget and send input
 * through Qt's own event delivery. Expected numbers mostly follow from the default brush of 40, a
 * disk of radius 20.
 */
#include "watermark_test_helpers.h"

#include <QtGui/QImageReader>
#include <QtTest/QtTest>

using namespace watermark_test;

class TestPaintLabel : public QObject
{
    Q_OBJECT

private:
    // One cache serves all tests in the class; its folder also receives the broken input that
    // load_failures() writes.
    PhotoCache photos;

    // A hidden canvas whose mapping is the identity: as large as its photo, never resized.
    std::unique_ptr<PaintLabel> identity_canvas(QSize photo, bool gradient = false)
    {
        auto canvas = PaintLabel::create(photos.path(photo, gradient));
        // A failed load is handed on as null, so every caller verifies the result before using it.
        // With equal canvas and photo sizes there is no surplus to centre, and the scale stays 1.
        if (canvas)
            canvas->resize(photo);
        return canvas;
    }

private slots:
    void mapping_data();
    void mapping();
    void scaled_brush_size();
    void load_failures_data();
    void load_failures();
    void large_photo_opens_despite_allocation_limit();
    void size_hints_leave_room_for_the_screen();
    void cursor_data();
    void cursor();
    void disk_counts_data();
    void disk_counts();
    void disk_rim();
    void press_position_is_rounded();
    void place_set_is_union_of_finished_strokes();
    void undo_keeps_pixels_of_remaining_stroke();
    void stroke_in_progress_is_not_a_place();
    void strokes_and_undo_with_real_mouse_events();
    void right_press_during_stroke_cancels_it();
    void stray_buttons_and_moves_do_nothing();
    void double_click_makes_two_strokes();
    void brush_change_during_stroke();
};

// The expected points follow one rule for each axis: take canvas size minus shown size, halve it
// rounding down, subtract that offset from the point, multiply by photo size over shown size, and
// cut the result toward zero. For the centre row, y is 500 - (1000 - 900) / 2 = 450, and 450 *
// 3000 / 900 = 1500. The two roundings differ for negative values, which is why several rows use
// them.
void TestPaintLabel::mapping_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QList<QSize>>("resizes"); // delivered as resize events, in order
    QTest::addColumn<QSize>("canvas");         // the final size, set without an event
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<double>("scale_x");
    QTest::addColumn<double>("scale_y");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("mapped");

    const QList<QSize> none;
    const QList<QSize> landscape{{1200, 1000}};
    const QList<QSize> portrait{{1200, 900}};

    // The surplus is 1999 - 3000 = -1001, and half of it rounded down is -501, so point 0 maps to
    // 501. Plain integer division would cut to -500 and give 500.
    QTest::newRow("before first resize, negative surplus")
        << QSize(3000, 2000) << none << QSize(1999, 999) << QSize(3000, 2000) << 1.0 << 1.0 << QPoint(0, 0)
        << QPoint(501, 501);
    QTest::newRow("4000x3000 in 1200x1000, centre")
        << QSize(4000, 3000) << landscape << QSize(1200, 1000) << QSize(1200, 900) << 4000.0 / 1200
        << 3000.0 / 900 << QPoint(600, 500) << QPoint(2000, 1500);
    QTest::newRow("4000x3000 in 1200x1000, top-left of photo")
        << QSize(4000, 3000) << landscape << QSize(1200, 1000) << QSize(1200, 900) << 4000.0 / 1200
        << 3000.0 / 900 << QPoint(0, 50) << QPoint(0, 0);
    // Points off the photo are not clamped: (49 - 50) * 3.33 is -3.33, cut to -3. Strokes can
    // therefore begin outside the photo and still reach into it.
    QTest::newRow("4000x3000 in 1200x1000, above the photo")
        << QSize(4000, 3000) << landscape << QSize(1200, 1000) << QSize(1200, 900) << 4000.0 / 1200
        << 3000.0 / 900 << QPoint(0, 49) << QPoint(0, -3);
    // An odd surplus shows the rounding of the offset: 1200 - 675 = 525 gives 262, then (599 -
    // 262) * 4.444 = 1497.8 becomes 1497.
    QTest::newRow("3000x4000 in 1200x900, before narrowing")
        << QSize(3000, 4000) << portrait << QSize(1200, 900) << QSize(675, 900) << 3000.0 / 675 << 4000.0 / 900
        << QPoint(599, 450) << QPoint(1497, 2000);
    QTest::newRow("3000x4000 narrowed to its pixmap")
        << QSize(3000, 4000) << QList<QSize>{{1200, 900}, {675, 900}} << QSize(675, 900) << QSize(675, 900)
        << 3000.0 / 675 << 4000.0 / 900 << QPoint(0, 0) << QPoint(0, 0);
    // The zero-width event keeps the old pixmap and scale, but centring still uses the current
    // width. The surplus is 0 - 200, the offset -100, and 100 * 2 = 200.
    QTest::newRow("zero-width resize changes nothing")
        << QSize(400, 300) << QList<QSize>{{200, 150}, {0, 150}} << QSize(0, 150) << QSize(200, 150) << 2.0
        << 2.0 << QPoint(0, 0) << QPoint(200, 0);
    // Here -2.5 must become -2 and 2.5 become 2; rounding down would give -3 for the first.
    QTest::newRow("truncation toward zero")
        << QSize(500, 250) << QList<QSize>{{200, 100}} << QSize(200, 100) << QSize(200, 100) << 2.5 << 2.5
        << QPoint(-1, 1) << QPoint(-2, 2);
    // Fitting to width 10 would leave a height of 0.01, so the shown height is held at 1, which
    // also keeps the vertical scale finite. The surplus of 9 gives an offset of 4, so y = 4 is the
    // photo's row 0.
    QTest::newRow("a one-pixel-high photo keeps a shown row")
        << QSize(1000, 1) << QList<QSize>{{10, 10}} << QSize(10, 10) << QSize(10, 1) << 100.0 << 1.0
        << QPoint(5, 4) << QPoint(500, 0);
}

void TestPaintLabel::mapping()
{
    QFETCH(QSize, photo);
    QFETCH(QList<QSize>, resizes);
    QFETCH(QSize, canvas);
    QFETCH(QSize, shown);
    QFETCH(double, scale_x);
    QFETCH(double, scale_y);
    QFETCH(QPoint, point);
    QFETCH(QPoint, mapped);

    auto label = PaintLabel::create(photos.path(photo));
    QVERIFY(label);
    // A hidden widget gets no resize event from resize() until it is shown, so the events are
    // delivered by hand. The later resize() then changes only the size used for centring, not the
    // fitted pixmap.
    for (const QSize &size : resizes)
        deliver_resize(label.get(), size);
    label->resize(canvas);

    QCOMPARE(label->pixmap().size(), shown);
    QCOMPARE(label->scale_x(), scale_x);
    QCOMPARE(label->scale_y(), scale_y);
    QCOMPARE(label->map_to_original(point), mapped);
    // Fitting affects only the displayed copy; the pixmap that receives the paint keeps the
    // photo's full resolution.
    QCOMPARE(label->pixmap_to_paint().size(), photo);
}

// The scaled size is the brush in photo pixels. It equals the plain size until a resize sets a
// scale, and it is not rounded: 50 * 4000 / 1200 is about 166.67.
void TestPaintLabel::scaled_brush_size()
{
    auto label = PaintLabel::create(photos.path({4000, 3000}));
    QVERIFY(label);
    QCOMPARE(label->brush_size(), 40);
    QCOMPARE(label->get_scaled_brush_size(), 40.0);
    deliver_resize(label.get(), {1200, 1000});
    label->set_brush_size(50);
    QCOMPARE(label->get_scaled_brush_size(), 50 * 4000.0 / 1200);
}

void TestPaintLabel::load_failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("no path") << QString();
    QTest::newRow("missing file") << photos.folder() + QStringLiteral("/нет такого.png");
    QTest::newRow("not an image") << photos.folder() + QStringLiteral("/notes.png");
    QTest::newRow("a folder") << photos.folder();
}

void TestPaintLabel::load_failures()
{
    QFETCH(QString, path);
    // The file has an image suffix but holds text, so the name alone cannot make the load succeed.
    // It is written for every row, before create() runs.
    QFile notes(photos.folder() + QStringLiteral("/notes.png"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("plain text, no picture");
    notes.close();

    // Capturing has to start before create(), which reports the failure on stderr while it runs.
    // The comparison covers the whole text, so extra output would fail the test too.
    test_support::OutputCapture err(STDERR_FILENO);
    auto label = PaintLabel::create(path);
    QVERIFY(!label);
    QCOMPARE(QString::fromUtf8(err.text()), QStringLiteral("Не удалось загрузить изображение: ") + path + QLatin1Char('\n'));
}

void TestPaintLabel::large_photo_opens_despite_allocation_limit()
{
    // A limit far below the photo's 4 MB stands in for a photo beyond Qt's default limit.
    const int previous = QImageReader::allocationLimit();
    // The limit is counted in megabytes and is shared by the whole process, so create() itself has
    // to raise it for a photo of 1000 * 1000 * 4 bytes to load.
    QImageReader::setAllocationLimit(1);
    auto label = PaintLabel::create(photos.path({1000, 1000}));
    const int raised = QImageReader::allocationLimit();
    // Restored before the first check, because a failing QVERIFY returns at once and would leave
    // the changed limit to the tests that follow.
    QImageReader::setAllocationLimit(previous);
    QVERIFY(label);
    QCOMPARE(label->original_width(), 1000);
    QVERIFY(raised >= 400); // 100 megapixels at 4 bytes each
}

// The preferred size stays that of the original photo, while the small minimum lets a layout
// shrink the canvas below it. If the fitted pixmap set the minimum instead, the window could grow
// but not shrink again.
void TestPaintLabel::size_hints_leave_room_for_the_screen()
{
    auto label = PaintLabel::create(photos.path({6000, 4000}));
    QVERIFY(label);
    QCOMPARE(label->sizeHint(), QSize(6000, 4000));
    QVERIFY(label->minimumSizeHint().width() <= 100);
    QVERIFY(label->minimumSizeHint().height() <= 100);
    // Still true after the display has been fitted.
    deliver_resize(label.get(), {600, 400});
    QCOMPARE(label->sizeHint(), QSize(6000, 4000));
    QVERIFY(label->minimumSizeHint().width() <= 100);
}

// The cursor image is 8 pixels wider than the brush, leaving about 4 on each side, and the hot
// spot is half the side rounded down: 99 + 8 = 107, and 107 / 2 = 53.
void TestPaintLabel::cursor_data()
{
    QTest::addColumn<int>("brush");
    QTest::addColumn<int>("side");
    QTest::addColumn<QPoint>("hot_spot");
    QTest::newRow("40 at start") << 40 << 48 << QPoint(24, 24);
    QTest::newRow("99") << 99 << 107 << QPoint(53, 53);
    QTest::newRow("10") << 10 << 18 << QPoint(9, 9);
}

void TestPaintLabel::cursor()
{
    QFETCH(int, brush);
    QFETCH(int, side);
    QFETCH(QPoint, hot_spot);
    auto label = PaintLabel::create(photos.path({200, 100}));
    QVERIFY(label);
    // The default size is left unset, so that row checks the cursor made during creation rather
    // than one made by set_brush_size().
    if (brush != 40)
        label->set_brush_size(brush);
    const QCursor cursor = label->cursor();
    const QImage image = cursor.pixmap().toImage();
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(cursor.hotSpot(), hot_spot);
    QCOMPARE(image.pixelColor(side / 2, side / 2), QColor(64, 133, 246, 255));
    QCOMPARE(image.pixelColor(1, 1).alpha(), 0); // the transparent frame around the disk
    QCOMPARE(image.pixelColor(side / 2, 1).alpha(), 0);
}

// A disk holds the pixels with dx * dx + dy * dy <= r * r, rim included. Radius 1 therefore covers
// the centre and its four neighbours, 5 in all, and radius 2 covers 13.
void TestPaintLabel::disk_counts_data()
{
    QTest::addColumn<int>("brush"); // at scale 1, so the radius is brush / 2 rounded down
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<int>("count");
    QTest::newRow("radius 0") << 1 << QPoint(150, 150) << 1;
    QTest::newRow("radius 1") << 2 << QPoint(150, 150) << 5;
    QTest::newRow("radius 2") << 4 << QPoint(150, 150) << 13;
    QTest::newRow("radius 10") << 20 << QPoint(150, 150) << 317;
    QTest::newRow("radius 20") << 40 << QPoint(150, 150) << 1257;
    QTest::newRow("odd size 41 is radius 20") << 41 << QPoint(150, 150) << 1257;
    // A corner keeps one quadrant and both its axes. Of 1257 pixels, 1257 - 1 - 4 * 20 = 1176 lie
    // off the axes, a quarter of which is 294; adding 2 * 20 + 1 gives 335.
    QTest::newRow("top-left corner") << 40 << QPoint(0, 0) << 335;
    QTest::newRow("bottom-right corner") << 40 << QPoint(299, 299) << 335;
    // From x = -20 a radius of 20 reaches exactly x = 0, and only on the centre's own row. One
    // pixel further out, nothing is left.
    QTest::newRow("only the rim reaches in") << 40 << QPoint(-20, 150) << 1;
    QTest::newRow("beyond the radius") << 40 << QPoint(-21, 150) << 0;
}

void TestPaintLabel::disk_counts()
{
    QFETCH(int, brush);
    QFETCH(QPoint, centre);
    QFETCH(int, count);
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    label->set_brush_size(brush);
    click(label.get(), centre);
    const QList<QPoint> places = label->get_coordinates();
    QCOMPARE(places.size(), count);
    // Comparing the set's size as well catches a list that has the right length but repeats a
    // place.
    QCOMPARE(to_set(places).size(), count);
}

void TestPaintLabel::disk_rim()
{
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    click(label.get(), {100, 100}); // brush 40: radius 20
    const PlaceSet places = to_set(label->get_coordinates());
    // The four points at distance exactly 20 belong to the disk. The first element names its type
    // so that the type of the whole list can be deduced.
    for (const auto &[x, y] : {std::pair{80, 100}, {120, 100}, {100, 80}, {100, 120}})
        QVERIFY2(places.contains({x, y}), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
    // One step off the axis is already outside: 20 * 20 + 1 * 1 = 401, more than 400.
    QVERIFY(!places.contains({120, 101}));
    QVERIFY(!places.contains({121, 100}));
}

void TestPaintLabel::press_position_is_rounded()
{
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    // The event is built by hand to carry a fractional position. Rounding gives (101, 99), whereas
    // truncation would give (100, 99), and the same point must reach both the running stroke and
    // its stored record.
    const QPointF at(100.6, 99.4);
    QMouseEvent down(QEvent::MouseButtonPress, at, label->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(label.get(), &down);
    QCOMPARE(label->last_point(), QPoint(101, 99));
    release(label.get(), {101, 99});
    QCOMPARE(label->coordinates_stack().first().first().center, QPoint(101, 99));
}

// Compares the computed places with a brute-force union of the recorded disks. Sets are used
// because the order of the places is not part of the check; duplicates and places off the photo
// are tested separately.
void TestPaintLabel::place_set_is_union_of_finished_strokes()
{
    const QSize photo(300, 200);
    auto label = identity_canvas(photo);
    QVERIFY(label);
    QVERIFY(label->get_coordinates().isEmpty());

    // A drag that runs off the photo on both sides, then a crossing one with a bigger brush.
    press(label.get(), {-30, 20});
    // The samples end at x = 337, so the release at (340, 133) comes at a new position. Steps of 7
    // are well below the radius, which makes neighbouring disks overlap heavily.
    for (int x = -20; x <= 340; x += 7)
        move(label.get(), {x, 20 + x / 3});
    release(label.get(), {340, 133});
    label->set_brush_size(70);
    press(label.get(), {150, 190});
    move(label.get(), {160, 100});
    move(label.get(), {170, 10});
    release(label.get(), {170, 10});

    QList<BrushDisk> disks;
    // The records of both strokes are flattened, since the union ignores which stroke a disk came
    // from. Each disk carries its own radius, 20 in the first stroke and 35 in the second.
    for (const auto &stroke : label->coordinates_stack())
        disks += stroke;
    const QList<QPoint> places = label->get_coordinates();
    const PlaceSet set = to_set(places);
    QCOMPARE(set.size(), places.size()); // no place twice
    for (const QPoint &p : places)
        QVERIFY(p.x() >= 0 && p.y() >= 0 && p.x() < photo.width() && p.y() < photo.height());
    QCOMPARE(set, brute_force_disks(disks, photo));
    QCOMPARE(to_set(label->get_coordinates()), set); // asking again changes nothing
}

// Two disks with centres 20 apart share pixels. Undoing the second must not remove the shared
// ones, as subtracting its pixels from the total would; the result must equal the set taken after
// the first click.
void TestPaintLabel::undo_keeps_pixels_of_remaining_stroke()
{
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    click(label.get(), {100, 100});
    const PlaceSet first = to_set(label->get_coordinates());
    click(label.get(), {120, 100});
    const PlaceSet both = to_set(label->get_coordinates());
    QVERIFY(both.contains({110, 100})); // painted by both strokes
    // Two separate disks would give 2514 places, so a smaller count shows that the overlap is
    // counted once.
    QVERIFY(both.size() < 2 * 1257);
    QVERIFY(both.size() > first.size());

    label->undo_last_action();
    QCOMPARE(to_set(label->get_coordinates()), first);
    label->undo_last_action();
    QVERIFY(label->get_coordinates().isEmpty());
}

void TestPaintLabel::stroke_in_progress_is_not_a_place()
{
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    click(label.get(), {50, 50});
    press(label.get(), {200, 200});
    move(label.get(), {220, 200});
    // Only the finished click counts, with its 1257 places, although the open stroke already has
    // two samples. They join at the release.
    QCOMPARE(label->get_coordinates().size(), 1257);
    release(label.get(), {220, 200});
    QVERIFY(label->get_coordinates().size() > 1257);
}

void TestPaintLabel::strokes_and_undo_with_real_mouse_events()
{
    const QSize photo(400, 300);
    auto label = identity_canvas(photo, true);
    QVERIFY(label);
    label->show();
    QVERIFY(QTest::qWaitForWindowExposed(label.get()));
    QCOMPARE(label->scale_x(), 1.0);
    // Taken after the window is exposed and before any paint, as the reference that the undo steps
    // must return to exactly.
    const QImage unpainted = label->pixmap_to_paint().toImage();
    const QColor blue(64, 133, 246);

    // A click: one copy, one dab, one record holding one disk.
    QTest::mouseClick(label.get(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(label->undo_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().first(), (PaintLabel::StrokeRecord{{QPoint(100, 100), 20}}));
    QCOMPARE(label->pixmap_to_paint().toImage().pixelColor(100, 100), blue);
    QVERIFY(!label->is_painting());
    const QImage after_click = label->pixmap_to_paint().toImage();

    // A drag: the band between the samples is painted, only the disks at the samples are recorded.
    QTest::mousePress(label.get(), Qt::LeftButton, {}, QPoint(200, 150));
    QVERIFY(label->is_painting());
    // The two stacks differ while a stroke is open: the undo entry is added at the press, the
    // record only at the release. They are level again once the stroke ends.
    QCOMPARE(label->undo_stack().size(), 2);
    QCOMPARE(label->coordinates_stack().size(), 1);
    QTest::mouseMove(label.get(), QPoint(350, 150));
    QCOMPARE(label->last_point(), QPoint(350, 150));
    QTest::mouseRelease(label.get(), Qt::LeftButton, {}, QPoint(350, 150));
    QCOMPARE(label->coordinates_stack().size(), 2);
    // The release at the last move's position adds no third disk.
    QCOMPARE(label->coordinates_stack().last(),
             (PaintLabel::StrokeRecord{{QPoint(200, 150), 20}, {QPoint(350, 150), 20}}));
    // This point is 75 pixels from both samples, far outside their radius of 20, so only the line
    // joining them can have painted it.
    QCOMPARE(label->pixmap_to_paint().toImage().pixelColor(275, 150), blue);
    QVERIFY(!to_set(label->get_coordinates()).contains({275, 150}));
    // What is shown after the stroke is the exact rescale of the painted photo.
    QCOMPARE(label->pixmap().toImage(), label->pixmap_to_paint().toImage());

    // Right presses take the strokes back newest first, down to the unpainted photo.
    QTest::mouseClick(label.get(), Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(label->undo_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().size(), 1);
    QCOMPARE(label->pixmap_to_paint().toImage(), after_click);
    QTest::mouseClick(label.get(), Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(label->undo_stack().isEmpty());
    QVERIFY(label->coordinates_stack().isEmpty());
    QCOMPARE(label->pixmap_to_paint().toImage(), unpainted);
    QCOMPARE(label->pixmap().toImage(), unpainted);
    QVERIFY(label->get_coordinates().isEmpty());

    // A further right press with nothing left to undo must leave the photo and the empty history
    // as they are.
    QTest::mouseClick(label.get(), Qt::RightButton, {}, QPoint(10, 10));
    QVERIFY(label->undo_stack().isEmpty());
    QCOMPARE(label->pixmap_to_paint().toImage(), unpainted);
}

void TestPaintLabel::right_press_during_stroke_cancels_it()
{
    // Large enough for several undo tiles, and strokes that cross tile borders.
    const QSize photo(700, 600);
    auto label = identity_canvas(photo, true);
    QVERIFY(label);
    press(label.get(), {250, 250});
    move(label.get(), {270, 260});
    release(label.get(), {270, 260});
    const QImage after_first = label->pixmap_to_paint().toImage();
    const QImage shown_after_first = label->pixmap().toImage();

    // This stroke runs over the first one. Cancelling must bring back the first stroke's paint in
    // the shared area, not the bare photo.
    press(label.get(), {240, 250});
    move(label.get(), {600, 500});
    press(label.get(), {600, 500}, Qt::RightButton);
    QVERIFY(!label->is_painting());
    // Only the open stroke's undo entry is dropped, going from 2 to 1. The record count was
    // already 1, because the cancelled stroke never filed one; removing a record here would lose
    // the first stroke.
    QCOMPARE(label->undo_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().size(), 1);
    QCOMPARE(label->pixmap_to_paint().toImage(), after_first);
    QCOMPARE(label->pixmap().toImage(), shown_after_first);

    // The left button is still down: its further moves and its release add nothing.
    release(label.get(), {600, 500}, Qt::RightButton);
    move(label.get(), {500, 500});
    release(label.get(), {500, 500});
    QCOMPARE(label->undo_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().size(), 1);
    QCOMPARE(label->pixmap_to_paint().toImage(), after_first);
}

void TestPaintLabel::stray_buttons_and_moves_do_nothing()
{
    auto label = identity_canvas({300, 300}, true);
    QVERIFY(label);
    const QImage unpainted = label->pixmap_to_paint().toImage();
    release(label.get(), {100, 100});                    // a release without a stroke
    press(label.get(), {100, 100}, Qt::MiddleButton);    // the middle button
    move(label.get(), {150, 150}, Qt::MiddleButton);     // a move with a button held but no stroke
    release(label.get(), {150, 150}, Qt::MiddleButton);
    label->undo_last_action();                           // undo with an empty history
    QVERIFY(label->undo_stack().isEmpty());
    QVERIFY(label->coordinates_stack().isEmpty());
    QVERIFY(label->current_action_coordinates().isEmpty());
    QCOMPARE(label->pixmap_to_paint().toImage(), unpainted);

    // A stroke that misses the photo still is one stroke, with an empty record.
    press(label.get(), {-500, -500});
    release(label.get(), {-500, -500});
    QCOMPARE(label->undo_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().size(), 1);
    QVERIFY(label->coordinates_stack().first().isEmpty());
    QCOMPARE(label->pixmap_to_paint().toImage(), unpainted);
    label->undo_last_action();
    QVERIFY(label->undo_stack().isEmpty());
    QVERIFY(label->coordinates_stack().isEmpty());
}

// Qt reports the second press of a double click as a different event type. It must still start a
// stroke, or quick dabbing would lose every second one.
void TestPaintLabel::double_click_makes_two_strokes()
{
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    label->show();
    QVERIFY(QTest::qWaitForWindowExposed(label.get()));
    // Through the window, so that Qt turns the second press into a double click as it does for a user.
    QWindow *window = label->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(label->undo_stack().size(), 2);
    QCOMPARE(label->coordinates_stack().size(), 2);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 200));
    QCOMPARE(label->undo_stack().size(), 3);
    // The same holds for the right button: its two presses undo two strokes, leaving 3 - 2 = 1.
    QTest::mouseDClick(window, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(label->undo_stack().size(), 1);
    QCOMPARE(label->coordinates_stack().size(), 1);
}

void TestPaintLabel::brush_change_during_stroke()
{
    auto label = identity_canvas({300, 300});
    QVERIFY(label);
    press(label.get(), {100, 100});
    label->set_brush_size(10);
    // The cursor follows the new size at once, even in the middle of a stroke: 10 + 8 = 18.
    QCOMPARE(label->cursor().pixmap().size(), QSize(18, 18));
    move(label.get(), {150, 100});
    release(label.get(), {150, 100});
    // The radius is stored with each disk, not once for the stroke. The press was made with brush
    // 40 and keeps radius 20, while the move after the change gets 10 / 2 = 5.
    QCOMPARE(label->coordinates_stack().first(),
             (PaintLabel::StrokeRecord{{QPoint(100, 100), 20}, {QPoint(150, 100), 5}}));
}

QTEST_MAIN(TestPaintLabel)
#include "test_paint_label.moc"
