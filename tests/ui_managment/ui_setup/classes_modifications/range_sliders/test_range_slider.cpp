/*
 * Checks the sliders with several handles on one groove: how values are stored, rounded and kept
 * in order, which signals follow, where handles and bar lie, and how mouse, hover, wheel and
 * painting use them. ProbeRangeSlider opens the internal hooks, and PixelSlider sets up a shown
 * slider on which one pixel equals one value, so pointer tests can be read as plain arithmetic.
 * Tests that set nothing start from handles at 20 and 80 in a range of 0 to 99. Drags follow the
 * order press, move, release, since the press fixes which part is moved.
 */
#include "slider_test_helpers.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyleFactory>

#include <stdexcept>

namespace {

// Exposes the range slider's hooks and its pressed and hovered pairs.
class ProbeRangeSlider : public QRangeSlider
{
public:
    using QRangeSlider::QRangeSlider;
    using _GenericRangeSlider::_barRect;
    using _GenericRangeSlider::_getControlAtPos;
    using _GenericRangeSlider::_offsetAllPositions;
    using _GenericRangeSlider::_optSliderPositions;
    using _GenericRangeSlider::_spreadAllPositions;

    // Control and index are kept separately: a release resets the control to none but leaves the
    // index, which later decides what a plain number moves.
    std::pair<QStyle::SubControl, int> pressed() const { return {_pressedControl, _pressedIndex}; }
    std::pair<QStyle::SubControl, int> hovered() const { return {_hoverControl, _hoverIndex}; }
    // Ignores the index, which says nothing while no handle is hovered.
    bool handleHovered() const { return _hoverControl == SC_HANDLE; }
};

using Control = std::pair<QStyle::SubControl, int>;

// Builds the text that setStyleSheet is expected to append for the given class. It is compared as
// a whole, so line breaks and indentation count as much as the rules.
QString patchFor(const char *className)
{
    const QString n = QLatin1String(className);
    return QStringLiteral("\n            \n") + n + QStringLiteral("::sub-page:horizontal\n"
                                                                    "                {background: none; border: none}\n"
                                                                    "            \n")
        + n + QStringLiteral("::add-page:vertical\n"
                             "                {background: none; border: none}\n"
                             "        ");
}

// A shown horizontal slider whose range has one value per pixel of handle travel, so pointer
// distances are value distances.
struct PixelSlider
{
    // Has to be declared before `slider`, whose initialiser passes its address as the parent. The
    // window then owns the slider and deletes it.
    QWidget window;
    ProbeRangeSlider *slider = new ProbeRangeSlider(Qt::Horizontal, &window);
    int sliderMin = 0;
    int halfHandle = 0;
    int y = 0;

    PixelSlider()
    {
        slider->setGeometry(0, 0, 260, 30);
        window.resize(260, 30);
        window.show();
        // Measured after the geometry is set and the window shown, because everything below
        // depends on the final size.
        const QRect groove = styleRect(*slider, QStyle::SC_SliderGroove);
        const QRect handle = styleRect(*slider, QStyle::SC_SliderHandle);
        sliderMin = groove.x();
        // The distance from a handle's left edge to its centre, which at() adds because a value
        // fixes the left edge.
        halfHandle = (handle.center() - handle.topLeft()).x();
        // The maximum is the number of pixels the handle's left edge can travel. For example, a
        // groove from 0 to 259 and a handle 11 wide would give 259 - 11 + 1 - 0 = 249, and at 249
        // the handle ends exactly at pixel 259.
        slider->setRange(0, groove.right() - handle.width() + 1 - sliderMin);
        y = slider->height() / 2;
    }

    // The point on which the centre of a handle at `value` lies.
    QPoint at(double value) const { return {sliderMin + int(value) + halfHandle, y}; }
};

} // namespace

class TestRangeSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Expected rectangles and pixel distances are taken from the style, so the same one has to
        // be in force for every test.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // Makes one wheel notch worth three single steps, which the wheel rows below rely on.
        QApplication::setWheelScrollLines(3);
    }

    void newRangeSliderDefaults()
    {
        QRangeSlider s;
        QCOMPARE(s.value(), (QList<int>{20, 80}));
        QCOMPARE(s.sliderPosition(), (QList<double>{20.0, 80.0}));
        QCOMPARE(s.minimum(), 0);
        QCOMPARE(s.maximum(), 99);
        QCOMPARE(s.singleStep(), 1.0);
        QCOMPARE(s.pageStep(), 10.0);
        QVERIFY(s.barIsRigid());
        QVERIFY(s.barMovesAllHandles());
        QVERIFY(s.barIsVisible());
        // The patch is present even though no style sheet was ever set, and it names the slider's
        // own class.
        QCOMPARE(s.styleSheet(), patchFor("QRangeSlider"));

        QDoubleRangeSlider d;
        QCOMPARE(d.value(), (QList<double>{20.0, 80.0}));
        QCOMPARE(d.singleStep(), 0.01);
        QCOMPARE(d.pageStep(), 0.1);
        QCOMPARE(d.styleSheet(), patchFor("QDoubleRangeSlider"));
    }

    void setStyleSheetAppendsThePatchToTheTextGiven()
    {
        QRangeSlider s;
        const QString sheet = QStringLiteral("QSlider { margin: 3px; }");
        s.setStyleSheet(sheet);
        QCOMPARE(s.styleSheet(), sheet + patchFor("QRangeSlider"));
        // Setting the same text again must not pile up patches: the patch is joined to the text
        // given, not to the sheet in force.
        s.setStyleSheet(sheet);
        QCOMPARE(s.styleSheet(), sheet + patchFor("QRangeSlider"));
    }

    void setValueClampsAndCastsEachEntry_data()
    {
        QTest::addColumn<QList<double>>("input");
        QTest::addColumn<QList<int>>("stored");
        QTest::newRow("clamped") << QList<double>{-5, 120} << QList<int>{0, 99};
        // setValue does not sort or separate the handles; only setSliderPosition keeps them apart.
        QTest::newRow("order kept") << QList<double>{80, 20} << QList<int>{80, 20};
        // Halves go to the even neighbour, so 2.5 becomes 2 while 3.5 becomes 4.
        QTest::newRow("half to even") << QList<double>{2.5, 3.5} << QList<int>{2, 4};
        QTest::newRow("negative half") << QList<double>{-0.5, 10.49} << QList<int>{0, 10};
        // The length of the list decides the number of handles, so setValue may change it.
        QTest::newRow("three handles") << QList<double>{1, 2, 3} << QList<int>{1, 2, 3};
    }

    void setValueClampsAndCastsEachEntry()
    {
        QFETCH(QList<double>, input);
        QFETCH(QList<int>, stored);
        QRangeSlider s;
        QSignalSpy spy(&s, &QRangeSlider::valueChanged);
        s.setValue(input);
        QCOMPARE(s.value(), stored);
        // All handles change in one step, so there is one signal and not one per handle.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<QList<int>>(), stored);

        // The stored value again, as a new list or the same one, emits nothing.
        s.setValue(input);
        s.setValue(s.value());
        QCOMPARE(spy.size(), 1);
    }

    void signalsCarryTheirClassesTypes()
    {
        // These checks run at compile time: each class has to declare the signals with its own
        // value type, or connections made with that type would not build.
        static_assert(std::is_same_v<decltype(&QRangeSlider::valueChanged), void (QRangeSlider::*)(const QList<int> &)>);
        static_assert(std::is_same_v<decltype(&QRangeSlider::rangeChanged), void (QRangeSlider::*)(int, int)>);
        static_assert(std::is_same_v<decltype(&QDoubleRangeSlider::valueChanged),
                                     void (QDoubleRangeSlider::*)(const QList<double> &)>);
        static_assert(std::is_same_v<decltype(&QDoubleRangeSlider::rangeChanged),
                                     void (QDoubleRangeSlider::*)(double, double)>);

        QRangeSlider s;
        QList<int> received;
        QObject context;
        connect(&s, &QRangeSlider::valueChanged, &context, [&](const QList<int> &v) { received = v; });
        QSignalSpy moved(&s, &QRangeSlider::sliderMoved);
        QSignalSpy movedForLabels(&s, &_GenericRangeSlider::_slidersMoved);
        QSignalSpy range(&s, &QRangeSlider::rangeChanged);
        // The cast selects the base class's signal of the same name. Its spy must stay empty,
        // since listeners are meant to receive the whole list and not a single number.
        QSignalSpy baseValue(static_cast<QAbstractSlider *>(&s), &QAbstractSlider::valueChanged);

        // The move signals belong to a drag, so the slider has to be down while the position is
        // set.
        s.setSliderDown(true);
        s.setSliderPosition(30, 0);
        s.setSliderDown(false);
        QCOMPARE(received, (QList<int>{30, 80}));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).value<QList<double>>(), (QList<double>{30.0, 80.0}));
        QCOMPARE(movedForLabels.size(), 1);
        s.setRange(0, 50);
        QCOMPARE(range.at(0).at(0).typeId(), QMetaType::Int);
        // Narrowing the range to 50 pulls the upper handle down from 80 and reports the new
        // values.
        QCOMPARE(received, (QList<int>{30, 50}));
        QCOMPARE(baseValue.size(), 0);

        QDoubleRangeSlider d;
        QSignalSpy drange(&d, &QDoubleRangeSlider::rangeChanged);
        QSignalSpy dvalue(&d, &QDoubleRangeSlider::valueChanged);
        d.setRange(0.4, 99.6);
        QCOMPARE(d.minimum(), 0.4);
        QCOMPARE(d.maximum(), 99.6);
        QCOMPARE(drange.at(0).at(0).toDouble(), 0.4);
        d.setValue({2.5, 3.25});
        QCOMPARE(dvalue.last().at(0).value<QList<double>>(), (QList<double>{2.5, 3.25}));

        QRangeSlider r;
        // The integer slider rounds its limits to 0 and 100, where the real one above keeps 0.4
        // and 99.6.
        r.setRange(0.4, 99.6);
        QCOMPARE(r.minimum(), 0);
        QCOMPARE(r.maximum(), 100);
    }

    void setSliderPositionKeepsHandlesApart_data()
    {
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QList<int>>("expected");
        // One entry with an index moves one handle; several entries set them all.
        QTest::newRow("handle 0 past handle 1") << QList<double>{90} << 0 << false << QList<int>{79, 80};
        // A handle stops one step short of its neighbour: handle 1 is asked to go to 10 but ends
        // at 21, just above handle 0 at 20.
        QTest::newRow("handle 1 below handle 0") << QList<double>{10} << 1 << false << QList<int>{20, 21};
        // Entries are applied one after the other. Handle 0 goes first and 85 is held at 79, below
        // the old 80; then handle 1 is asked for 10 and held at 80, above the new 79.
        QTest::newRow("both, crossing") << QList<double>{85, 10} << -1 << false << QList<int>{79, 80};
        // Reversed, handle 1 goes first and 10 is held at 21, above the old 20; then 85 for handle
        // 0 is held at 20.
        QTest::newRow("both, crossing, reversed") << QList<double>{85, 10} << -1 << true << QList<int>{20, 21};
        QTest::newRow("clamped into the range") << QList<double>{-10} << 0 << false << QList<int>{0, 80};
        // An index beyond the last handle is ignored without an error.
        QTest::newRow("no such handle") << QList<double>{50} << 2 << false << QList<int>{20, 80};
    }

    void setSliderPositionKeepsHandlesApart()
    {
        QFETCH(QList<double>, positions);
        QFETCH(int, index);
        QFETCH(bool, reversed);
        QRangeSlider s;
        // A single entry goes through the overload with an index. The rows with two entries use
        // the list overload, and their index of -1 is never read.
        if (positions.size() == 1)
            s.setSliderPosition(positions.first(), index);
        else
            s.setSliderPosition(positions, reversed);
        QTEST(s.value(), "expected");
    }

    void aNumberWithoutIndexMovesThePressedHandle()
    {
        QRangeSlider s;
        // Nothing has been pressed yet and the remembered index starts at 0, so the number goes to
        // the first handle.
        s.setSliderPosition(50);
        QCOMPARE(s.value(), (QList<int>{50, 80}));
    }

    void aListOfAnotherLengthIsRefused()
    {
        QRangeSlider s;
        // Three handles make the list of two below too short.
        s.setValue({1, 2, 3});
        QSignalSpy spy(&s, &QRangeSlider::valueChanged);
        try {
            s.setSliderPosition(QList<double>{10, 20});
            QFAIL("the list was taken");
        } catch (const std::invalid_argument &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("'sliderPosition' must have same length as 'value()' (3)"));
        }
        // The length is checked before any handle moves, so neither the values nor the listeners
        // notice the failed call.
        QCOMPARE(s.value(), (QList<int>{1, 2, 3}));
        QCOMPARE(spy.size(), 0);
    }

    void settingTheSamePositionsStillReportsAMove()
    {
        QRangeSlider s;
        SignalLog log(&s);
        s.setSliderDown(true);
        // While the slider is down, setting positions counts as a move even if they are the same.
        // The values do not change, so the log holds no value entry.
        s.setSliderPosition(s.sliderPosition());
        QCOMPARE(log.take(), QStringList{"moved 20 80"});
        s.setSliderDown(false);
    }

    void offsetMovesAllHandles_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("rigid");
        QTest::addColumn<QList<int>>("expected");
        // The upper handle has only 19 left before 99, so a rigid bar moves both handles by 19 and
        // keeps their distance of 60.
        QTest::newRow("rigid, up") << 30.0 << true << QList<int>{39, 99};
        // The lower handle has 20 left before 0, so the shift of 30 is cut to 20 for both.
        QTest::newRow("rigid, down") << -30.0 << true << QList<int>{0, 60};
        // Without rigidity each handle is limited on its own: 20 goes the full way to 50, while 80
        // stops at 99.
        QTest::newRow("loose, up") << 30.0 << false << QList<int>{50, 99};
        // Both handles would pass the lower end, but they still may not meet, so the upper one
        // stays one step above 0.
        QTest::newRow("loose, far down") << -90.0 << false << QList<int>{0, 1};
    }

    void offsetMovesAllHandles()
    {
        QFETCH(double, offset);
        QFETCH(bool, rigid);
        ProbeRangeSlider s;
        s.setBarIsRigid(rigid);
        s._offsetAllPositions(offset);
        QTEST(s.value(), "expected");
    }

    void spreadAndShrink_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<bool>("shrink");
        QTest::addColumn<QList<int>>("expected");
        // The handles move out by a tenth of their distance from the midpoint: it is 50 here, the
        // distance 30, so each moves by 3.
        QTest::newRow("spread") << 0.0 << 99.0 << QList<int>{20, 80} << false << QList<int>{17, 83};
        QTest::newRow("shrink") << 0.0 << 99.0 << QList<int>{20, 80} << true << QList<int>{23, 77};
        // The midpoint is that of the handles, not of the range: -10 with a distance of 20, so
        // both move out by 2. Around the range's centre at 0 the two would move by different
        // amounts.
        QTest::newRow("about the midpoint") << -50.0 << 50.0 << QList<int>{-30, 10} << false << QList<int>{-32, 12};
        // The distance from the midpoint 5 grows from 5 to 5.5, which gives -0.5 and 10.5. Both
        // round to the even neighbour, so nothing changes.
        QTest::newRow("halves round to even") << -50.0 << 50.0 << QList<int>{0, 10} << false << QList<int>{0, 10};
    }

    void spreadAndShrink()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QList<int>, start);
        QFETCH(bool, shrink);
        ProbeRangeSlider s;
        s.setRange(min, max);
        s.setValue(start);
        s._spreadAllPositions(shrink);
        QTEST(s.value(), "expected");
    }

    void scaledHandlePositions()
    {
        ProbeRangeSlider s;
        // Positions are handed to the style on a scale from 0 to 5000: 20 / 99 * 5000 is about
        // 1010.1 and 80 / 99 * 5000 about 4040.4, both rounded to whole numbers.
        QCOMPARE(s._optSliderPositions(), (QList<int>{1010, 4040}));
        s.setRange(-50, 50);
        s.setValue({-10, 10});
        // The scale starts at the minimum, so -10 in -50 to 50 is 40 out of 100, or 2000.
        QCOMPARE(s._optSliderPositions(), (QList<int>{2000, 3000}));
    }

    void handleAndBarGeometryComeFromTheStyle_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::newRow("horizontal") << Qt::Horizontal;
        QTest::newRow("vertical") << Qt::Vertical;
    }

    void handleAndBarGeometryComeFromTheStyle()
    {
        QFETCH(Qt::Orientation, orientation);
        ProbeRangeSlider s(orientation);
        s.resize(orientation == Qt::Horizontal ? QSize(240, 30) : QSize(30, 240));
        QStyleOptionSlider opt = s._styleOption();
        QRect expected[2];
        const int scaled[2] = {1010, 4040};
        for (int i = 0; i < 2; ++i) {
            // The option is filled with the scaled positions by hand and the style is asked
            // directly, so the expected rectangle does not pass through `_handleRect`.
            opt.sliderPosition = scaled[i];
            expected[i] = s.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, &s);
            QCOMPARE(s._handleRect(i), expected[i]);
        }
        // Guards the comparisons above: if the style ignored the position, both handles would
        // share one rectangle and the loop would still pass.
        QVERIFY(expected[0] != expected[1]);

        const QRect groove = styleRect(s, QStyle::SC_SliderGroove);
        QStyleOptionSlider barOpt = s._styleOption();
        const QRectF bar = s._barRect(barOpt);
        if (orientation == Qt::Horizontal) {
            // The bar runs from the first handle's centre to the last one's and is 4 thick. One -2
            // centres it on the groove; the other lifts the horizontal bar by two more pixels, a
            // shift the vertical bar does not have.
            QCOMPARE(bar, QRectF(expected[0].center().x(), groove.center().y() - 2 - 2, 0, 4)
                              .adjusted(0, 0, expected[1].center().x() - expected[0].center().x(), 0));
        } else {
            // The first handle is at the bottom: the bar runs up from its centre to the last one's.
            QCOMPARE(bar, QRectF(groove.center().x() - 2, expected[1].center().y(), 4,
                                 expected[0].center().y() - expected[1].center().y()));
        }
    }

    void hitTest()
    {
        PixelSlider f;
        ProbeRangeSlider &s = *f.slider;
        s.setValue({40, 120});
        const QRect low = s._handleRect(0);
        const QRect high = s._handleRect(1);
        QCOMPARE(s._getControlAtPos(low.center()), Control(QStyle::SC_SliderHandle, 0));
        QCOMPARE(s._getControlAtPos(high.topLeft()), Control(QStyle::SC_SliderHandle, 1));
        // Halfway between the handles the bar is hit; it is reported with index 1.
        QCOMPARE(s._getControlAtPos(f.at(80)), Control(SC_BAR, 1));
        // Before the first and after the last handle, also off the groove.
        QCOMPARE(s._getControlAtPos(QPoint(low.left() - 3, 1)), Control(QStyle::SC_SliderHandle, 0));
        QCOMPARE(s._getControlAtPos(QPoint(high.right() + 3, s.height() - 1)), Control(QStyle::SC_SliderHandle, 1));

        s.setBarMovesAllHandles(false);
        // With the bar out of play the space between goes to the nearer handle: 60 is 20 away from
        // 40 but 60 away from 120. At 80 the distances are equal and handle 1 is taken.
        QCOMPARE(s._getControlAtPos(f.at(60)), Control(QStyle::SC_SliderHandle, 0));
        QCOMPARE(s._getControlAtPos(f.at(80)), Control(QStyle::SC_SliderHandle, 1));

        // Overlapping handle rectangles go to the lower index.
        s.setValue({100, 101});
        // The two handles are one pixel apart, so the centre of the second also lies inside the
        // first.
        QCOMPARE(s._getControlAtPos(s._handleRect(1).center()), Control(QStyle::SC_SliderHandle, 0));
    }

    void barDragMovesBothHandles()
    {
        PixelSlider f;
        ProbeRangeSlider &s = *f.slider;
        s.setValue({40, 120});
        SignalLog log(&s);
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(80));
        QCOMPARE(s.pressed(), Control(SC_BAR, 1));
        // Pressing the bar only takes hold of it; unlike a press beside the handles it moves
        // nothing.
        QCOMPARE(s.value(), (QList<int>{40, 120}));
        QCOMPARE(log.take(), QStringList{});

        QTest::mouseMove(&s, f.at(90));
        QCOMPARE(s.value(), (QList<int>{50, 130}));
        // The move is reported before the new value, and both signals already carry the new
        // numbers.
        QCOMPARE(log.take(), (QStringList{"moved 50 130", "value 50 130"}));
        // Measured from the press: back at the press point, back at the press positions.
        QTest::mouseMove(&s, f.at(80));
        QCOMPARE(s.value(), (QList<int>{40, 120}));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(80));
        QCOMPARE(s.pressed().first, QStyle::SC_None);

        // A rigid bar stops as a whole at the end of the range.
        const int top = s.maximum();
        s.setValue({40, top - 3});
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(80));
        QTest::mouseMove(&s, f.at(90));
        // Of the 10 pixels moved, the upper handle can follow only 3, so the lower one also stops
        // after 3, at 43.
        QCOMPARE(s.value(), (QList<int>{43, top}));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(90));

        // A loose one lets the far handle go on alone.
        s.setBarIsRigid(false);
        s.setValue({40, top - 3});
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(80));
        QTest::mouseMove(&s, f.at(90));
        // The same drag as before, but now handle 0 makes all 10 steps while handle 1 still stops
        // after 3.
        QCOMPARE(s.value(), (QList<int>{50, top}));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(90));
    }

    void handlePressesJumpAndDrag()
    {
        PixelSlider f;
        ProbeRangeSlider &s = *f.slider;
        s.setValue({40, 120});

        // On a handle: it is taken and stays centred under the pointer.
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(120));
        QCOMPARE(s.pressed(), Control(QStyle::SC_SliderHandle, 1));
        QCOMPARE(s.value(), (QList<int>{40, 120}));
        QTest::mouseMove(&s, f.at(135));
        // The press was on the handle's centre and there is one value per pixel, so the value
        // follows the pointer exactly.
        QCOMPARE(s.value(), (QList<int>{40, 135}));
        // It stops one step above its neighbour.
        QTest::mouseMove(&s, f.at(10));
        QCOMPARE(s.value(), (QList<int>{40, 41}));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(10));

        // Before the first handle: handle 0 jumps there.
        s.setValue({40, 120});
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(15));
        QCOMPARE(s.pressed(), Control(QStyle::SC_SliderHandle, 0));
        // The jump happens on the press itself, without waiting for a move.
        QCOMPARE(s.value(), (QList<int>{15, 120}));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(15));

        // Between the handles with a bar that moves nothing: the nearer handle jumps.
        s.setBarMovesAllHandles(false);
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(100));
        QCOMPARE(s.pressed(), Control(QStyle::SC_SliderHandle, 1));
        // 100 is 20 away from handle 1 but 85 away from handle 0, which still stands at 15 from
        // the press before.
        QCOMPARE(s.value(), (QList<int>{15, 100}));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(100));
        // The release keeps the index that a later plain number moves.
        s.setSliderPosition(110);
        // Handle 1 was the last one pressed, so it moves although nothing is held down now.
        QCOMPARE(s.value(), (QList<int>{15, 110}));
    }

    void hoverFollowsWhatAPressWouldTake()
    {
        PixelSlider f;
        ProbeRangeSlider &s = *f.slider;
        s.setValue({40, 120});
        sendHover(&s, QEvent::HoverEnter, f.at(5));
        // Hovering in front of the first handle already marks it, because a press there would make
        // it jump to the pointer.
        QCOMPARE(s.hovered(), Control(QStyle::SC_SliderHandle, 0));
        sendHover(&s, QEvent::HoverMove, f.at(80));
        QCOMPARE(s.hovered(), Control(SC_BAR, 1));
        QVERIFY(!s.handleHovered());
        sendHover(&s, QEvent::HoverMove, f.at(120));
        QCOMPARE(s.hovered(), Control(QStyle::SC_SliderHandle, 1));
        sendHover(&s, QEvent::HoverLeave, f.at(120));
        QVERIFY(!s.handleHovered());
    }

    void wheelShiftsOrSpreads_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QList<int>>("expected");
        // One notch of 120 is three steps of 1, and both handles shift together.
        QTest::newRow("up") << QPoint(0, 120) << Qt::KeyboardModifiers(Qt::NoModifier) << QList<int>{23, 83};
        QTest::newRow("down") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::NoModifier) << QList<int>{17, 77};
        // With Alt the handles move apart by a tenth of their distance from the midpoint, 3 here.
        // That it equals the three steps of a plain notch is a coincidence of these starting
        // values.
        QTest::newRow("alt spreads") << QPoint(0, 120) << Qt::KeyboardModifiers(Qt::AltModifier) << QList<int>{17, 83};
        QTest::newRow("alt shrinks") << QPoint(0, -120) << Qt::KeyboardModifiers(Qt::AltModifier) << QList<int>{23, 77};
        // With Alt only the direction matters: twice the angle still spreads once. A second round
        // would have gone beyond 17 and 83.
        QTest::newRow("alt, two notches, once") << QPoint(0, 240) << Qt::KeyboardModifiers(Qt::AltModifier)
                                                << QList<int>{17, 83};
    }

    void wheelShiftsOrSpreads()
    {
        QFETCH(QPoint, angle);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QRangeSlider s(Qt::Horizontal);
        SignalLog log(&s);
        QVERIFY(sendWheel(&s, angle, modifiers));
        QTEST(s.value(), "expected");
        // One wheel event has to lead to one report, although two handles change.
        QCOMPARE(log.take().size(), 1);
    }

    void barIsPaintedBetweenTheHandles()
    {
        ProbeRangeSlider s(Qt::Horizontal);
        s.resize(260, 30);
        // Pure red is easy to tell apart from the style's own colours at the pixel examined below.
        s._style.brush_active = QColor(255, 0, 0);
        const QRect low = s._handleRect(0);
        const QRect high = s._handleRect(1);
        QStyleOptionSlider opt = s._styleOption();
        // The middle of the bar lies between the two handles, so neither of them covers the pixel.
        const QPoint middle = s._barRect(opt).center().toPoint();
        QCOMPARE(s.grab().toImage().pixelColor(middle), QColor(255, 0, 0));

        s.hideBar();
        QVERIFY(s.grab().toImage().pixelColor(middle) != QColor(255, 0, 0));
        s.showBar();

        // A linear gradient is laid over the bar from its first corner to its last.
        QLinearGradient gradient(0, 0, 1, 0);
        gradient.setColorAt(0, QColor(255, 0, 0));
        gradient.setColorAt(1, QColor(0, 0, 255));
        // The gradient as given is a single pixel long. Painted without stretching, the bar would
        // be blue nearly from end to end.
        s._style.brush_active = QBrush(gradient);
        const QImage image = s.grab().toImage();
        // Sampling a quarter of the way in from each end keeps clear of the handles, which are
        // drawn around the bar's ends.
        const int quarter = (high.center().x() - low.center().x()) / 4;
        const QColor nearLow = image.pixelColor(low.center().x() + quarter, middle.y());
        const QColor nearHigh = image.pixelColor(high.center().x() - quarter, middle.y());
        // Only the stronger colour is compared, since the exact mix depends on the bar's length
        // and the rounding.
        QVERIFY2(nearLow.red() > nearLow.blue(), qPrintable(nearLow.name()));
        QVERIFY2(nearHigh.blue() > nearHigh.red(), qPrintable(nearHigh.name()));
    }

    void barColorProperty()
    {
        QRangeSlider s(Qt::Horizontal);
        QCOMPARE(s.property("barColor").value<QBrush>().color(), QColor("#0A81FE"));
        QVERIFY(s.setProperty("barColor", QBrush(Qt::green)));
        QCOMPARE(std::get<QBrush>(s._style.brush_active).color(), QColor(Qt::green));
        // Writing the property fills the active brush alone. The disabled one stays unset, which
        // is why the disabled slider below reads its grey default and not green.
        QVERIFY(std::holds_alternative<std::monostate>(s._style.brush_disabled));
        QCOMPARE(s.property("barColor").value<QBrush>().color(), QColor(Qt::green));
        s.setEnabled(false);
        QCOMPARE(s.property("barColor").value<QBrush>().color(), QColor("#E6E6E6"));
    }

    void noHandlesIsNoCrash()
    {
        PixelSlider f;
        ProbeRangeSlider &s = *f.slider;
        // An empty list is taken as a slider without handles. The calls that follow run painting,
        // hovering, pressing, dragging and both wheel modes, each of which has to cope with there
        // being no first or last handle.
        s.setValue(QList<double>{});
        QVERIFY(s.value().isEmpty());
        s.grab();
        sendHover(&s, QEvent::HoverMove, f.at(50));
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, f.at(50));
        QTest::mouseMove(&s, f.at(60));
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, f.at(60));
        sendWheel(&s, QPoint(0, 120), Qt::AltModifier);
        sendWheel(&s, QPoint(0, 120));
        // The remembered index names no existing handle now, so the number is dropped and no
        // handle is created.
        s.setSliderPosition(5);
        QVERIFY(s.value().isEmpty());
    }
};

QTEST_MAIN(TestRangeSlider)
#include "test_range_slider.moc"
