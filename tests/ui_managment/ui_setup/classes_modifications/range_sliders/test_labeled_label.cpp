/*
 * Checks the spin-box label that shows a slider's value or limits, and the function that resolves
 * slider constructor arguments given as a list and a map. Most label tests put a label on a plain
 * QSlider, change mode, range, decimals or value, and compare the label's size with one computed
 * here from font metrics, a padding and the style's spin-box rule. The Enter tests type into a
 * shown, active window and count callbacks and signals. Style and locale are fixed beforehand,
 * since both feed the expected texts and sizes.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_base.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_label.h"

#include "test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOptionSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The width rule of the label: the measured text width plus the label's padding,
// passed through the style's spin-box size rule.
QSize expected_size(SliderLabel &label, int text_width)
{
    QStyleOptionSpinBox option;
    option.initFrom(&label);
    option.buttonSymbols = label.buttonSymbols();
    option.frame = label.hasFrame();
    // The height is the label's own hint, so the comparisons bear on the width rule.
    const QSize contents(text_width, label.sizeHint().height());
    return label.style()->sizeFromContents(QStyle::CT_SpinBox, &option, contents, &label);
}

int text_width(const SliderLabel &label, const QString &text)
{
    return label.fontMetrics().horizontalAdvance(text);
}

} // namespace

class TestLabeledLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signature_data();
    void signature();

    void enumerationValues();

    void newLabelTakesTheSliderRangeAndLook();
    void widthRuleOfEachMode_data();
    void widthRuleOfEachMode();
    void boundTextsCountEighteenCharacters();
    void rangeModeKeepsItsLimitsButMeasures();
    void valueModeFollowsTheSliderRange();
    void onlyTheNamedSettersMeasure();

    void validation_data();
    void validation();

    void enterCallsTheEditCallbackOnce_data();
    void enterCallsTheEditCallbackOnce();
    void labelWithoutCallbackOnlyLosesFocus();

private:
    // The rows of signature_data store a pointer to this widget and signature() compares against
    // it later, so it has to outlive both. QTEST_MAIN creates the application before the test
    // object, as a widget member needs.
    QWidget m_widget;
};

void TestLabeledLabel::initTestCase()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

// QtTest calls this before each test function and row, so before the labels are built. It makes
// "." the decimal point in their texts, whatever the system locale is.
void TestLabeledLabel::init()
{
    QLocale::setDefault(QLocale::c());
}

// The accepted forms are an optional parent, or an orientation followed by an optional parent,
// where the parent may be named. After a leading widget any named argument is refused; after an
// orientation an unknown name is ignored. The columns hasParent and orientation have no effect in
// refused rows, because the test returns before reading the result.
void TestLabeledLabel::signature_data()
{
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QVariantMap>("kwargs");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("hasParent");
    QTest::addColumn<Qt::Orientation>("orientation");

    const QVariant widget = QVariant::fromValue(&m_widget);
    const QVariant vertical = QVariant::fromValue(Qt::Vertical);
    const QVariantMap named_parent{{QStringLiteral("parent"), widget}};

    QTest::newRow("no arguments") << QVariantList{} << QVariantMap{} << false << false << Qt::Horizontal;
    QTest::newRow("widget") << QVariantList{widget} << QVariantMap{} << false << true << Qt::Horizontal;
    QTest::newRow("named parent") << QVariantList{} << named_parent << false << true << Qt::Horizontal;
    QTest::newRow("orientation, named parent") << QVariantList{vertical} << named_parent << false << true
                                               << Qt::Vertical;
    QTest::newRow("orientation, widget") << QVariantList{vertical, widget} << QVariantMap{} << false << true
                                         << Qt::Vertical;
    QTest::newRow("orientation, other name ignored")
        << QVariantList{vertical} << QVariantMap{{QStringLiteral("flags"), 3}} << false << false << Qt::Vertical;
    QTest::newRow("named orientation is not read")
        << QVariantList{} << QVariantMap{{QStringLiteral("orientation"), vertical}} << false << false
        << Qt::Horizontal;
    QTest::newRow("three positional") << QVariantList{vertical, widget, widget} << QVariantMap{} << true << false
                                      << Qt::Horizontal;
    QTest::newRow("two positional and named parent") << QVariantList{vertical, widget} << named_parent << true
                                                     << false << Qt::Horizontal;
    QTest::newRow("widget and the same named parent") << QVariantList{widget} << named_parent << true << false
                                                      << Qt::Horizontal;
    QTest::newRow("widget and any named argument")
        << QVariantList{widget} << QVariantMap{{QStringLiteral("flags"), 3}} << true << false << Qt::Horizontal;
}

void TestLabeledLabel::signature()
{
    QFETCH(QVariantList, args);
    QFETCH(QVariantMap, kwargs);
    QFETCH(bool, refused);
    QFETCH(bool, hasParent);
    QFETCH(Qt::Orientation, orientation);

    std::optional<SliderSignature> result;
    QString message;
    try {
        result = _handle_overloaded_slider_sig(args, kwargs);
    } catch (const SliderSignatureError &error) {
        message = QString::fromUtf8(error.what());
    }
    QCOMPARE(!result.has_value(), refused);
    if (refused) {
        // The text is compared whole, so the line breaks and the two-space indents are part of
        // what callers can rely on.
        QCOMPARE(message, QStringLiteral("TypeError: arguments did not match any overloaded call:\n"
                                         "  QSlider(parent: QWidget = None)\n"
                                         "  QSlider(Qt.Orientation, parent: QWidget = None)"));
        return;
    }
    QCOMPARE(result->parent, hasParent ? &m_widget : nullptr);
    QCOMPARE(result->orientation, orientation);
}

void TestLabeledLabel::enumerationValues()
{
    // Right and above share one value, as do left and below, so a switch cannot list both names of
    // a pair. Orientation has to tell them apart.
    QCOMPARE(LabelPosition::LabelsRight, LabelPosition::LabelsAbove);
    QCOMPARE(LabelPosition::LabelsLeft, LabelPosition::LabelsBelow);
    QCOMPARE(int(EdgeLabelMode::LabelIsValue | EdgeLabelMode::LabelIsRange), 3);
    QCOMPARE(int(EdgeLabelMode::NoLabel), 0);
}

void TestLabeledLabel::newLabelTakesTheSliderRangeAndLook()
{
    QSlider slider;
    SliderLabel label(&slider);
    QCOMPARE(label.minimum(), 0.0);
    QCOMPARE(label.maximum(), 99.0);
    QCOMPARE(label.decimals(), 0);
    QCOMPARE(label.value(), 0.0);
    QCOMPARE(label.alignment(), Qt::AlignCenter);
    QCOMPARE(label.buttonSymbols(), QAbstractSpinBox::NoButtons);
    QCOMPARE(label.focusPolicy(), Qt::ClickFocus);
    QCOMPARE(label.styleSheet(), QStringLiteral("background:transparent; border: 0;"));
    // Equal minimum and maximum sizes mean a fixed size: a layout cannot stretch the label, and it
    // grows or shrinks just when it measures itself.
    QCOMPARE(label.minimumSize(), label.maximumSize());
    QCOMPARE(label.size(), expected_size(label, text_width(label, QStringLiteral("99 ")) + 23));
}

void TestLabeledLabel::widthRuleOfEachMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("measured");
    QTest::addColumn<int>("padding");

    // For -250 to 40 the text "-250" is wider than "40", so it is measured with a trailing blank
    // and 23 pixels are added. With the range flag as well this becomes 23 + 8 = 31. Range mode
    // alone measures the shown value and adds 26.
    QTest::newRow("value: widest bound text and a blank") << int(EdgeLabelMode::LabelIsValue) << "-250 " << 23;
    QTest::newRow("value and range: 8 more") << int(EdgeLabelMode::LabelIsValue | EdgeLabelMode::LabelIsRange)
                                             << "-250 " << 31;
    QTest::newRow("range: the current value text") << int(EdgeLabelMode::LabelIsRange) << "12345" << 26;
}

void TestLabeledLabel::widthRuleOfEachMode()
{
    QFETCH(int, mode);
    QFETCH(QString, measured);
    QFETCH(int, padding);

    QSlider slider;
    slider.setRange(-250, 40);
    SliderLabel label(&slider);
    // The mode has to be set before the value. In range mode the limits are wide enough to keep
    // 12345, whereas the initial limits would cut it to 40 and the measured text would differ.
    label.setMode(EdgeLabelMode(mode));
    label.setValue(12345);
    QCOMPARE(label.size(), expected_size(label, text_width(label, measured) + padding));
}

void TestLabeledLabel::boundTextsCountEighteenCharacters()
{
    QSlider slider;
    SliderLabel label(&slider);
    // "99." and 15 zeros is exactly 18 characters; more decimals are cut away again.
    label.setDecimals(15);
    const QSize eighteen = label.size();
    // "99." and 17 zeros would be 20 characters, cut to 18, so the size stays the same. With 14
    // decimals the text has 17 characters and the label gets narrower.
    label.setDecimals(17);
    QCOMPARE(label.size(), eighteen);
    label.setDecimals(14);
    QVERIFY(label.width() < eighteen.width());

    // In range mode the whole value text counts.
    label.setMode(EdgeLabelMode::LabelIsRange);
    label.setDecimals(17);
    label.setValue(99);
    QCOMPARE(label.size(), expected_size(label, text_width(label, label.textFromValue(99)) + 26));
}

void TestLabeledLabel::rangeModeKeepsItsLimitsButMeasures()
{
    QSlider slider;
    SliderLabel label(&slider);
    label.setMode(EdgeLabelMode::LabelIsRange);
    QCOMPARE(label.minimum(), -9999999.0);
    QCOMPARE(label.maximum(), 9999999.0);

    QFont big = label.font();
    big.setPointSize(big.pointSize() * 3);
    label.setFont(big);
    // Taken after the font change and before the slider's range changes. The difference found
    // below shows that the range change measures the label even though its own limits stay put.
    const QSize before = label.size();
    slider.setRange(10, 20);
    QCOMPARE(label.minimum(), -9999999.0);
    QCOMPARE(label.maximum(), 9999999.0);
    QVERIFY(label.size() != before);
    // The value is still 0 although the slider now runs from 10 to 20: in range mode the slider's
    // range does not clamp the label.
    QCOMPARE(label.size(), expected_size(label, text_width(label, QStringLiteral("0")) + 26));

    // A bound beyond the limits shows as the limit.
    label.setValue(-123456789);
    QCOMPARE(label.value(), -9999999.0);
}

void TestLabeledLabel::valueModeFollowsTheSliderRange()
{
    QSlider slider;
    SliderLabel label(&slider);
    label.setMode(EdgeLabelMode::LabelIsRange);
    slider.setRange(5, 7);
    // The range 5 to 7 came while the label was in range mode and left its limits alone. Switching
    // to value mode has to fetch it from the slider.
    label.setMode(EdgeLabelMode::LabelIsValue);
    QCOMPARE(label.minimum(), 5.0);
    QCOMPARE(label.maximum(), 7.0);

    slider.setRange(-1000, 100000);
    QCOMPARE(label.minimum(), -1000.0);
    QCOMPARE(label.maximum(), 100000.0);
    QCOMPARE(label.size(), expected_size(label, text_width(label, QStringLiteral("100000 ")) + 23));
}

void TestLabeledLabel::onlyTheNamedSettersMeasure()
{
    QSlider slider;
    SliderLabel label(&slider);
    const QSize narrow = label.size();

    // In value mode neither a value nor a bare spin-box range change measures.
    label.setValue(50);
    // The qualified name calls the spin box's own function and so passes by the label's setters,
    // which are the ones that measure.
    label.QDoubleSpinBox::setRange(0, 1000000);
    QCOMPARE(label.size(), narrow);

    // The maximum already is 1000000 from the call above, so the width grows because the label's
    // own setter measures even when the limit does not change.
    label.setMaximum(1000000);
    QVERIFY(label.width() > narrow.width());

    label.setMode(EdgeLabelMode::LabelIsRange);
    label.setValue(7);
    const QSize one_digit = label.size();
    label.setValue(1234567);
    QVERIFY(label.width() > one_digit.width());
}

void TestLabeledLabel::validation_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("invalid");

    QTest::newRow("point at 0 decimals") << 0 << "1.5" << true;
    QTest::newRow("a lone point") << 0 << "." << true;
    QTest::newRow("point after digits") << 0 << "42." << true;
    QTest::newRow("whole number") << 0 << "42" << false;
    QTest::newRow("empty input") << 0 << "" << false;
    QTest::newRow("point at 2 decimals") << 2 << "1.5" << false;
}

void TestLabeledLabel::validation()
{
    QFETCH(int, decimals);
    QFETCH(QString, input);
    QFETCH(bool, invalid);

    QSlider slider;
    SliderLabel label(&slider);
    label.setDecimals(decimals);
    QString text = input;
    // Starts at 0 so that a refusal can be seen to move it: for "1.5" at 0 decimals the text is
    // untouched and the position ends at 3, its length.
    int pos = 0;
    const QValidator::State state = label.validate(text, pos);
    QCOMPARE(state == QValidator::Invalid, invalid);
    if (invalid) {
        QCOMPARE(text, input);
        QCOMPARE(pos, input.size());
    }
}

void TestLabeledLabel::enterCallsTheEditCallbackOnce_data()
{
    QTest::addColumn<bool>("callbackClearsFocus");
    QTest::newRow("plain callback") << false;
    // Owners place their labels again when a value arrives, which clears the label's focus.
    QTest::newRow("callback clears the focus") << true;
}

// A spin box also finishes editing when it loses focus. A callback that clears the focus could
// therefore cause a second finish inside the first, and the counts of 1 rule that out. The last
// check makes sure that signals are not left blocked, which would silence later edits.
void TestLabeledLabel::enterCallsTheEditCallbackOnce()
{
    QFETCH(bool, callbackClearsFocus);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QSlider slider;
    QList<double> calls;
    // Declared before the label exists because the callback captures the variable by reference. It
    // runs on Enter, when the pointer has been assigned.
    SliderLabel *label = nullptr;
    label = new SliderLabel(&slider, &window, Qt::AlignCenter, [&](double value) {
        calls.append(value);
        if (callbackClearsFocus)
            label->clearFocus();
    });
    layout->addWidget(label);
    QSignalSpy finished(label, &QAbstractSpinBox::editingFinished);
    // A widget has keyboard focus just while its window is active, so setFocus() and the typed
    // keys depend on this step.
    QVERIFY(test_support::showActive(window));

    label->setFocus();
    QVERIFY(label->hasFocus());
    // Typing then replaces the initial "0" instead of adding to it.
    label->selectAll();
    QTest::keyClicks(label, QStringLiteral("42"));
    QTest::keyClick(label, Qt::Key_Return);

    QCOMPARE(calls, QList<double>{42.0});
    QCOMPARE(finished.count(), 1);
    QVERIFY(!label->hasFocus());
    QVERIFY(!label->signalsBlocked());
}

void TestLabeledLabel::labelWithoutCallbackOnlyLosesFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QSlider slider;
    auto *label = new SliderLabel(&slider, &window);
    layout->addWidget(label);
    QSignalSpy finished(label, &QAbstractSpinBox::editingFinished);
    QVERIFY(test_support::showActive(window));

    label->setFocus();
    label->selectAll();
    QTest::keyClicks(label, QStringLiteral("7"));
    // This is the Enter key of the number pad, while the test above uses Return. Both must commit
    // the typed value and give up the focus.
    QTest::keyClick(label, Qt::Key_Enter);
    QCOMPARE(label->value(), 7.0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!label->hasFocus());
}

QTEST_MAIN(TestLabeledLabel)
#include "test_labeled_label.moc"
