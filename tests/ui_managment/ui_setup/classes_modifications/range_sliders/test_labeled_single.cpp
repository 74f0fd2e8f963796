/*
 * Checks the sliders that pair an inner slider with an editable label: their layout, the label's
 * text and suffix, the label modes, typing, signal forwarding and the wheel. The composite is
 * itself a QAbstractSlider and holds a second slider inside, so several tests make sure that
 * values and signals come from the inner one and not from the idle base. Each test builds its own
 * composites, so only the style, the wheel lines and the default locale are shared. Signal spies
 * are created after the set-up calls, because some of those calls emit the very signals being
 * counted.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled.h"

#include "slider_test_helpers.h"
#include "test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyleFactory>

#include <memory>
#include <stdexcept>

namespace {

// Opens the `_label` member to the tests and inherits the constructors, so that
// `SliderProbe(Qt::Vertical)` works. It carries no Q_OBJECT because moc cannot handle class
// templates; signals and slots are still those of the composite.
template <class Composite>
class Probe : public Composite
{
public:
    using Composite::Composite;
    using Composite::_label;
};

using SliderProbe = Probe<QLabeledSlider>;
using DoubleSliderProbe = Probe<QLabeledDoubleSlider>;

// Compared character for character with the exception's text, spacing included, so a change of
// wording there has to be repeated here.
const QString refusal = QStringLiteral("mode must be one of 'EdgeLabelMode.NoLabel' or 'EdgeLabelMode.LabelIsValue' "
                                       "or'EdgeLabelMode.LabelIsValue | EdgeLabelMode.LabelIsRange'.");

// The composite must already have a layout, as the pointer is used unchecked.
QMargins layout_margins(const QWidget &composite)
{
    return composite.layout()->contentsMargins();
}

} // namespace

class TestLabeledSingle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void newHorizontalSlider();
    void newVerticalSlider();
    void maximumText_data();
    void maximumText();
    void doubleShowsTwoDecimals();
    void refusedRangeModeChangesNothing();
    void backToValueModeKeepsTheSuffix();
    void noLabelMargins();
    void noLabelThenValueShowsOnlyWhenVisible();
    void typingMovesTheSlider_data();
    void typingMovesTheSlider();
    void innerSignalsReachTheComposite();
    void wheelStepsTheSliderCannotUseScrollThePage_data();
    void wheelStepsTheSliderCannotUseScrollThePage();
};

void TestLabeledSingle::initTestCase()
{
    // A fixed style keeps the sizes and hit areas from depending on the desktop the tests run on.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // The wheel rows count on this number: one notch is expected to move the slider by three
    // single steps.
    QApplication::setWheelScrollLines(3);
}

void TestLabeledSingle::init()
{
    // Qt calls init() before each test function and each data row, so composites made afterwards
    // start from the C locale. Expected texts such as "12.00" would otherwise depend on the
    // machine's decimal separator.
    QLocale::setDefault(QLocale::c());
}

void TestLabeledSingle::newHorizontalSlider()
{
    SliderProbe composite;
    QCOMPARE(composite.orientation(), Qt::Horizontal);
    QCOMPARE(composite.edgeLabelMode(), EdgeLabelMode::LabelIsValue);
    auto *layout = qobject_cast<QBoxLayout *>(composite.layout());
    QVERIFY(layout);
    QCOMPARE(layout->direction(), QBoxLayout::LeftToRight);
    // The slider comes first and the label second; the direction checked above turns that order
    // into left and right.
    QCOMPARE(layout->itemAt(0)->widget(), composite.slider());
    QCOMPARE(layout->itemAt(1)->widget(), composite._label);
    QCOMPARE(layout->spacing(), 6);
    QCOMPARE(layout_margins(composite), QMargins());
    QCOMPARE(composite._label->alignment(), Qt::AlignRight);
    QCOMPARE(composite._label->text(), QStringLiteral("0"));
    QCOMPARE(composite._label->suffix(), QString());
    QCOMPARE(composite.slider()->parentWidget(), &composite);
    QCOMPARE(composite._label->parentWidget(), &composite);
    // The composite reports 99 without any setRange call, and the suffix tests below build on that
    // number.
    QCOMPARE(composite.maximum(), 99);
}

void TestLabeledSingle::newVerticalSlider()
{
    SliderProbe composite(Qt::Vertical);
    auto *layout = qobject_cast<QBoxLayout *>(composite.layout());
    QVERIFY(layout);
    // The upright form stacks the label under the slider. Both items are centred so that the
    // narrow slider stays in line with the label, and the spacing shrinks from 6 to 1.
    QCOMPARE(layout->direction(), QBoxLayout::TopToBottom);
    QCOMPARE(layout->itemAt(0)->widget(), composite.slider());
    QCOMPARE(layout->itemAt(0)->alignment(), Qt::AlignHCenter);
    QCOMPARE(layout->itemAt(1)->alignment(), Qt::AlignHCenter);
    QCOMPARE(composite._label->alignment(), Qt::AlignCenter);
    QCOMPARE(layout->spacing(), 1);
    QCOMPARE(composite.slider()->orientation(), Qt::Vertical);
}

void TestLabeledSingle::maximumText_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("integer") << false << 99.0 << " / 99";
    QTest::newRow("negative integer") << false << -5.0 << " / -5";
    // A real maximum keeps a decimal even when it is whole, so 99 becomes "99.0" here and "99" for
    // the integer slider. The two extreme rows pin the switch to exponent form, with two exponent
    // digits in "1e-05".
    QTest::newRow("real, whole") << true << 99.0 << " / 99.0";
    QTest::newRow("real, quarter") << true << 0.25 << " / 0.25";
    QTest::newRow("real, small") << true << 1e-05 << " / 1e-05";
    QTest::newRow("real, large") << true << 1e16 << " / 1e+16";
}

void TestLabeledSingle::maximumText()
{
    QFETCH(bool, real);
    QFETCH(double, maximum);
    QFETCH(QString, suffix);

    // Owns whichever composite the row needs. The label is only borrowed from it, and the spy is
    // declared later so that it is destroyed before the composite it watches.
    std::unique_ptr<QWidget> widget;
    SliderLabel *label = nullptr;
    std::unique_ptr<QSignalSpy> ranges;
    if (real) {
        auto *composite = new DoubleSliderProbe;
        widget.reset(composite);
        label = composite->_label;
        composite->setEdgeLabelMode(EdgeLabelMode::LabelIsValue | EdgeLabelMode::LabelIsRange);
        // The spy starts only now because switching to range mode emits rangeChanged by itself,
        // which would make the count below 2.
        ranges = std::make_unique<QSignalSpy>(composite, &QLabeledDoubleSlider::rangeChanged);
        // The minimum lies one below the smaller of the maximum and 0, which keeps the range in
        // order: a maximum of -5 gives -6 to -5. A maximum of 99 gives -1 to 99, which still
        // differs from the initial 0 to 99, so a signal is due.
        composite->setRange(std::min(maximum, 0.0) - 1, maximum);
    } else {
        auto *composite = new SliderProbe;
        widget.reset(composite);
        label = composite->_label;
        composite->setEdgeLabelMode(EdgeLabelMode::LabelIsValue | EdgeLabelMode::LabelIsRange);
        ranges = std::make_unique<QSignalSpy>(composite, &QLabeledSlider::rangeChanged);
        composite->setRange(int(std::min(maximum, 0.0)) - 1, int(maximum));
    }
    QCOMPARE(label->suffix(), suffix);
    QCOMPARE(ranges->count(), 1);
    QCOMPARE(ranges->first().last().toDouble(), maximum);
}

void TestLabeledSingle::doubleShowsTwoDecimals()
{
    DoubleSliderProbe composite;
    QCOMPARE(composite.decimals(), 2);
    composite.setValue(12);
    QSignalSpy ranges(&composite, &QLabeledDoubleSlider::rangeChanged);
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue | EdgeLabelMode::LabelIsRange);
    // The number of decimals shapes the value alone. The maximum has its own format, hence "12.00"
    // beside "99.0".
    QCOMPARE(composite._label->text(), QStringLiteral("12.00 / 99.0"));
    // Turning the range mode on announces the current range again although no limit has changed.
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(ranges.first(), (QVariantList{0.0, 99.0}));

    composite.setDecimals(1);
    QCOMPARE(composite.decimals(), 1);
    QCOMPARE(composite._label->text(), QStringLiteral("12.0 / 99.0"));

    QSignalSpy values(&composite, &QLabeledDoubleSlider::valueChanged);
    composite.setValue(1.25);
    QCOMPARE(values.count(), 1);
    // The label is down to one decimal at this point, yet the signal carries the full 1.25:
    // decimals affect the display and not the value.
    QCOMPARE(values.first().first().toDouble(), 1.25);
}

void TestLabeledSingle::refusedRangeModeChangesNothing()
{
    SliderProbe composite;
    // Starting from NoLabel gives the composite a state that can be told from the default, by its
    // mode and by the right margin of 5. A refusal that came after a partial change would show in
    // the checks below.
    composite.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    QSignalSpy ranges(&composite, &QLabeledSlider::rangeChanged);
    try {
        composite.setEdgeLabelMode(EdgeLabelMode::LabelIsRange);
        // Reaching this line fails the test; the checks after the handler run only when the
        // exception was thrown.
        QFAIL("range mode alone was accepted");
    } catch (const std::invalid_argument &error) {
        QCOMPARE(QString::fromUtf8(error.what()), refusal);
    }
    QCOMPARE(composite.edgeLabelMode(), EdgeLabelMode::NoLabel);
    QCOMPARE(ranges.count(), 0);
    QCOMPARE(layout_margins(composite), QMargins(0, 0, 5, 0));
}

void TestLabeledSingle::backToValueModeKeepsTheSuffix()
{
    SliderProbe composite;
    composite.setValue(12);
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue | EdgeLabelMode::LabelIsRange);
    QCOMPARE(composite._label->text(), QStringLiteral("12 / 99"));
    composite.setRange(0, 50);
    QCOMPARE(composite._label->suffix(), QStringLiteral(" / 50"));

    QSignalSpy ranges(&composite, &QLabeledSlider::rangeChanged);
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    // Leaving the range mode does not clear the suffix: the label goes on showing the last
    // maximum, and the mode change announces the range once more.
    QCOMPARE(composite._label->suffix(), QStringLiteral(" / 50"));
    QCOMPARE(ranges.count(), 1);
    QCOMPARE(ranges.first(), (QVariantList{0, 50}));
}

void TestLabeledSingle::noLabelMargins()
{
    SliderProbe horizontal;
    horizontal.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    // isHidden() reports an explicit hide even though the composite is never shown here.
    // isVisible() would be false in either case and prove nothing.
    QVERIFY(horizontal._label->isHidden());
    QCOMPARE(layout_margins(horizontal), QMargins(0, 0, 5, 0));
    // Setting the orientation it already has must not lose the margin that stands in for the
    // label. Only the vertical form drops it.
    horizontal.setOrientation(Qt::Horizontal);
    QCOMPARE(layout_margins(horizontal), QMargins(0, 0, 5, 0));
    horizontal.setOrientation(Qt::Vertical);
    QCOMPARE(layout_margins(horizontal), QMargins());

    SliderProbe vertical(Qt::Vertical);
    vertical.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    QCOMPARE(layout_margins(vertical), QMargins());
}

void TestLabeledSingle::noLabelThenValueShowsOnlyWhenVisible()
{
    SliderProbe composite;
    // This first round runs before the window is shown. Going back to the value mode then leaves
    // the label explicitly hidden, so the later show() does not bring it up, while the margins do
    // return to zero. The second round repeats the same two calls on a visible composite, and
    // there the label reappears.
    composite.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    composite.show();
    QVERIFY(QTest::qWaitForWindowExposed(&composite));
    QVERIFY(!composite._label->isVisible());
    QCOMPARE(layout_margins(composite), QMargins());

    composite.setEdgeLabelMode(EdgeLabelMode::NoLabel);
    composite.setEdgeLabelMode(EdgeLabelMode::LabelIsValue);
    QVERIFY(composite._label->isVisible());
}

void TestLabeledSingle::typingMovesTheSlider_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("changes");

    QTest::newRow("new value") << "42" << 42 << 1;
    // Typing the value already held must not emit valueChanged, but editing still counts as
    // finished.
    QTest::newRow("current value") << "12" << 12 << 0;
}

void TestLabeledSingle::typingMovesTheSlider()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    QFETCH(int, changes);

    SliderProbe composite;
    composite.setValue(12);
    // Keyboard focus needs an active window, so the test stops here if it cannot get one.
    QVERIFY(test_support::showActive(composite));
    // One list for both signals records their order as well as their number: the value has to
    // arrive before the end of editing.
    QStringList events;
    connect(&composite, &QLabeledSlider::valueChanged, &composite,
            [&](int v) { events << QStringLiteral("value %1").arg(v); });
    connect(&composite, &QLabeledSlider::editingFinished, &composite, [&] { events << QStringLiteral("finished"); });

    composite._label->setFocus();
    // Selecting everything makes the typed digits replace the "12" already there instead of being
    // added to it.
    composite._label->selectAll();
    QTest::keyClicks(composite._label, typed);
    QTest::keyClick(composite._label, Qt::Key_Return);

    QCOMPARE(composite.value(), value);
    QStringList expected;
    if (changes)
        expected << QStringLiteral("value %1").arg(value);
    expected << QStringLiteral("finished");
    QCOMPARE(events, expected);
    // Return also hands the focus back, so a second edit has to focus the label again.
    QVERIFY(!composite._label->hasFocus());
}

void TestLabeledSingle::innerSignalsReachTheComposite()
{
    DoubleSliderProbe composite;
    QSignalSpy moved(&composite, &QLabeledDoubleSlider::sliderMoved);
    QSignalSpy pressed(&composite, &QAbstractSlider::sliderPressed);
    QSignalSpy released(&composite, &QAbstractSlider::sliderReleased);
    QSignalSpy actions(&composite, &QAbstractSlider::actionTriggered);
    QSignalSpy values(&composite, &QLabeledDoubleSlider::valueChanged);

    // The press is made on the inner slider and the position is set on the composite, so the test
    // covers both directions. The slider must be down in between, as sliderMoved belongs to a
    // drag.
    composite.slider()->setSliderDown(true);
    composite.setSliderPosition(3.5);
    composite.slider()->setSliderDown(false);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(released.count(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().first().toDouble(), 3.5);
    QCOMPARE(values.last().first().toDouble(), 3.5);
    QCOMPARE(composite._label->value(), 3.5);

    // Emitting the inner signal directly tests the forwarding alone, without any action being
    // carried out.
    emit composite.slider()->actionTriggered(QAbstractSlider::SliderPageStepAdd);
    QCOMPARE(actions.count(), 1);

    // The composite's idle QAbstractSlider model never reaches the listeners.
    const auto before = values.count();
    // setValue is not virtual, so the call through the base reference changes QAbstractSlider's
    // own value and bypasses the inner slider.
    static_cast<QAbstractSlider &>(composite).setValue(50);
    QCOMPARE(values.count(), before);
}

QTEST_MAIN(TestLabeledSingle)
#include "test_labeled_single.moc"

void TestLabeledSingle::wheelStepsTheSliderCannotUseScrollThePage_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<bool>("overLabel");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("after");
    QTest::addColumn<bool>("pageScrolls");

    QTest::newRow("slider moves") << false << false << 50.0 << 53.0 << false;
    // A step that cannot change the value is left to the page, which scrolls instead. The same
    // holds over the label, wherever the slider stands.
    QTest::newRow("slider at the maximum") << false << false << 99.0 << 99.0 << true;
    QTest::newRow("over the label") << false << true << 50.0 << 50.0 << true;
    // Three steps of 0.01 lead from 50 to 50.03, just as three steps of 1 lead from 50 to 53 for
    // the integer slider.
    QTest::newRow("real: slider moves") << true << false << 50.0 << 50.03 << false;
    QTest::newRow("real: slider at the maximum") << true << false << 99.0 << 99.0 << true;
    QTest::newRow("real: over the label") << true << true << 50.0 << 50.0 << true;
}

void TestLabeledSingle::wheelStepsTheSliderCannotUseScrollThePage()
{
    QFETCH(bool, real);
    QFETCH(bool, overLabel);
    QFETCH(double, start);
    QFETCH(double, after);
    QFETCH(bool, pageScrolls);

    // A generic lambda lets one body serve both composite types. A failing check returns from the
    // lambda only, which is enough because nothing follows its call.
    const auto check = [&](auto *composite) {
        ScrollingPage page(composite);
        composite->setValue(start);
        QVERIFY(page.show(composite));
        QWidget *target = overLabel ? static_cast<QWidget *>(composite->_label) : composite->slider();
        const QPoint where = centreInWindow(target);
        QWidget *hit = page.area.childAt(where);
        // The hit widget may be a child of the target, for instance a part of the label. Without
        // this check a wrong point could let the wheel rows pass for the wrong reason.
        QVERIFY(hit == target || target->isAncestorOf(hit));

        // Read before the wheel event, because showing the composite may already have scrolled the
        // page.
        const int scrolled = page.bar()->value();
        wheelAt(&page.area, where, 1);
        QCOMPARE(double(composite->value()), after);
        QCOMPARE(composite->_label->value(), after);
        QCOMPARE(page.bar()->value(), scrolled + (pageScrolls ? page.scrollFor(1) : 0));
        // The composite's own slider model is never moved by the wheel.
        QCOMPARE(static_cast<QAbstractSlider *>(composite)->value(), 0);
    };
    if (real)
        check(new DoubleSliderProbe);
    else
        check(new SliderProbe);
}
