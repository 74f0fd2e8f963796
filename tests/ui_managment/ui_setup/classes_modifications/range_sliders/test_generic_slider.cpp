/*
 * Checks, through QtTest, a slider engine that keeps a real-valued model of its own beside the
 * integer model of QAbstractSlider, using its int and double variants. Model tests call setters
 * and compare the stored numbers and the order of the emitted signals. Style tests check how that
 * model is scaled to integers for drawing, and input tests send wheel, key, mouse and hover events
 * and look at the value, the signals and what the parent receives. The sliders are built anew
 * inside the tests; the style and the wheel setting made in initTestCase are common to all.
 */
#include "slider_test_helpers.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QStyleFactory>

#include <cmath>
#include <limits>

namespace {

// Exposes the engine's hooks and records the slider-change notifications.
class ProbeIntSlider : public QIntSlider
{
public:
    using QIntSlider::QIntSlider;
    using _GenericSlider::_overflowSafeAdd;
    using _GenericSlider::_pixelPosToRangeValue;
    using _GenericSlider::_to_qinteger_space;

    // SliderChange is a protected enumeration of QAbstractSlider, so the two values are copied
    // into public ints that a test can compare with the entries of changes.
    static constexpr int RangeChange = SliderRangeChange;
    static constexpr int StepsChange = SliderStepsChange;
    // Holds the notifications in call order. Tests clear it after their setup steps, so that what
    // is left belongs to the call under test.
    QList<int> changes;

    QStyle::SubControl hoverControl() const { return _hoverControl; }
    QRect hoverRect() const { return _hoverRect; }

protected:
    // Records before handing the change on, so the list keeps the order of the calls and the
    // slider still reacts as usual.
    void sliderChange(SliderChange change) override
    {
        changes << change;
        QIntSlider::sliderChange(change);
    }
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The value of a horizontal slider whose handle's left edge is at `edge`, from the style's rectangles.
double valueAtHandleEdge(const _GenericSlider &slider, int edge)
{
    const QRect gr = styleRect(slider, QStyle::SC_SliderGroove);
    const QRect sr = styleRect(slider, QStyle::SC_SliderHandle);
    const int sliderMin = gr.x();
    // QRect::right() is x + width - 1, hence the + 1. With a groove of 240 pixels starting at 0
    // and a handle 20 wide, the left edge can travel from 0 to 239 - 20 + 1 = 220, where the
    // handle touches the groove's end.
    const int sliderMax = gr.right() - sr.width() + 1;
    return _sliderValueFromPosition(slider.minimum(), slider.maximum(), edge - sliderMin, sliderMax - sliderMin);
}

} // namespace

// QtTest runs the private slots in the order they are declared. A slot named like another plus
// _data fills a table, and the other slot then runs once per row with the columns it fetches by
// name.
class TestGenericSlider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Groove and handle rectangles come from the style, so one fixed style keeps the geometry
        // from depending on the desktop's default.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The wheel tests count on this number: one notch is worth three single steps, as in 50 +
        // 3 = 53.
        QApplication::setWheelScrollLines(3);
    }

    void newSlidersHaveTheDefaultModel()
    {
        QDoubleSlider d;
        QCOMPARE(d.minimum(), 0.0);
        QCOMPARE(d.maximum(), 99.0);
        QCOMPARE(d.value(), 0.0);
        QCOMPARE(d.sliderPosition(), 0.0);
        // The steps are where the two variants differ: 0.01 and 0.1 here, 1 and 10 for the int
        // slider below. Later tests use these defaults without setting them.
        QCOMPARE(d.singleStep(), 0.01);
        QCOMPARE(d.pageStep(), 0.1);
        QCOMPARE(d.tickInterval(), 0.0);
        QVERIFY(!d.invertedAppearance());
        QVERIFY(d.hasTracking());
        QCOMPARE(d.orientation(), Qt::Vertical);
        // Qt sends hover events just to widgets with this attribute, and the tracking of the
        // control under the pointer depends on them.
        QVERIFY(d.testAttribute(Qt::WA_Hover));

        ProbeIntSlider i(Qt::Horizontal);
        QCOMPARE(i.singleStep(), 1.0);
        QCOMPARE(i.pageStep(), 10.0);
        QCOMPARE(i.orientation(), Qt::Horizontal);
        QVERIFY(i.changes.isEmpty());
    }

    void setValueBoundsCastsAndReports_data()
    {
        // A value streamed into a row must have exactly the column's type, which is why whole
        // numbers in double columns are written as 42.0 and not 42.
        QTest::addColumn<double>("input");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("inside") << 42.0 << 42 << QStringList{"value 42"};
        QTest::newRow("above the maximum") << 150.0 << 99 << QStringList{"value 99"};
        // -3 is raised to 0, which a new slider already holds, so nothing changes and no signal is
        // due.
        QTest::newRow("below the minimum") << -3.0 << 0 << QStringList{};
        // A tie goes to the even neighbour: 2.5 becomes 2, while 3.5 becomes 4. Rounding halves
        // upwards would break this row.
        QTest::newRow("half to even, down") << 2.5 << 2 << QStringList{"value 2"};
        QTest::newRow("half to even, up") << 3.5 << 4 << QStringList{"value 4"};
        QTest::newRow("not a number ends at the maximum") << kNaN << 99 << QStringList{"value 99"};
    }

    void setValueBoundsCastsAndReports()
    {
        QFETCH(double, input);
        QFETCH(int, stored);
        QFETCH(QStringList, emitted);
        ProbeIntSlider s;
        SignalLog log(&s);
        s.setValue(input);
        QCOMPARE(s.value(), stored);
        QCOMPARE(s.sliderPosition(), stored);
        QCOMPARE(log.take(), emitted);
        // One notification per emitted signal: a value that ends where it was must not cause a
        // change notification either.
        QCOMPARE(s.changes.size(), emitted.size());

        // The same value again changes and emits nothing.
        s.changes.clear();
        s.setValue(input);
        QCOMPARE(log.take(), QStringList{});
        QVERIFY(s.changes.isEmpty());
    }

    void doubleSliderStoresReals()
    {
        QDoubleSlider s;
        QSignalSpy spy(&s, &QDoubleSlider::valueChanged);
        s.setValue(1);
        QCOMPARE(s.value(), 1.0);
        QCOMPARE(spy.size(), 1);
        // The argument was the int literal 1, yet the signal must carry a double, so receivers see
        // the slider's own number type.
        QCOMPARE(spy.at(0).at(0).typeId(), QMetaType::Double);
        QCOMPARE(spy.at(0).at(0).toDouble(), 1.0);
        s.setValue(2.25);
        QCOMPARE(s.value(), 2.25);
    }

    // A maximum that is not above the minimum, or is not a number, is replaced by the minimum, and
    // the value is then pulled inside. For 10 and 5 the range becomes 10 to 10 and the value moves
    // from 0 to 10. The range signal has to come first, so that a receiver of the value already
    // knows limits that contain it.
    void setRangeRepairsAndReportsRangeFirst_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("startValue");
        QTest::addColumn<int>("expectedMin");
        QTest::addColumn<int>("expectedMax");
        QTest::addColumn<QStringList>("emitted");
        QTest::newRow("maximum below minimum") << 10.0 << 5.0 << 0 << 10 << 10
                                               << QStringList{"range 10 10", "value 10"};
        QTest::newRow("past the value") << 50.0 << 60.0 << 30 << 50 << 60 << QStringList{"range 50 60", "value 50"};
        QTest::newRow("value stays inside") << -5.0 << 60.0 << 30 << -5 << 60 << QStringList{"range -5 60"};
        QTest::newRow("same limits") << 0.0 << 99.0 << 30 << 0 << 99 << QStringList{};
        // Limits are compared after the cast to int: 0.4 and 99.4 become 0 and 99, the range
        // already set, so nothing is emitted. In the next row 99.6 becomes 100 and does count as a
        // change.
        QTest::newRow("same once cast") << 0.4 << 99.4 << 30 << 0 << 99 << QStringList{};
        QTest::newRow("cast limits") << 0.4 << 99.6 << 30 << 0 << 100 << QStringList{"range 0 100"};
        QTest::newRow("maximum not a number") << 10.0 << kNaN << 0 << 10 << 10
                                              << QStringList{"range 10 10", "value 10"};
        // Minus infinity does not fit an int, but here it is lifted to the minimum of 10 before
        // that matters, so the call succeeds instead of being refused.
        QTest::newRow("maximum far below minimum") << 10.0 << -kInf << 0 << 10 << 10
                                                   << QStringList{"range 10 10", "value 10"};
    }

    void setRangeRepairsAndReportsRangeFirst()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, startValue);
        QFETCH(int, expectedMin);
        QFETCH(int, expectedMax);
        QFETCH(QStringList, emitted);
        ProbeIntSlider s;
        s.setValue(startValue);
        s.changes.clear();
        SignalLog log(&s);
        s.setRange(min, max);
        QCOMPARE(s.minimum(), expectedMin);
        QCOMPARE(s.maximum(), expectedMax);
        QCOMPARE(log.take(), emitted);
        // A silent call must leave no notification. Otherwise the range change has to be the first
        // one, ahead of the value change it may cause.
        if (emitted.isEmpty())
            QVERIFY(s.changes.isEmpty());
        else
            QCOMPARE(s.changes.first(), ProbeIntSlider::RangeChange);
    }

    void setMinimumAndMaximumDragTheOtherEnd()
    {
        QIntSlider s;
        // 120 lies above the default maximum of 99, so the maximum is dragged up to 120, and the
        // value, left with one possible place, follows. Below, a maximum of -5 drags the minimum
        // down in the same way.
        s.setMinimum(120);
        QCOMPARE(s.minimum(), 120);
        QCOMPARE(s.maximum(), 120);
        QCOMPARE(s.value(), 120);

        QIntSlider t;
        t.setMaximum(-5);
        QCOMPARE(t.minimum(), -5);
        QCOMPARE(t.maximum(), -5);
        QCOMPARE(t.value(), -5);
    }

    // A refused call is all or nothing: the old range 0 to 99, the value 30 and the silence of the
    // signals must survive even when one of the two limits would have been usable. A minimum that
    // is not a number is refused, whereas such a maximum is repaired.
    void integerSlidersRefuseLimitsTheyCannotHold_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::newRow("infinite maximum") << 0.0 << kInf;
        QTest::newRow("infinite minimum") << -kInf << 10.0;
        QTest::newRow("not a number") << kNaN << 10.0;
        QTest::newRow("beyond int") << 0.0 << 1e12;
    }

    void integerSlidersRefuseLimitsTheyCannotHold()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        ProbeIntSlider s;
        s.setValue(30);
        SignalLog log(&s);
        s.changes.clear();
        // Must stand before the call that warns. It also makes the warning compulsory, since
        // QtTest fails a test whose announced message does not arrive.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setRange: the limits .* do not fit"));
        s.setRange(min, max);
        QCOMPARE(s.minimum(), 0);
        QCOMPARE(s.maximum(), 99);
        QCOMPARE(s.value(), 30);
        QCOMPARE(log.take(), QStringList{});
        QVERIFY(s.changes.isEmpty());
    }

    void realSlidersAcceptWideRangesWithoutUndefinedScaling()
    {
        // The widest finite range: its span overflows to infinity.
        constexpr double kMax = std::numeric_limits<double>::max();
        QDoubleSlider s(Qt::Horizontal);
        s.setRange(-kMax, kMax);
        // The distance from the minimum, 5 + kMax, is still finite, and divided by the infinite
        // span it gives 0. The option therefore shows position 0 rather than a number that cannot
        // be converted to int.
        s.setValue(5);
        const QStyleOptionSlider opt = s._styleOption();
        QCOMPARE(opt.minimum, 0);
        QCOMPARE(opt.maximum, 5000);
        QCOMPARE(opt.sliderPosition, 0);

        s.setRange(0, 1);
        // Scaled to the display range, -1e300 lies far outside int, and converting such a double
        // is undefined in C++. The result has to stop at the smallest int, and at the largest for
        // the positive step.
        s.setSingleStep(-1e300);
        QCOMPARE(s._styleOption().singleStep, std::numeric_limits<int>::min());
        s.setSingleStep(1e300);
        QCOMPARE(s._styleOption().singleStep, std::numeric_limits<int>::max());
    }

    void movingThePositionReportsMoveThenValue()
    {
        QIntSlider s;
        SignalLog log(&s);
        // The handle is not held down, so the move is reported as a value alone. Once
        // setSliderDown(true) is called, each real move reports the position first and the value
        // after it.
        s.setSliderPosition(30);
        QCOMPARE(log.take(), QStringList{"value 30"});

        s.setSliderDown(true);
        s.setSliderPosition(40);
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into more macro arguments.
        QCOMPARE(log.take(), (QStringList{"moved 40", "value 40"}));
        s.setSliderPosition(40);
        QCOMPARE(log.take(), QStringList{});
        s.setSliderDown(false);
    }

    // With tracking off, a held slider has two numbers that may differ: the position follows the
    // handle to 60 while the value stays 0. Setting the value or the range brings the position
    // back to the value.
    void withoutTrackingTheValueWaitsForACommit()
    {
        QIntSlider s;
        s.setTracking(false);
        SignalLog log(&s);
        s.setSliderDown(true);
        s.setSliderPosition(60);
        QCOMPARE(s.sliderPosition(), 60);
        QCOMPARE(s.value(), 0);
        QCOMPARE(log.take(), QStringList{"moved 60"});

        // The unchanged value moves the handle back and is reported once more.
        s.setValue(0);
        QCOMPARE(s.sliderPosition(), 0);
        QCOMPARE(log.take(), (QStringList{"moved 0", "value 0"}));

        // A range change that leaves the value inside does the same.
        s.setSliderPosition(70);
        // Drops the report of the move to 70, so the next comparison sees just what setRange
        // causes.
        log.take();
        s.setRange(0, 80);
        QCOMPARE(s.sliderPosition(), 0);
        QCOMPARE(log.take(), (QStringList{"range 0 80", "moved 0", "value 0"}));
        s.setSliderDown(false);
    }

    void stepsAndTicksAreStoredAsGiven()
    {
        ProbeIntSlider s;
        // 1 and 10 are the defaults of the int slider, so storing them again must not notify.
        s.setSingleStep(1);
        s.setPageStep(10);
        QVERIFY(s.changes.isEmpty());
        // Steps are kept as they come, negative or fractional, even on an int slider. The tick
        // interval is different: -1 and a value that is not a number both end as 0.
        s.setSingleStep(-2);
        QCOMPARE(s.singleStep(), -2.0);
        QCOMPARE(s.changes, QList<int>{ProbeIntSlider::StepsChange});
        s.setPageStep(0.5);
        QCOMPARE(s.pageStep(), 0.5);

        s.setTickInterval(-1);
        QCOMPARE(s.tickInterval(), 0.0);
        s.setTickInterval(kNaN);
        QCOMPARE(s.tickInterval(), 0.0);
        s.setTickInterval(7.5);
        QCOMPARE(s.tickInterval(), 7.5);
    }

    void overflowSafeAddIsNotBounded()
    {
        ProbeIntSlider s;
        s.setValue(90);
        // 90 + 20 gives 110 although the maximum is 99: the sum is left outside the range and is
        // not clamped here.
        QCOMPARE(s._overflowSafeAdd(20), 110.0);
        QCOMPARE(s._overflowSafeAdd(-100), -10.0);
    }

    void theBaseIntegerModelIsNeverTouched()
    {
        QIntSlider s(Qt::Horizontal);
        // value() and maximum() are not virtual in QAbstractSlider, so calls through this
        // reference reach the inherited int model, while calls on s reach the slider's own. Both
        // exist in one object, and the setters on s must leave the inherited one at its defaults
        // of 0 and 99, without a signal from it.
        QAbstractSlider &base = s;
        QSignalSpy baseValue(&base, &QAbstractSlider::valueChanged);
        QSignalSpy baseRange(&base, &QAbstractSlider::rangeChanged);
        QSignalSpy ours(&s, &QIntSlider::valueChanged);
        s.setRange(-10, 500);
        s.setValue(250);
        s.setSingleStep(5);
        s.setPageStep(50);
        QCOMPARE(ours.size(), 1);
        QCOMPARE(baseValue.size(), 0);
        QCOMPARE(baseRange.size(), 0);
        QCOMPARE(base.value(), 0);
        QCOMPARE(base.maximum(), 99);
    }

    void typedSignalsAreTheOnesConnected()
    {
        // Fails at compile time if the name resolves to the inherited int signal, for instance
        // when a subclass no longer declares its own. A connection would then still compile but
        // never see the real values.
        static_assert(std::is_same_v<decltype(&QIntSlider::valueChanged), void (QIntSlider::*)(int)>);
        static_assert(std::is_same_v<decltype(&QDoubleSlider::valueChanged), void (QDoubleSlider::*)(double)>);
        static_assert(std::is_same_v<decltype(&QDoubleSlider::rangeChanged),
                                     void (QDoubleSlider::*)(double, double)>);
        QDoubleSlider s;
        double received = -1;
        QObject context;
        connect(&s, &QDoubleSlider::valueChanged, &context, [&](double v) { received = v; });
        s.setValue(12.75);
        QCOMPARE(received, 12.75);
    }

    // The option maps the model to 0 to 5000 by (value - minimum) / span x 5000, cut to an
    // integer. For 20 in 0 to 99 that is 1010.1, so 1010. For -15 in -180 to 180 it is 165 / 360 x
    // 5000 = 2291.7, so 2291. Steps and ticks are scaled by the span without subtracting the
    // minimum: a step of 1 in 99 gives 50.
    void styleOptionIsScaled_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("tick");
        QTest::addColumn<int>("optPosition");
        QTest::addColumn<int>("optSingle");
        QTest::addColumn<int>("optPage");
        QTest::addColumn<int>("optTick");
        QTest::newRow("defaults, 20") << 0.0 << 99.0 << 20.0 << 0.0 << 1010 << 50 << 505 << 0;
        QTest::newRow("defaults, 80") << 0.0 << 99.0 << 80.0 << 10.0 << 4040 << 50 << 505 << 505;
        QTest::newRow("defaults, maximum") << 0.0 << 99.0 << 99.0 << 0.0 << 5000 << 50 << 505 << 0;
        QTest::newRow("truncated, not rounded") << 0.0 << 99.0 << 33.0 << 0.0 << 1666 << 50 << 505 << 0;
        QTest::newRow("centred range") << -50.0 << 50.0 << -10.0 << 0.0 << 2000 << 50 << 500 << 0;
        QTest::newRow("wide range") << -180.0 << 180.0 << -15.0 << 0.0 << 2291 << 13 << 138 << 0;
        // With no span there is nothing to divide by. All the scaled fields then hold 5, the
        // common limit, whatever the step of 1, the page of 10 or the tick interval of 3 were.
        QTest::newRow("empty range") << 5.0 << 5.0 << 5.0 << 3.0 << 5 << 5 << 5 << 5;
        // 1e9 x 5000 is beyond int and stops at the largest int, while the page of 10 gives 50000,
        // which may exceed the display maximum.
        QTest::newRow("huge tick interval") << 0.0 << 1.0 << 0.0 << 1e9 << 0 << 5000 << 50000 << 2147483647;
    }

    void styleOptionIsScaled()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, value);
        QFETCH(double, tick);
        QIntSlider s(Qt::Horizontal);
        s.setRange(min, max);
        s.setValue(value);
        s.setTickInterval(tick);
        const QStyleOptionSlider opt = s._styleOption();
        QCOMPARE(opt.minimum, 0);
        QCOMPARE(opt.maximum, _GenericSlider::MAX_DISPLAY);
        QTEST(opt.sliderPosition, "optPosition");
        QTEST(opt.sliderValue, "optPosition");
        QTEST(opt.singleStep, "optSingle");
        QTEST(opt.pageStep, "optPage");
        QTEST(opt.tickInterval, "optTick");
        QCOMPARE(opt.subControls, QStyle::SC_None);
        QVERIFY(opt.state & QStyle::State_Horizontal);
    }

    // A horizontal slider is upside down when exactly one of inversion and right-to-left layout
    // applies, as the two cancel out. A vertical one is upside down unless inverted, because its
    // minimum belongs at the bottom.
    void styleOptionMirrorsThroughUpsideDown_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("upsideDown");
        QTest::newRow("horizontal") << Qt::Horizontal << Qt::LeftToRight << false << false;
        QTest::newRow("horizontal, inverted") << Qt::Horizontal << Qt::LeftToRight << true << true;
        QTest::newRow("horizontal, right to left") << Qt::Horizontal << Qt::RightToLeft << false << true;
        QTest::newRow("horizontal, right to left, inverted") << Qt::Horizontal << Qt::RightToLeft << true << false;
        QTest::newRow("vertical") << Qt::Vertical << Qt::LeftToRight << false << true;
        QTest::newRow("vertical, inverted") << Qt::Vertical << Qt::LeftToRight << true << false;
    }

    void styleOptionMirrorsThroughUpsideDown()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, inverted);
        QIntSlider s(orientation);
        s.setLayoutDirection(direction);
        s.setInvertedAppearance(inverted);
        const QStyleOptionSlider opt = s._styleOption();
        QTEST(opt.upsideDown, "upsideDown");
        // Right-to-left is already contained in upsideDown. Passing the direction on as well could
        // make a style mirror the slider twice.
        QCOMPARE(opt.direction, Qt::LeftToRight);
        QCOMPARE(bool(opt.state & QStyle::State_Horizontal), orientation == Qt::Horizontal);
    }

    // Inside the span the result is minimum + position / span x range, so 150 of 200 in -50 to 50
    // gives 25. Upside down counts from the maximum instead. Positions outside the span end at the
    // nearer limit, and a span of 0 or less gives the limit that belongs to the start, so there is
    // no division by it.
    void sliderValueFromPosition_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("span");
        QTest::addColumn<bool>("upsideDown");
        QTest::addColumn<double>("expected");
        QTest::newRow("middle") << 0.0 << 99.0 << 100 << 200 << false << 49.5;
        QTest::newRow("middle, upside down") << 0.0 << 99.0 << 100 << 200 << true << 49.5;
        QTest::newRow("start") << 0.0 << 99.0 << 0 << 200 << false << 0.0;
        QTest::newRow("start, upside down") << 0.0 << 99.0 << -4 << 200 << true << 99.0;
        QTest::newRow("end") << 0.0 << 99.0 << 200 << 200 << false << 99.0;
        QTest::newRow("past the end, upside down") << 0.0 << 99.0 << 250 << 200 << true << 0.0;
        QTest::newRow("no span") << 0.0 << 99.0 << 50 << 0 << false << 0.0;
        QTest::newRow("no span, upside down") << 0.0 << 99.0 << 50 << -1 << true << 99.0;
        QTest::newRow("centred range") << -50.0 << 50.0 << 150 << 200 << false << 25.0;
    }

    void sliderValueFromPosition()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, position);
        QFETCH(int, span);
        QFETCH(bool, upsideDown);
        QTEST(_sliderValueFromPosition(min, max, position, span, upsideDown), "expected");
    }

    // One notch is 120 units. A plain wheel moves notches x 3 lines x the single step, but at most
    // a page: with a page of 2, 50 ends at 52. Shift moves by pages and also stops at one, so half
    // a notch gives 55 and two notches still 60. Ctrl moves by 4 % of the range without the page
    // limit, as 40 in 0 to 1000 shows.
    void wheelSteps_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("pageStep");
        QTest::addColumn<double>("start");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("invertedControls");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("accepted");
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const QPoint up(0, 120);
        const QPoint down(0, -120);
        QTest::newRow("notch up: lines x step") << 0.0 << 99.0 << 10.0 << 50.0 << up << none << false << false << 53 << true;
        QTest::newRow("notch down") << 0.0 << 99.0 << 10.0 << 50.0 << down << none << false << false << 47 << true;
        QTest::newRow("clamped to a page") << 0.0 << 99.0 << 2.0 << 50.0 << up << none << false << false << 52 << true;
        QTest::newRow("shift: a page") << 0.0 << 99.0 << 10.0 << 50.0 << up << shift << false << false << 60 << true;
        QTest::newRow("shift: half a notch") << 0.0 << 99.0 << 10.0 << 50.0 << QPoint(0, 60) << shift << false << false << 55 << true;
        QTest::newRow("shift: two notches, one page") << 0.0 << 99.0 << 10.0 << 50.0 << QPoint(0, 240) << shift << false << false << 60 << true;
        // 4 % of 99 is 3.96, which the int slider rounds to 4.
        QTest::newRow("ctrl: 4 % of the range") << 0.0 << 99.0 << 10.0 << 0.0 << up << ctrl << false << false << 4 << true;
        QTest::newRow("ctrl: centred range") << -50.0 << 50.0 << 10.0 << 0.0 << up << ctrl << false << false << 4 << true;
        QTest::newRow("ctrl: not limited to a page") << 0.0 << 1000.0 << 10.0 << 0.0 << up << ctrl << false << false << 40 << true;
        QTest::newRow("shift wins over ctrl") << 0.0 << 1000.0 << 10.0 << 0.0 << up << (shift | ctrl) << false << false << 10 << true;
        // A sideways wheel counts with the opposite sign, so +120 leads to 50 - 3 = 47.
        QTest::newRow("horizontal wheel is negated") << 0.0 << 99.0 << 10.0 << 50.0 << QPoint(120, 0) << none << false << false << 47 << true;
        QTest::newRow("inverted scrolling") << 0.0 << 99.0 << 10.0 << 50.0 << up << none << true << false << 47 << true;
        QTest::newRow("inverted controls") << 0.0 << 99.0 << 10.0 << 50.0 << up << none << false << true << 47 << true;
        QTest::newRow("no delta") << 0.0 << 99.0 << 10.0 << 50.0 << QPoint() << none << false << false << 50 << false;
        QTest::newRow("no delta with shift") << 0.0 << 99.0 << 10.0 << 50.0 << QPoint() << shift << false << false << 50 << false;
        // A turn that cannot move the value is not accepted, which lets a surrounding widget
        // scroll instead. Turning back from the same limit is accepted.
        QTest::newRow("up at the maximum") << 0.0 << 99.0 << 10.0 << 99.0 << up << none << false << false << 99 << false;
        QTest::newRow("down at the maximum") << 0.0 << 99.0 << 10.0 << 99.0 << down << none << false << false << 96 << true;
    }

    void wheelSteps()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, pageStep);
        QFETCH(double, start);
        QFETCH(QPoint, angle);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, inverted);
        QFETCH(bool, invertedControls);
        QFETCH(int, expected);
        QFETCH(bool, accepted);

        ParentProbe parent;
        auto *s = new QIntSlider(Qt::Horizontal, &parent);
        s->setRange(min, max);
        s->setPageStep(pageStep);
        s->setValue(start);
        s->setInvertedControls(invertedControls);
        SignalLog log(s);
        sendWheel(s, angle, modifiers, inverted);
        QCOMPARE(s->value(), expected);
        // What the slider leaves ignored reaches its parent.
        QCOMPARE(parent.wheels, accepted ? 0 : 1);
        const QStringList emitted = log.take();
        // A turn that leaves the value where it began must be silent; otherwise exactly one value
        // signal is due.
        QCOMPARE(emitted, expected == int(start) ? QStringList{} : QStringList{QStringLiteral("value %1").arg(expected)});
    }

    void wheelCarriesNothingOver()
    {
        QDoubleSlider s(Qt::Horizontal);
        s.setRange(0, 1);
        s.setValue(0.5);
        // Three lines of 0.01 give 0.03 per notch. The second notch must add the same amount
        // again, with no remainder kept from the first.
        QVERIFY(sendWheel(&s, QPoint(0, 120)));
        QCOMPARE(s.value(), 0.53);
        QVERIFY(sendWheel(&s, QPoint(0, 120)));
        QCOMPARE(s.value(), 0.56);
    }

    void keysGoToTheParent()
    {
        ParentProbe parent;
        auto *s = new QIntSlider(Qt::Horizontal, &parent);
        s->setValue(50);
        QSignalSpy spy(s, &QIntSlider::valueChanged);
        QTest::keyClick(s, Qt::Key_Right);
        QTest::keyClick(s, Qt::Key_PageUp);
        QCOMPARE(parent.keys, 2);
        QCOMPARE(s->value(), 50);
        // The inherited key handling would have moved the base model away from 0, so this shows
        // that neither model reacted.
        QCOMPARE(static_cast<QAbstractSlider *>(s)->value(), 0);
        QCOMPARE(spy.size(), 0);
    }

    void mousePressJumpsAndDragFollows()
    {
        QWidget window;
        auto *s = new QIntSlider(Qt::Horizontal, &window);
        s->setGeometry(10, 10, 240, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        SignalLog log(s);
        QSignalSpy pressed(s, &QAbstractSlider::sliderPressed);
        QSignalSpy released(s, &QAbstractSlider::sliderReleased);
        const int y = s->height() / 2;
        const int x = s->width() / 2;
        // Taken before the press, but just its size is used below, so it does not matter that the
        // handle moves afterwards.
        const QRect handle = styleRect(*s, QStyle::SC_SliderHandle);
        // A press centres the handle under the pointer, so its left edge lands half a handle
        // before x. nearbyint rounds ties to even, as the int slider does when it stores the
        // value.
        const int jump = int(std::nearbyint(valueAtHandleEdge(*s, x - (handle.center() - handle.topLeft()).x())));
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QCOMPARE(s->value(), jump);
        // There is no "moved" entry although the slider is down after the press: the jump is
        // reported as a plain value change, and the drag below as a move followed by a value.
        QCOMPARE(log.take(), QStringList{QStringLiteral("value %1").arg(jump)});
        QCOMPARE(pressed.size(), 1);
        QVERIFY(s->isSliderDown());

        // The pointer keeps its offset from the handle's corner while dragging.
        const int clickOffset = x - styleRect(*s, QStyle::SC_SliderHandle).x();
        const int dragX = x + 40;
        // The handle's rectangle was read again after the jump, so the offset belongs to its new
        // place. The drag then maps the pointer minus that offset.
        const int dragged = int(std::nearbyint(valueAtHandleEdge(*s, dragX - clickOffset)));
        QTest::mouseMove(s, QPoint(dragX, y));
        QCOMPARE(s->value(), dragged);
        QCOMPARE(log.take(), (QStringList{QStringLiteral("moved %1").arg(dragged), QStringLiteral("value %1").arg(dragged)}));

        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(dragX, y));
        QCOMPARE(released.size(), 1);
        QVERIFY(!s->isSliderDown());
        QCOMPARE(s->value(), dragged);
        QCOMPARE(log.take(), QStringList{});

        // A middle press grabs as well.
        QTest::mousePress(s, Qt::MiddleButton, Qt::NoModifier, QPoint(x, y));
        // The same x gives the same value as the first press, since the jump depends on the
        // pointer and not on where the drag left the handle.
        QCOMPARE(s->value(), jump);
        QTest::mouseRelease(s, Qt::MiddleButton, Qt::NoModifier, QPoint(x, y));
        QCOMPARE(released.size(), 2);
    }

    void pressesTheSliderDoesNotUseAreIgnored()
    {
        QWidget window;
        auto *s = new QIntSlider(Qt::Horizontal, &window);
        s->setGeometry(0, 0, 240, 30);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy pressed(s, &QAbstractSlider::sliderPressed);
        QSignalSpy released(s, &QAbstractSlider::sliderReleased);
        const QPoint middle(s->width() / 2, s->height() / 2);

        QTest::mousePress(s, Qt::RightButton, Qt::NoModifier, middle);
        // A press on the middle that was taken would have moved the value well away from 0, so 0
        // shows that the button had no effect.
        QCOMPARE(s->value(), 0);
        QCOMPARE(pressed.size(), 0);
        // Left while right is held: ignored too.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, middle);
        QCOMPARE(s->value(), 0);
        QCOMPARE(pressed.size(), 0);
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseRelease(s, Qt::RightButton, Qt::NoModifier, middle);

        // With two buttons down, only the last release lets go.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, middle);
        // The spies are never cleared, so from here on the counts are running totals.
        QCOMPARE(pressed.size(), 1);
        QTest::mousePress(s, Qt::RightButton, Qt::NoModifier, middle);
        QTest::mouseRelease(s, Qt::RightButton, Qt::NoModifier, middle);
        QCOMPARE(released.size(), 0);
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, middle);
        QCOMPARE(released.size(), 1);

        // An empty range takes no press.
        s->setRange(5, 5);
        // With the range 5 to 5 there is no place to move to. The total stays at 1 and the slider
        // must not count as held.
        QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, middle);
        QCOMPARE(pressed.size(), 1);
        QVERIFY(!s->isSliderDown());
        QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, middle);
    }

    void hoverTracksTheSubControlUnderThePointer()
    {
        ProbeIntSlider s(Qt::Horizontal);
        s.resize(240, 30);
        const QRect handle = styleRect(s, QStyle::SC_SliderHandle);
        const QRect groove = styleRect(s, QStyle::SC_SliderGroove);
        sendHover(&s, QEvent::HoverEnter, handle.center());
        QCOMPARE(s.hoverControl(), QStyle::SC_SliderHandle);
        QCOMPARE(s.hoverRect(), handle);

        // A new slider stands at 0, so its handle is at the left and a point near the right end
        // lies on the groove alone. The check below guards this, as a point on both would not tell
        // the two controls apart.
        const QPoint onGroove(groove.right() - 2, groove.center().y());
        QVERIFY(!handle.contains(onGroove));
        sendHover(&s, QEvent::HoverMove, onGroove);
        QCOMPARE(s.hoverControl(), QStyle::SC_SliderGroove);
        QCOMPARE(s.hoverRect(), groove);

        // Leaving has to clear the rectangle together with the control, or a later comparison
        // would start from a stale area.
        sendHover(&s, QEvent::HoverLeave, onGroove);
        QCOMPARE(s.hoverControl(), QStyle::SC_None);
        QVERIFY(s.hoverRect().isNull());
    }

    void verticalSliderHasItsMaximumOnTop()
    {
        ProbeIntSlider s(Qt::Vertical);
        s.resize(30, 240);
        const QStyleOptionSlider opt = s._styleOption();
        const QRect gr = s.style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, &s);
        // A vertical slider that is not inverted is upside down in the style option, so the
        // smallest y stands for the maximum of 99 and the bottom for 0.
        QCOMPARE(s._pixelPosToRangeValue(gr.y()), 99.0);
        QCOMPARE(s._pixelPosToRangeValue(gr.bottom()), 0.0);
    }
};

QTEST_MAIN(TestGenericSlider)
#include "test_generic_slider.moc"
