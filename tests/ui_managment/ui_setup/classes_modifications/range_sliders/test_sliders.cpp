/*
 * Feeds NaN and infinite limits, values and positions to seven slider classes and checks that
 * range and value stay finite. The template run() hides each class behind one Runner signature, so
 * a single data-driven test covers them all. Each row starts from a fresh slider on 0..10, makes
 * the same call twice and returns an Outcome for the checks. A new class needs an entry in
 * kClasses, a new operation an Op and a branch in apply().
 */
#include "slider_test_helpers.h"

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled.h"

#include <QtTest/QTest>
#include <QtWidgets/QStyleFactory>

#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Op { RangeLow, RangeHigh, RangeBoth, Minimum, Maximum, Value, Position };

// Brings a single value or a list of handle values to one list type, so 4 becomes {4} and the
// checks need only one loop.
template <typename V>
QList<double> reals(const V &value)
{
    if constexpr (std::is_arithmetic_v<V>)
        return {double(value)};
    else
        return QList<double>(value.begin(), value.end());
}

// Decided by what value() returns: a plain number means one handle, everything else is taken as a
// list of handles.
template <class S>
constexpr bool is_range_slider = !std::is_arithmetic_v<decltype(std::declval<const S &>().value())>;

template <class S>
void apply(S &s, Op op, double x)
{
    switch (op) {
    case Op::RangeLow:
        // The finite end 5 differs from the starting maximum 10, so a refused call that was still
        // applied in part would show up as a maximum of 5.
        s.setRange(x, 5);
        break;
    case Op::RangeHigh:
        s.setRange(0, x);
        break;
    case Op::RangeBoth:
        s.setRange(x, x);
        break;
    case Op::Minimum:
        s.setMinimum(x);
        break;
    case Op::Maximum:
        s.setMaximum(x);
        break;
    case Op::Value:
        // Chosen at compile time, so each class is compiled with one argument form only. The lower
        // handle keeps its 2 and the upper one receives x.
        if constexpr (is_range_slider<S>)
            s.setValue(QList<double>{2, x});
        else
            s.setValue(x);
        break;
    case Op::Position:
        s.setSliderPosition(x);
        break;
    }
}

// Builds a slider on 0..10, applies `op` with `x` twice and reports what it holds.
struct Outcome
{
    double minimum = 0;
    double maximum = 0;
    QList<double> value;
    QStringList secondCall;
};

template <class S>
Outcome run(Op op, double x, bool refused)
{
    S s;
    s.setRange(0, 10);
    if constexpr (is_range_slider<S>)
        s.setValue(QList<double>{2, 6});
    else
        s.setValue(4);
    const auto call = [&] {
        // ignoreMessage() covers one message and fails the test if it never comes, so it is set
        // before each call. A refused row therefore demands a warning from the repeated call too.
        if (refused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setRange: the limits .* do not fit"));
        apply(s, op, x);
    };
    call();
    // Created between the two calls so that it records only what the repeated call emits.
    SignalLog log(&s);
    call();
    return {double(s.minimum()), double(s.maximum()), reals(s.value()), log.take()};
}

using Runner = std::function<Outcome(Op, double, bool)>;

// QLabeledRangeSlider's own setRange takes whole numbers, so only its forwarded setMinimum and
// setMaximum can be handed a number that is not finite; QLabeledSlider takes whole numbers only.
struct SliderClass
{
    const char *name;
    Runner runner;
    bool realRange;
};

const SliderClass kClasses[] = {
    {"QIntSlider", &run<QIntSlider>, true},
    {"QDoubleSlider", &run<QDoubleSlider>, true},
    {"QRangeSlider", &run<QRangeSlider>, true},
    {"QDoubleRangeSlider", &run<QDoubleRangeSlider>, true},
    {"QLabeledDoubleSlider", &run<QLabeledDoubleSlider>, true},
    {"QLabeledRangeSlider", &run<QLabeledRangeSlider>, false},
    {"QLabeledDoubleRangeSlider", &run<QLabeledDoubleRangeSlider>, true},
};

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Runner)

class TestSliders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void boundsAndValuesThatAreNotFinite_data()
    {
        QTest::addColumn<Runner>("runner");
        QTest::addColumn<Op>("op");
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");

        // A limit that is not finite is refused and the range kept; a maximum below the minimum
        // (NaN compares below everything) becomes the minimum, as any maximum below it does.
        struct Case
        {
            const char *name;
            Op op;
            double x;
            bool refused;
            double min;
            double max;
        };
        // setMaximum(-inf) is refused while setRange(0, -inf) collapses the range to 0..0, so
        // setMaximum() cannot be read as setRange() with the minimum left alone.
        const Case cases[] = {
            {"setRange(NaN, 5)", Op::RangeLow, kNaN, true, 0, 10},
            {"setRange(-inf, 5)", Op::RangeLow, -kInf, true, 0, 10},
            {"setRange(NaN, NaN)", Op::RangeBoth, kNaN, true, 0, 10},
            {"setRange(inf, inf)", Op::RangeBoth, kInf, true, 0, 10},
            {"setRange(0, NaN)", Op::RangeHigh, kNaN, false, 0, 0},
            {"setRange(0, inf)", Op::RangeHigh, kInf, true, 0, 10},
            {"setRange(0, -inf)", Op::RangeHigh, -kInf, false, 0, 0},
            {"setMinimum(NaN)", Op::Minimum, kNaN, true, 0, 10},
            {"setMinimum(-inf)", Op::Minimum, -kInf, true, 0, 10},
            {"setMinimum(inf)", Op::Minimum, kInf, true, 0, 10},
            {"setMaximum(NaN)", Op::Maximum, kNaN, false, 0, 0},
            {"setMaximum(inf)", Op::Maximum, kInf, true, 0, 10},
            {"setMaximum(-inf)", Op::Maximum, -kInf, true, 0, 10},
            {"setValue(NaN)", Op::Value, kNaN, false, 0, 10},
            {"setValue(inf)", Op::Value, kInf, false, 0, 10},
            {"setValue(-inf)", Op::Value, -kInf, false, 0, 10},
            {"setSliderPosition(NaN)", Op::Position, kNaN, false, 0, 10},
            {"setSliderPosition(-inf)", Op::Position, -kInf, false, 0, 10},
        };
        // Seven classes times 18 cases would make 126 rows; the seven setRange cases are dropped
        // for QLabeledRangeSlider, which leaves 119.
        for (const SliderClass &cls : kClasses) {
            for (const Case &c : cases) {
                const bool rangeCall = c.op == Op::RangeLow || c.op == Op::RangeHigh || c.op == Op::RangeBoth;
                if (rangeCall && !cls.realRange)
                    continue;
                QTest::addRow("%s %s", cls.name, c.name)
                    << cls.runner << c.op << c.x << c.refused << c.min << c.max;
            }
        }
    }

    void boundsAndValuesThatAreNotFinite()
    {
        QFETCH(Runner, runner);
        QFETCH(Op, op);
        QFETCH(double, x);
        QFETCH(bool, refused);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);

        const Outcome out = runner(op, x, refused);
        QCOMPARE(out.minimum, expectedMin);
        QCOMPARE(out.maximum, expectedMax);
        for (double entry : out.value) {
            // Finiteness is checked first because it prints the offending number; a NaN would also
            // fail the range check below, but without showing itself.
            QVERIFY2(std::isfinite(entry), qPrintable(QString::number(entry)));
            QVERIFY(entry >= out.minimum && entry <= out.maximum);
        }
        // What was stored compares equal to itself, so the same call again changes nothing.
        QCOMPARE(out.secondCall, QStringList{});
    }
};

QTEST_MAIN(TestSliders)
#include "test_sliders.moc"
