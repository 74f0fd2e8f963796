/*
 * Checks the labeled range sliders by building one composite per case, driving it through setters,
 * typed labels, wheel turns or the inner slider, and comparing values, signals and label geometry
 * with fixed expectations. Data slots feed rows to the test slot of the same name. Geometry checks
 * compare the labels' real positions with expected_positions, which recomputes them from the inner
 * slider's handle rectangles, so both sides must be read after pending layout events have run.
 * Probe opens the protected labels to these checks. The application style, wheel step and default
 * locale are fixed beforehand, because the expected numbers and texts depend on them.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled.h"

#include "slider_test_helpers.h"
#include "test_support.h"

#include <QtCore/QPointer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QStyleFactory>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Opens the labels that the composites keep to their subclasses.
template <class Composite>
class Probe : public Composite
{
public:
    using Composite::Composite;
    using Composite::_handle_labels;
    using Composite::_max_label;
    using Composite::_min_label;
};

using RangeProbe = Probe<QLabeledRangeSlider>;
using DoubleRangeProbe = Probe<QLabeledDoubleRangeSlider>;

// A composite built the way the settings presets build theirs.
class PresetLike : public QLabeledRangeSlider
{
public:
    // The range has to come before the value. Under the default range of 0 to 99 the pair {-10,
    // 10} would be clamped to {0, 10}, and widening the range afterwards would not bring the -10
    // back.
    explicit PresetLike(QWidget *parent = nullptr)
        : QLabeledRangeSlider(Qt::Horizontal, parent)
    {
        setRange(-50, 50);
        setValue({-10, 10});
        setTickPosition(QSlider::TicksBelow);
        setTickInterval(5);
        // Hides the edge labels directly and leaves the edge label mode at LabelIsRange, so later
        // updates still write to the hidden labels and must not show them again.
        _min_label->setVisible(false);
        _max_label->setVisible(false);
    }
    SliderLabel *minLabel() const { return _min_label; }
    SliderLabel *maxLabel() const { return _max_label; }
    const QList<SliderLabel *> &handleLabels() const { return _handle_labels; }
};

// Lists the widgets in layout order, first to last, which is left to right or top to bottom here.
// An item that is not a widget would appear as a null entry and fail the comparison.
QList<QWidget *> layout_order(QWidget &composite)
{
    QList<QWidget *> order;
    for (int i = 0; i < composite.layout()->count(); ++i)
        order.append(composite.layout()->itemAt(i)->widget());
    return order;
}

// Where each handle label belongs: its offset from the handle centre, truncated toward zero,
// then pushed clear of the label placed before it.
template <class Composite>
QList<QPoint> expected_positions(Composite &composite)
{
    // The text labels' own sizes enter the result, so call this only after the composite has been
    // laid out; a label resized later makes the list out of date.
    const bool horizontal = composite.orientation() == Qt::Horizontal;
    const LabelPosition where = composite.handleLabelPosition();
    const auto count = composite._handle_labels.size();
    // Sized up front because the loop may run backwards: entries are stored by handle index, not
    // by visiting order.
    QList<QPoint> result(count);
    std::optional<QPoint> previous;
    for (qsizetype visit = 0; visit < count; ++visit) {
        // Labels are visited in the order they lie on screen, away from the start of the groove.
        // With an inverted appearance the last handle comes first there, so for three handles the
        // visits go 2, 1, 0, and the overlap push keeps working in one direction.
        const int i = int(composite.invertedAppearance() ? count - 1 - visit : visit);
        // Kept as double so that an odd size keeps its half pixel until the truncation below;
        // integer division would lose it too early.
        const double w = composite._handle_labels[i]->width();
        const double h = composite._handle_labels[i]->height();
        // The starting offsets centre the label on the handle, two pixels to the right. Each case
        // below replaces only the one offset that moves the label off the handle, or shifts it by
        // the extra half pixel used on the handle.
        double dx = -w / 2 + 2;
        double dy = -h / 2;
        // Above and below on a horizontal slider; right and left on a vertical one.
        if (horizontal && where == LabelPosition::LabelsAbove)
            dy = -3 * h / 2;
        else if (horizontal && where == LabelPosition::LabelsBelow)
            dy = h / 2;
        else if (horizontal && where == LabelPosition::LabelsOnHandle)
            dy = -h / 2 + 0.5;
        else if (where == LabelPosition::LabelsRight)
            dx = w / 2 - 2;
        else if (where == LabelPosition::LabelsLeft)
            dx = -3 * w / 2 + 6;
        else if (where == LabelPosition::LabelsOnHandle)
            dx = -w / 2 + 2.5;
        // The handle rectangle is in the inner slider's coordinates while the labels are children
        // of the composite, so the centre has to be mapped one level up.
        const QPoint centre = composite.slider()->mapToParent(composite.slider()->_handleRect(i).center());
        // The offset is truncated before the centre is added, and the order matters. With a centre
        // at 100 and an offset of -18.5 this gives 100 - 18 = 82; truncating the sum 81.5 would
        // give 81.
        QPoint p = centre + QPoint(int(std::trunc(dx + composite.label_shift_x)), int(std::trunc(dy + composite.label_shift_y)));
        if (previous && horizontal)
            p.setX(int(std::trunc(std::max<double>(p.x(), previous->x() + w / 2 + 12))));
        // On a vertical slider the next label goes upward, so the guard takes the smaller y. With
        // a height of 20 the label ends at least 20 / 2 + 4 = 14 pixels above the one before it.
        if (previous && !horizontal)
            p.setY(int(std::trunc(std::min<double>(p.y(), previous->y() - h / 2 - 4))));
        // Remembers the pushed position rather than the wanted one, so in a tight row of three
        // labels the third is spaced from where the second really ended up.
        previous = p;
        result[i] = p;
    }
    return result;
}

// Returns the positions by handle index, in the composite's coordinates, so the list can be
// compared entry by entry with expected_positions.
template <class Composite>
QList<QPoint> actual_positions(const Composite &composite)
{
    QList<QPoint> result;
    for (const SliderLabel *label : composite._handle_labels)
        result.append(label->pos());
    return result;
}

// Types `text` into a label as a user does and confirms it with Enter.
void type_into(SliderLabel *label, const QString &text)
{
    // Focus is only granted in an active window, so callers that type show the composite with
    // showActive first.
    label->setFocus();
    // Selecting everything makes the typed text replace the old number; otherwise the digits would
    // be inserted into it.
    label->selectAll();
    QTest::keyClicks(label, text);
    QTest::keyClick(label, Qt::Key_Return);
}

// Gives QCOMPARE a plain QList<int> in one argument. A bare braced list would be split by the
// macro at its commas, while commas inside the call's parentheses are left alone.
QList<int> ints(std::initializer_list<int> values)
{
    return QList<int>(values);
}

// Where the wheel is turned over a labeled slider.
enum class WheelSpot { Slider, HandleLabel, Margin };

} // namespace

// Both types travel through QFETCH columns, which need them known to the meta-type system. The
// macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(std::function<void(QLabeledRangeSlider &)>)
Q_DECLARE_METATYPE(WheelSpot)

class TestLabeledRange : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these three by name: initTestCase runs once before all tests, while init and
    // cleanup run around every test and around every data row of it.
    void initTestCase();
    void init();
    void cleanup();

    // The slots run in the order they are declared. Each one builds its own composite, so none
    // relies on what an earlier one left behind.
    void newCompositeDefaults();
    void newVerticalComposite();
    void edgeLabelOrder_data();
    void edgeLabelOrder();
    void contentsMargins_data();
    void contentsMargins();

    void placementFollowsTheHandles_data();
    void placementFollowsTheHandles();
    void placementTruncatesOddWidthsTowardZero();
    void overlapGuardSpacesCloseLabels_data();
    void overlapGuardSpacesCloseLabels();
    void hiddenHandleLabelsKeepTheirPlaces();
    void wheelStepsTheSliderCannotUseScrollThePage_data();
    void wheelStepsTheSliderCannotUseScrollThePage();
    void labelsFollowTheirHandlesOnceTheLayoutSettles_data();
    void labelsFollowTheirHandlesOnceTheLayoutSettles();

    void handleCountRebuildsTheLabels();
    void replacedLabelWithAnOpenEditReportsNothing();
    void valueModeSurvivesASliderWithoutHandles();
    void forwardedValueAndPositions();
    void forwardedRealsAreRoundedHalfToEven_data();
    void forwardedRealsAreRoundedHalfToEven();

    void rangeInRangeAndValueModes();
    void reversedRangeShowsTheStoredBounds();
    void edgeModeNoLabelStaysHiddenUntilShown();

    void typingMovesOnlyItsHandle_data();
    void typingMovesOnlyItsHandle();
    void edgeLabelEdits_data();
    void edgeLabelEdits();
    void valueChangedComesBeforeTheLabelsAndEditingFinishedLast();

    void signalsAreTheInnerSlidersOwn();
    void barColor();
    void presetLikeSubclass();

    void doubleDecimalsOnEveryLabel();
    void doubleRangeSignalAndEdits();
    void labelsShowTheLocaleTheyInherit();
};

void TestLabeledRange::initTestCase()
{
    // One fixed style keeps handle sizes and label metrics independent of the desktop the tests
    // run on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // With three lines per notch and a single step of 1, one wheel notch moves the slider by 3.
    // The wheel rows below count on this, as in -10 to -7.
    QApplication::setWheelScrollLines(3);
}

void TestLabeledRange::init()
{
    // Label texts such as "20.00" need the dot as decimal separator, whatever the machine's own
    // locale is. Setting it again before each test also undoes any change made by the one before.
    QLocale::setDefault(QLocale::c());
}

void TestLabeledRange::cleanup()
{
    // Replaced handle labels wait for the event loop to delete them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestLabeledRange::newCompositeDefaults()
{
    // Nothing is shown or resized here, so these values must already hold when the constructor
    // returns.
    RangeProbe composite;
    QCOMPARE(composite.orientation(), Qt::Horizontal);
    QCOMPARE(composite.edgeLabelMode(), EdgeLabelMode::LabelIsRange);
    QCOMPARE(composite.handleLabelPosition(), LabelPosition::LabelsAbove);
    QCOMPARE(composite._min_label->value(), 0.0);
    QCOMPARE(composite._max_label->value(), 99.0);
    QCOMPARE(composite._min_label->alignment(), Qt::AlignLeft);
    QCOMPARE(composite._max_label->alignment(), Qt::AlignRight);
    QCOMPARE(composite._handle_labels.size(), 2);
    QCOMPARE(composite._handle_labels[0]->value(), 20.0);
    QCOMPARE(composite._handle_labels[1]->value(), 80.0);
    // Handle labels belong to the composite and not to the inner slider, since they are drawn in
    // the margin outside the slider's own rectangle.
    QCOMPARE(composite._handle_labels[0]->parentWidget(), &composite);
    QCOMPARE(composite.layout()->spacing(), 7);
    QCOMPARE(composite.contentsMargins(), QMargins(0, 25, 0, 0));
    QCOMPARE(composite.value(), ints({20, 80}));
    // A composite shown this way does not take activation by itself, which is why the tests that
    // type ask for an active window explicitly.
    QVERIFY(composite.testAttribute(Qt::WA_ShowWithoutActivating));
    QCOMPARE(composite.slider()->parentWidget(), &composite);
}

void TestLabeledRange::newVerticalComposite()
{
    RangeProbe composite(Qt::Vertical);
    QCOMPARE(composite.orientation(), Qt::Vertical);
    QCOMPARE(composite.layout()->spacing(), 1);
    QCOMPARE(composite.layout()->alignment(), Qt::AlignCenter);
    // On a vertical slider the larger values are at the top, so the maximum label leads the
    // layout.
    QCOMPARE(layout_order(composite).first(), composite._max_label);
    QCOMPARE(layout_order(composite).last(), composite._min_label);
    QCOMPARE(composite.contentsMargins(), QMargins(0, 0, 20, 0));
}

void TestLabeledRange::edgeLabelOrder_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("minimumFirst");
    QTest::addColumn<int>("spacing");

    // Inverting swaps the two ends. Horizontal starts with the minimum and vertical with the
    // maximum, so the minimum comes first exactly when the slider is horizontal and not inverted,
    // or vertical and inverted.
    QTest::newRow("horizontal") << Qt::Horizontal << false << true << 7;
    QTest::newRow("horizontal inverted") << Qt::Horizontal << true << false << 7;
    QTest::newRow("vertical") << Qt::Vertical << false << false << 1;
    QTest::newRow("vertical inverted") << Qt::Vertical << true << true << 1;
}

void TestLabeledRange::edgeLabelOrder()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(bool, inverted);
    QFETCH(bool, minimumFirst);
    QFETCH(int, spacing);

    RangeProbe composite(orientation);
    // The labels are already in the layout at this point, so this checks that the order is rebuilt
    // on a change and not just chosen at construction.
    composite.setInvertedAppearance(inverted);
    QCOMPARE(composite.invertedAppearance(), inverted);
    const QList<QWidget *> expected = minimumFirst
        ? QList<QWidget *>{composite._min_label, composite.slider(), composite._max_label}
        : QList<QWidget *>{composite._max_label, composite.slider(), composite._min_label};
    QCOMPARE(layout_order(composite), expected);
    QCOMPARE(composite.layout()->spacing(), spacing);
}

void TestLabeledRange::contentsMargins_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<LabelPosition>("position");
    QTest::addColumn<QMargins>("margins");

    // Room is reserved only on the side where the labels stand: 25 pixels above or below, 20 on
    // the right and 30 on the left. Labels on the handle, or none at all, need no margin.
    QTest::newRow("horizontal above") << Qt::Horizontal << LabelPosition::LabelsAbove << QMargins(0, 25, 0, 0);
    QTest::newRow("horizontal below") << Qt::Horizontal << LabelPosition::LabelsBelow << QMargins(0, 0, 0, 25);
    QTest::newRow("horizontal on handle") << Qt::Horizontal << LabelPosition::LabelsOnHandle << QMargins();
    QTest::newRow("horizontal none") << Qt::Horizontal << LabelPosition::NoLabel << QMargins();
    QTest::newRow("vertical right") << Qt::Vertical << LabelPosition::LabelsRight << QMargins(0, 0, 20, 0);
    QTest::newRow("vertical left") << Qt::Vertical << LabelPosition::LabelsLeft << QMargins(30, 0, 0, 0);
    QTest::newRow("vertical on handle") << Qt::Vertical << LabelPosition::LabelsOnHandle << QMargins();
}

void TestLabeledRange::contentsMargins()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(LabelPosition, position);
    QFETCH(QMargins, margins);

    RangeProbe composite(orientation);
    composite.setHandleLabelPosition(position);
    QCOMPARE(composite.contentsMargins(), margins);
    // Labels that cover their handles must let the mouse through, or the handle underneath could
    // not be grabbed. In the other positions the labels take clicks so they can be edited.
    const bool on_handle = position == LabelPosition::LabelsOnHandle;
    for (SliderLabel *label : composite._handle_labels) {
        QCOMPARE(label->testAttribute(Qt::WA_TransparentForMouseEvents), on_handle);
        // Asks isHidden and not isVisible because the composite is never shown here, and isVisible
        // would be false for every label.
        QCOMPARE(label->isHidden(), position == LabelPosition::NoLabel);
    }
}

void TestLabeledRange::placementFollowsTheHandles_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<LabelPosition>("position");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QPoint>("shift");

    // The rows cover both orientations, each side the labels can stand on, inversion and a manual
    // shift. The shift of (-3, 4) has different signs, so swapped axes or a wrong sign would show
    // up.
    QTest::newRow("above") << Qt::Horizontal << LabelPosition::LabelsAbove << false << QPoint();
    QTest::newRow("below") << Qt::Horizontal << LabelPosition::LabelsBelow << false << QPoint();
    QTest::newRow("on handle") << Qt::Horizontal << LabelPosition::LabelsOnHandle << false << QPoint();
    QTest::newRow("above, inverted") << Qt::Horizontal << LabelPosition::LabelsAbove << true << QPoint();
    QTest::newRow("above, shifted") << Qt::Horizontal << LabelPosition::LabelsAbove << false << QPoint(-3, 4);
    QTest::newRow("right") << Qt::Vertical << LabelPosition::LabelsRight << false << QPoint();
    QTest::newRow("left") << Qt::Vertical << LabelPosition::LabelsLeft << false << QPoint();
    QTest::newRow("vertical on handle") << Qt::Vertical << LabelPosition::LabelsOnHandle << false << QPoint();
    QTest::newRow("right, inverted") << Qt::Vertical << LabelPosition::LabelsRight << true << QPoint();
}

void TestLabeledRange::placementFollowsTheHandles()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(LabelPosition, position);
    QFETCH(bool, inverted);
    QFETCH(QPoint, shift);

    RangeProbe composite(orientation);
    // The shifts are plain fields, so they are set before the composite is shown and the first
    // placement already includes them.
    composite.label_shift_x = shift.x();
    composite.label_shift_y = shift.y();
    composite.setInvertedAppearance(inverted);
    composite.setHandleLabelPosition(position);
    composite.resize(orientation == Qt::Horizontal ? QSize(320, 60) : QSize(80, 320));
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));
    QCOMPARE(actual_positions(composite), expected_positions(composite));

    // A second size moves the handles, so positions that were right only for the first layout fail
    // here.
    composite.resize(orientation == Qt::Horizontal ? QSize(500, 70) : QSize(90, 480));
    QCoreApplication::processEvents();
    QCOMPARE(actual_positions(composite), expected_positions(composite));

    for (SliderLabel *label : composite._handle_labels)
        QVERIFY(label->isVisible());
}

void TestLabeledRange::placementTruncatesOddWidthsTowardZero()
{
    RangeProbe composite;
    composite.resize(300, 60);
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));
    // An odd width leaves a half pixel in -w / 2 + 2; it goes toward zero, not down.
    for (SliderLabel *label : composite._handle_labels)
        label->setFixedSize(41, 21);
    // One more pixel of width forces a new placement with the label size just fixed.
    composite.resize(301, 60);
    QCoreApplication::processEvents();
    const QPoint centre = composite.slider()->mapToParent(composite.slider()->_handleRect(0).center());
    // With a label of 41 by 21 the offsets are -41 / 2 + 2 = -18.5 and -3 * 21 / 2 = -31.5, which
    // become -18 and -31. Rounding down would give -19 and -32.
    QCOMPARE(composite._handle_labels[0]->pos(), centre + QPoint(-18, -31));
}

void TestLabeledRange::overlapGuardSpacesCloseLabels_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("horizontal") << Qt::Horizontal;
    QTest::newRow("vertical") << Qt::Vertical;
}

void TestLabeledRange::overlapGuardSpacesCloseLabels()
{
    QFETCH(Qt::Orientation, orientation);

    RangeProbe composite(orientation);
    // Neighbouring values on a range of 0 to 99 put the handles only about three pixels apart in
    // 300, far less than the labels need, so the overlap guard decides the second position.
    composite.setValue({50, 51});
    composite.resize(orientation == Qt::Horizontal ? QSize(300, 60) : QSize(80, 300));
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));

    // The first label is never pushed; it serves as the fixed point from which the second one is
    // measured. A 40 pixel wide label must start 40 / 2 + 12 = 32 pixels further right.
    const QPoint first = composite._handle_labels[0]->pos();
    const QPoint second = composite._handle_labels[1]->pos();
    const double w = composite._handle_labels[1]->width();
    const double h = composite._handle_labels[1]->height();
    if (orientation == Qt::Horizontal)
        QCOMPARE(second.x(), int(first.x() + w / 2 + 12));
    else
        QCOMPARE(second.y(), int(std::trunc(first.y() - h / 2 - 4)));
    QCOMPARE(actual_positions(composite), expected_positions(composite));
}

void TestLabeledRange::hiddenHandleLabelsKeepTheirPlaces()
{
    RangeProbe composite;
    composite.resize(300, 60);
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));
    // Recorded while the labels are visible. After they are hidden, neither a new value nor a new
    // size may move them.
    const QList<QPoint> before = actual_positions(composite);

    composite.setHandleLabelPosition(LabelPosition::NoLabel);
    QCOMPARE(composite.contentsMargins(), QMargins());
    composite.setValue({5, 90});
    composite.resize(400, 60);
    QCoreApplication::processEvents();
    QCOMPARE(actual_positions(composite), before);
    for (SliderLabel *label : composite._handle_labels)
        QVERIFY(!label->isVisible());
}

void TestLabeledRange::wheelStepsTheSliderCannotUseScrollThePage_data()
{
    QTest::addColumn<WheelSpot>("spot");
    QTest::addColumn<QList<int>>("start");
    QTest::addColumn<int>("notches");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<bool>("pageScrolls");

    // The preset's range is -50 to 50. The middle pair can move both ways, the top pair has its
    // high handle on the maximum, and the bottom pair has its low handle on the minimum.
    const QList<int> middle{-10, 10};
    const QList<int> top{30, 50};
    const QList<int> bottom{-50, -30};
    // One notch is three steps, so {-10, 10} becomes {-7, 13}: the wheel moves both handles
    // together and keeps their distance of 20.
    QTest::newRow("slider moves up") << WheelSpot::Slider << middle << 1 << QList<int>{-7, 13} << false;
    QTest::newRow("slider moves down from the maximum") << WheelSpot::Slider << top << -1 << QList<int>{27, 47}
                                                        << false;
    // The low handle at 30 still has room, but the pair moves as a whole and its high handle is
    // already at 50. Nothing moves and the steps go to the page.
    QTest::newRow("slider at the maximum, wheel up") << WheelSpot::Slider << top << 3 << top << true;
    QTest::newRow("slider at the minimum, wheel down") << WheelSpot::Slider << bottom << -3 << bottom << true;
    QTest::newRow("over a handle label") << WheelSpot::HandleLabel << middle << 3 << middle << true;
    QTest::newRow("over the room left for the labels") << WheelSpot::Margin << middle << 3 << middle << true;
}

void TestLabeledRange::wheelStepsTheSliderCannotUseScrollThePage()
{
    QFETCH(WheelSpot, spot);
    QFETCH(QList<int>, start);
    QFETCH(int, notches);
    QFETCH(QList<int>, after);
    QFETCH(bool, pageScrolls);

    auto *preset = new PresetLike;
    ScrollingPage page(preset);
    preset->setValue(start);
    QVERIFY(page.show(preset));

    QWidget *target = preset;
    // Aims 3 pixels inside the top right corner. That lies in the 25 pixel margin kept for labels
    // above the slider, where no handle label stands.
    QPoint where = preset->mapTo(&page.area, QPoint(preset->width() - 3, 3));
    if (spot == WheelSpot::Slider)
        target = preset->slider();
    else if (spot == WheelSpot::HandleLabel)
        target = preset->handleLabels()[0];
    if (target != preset)
        where = centreInWindow(target);
    // Makes sure the point really hits the intended widget. The hit may also be a child of it,
    // such as the edit field inside a label, which is why an ancestor counts as well.
    QWidget *hit = page.area.childAt(where);
    QVERIFY(hit == target || target->isAncestorOf(hit));

    const int scrolled = page.bar()->value();
    // Read before the wheel turns, so the check below can tell a label that followed its handle
    // from one that had to stay.
    const double label = preset->handleLabels()[0]->value();
    const int step = notches > 0 ? 1 : -1;
    // Sends the notches one at a time, as a wheel does, so each event is accepted or passed on by
    // itself.
    for (int i = 0; i < std::abs(notches); ++i)
        wheelAt(&page.area, where, step);

    QCOMPARE(preset->value(), after);
    // The page has to move by exactly the distance that the same notches give it, or not at all. A
    // partial scroll would mean a step was used twice.
    QCOMPARE(page.bar()->value(), scrolled + (pageScrolls ? page.scrollFor(notches) : 0));
    QCOMPARE(preset->handleLabels()[0]->value(), label == start[0] ? double(after[0]) : label);
    // The composite's own slider model is never moved by the wheel.
    QCOMPARE(static_cast<QAbstractSlider *>(preset)->value(), 0);
}

using CompositeOp = std::function<void(QLabeledRangeSlider &)>;

void TestLabeledRange::labelsFollowTheirHandlesOnceTheLayoutSettles_data()
{
    // Tells which composite the operation will receive. It must agree with the cast inside the
    // row's operation: false for a RangeProbe, true for a DoubleRangeProbe.
    QTest::addColumn<bool>("real");
    QTest::addColumn<CompositeOp>("op");

    // Each of these changes the room the layout gives the inner slider, or a label's size, after
    // the labels were placed.
    const auto wide = [](QLabeledRangeSlider &c) { c.setRange(0, 1000000); };
    // A maximum of 1000000 makes the maximum label much wider than 99 did, which narrows the inner
    // slider and moves the handles under labels that were already placed.
    QTest::newRow("setRange") << false << CompositeOp(wide);
    QTest::newRow("setRange, then setValue") << false << CompositeOp([wide](QLabeledRangeSlider &c) {
        wide(c);
        c.setValue({200000, 800000});
    });
    QTest::newRow("forwarded setMaximum")
        << false << CompositeOp([](QLabeledRangeSlider &c) { c.setMaximum(1000000); });
    QTest::newRow("edge labels hidden")
        << false << CompositeOp([](QLabeledRangeSlider &c) { c.setEdgeLabelMode(EdgeLabelMode::NoLabel); });
    QTest::newRow("edge labels to value mode") << false << CompositeOp([wide](QLabeledRangeSlider &c) {
        wide(c);
        c.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    });
    QTest::newRow("three handles") << false << CompositeOp([wide](QLabeledRangeSlider &c) {
        wide(c);
        c.setValue({10, 500000, 900000});
    });
    // Inversion reorders the layout after the wide label has gone in, so the space and the
    // visiting order of the labels change together.
    QTest::newRow("inverted appearance") << false << CompositeOp([wide](QLabeledRangeSlider &c) {
        wide(c);
        c.setInvertedAppearance(true);
    });
    QTest::newRow("labels below") << false << CompositeOp([wide](QLabeledRangeSlider &c) {
        wide(c);
        c.setHandleLabelPosition(LabelPosition::LabelsBelow);
    });
    QTest::newRow("tick marks below")
        << false << CompositeOp([](QLabeledRangeSlider &c) { c.setTickPosition(QSlider::TicksBelow); });
    QTest::newRow("vertical") << false << CompositeOp([wide](QLabeledRangeSlider &c) {
        wide(c);
        c.setOrientation(Qt::Vertical);
    });
    QTest::newRow("typed maximum") << false << CompositeOp([](QLabeledRangeSlider &c) {
        // The downcast holds because rows with real set to false are always run on a RangeProbe.
        auto &probe = static_cast<RangeProbe &>(c);
        // Setting the number and emitting editingFinished by hand stands in for typing, so this
        // row needs no keyboard focus.
        probe._max_label->setValue(1000000);
        emit probe._max_label->editingFinished();
    });
    QTest::newRow("real: more decimals") << true << CompositeOp([](QLabeledRangeSlider &c) {
        // More decimals make each label's text longer, so this row changes the labels' own sizes
        // as well as the room left for the slider.
        static_cast<DoubleRangeProbe &>(c).setDecimals(5);
    });
}

void TestLabeledRange::labelsFollowTheirHandlesOnceTheLayoutSettles()
{
    QFETCH(bool, real);
    QFETCH(CompositeOp, op);

    // Generic, so one body serves both composite types. A failing check inside it returns from the
    // lambda only, but the failure is still recorded for the row.
    const auto check = [&op](auto &composite) {
        composite.resize(500, 60);
        composite.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composite));
        // Confirms a correct starting layout, so a mismatch after the operation can be blamed on
        // the operation.
        QCOMPARE(actual_positions(composite), expected_positions(composite));
        op(composite);
        // The layout request that the change posted is handled at the event loop's next turn.
        QCoreApplication::processEvents();
        QCOMPARE(actual_positions(composite), expected_positions(composite));
    };
    if (real) {
        DoubleRangeProbe composite;
        check(composite);
    } else {
        RangeProbe composite;
        check(composite);
    }
}

void TestLabeledRange::handleCountRebuildsTheLabels()
{
    RangeProbe composite;
    composite.resize(300, 60);
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));
    // Copies the pointers, because the composite's own list is replaced by the next setValue. The
    // old labels can still be examined, since their deletion waits for the event loop.
    const QList<SliderLabel *> two = composite._handle_labels;

    composite.setValue({10, 20, 30});
    QCOMPARE(composite._handle_labels.size(), 3);
    for (SliderLabel *old : two) {
        QVERIFY(!composite._handle_labels.contains(old));
        // Detached and hidden at once: a label that kept its parent until deletion would still
        // turn up among the composite's children and could stay on screen.
        QCOMPARE(old->parent(), nullptr);
        QVERIFY(!old->isVisible());
    }
    for (qsizetype i = 0; i < 3; ++i) {
        QCOMPARE(composite._handle_labels[i]->value(), 10.0 * double(i + 1));
        QVERIFY(composite._handle_labels[i]->isVisible());
    }
    QCOMPARE(actual_positions(composite), expected_positions(composite));

    // Every new label edits its own handle.
    QSignalSpy finished(&composite, &QLabeledRangeSlider::editingFinished);
    // The third label exists only since the rebuild, so a single signal from it shows that the new
    // labels were connected, and connected once.
    emit composite._handle_labels[2]->editingFinished();
    QCOMPARE(finished.count(), 1);

    const QList<SliderLabel *> three = composite._handle_labels;
    // Going down to two handles rebuilds as well; none of the three labels is reused for the new
    // pair.
    composite.setValue({40, 60});
    QCOMPARE(composite._handle_labels.size(), 2);
    for (SliderLabel *old : three)
        QVERIFY(!composite._handle_labels.contains(old));
    QCOMPARE(composite._handle_labels[0]->value(), 40.0);
    QCOMPARE(composite._handle_labels[1]->value(), 60.0);

    // The guarded pointer turns null when the label is destroyed. Deferred deletions are sent by
    // hand because no event loop runs here to deliver them.
    QPointer<SliderLabel> gone = three.first();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(gone.isNull());
}

void TestLabeledRange::replacedLabelWithAnOpenEditReportsNothing()
{
    RangeProbe composite;
    composite.resize(300, 60);
    QVERIFY(test_support::showActive(composite));
    SliderLabel *typing = composite._handle_labels[0];
    typing->setFocus();
    typing->selectAll();
    // No Enter follows, so the edit is still open when the label is replaced. The pending 50 must
    // neither reach a handle nor be reported as a finished edit.
    QTest::keyClicks(typing, QStringLiteral("50"));
    QSignalSpy finished(&composite, &QLabeledRangeSlider::editingFinished);

    composite.setValue({10, 20, 30});
    QCOMPARE(composite._handle_labels.size(), 3);
    QCOMPARE(composite.value(), ints({10, 20, 30}));
    QCOMPARE(finished.count(), 0);
    // Three new handle labels and the two edge labels. A replaced label that was still a child
    // would raise the count.
    QCOMPARE(composite.findChildren<SliderLabel *>().size(), 5);
}

void TestLabeledRange::valueModeSurvivesASliderWithoutHandles()
{
    RangeProbe composite;
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    // With no handles there is no first or last value to show, so the edge labels keep the last
    // numbers they had, 20 and 80.
    composite.setValue(QList<int>{});
    QVERIFY(composite.value().isEmpty());
    QVERIFY(composite._handle_labels.isEmpty());
    QCOMPARE(composite._min_label->value(), 20.0);
    QCOMPARE(composite._max_label->value(), 80.0);

    // Setting the mode again refreshes the edge labels, which must cope with the empty list too.
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    QSignalSpy finished(&composite, &QLabeledRangeSlider::editingFinished);
    // An edge label edited in value mode has no handle to move. The value stays empty, yet each
    // edit is still reported as finished.
    emit composite._min_label->editingFinished();
    emit composite._max_label->editingFinished();
    QVERIFY(composite.value().isEmpty());
    QCOMPARE(finished.count(), 2);

    composite.setValue({30, 40});
    QCOMPARE(composite._min_label->value(), 30.0);
    QCOMPARE(composite._max_label->value(), 40.0);
    QCOMPARE(composite._handle_labels.size(), 2);
}

void TestLabeledRange::forwardedValueAndPositions()
{
    RangeProbe composite;
    // Clamped to the default range of 0 to 99: -5 becomes 0 and 120 becomes 99, and the label
    // shows the stored 99 and not the requested 120.
    composite.setValue({-5, 120});
    QCOMPARE(composite.value(), ints({0, 99}));
    QCOMPARE(composite.value()[0], 0);
    QCOMPARE(composite._handle_labels[1]->value(), 99.0);

    composite.setValue({20, 80});
    // Unlike setValue, setSliderPosition cannot change the number of handles. Three positions for
    // two handles throw, and the positions from before the call must survive.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, composite.setSliderPosition(QList<double>{1, 2, 3}));
    QCOMPARE(composite.sliderPosition(), (QList<double>{20, 80}));

    composite.setSliderPosition(QList<double>{30, 70});
    QCOMPARE(composite.value(), ints({30, 70}));
    // A single number moves the first handle alone, so {30, 70} becomes {55, 70}.
    composite.setSliderPosition(55.0);
    QCOMPARE(composite.value(), ints({55, 70}));

    composite.setSingleStep(2);
    composite.setPageStep(4);
    composite.setTickInterval(5);
    composite.setTickPosition(QSlider::TicksBelow);
    QCOMPARE(composite.slider()->singleStep(), 2.0);
    QCOMPARE(composite.pageStep(), 4.0);
    QCOMPARE(composite.slider()->tickInterval(), 5.0);
    QCOMPARE(composite.slider()->tickPosition(), QSlider::TicksBelow);
    // The composite's own idle model stays untouched.
    QCOMPARE(static_cast<QAbstractSlider &>(composite).singleStep(), 1);
}

void TestLabeledRange::forwardedRealsAreRoundedHalfToEven_data()
{
    QTest::addColumn<QList<double>>("value");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QList<int>>("storedValue");
    QTest::addColumn<int>("storedMinimum");
    QTest::addColumn<int>("storedMaximum");
    // Exact halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4, 0.5 becomes 0 and 60.5
    // becomes 60. Rounding halves up would give 3, 4, 1 and 61.
    QTest::newRow("ties go to even") << QList<double>{2.5, 3.5} << 0.5 << 60.5 << ints({2, 4}) << 0 << 60;
    // The value is set first and gives {0, 10}. The minimum of 1.7 is then stored as 2 and lifts
    // the first handle from 0 to 2, and the maximum of 59.6 is stored as 60.
    QTest::newRow("nearest") << QList<double>{-0.5, 10.49} << 1.7 << 59.6 << ints({2, 10}) << 2 << 60;
}

void TestLabeledRange::forwardedRealsAreRoundedHalfToEven()
{
    QFETCH(QList<double>, value);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QList<int>, storedValue);
    QFETCH(int, storedMinimum);
    QFETCH(int, storedMaximum);
    RangeProbe composite;
    composite.setValue(value);
    composite.setMinimum(minimum);
    composite.setMaximum(maximum);
    QCOMPARE(composite.minimum(), storedMinimum);
    QCOMPARE(composite.maximum(), storedMaximum);
    QCOMPARE(composite.value(), storedValue);
}

void TestLabeledRange::rangeInRangeAndValueModes()
{
    RangeProbe composite;
    QSignalSpy ranges(&composite, &QAbstractSlider::rangeChanged);
    // The handles start at 20 and 80, so the new maximum pulls the second one down to 60, and each
    // handle label takes over the new limits for typing.
    composite.setRange(10, 60);
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(ranges.first(), (QVariantList{10, 60}));
    QCOMPARE(composite.minimum(), 10);
    QCOMPARE(composite.maximum(), 60);
    QCOMPARE(composite._min_label->value(), 10.0);
    QCOMPARE(composite._max_label->value(), 60.0);
    for (SliderLabel *label : composite._handle_labels) {
        QCOMPARE(label->minimum(), 10.0);
        QCOMPARE(label->maximum(), 60.0);
    }
    QCOMPARE(composite._handle_labels[1]->value(), 60.0);

    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    QCOMPARE(composite._min_label->value(), 20.0);
    QCOMPARE(composite._max_label->value(), 60.0);
    // In value mode the edge labels follow the handles and not the bounds. The minimum label stays
    // at 20 although the minimum is now 0, and the maximum label shows 40 because the last handle
    // was clamped there.
    composite.setRange(0, 40);
    QCOMPARE(composite._min_label->value(), 20.0);
    QCOMPARE(composite._max_label->value(), 40.0);
}

void TestLabeledRange::reversedRangeShowsTheStoredBounds()
{
    RangeProbe composite;
    // With the bounds reversed the minimum wins and the maximum is raised to it, so 60 and 10 are
    // stored as 60 and 60. The labels must show these and not the numbers passed in.
    composite.setRange(60, 10);
    QCOMPARE(composite.minimum(), 60);
    QCOMPARE(composite.maximum(), 60);
    QCOMPARE(composite._min_label->value(), 60.0);
    QCOMPARE(composite._max_label->value(), 60.0);
    for (SliderLabel *label : composite._handle_labels)
        QCOMPARE(label->maximum(), 60.0);
}

void TestLabeledRange::edgeModeNoLabelStaysHiddenUntilShown()
{
    RangeProbe composite;
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));
    QVERIFY(composite._min_label->isVisible());
    composite.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    QVERIFY(!composite._min_label->isVisible());
    QVERIFY(!composite._max_label->isVisible());
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsRange);
    QVERIFY(composite._min_label->isVisible());

    // Leaving NoLabel shows the edge labels again only while the composite itself is visible. When
    // both changes happen while it is hidden, the labels remain hidden after the next show.
    composite.hide();
    composite.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsRange);
    composite.show();
    QVERIFY(!composite._min_label->isVisible());
    QVERIFY(!composite._max_label->isVisible());
}

void TestLabeledRange::typingMovesOnlyItsHandle_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("low handle") << 0 << "35" << ints({35, 80});
    QTest::newRow("high handle") << 1 << "42" << ints({20, 42});
    // A handle typed past its neighbour stops one step short of it: 95 becomes 79 below the handle
    // at 80, and in the next row 5 becomes 21 above the handle at 20.
    QTest::newRow("low beyond the high") << 0 << "95" << ints({79, 80});
    QTest::newRow("high beyond the low") << 1 << "5" << ints({20, 21});
}

void TestLabeledRange::typingMovesOnlyItsHandle()
{
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(QList<int>, values);

    RangeProbe composite;
    composite.resize(300, 60);
    QVERIFY(test_support::showActive(composite));
    // The spies are created after the composite is shown, so they count only what the typed edit
    // causes: one value change and one finished edit.
    QSignalSpy changes(&composite, &QLabeledRangeSlider::valueChanged);
    QSignalSpy finished(&composite, &QLabeledRangeSlider::editingFinished);

    type_into(composite._handle_labels[index], typed);
    QCOMPARE(composite.value(), values);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(finished.count(), 1);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(composite._handle_labels[i]->value(), double(values[i]));
    // Enter also gives up the focus, so the label is no longer an open editor and later keys do
    // not go into it.
    QVERIFY(!composite._handle_labels[index]->hasFocus());
    QCOMPARE(actual_positions(composite), expected_positions(composite));
}

void TestLabeledRange::edgeLabelEdits_data()
{
    QTest::addColumn<EdgeLabelMode>("mode");
    QTest::addColumn<bool>("minimumLabel");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("range");
    QTest::addColumn<QList<int>>("values");

    QTest::newRow("range mode, minimum") << EdgeLabelMode::LabelIsRange << true << "30" << ints({30, 99})
                                         << ints({30, 80});
    QTest::newRow("range mode, maximum") << EdgeLabelMode::LabelIsRange << false << "50" << ints({0, 50})
                                         << ints({20, 50});
    // A minimum of 150 lies above the maximum of 99, so the maximum is raised with it and both
    // handles are pushed up to 150.
    QTest::newRow("range mode, minimum above maximum") << EdgeLabelMode::LabelIsRange << true << "150"
                                                       << ints({150, 150}) << ints({150, 150});
    QTest::newRow("value mode, first") << EdgeLabelMode::LabelIsValue << true << "30" << ints({0, 99})
                                       << ints({30, 80});
    // An edge label in value mode sets its handle without the stop at the neighbour that handle
    // labels have, so the last handle goes to 10 although the first is at 20.
    QTest::newRow("value mode, last") << EdgeLabelMode::LabelIsValue << false << "10" << ints({0, 99})
                                      << ints({20, 10});
}

void TestLabeledRange::edgeLabelEdits()
{
    QFETCH(EdgeLabelMode, mode);
    QFETCH(bool, minimumLabel);
    QFETCH(QString, typed);
    QFETCH(QList<int>, range);
    QFETCH(QList<int>, values);

    RangeProbe composite;
    composite.resize(400, 60);
    composite.setEdgeLabelMode(mode);
    QVERIFY(test_support::showActive(composite));
    QSignalSpy finished(&composite, &QLabeledRangeSlider::editingFinished);

    SliderLabel *label = minimumLabel ? composite._min_label : composite._max_label;
    type_into(label, typed);
    // In value mode the range has to stay 0 to 99; only the handles move. In range mode the bounds
    // change and the handles follow by clamping.
    QCOMPARE((QList<int>{composite.minimum(), composite.maximum()}), range);
    QCOMPARE(composite.value(), values);
    QCOMPARE(finished.count(), 1);
    if (mode == EdgeLabelMode::LabelIsRange) {
        QCOMPARE(composite._min_label->value(), double(range[0]));
        QCOMPARE(composite._max_label->value(), double(range[1]));
    } else {
        QCOMPARE(composite._min_label->value(), double(values[0]));
        QCOMPARE(composite._max_label->value(), double(values[1]));
    }
}

void TestLabeledRange::valueChangedComesBeforeTheLabelsAndEditingFinishedLast()
{
    RangeProbe composite;
    composite.resize(300, 60);
    QVERIFY(test_support::showActive(composite));
    QStringList events;
    // Each listener records the signal's number together with what the label shows at that moment,
    // which makes the order of signal and label update visible.
    connect(&composite, &QLabeledRangeSlider::valueChanged, &composite, [&](const QList<int> &value) {
        events << QStringLiteral("value %1, label %2").arg(value[1]).arg(composite._handle_labels[1]->value());
    });
    connect(&composite, &QAbstractSlider::rangeChanged, &composite, [&](int, int max) {
        events << QStringLiteral("range %1, label %2").arg(max).arg(composite._max_label->value());
    });
    connect(&composite, &QLabeledRangeSlider::editingFinished, &composite, [&] {
        events << QStringLiteral("finished, label %1").arg(composite._handle_labels[1]->value());
    });

    composite.setValue({20, 64});
    type_into(composite._handle_labels[1], QStringLiteral("30"));
    composite.setRange(0, 20);
    // A setValue from code is announced while the label still reads 80, but a typed 30 is in the
    // label before the signal. For setRange, rangeChanged comes first, with the edge label still
    // at 99; then the handle at 30 is clamped to 20, and its label already shows 20 when that is
    // announced.
    QCOMPARE(events, (QStringList{"value 64, label 80", "value 30, label 30", "finished, label 30",
                                  "range 20, label 99", "value 20, label 20"}));
}

void TestLabeledRange::signalsAreTheInnerSlidersOwn()
{
    RangeProbe composite;
    QSignalSpy pressed(&composite, &QLabeledRangeSlider::sliderPressed);
    QSignalSpy released(&composite, &QLabeledRangeSlider::sliderReleased);
    QSignalSpy moved(&composite, &QLabeledRangeSlider::sliderMoved);
    QSignalSpy values(&composite, &QLabeledRangeSlider::valueChanged);

    // Drives the inner slider directly, as a mouse drag would: press, move handle 0 to 30,
    // release. The composite's listeners must hear each step exactly once.
    composite.slider()->setSliderDown(true);
    composite.slider()->setSliderPosition(30.0, 0);
    composite.slider()->setSliderDown(false);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(moved.count(), 1);
    // While dragging, the positions are reported as real numbers, whereas valueChanged carries the
    // rounded integers.
    QCOMPARE(moved.first().first().value<QList<double>>(), (QList<double>{30, 80}));
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.first().first().value<QList<int>>(), ints({30, 80}));

    // The composite's idle QAbstractSlider model never reaches the listeners.
    static_cast<QAbstractSlider &>(composite).setValue(50);
    QCOMPARE(values.count(), 1);
}

void TestLabeledRange::barColor()
{
    PresetLike composite;
    // Without an explicit colour the property reports the brush the inner slider's style currently
    // resolves to, not an empty one.
    QCOMPARE(composite.property("barColor").value<QBrush>(),
             composite.slider()->_style.brush(composite.slider()->_styleOption()));
    composite.setProperty("barColor", QBrush(Qt::red));
    // The brush is held in a variant; std::get throws if the property was stored there as another
    // alternative.
    QCOMPARE(std::get<QBrush>(composite.slider()->_style.brush_active), QBrush(Qt::red));
}

void TestLabeledRange::presetLikeSubclass()
{
    QGroupBox box;
    auto *layout = new QVBoxLayout(&box);
    auto *preset = new PresetLike(&box);
    layout->addWidget(preset);
    box.resize(400, 100);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    QCOMPARE(preset->minimum(), -50);
    QCOMPARE(preset->maximum(), 50);
    QCOMPARE(preset->value(), ints({-10, 10}));
    QCOMPARE(preset->tickPosition(), QSlider::TicksBelow);
    QCOMPARE(preset->tickInterval(), 5.0);
    QCOMPARE(preset->edgeLabelMode(), EdgeLabelMode::LabelIsRange);
    QVERIFY(!preset->minLabel()->isVisible());
    QVERIFY(!preset->maxLabel()->isVisible());
    QCOMPARE(preset->handleLabels()[0]->value(), -10.0);
    QCOMPARE(preset->handleLabels()[1]->value(), 10.0);
    QVERIFY(preset->handleLabels()[0]->isVisible());

    preset->setValue({-30, 25});
    // Switching enabled off and on updates the widget and its children. Edge labels that the
    // subclass hid must not come back through it.
    preset->setEnabled(false);
    preset->setEnabled(true);
    QCoreApplication::processEvents();
    QVERIFY(!preset->minLabel()->isVisible());
    // A hidden edge label still carries the current bound, so it would be right at once if it were
    // shown.
    QCOMPARE(preset->minLabel()->value(), -50.0);
    QCOMPARE(preset->handleLabels()[1]->value(), 25.0);
}

void TestLabeledRange::doubleDecimalsOnEveryLabel()
{
    DoubleRangeProbe composite;
    // Collects the labels anew on each call, because setValue with another number of handles
    // replaces the handle labels and a stored list would hold the old ones.
    const auto all_labels = [&composite] {
        QList<SliderLabel *> labels{composite._min_label, composite._max_label};
        return labels + composite._handle_labels;
    };
    QCOMPARE(composite.decimals(), 2);
    QCOMPARE(all_labels().size(), 4);
    for (SliderLabel *label : all_labels())
        QCOMPARE(label->decimals(), 2);
    QCOMPARE(composite._handle_labels[0]->text(), QStringLiteral("20.00"));

    // Goes from two handles to three, so the new labels must get the two decimals as well; 1.25
    // would be cut to a coarser number otherwise.
    composite.setValue({1.25, 2.5, 3.75});
    QCOMPARE(composite._handle_labels.size(), 3);
    for (SliderLabel *label : all_labels())
        QCOMPARE(label->decimals(), 2);
    QCOMPARE(composite._handle_labels[0]->value(), 1.25);

    composite.setDecimals(0);
    QCOMPARE(composite.decimals(), 0);
    for (SliderLabel *label : all_labels()) {
        QCOMPARE(label->decimals(), 0);
        // validate takes its text and cursor position by reference and may change them, so every
        // label gets fresh variables.
        QString dotted = QStringLiteral("1.5");
        int pos = 0;
        QCOMPARE(label->validate(dotted, pos), QValidator::Invalid);
    }

    // The count changes again after setDecimals(0), which shows that the setting is kept by the
    // composite and passed on to labels made later.
    composite.setValue({4, 5});
    QCOMPARE(composite._handle_labels.size(), 2);
    for (SliderLabel *label : composite._handle_labels)
        QCOMPARE(label->decimals(), 0);
}

void TestLabeledRange::doubleRangeSignalAndEdits()
{
    DoubleRangeProbe composite;
    QSignalSpy ranges(&composite, &QLabeledDoubleRangeSlider::rangeChanged);
    // The real-valued composite reports its bounds unrounded, where the integer one would have
    // stored 0 and 2.
    composite.setRange(0.5, 2.5);
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(ranges.first(), (QVariantList{0.5, 2.5}));
    QCOMPARE(composite._min_label->value(), 0.5);
    QCOMPARE(composite._max_label->value(), 2.5);

    // Puts back a wide range and the starting values, as the range of 0.5 to 2.5 leaves no room
    // for the 12.34 typed below.
    composite.setRange(0, 99);
    composite.setValue({20.0, 80.0});
    composite.resize(400, 60);
    QVERIFY(test_support::showActive(composite));
    QSignalSpy values(&composite, &QLabeledDoubleRangeSlider::valueChanged);
    type_into(composite._handle_labels[0], QStringLiteral("12.34"));
    // The typed value arrives with both decimals; rounding on the way would leave 12.
    QCOMPARE(composite.value(), (QList<double>{12.34, 80.0}));
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.first().first().value<QList<double>>(), (QList<double>{12.34, 80.0}));

    composite.setInvertedAppearance(true);
    QCOMPARE(layout_order(composite).first(), composite._max_label);
}

void TestLabeledRange::labelsShowTheLocaleTheyInherit()
{
    QWidget window;
    // The locale is set on the parent before the composite exists, so the labels have to pick it
    // up while they are being built. The decimal comma sets it apart from the default C locale.
    window.setLocale(QLocale(QLocale::Russian, QLocale::Ukraine));
    auto *composite = new DoubleRangeProbe(&window);
    QCOMPARE(composite->_handle_labels[0]->text(), QStringLiteral("20,00"));
    QCOMPARE(composite->_min_label->text(), QStringLiteral("0,00"));
    QCOMPARE(composite->_max_label->text(), QStringLiteral("99,00"));

    // A third handle causes new labels, which must take the inherited locale too and not the
    // application's default.
    composite->setValue({1.25, 2.5, 3.75});
    QCOMPARE(composite->_handle_labels[2]->text(), QStringLiteral("3,75"));
}

// Supplies main with a QApplication, which the widgets need. The class is declared in a source
// file, so its generated meta-object code has to be included below it.
QTEST_MAIN(TestLabeledRange)
#include "test_labeled_range.moc"
