/*
 * Checks a family of preset range sliders and the way one slider shares the mouse wheel with the
 * page around it. Each row of presets() carries a pointer to a make() instance, which builds the
 * slider as an Exposed subclass and returns it with its label pointers in a Probe. The test then
 * follows range, values and label visibility through showing, a value change, disabling and
 * enabling. The wheel test instead builds the whole Ui_MainWindow and sends notches through the
 * window, so that events take their normal route from slider to scroll area.
 */
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include "range_sliders/slider_test_helpers.h"

#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyleFactory>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// A preset with its labels in reach; it adds no meta-object, so the preset's own stays visible.
template <class Preset>
class Exposed : public Preset
{
public:
    using Preset::Preset;
    // The explicit this-> is required: the base class depends on the template parameter, so an
    // unqualified _min_label would not be looked up there.
    SliderLabel *minLabel() const { return this->_min_label; }
    SliderLabel *maxLabel() const { return this->_max_label; }
    QList<SliderLabel *> handleLabels() const { return this->_handle_labels; }
};

// Plain pointers without ownership. They stay usable only while the slider lives, which is up to
// its Qt parent or, without one, to the caller.
struct Probe
{
    QLabeledRangeSlider *slider;
    SliderLabel *minLabel;
    SliderLabel *maxLabel;
    QList<SliderLabel *> handleLabels;
};

// Returning the slider as its QLabeledRangeSlider base gives every instance the same signature, so
// one Factory column can hold them all.
template <class Preset>
Probe make(QWidget *parent)
{
    auto *slider = new Exposed<Preset>(parent);
    return {slider, slider->minLabel(), slider->maxLabel(), slider->handleLabels()};
}

using Factory = Probe (*)(QWidget *);

} // namespace

// Lets the test table store and fetch the function pointer as a QVariant. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Factory)

class TestPresetRangeSliders : public QObject
{
    Q_OBJECT

private:
    // isHidden() reads the label's own state, so the check also means something before the parent
    // is shown, when isVisible() would be false anyway. A failure returns from this helper only;
    // the calling test carries on.
    static void checkEdgeLabelsHidden(const Probe &probe)
    {
        QVERIFY(probe.minLabel->isHidden());
        QVERIFY(probe.maxLabel->isHidden());
        QCOMPARE(probe.slider->edgeLabelMode(), EdgeLabelMode::LabelIsRange);
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        // The wheel rows count on this number: three notches of three lines move the values by 9.
        QApplication::setWheelScrollLines(3);
    }

    void presets_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");

        // Row names must equal the class names exactly, because presets() compares the current
        // data tag with className().
        QTest::newRow("QModifiedRangeSlider50_50") << &make<QModifiedRangeSlider50_50> << -50 << 50 << -10 << 10;
        QTest::newRow("QModifiedRangeSlider1_30") << &make<QModifiedRangeSlider1_30> << 1 << 30 << 1 << 5;
        QTest::newRow("QModifiedRangeSlider50_100") << &make<QModifiedRangeSlider50_100> << 50 << 100 << 95 << 97;
        QTest::newRow("QModifiedRangeSlider1_50") << &make<QModifiedRangeSlider1_50> << 1 << 50 << 1 << 5;
        QTest::newRow("QModifiedRangeSlider_180_180")
            << &make<QModifiedRangeSlider_180_180> << -180 << 180 << -20 << 20;
        QTest::newRow("QModifiedRangeSlider1_100") << &make<QModifiedRangeSlider1_100> << 1 << 100 << 15 << 35;
        QTest::newRow("QModifiedRangeSlider_100_100")
            << &make<QModifiedRangeSlider_100_100> << -100 << 100 << -10 << 10;
    }

    void presets()
    {
        QFETCH(Factory, factory);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, low);
        QFETCH(int, high);

        QWidget groupBox;
        // groupBox owns the slider and deletes it at the end of the test, so the probe's pointers
        // hold until then.
        const Probe probe = factory(&groupBox);
        QLabeledRangeSlider *slider = probe.slider;
        QCOMPARE(slider->metaObject()->className(), QTest::currentDataTag());
        QCOMPARE(slider->metaObject()->superClass(), &QLabeledRangeSlider::staticMetaObject);
        QCOMPARE(slider->parentWidget(), &groupBox);

        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(slider->value(), (QList<int>{low, high}));
        QCOMPARE(slider->orientation(), Qt::Horizontal);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
        QCOMPARE(slider->tickInterval(), 5);
        QCOMPARE(slider->handleLabelPosition(), LabelPosition::LabelsAbove);
        checkEdgeLabelsHidden(probe);
        // Hidden, yet still following the range.
        QCOMPARE(probe.minLabel->value(), double(minimum));
        QCOMPARE(probe.maxLabel->value(), double(maximum));
        QCOMPARE(probe.handleLabels.size(), 2);
        QCOMPARE(probe.handleLabels[0]->value(), double(low));
        QCOMPARE(probe.handleLabels[1]->value(), double(high));

        groupBox.show();
        QVERIFY(QTest::qWaitForWindowExposed(&groupBox));
        checkEdgeLabelsHidden(probe);
        QVERIFY(probe.handleLabels[0]->isVisible());
        QVERIFY(probe.handleLabels[1]->isVisible());

        // As the settings code restores a stored pair.
        slider->setValue({minimum, maximum});
        QCOMPARE(slider->value(), (QList<int>{minimum, maximum}));
        checkEdgeLabelsHidden(probe);

        // As the row's check box switches the control off and on.
        slider->setEnabled(false);
        slider->setEnabled(true);
        checkEdgeLabelsHidden(probe);
        QVERIFY(probe.handleLabels[1]->isVisible());

        // Without a parent the same preset is a window of its own.
        std::unique_ptr<QLabeledRangeSlider> alone(factory(nullptr).slider);
        // With no parent to delete it, the slider belongs to the unique_ptr.
        QVERIFY(alone->isWindow());
        QCOMPARE(alone->minimum(), minimum);
        QCOMPARE(alone->maximum(), maximum);
        QCOMPARE(alone->value(), (QList<int>{low, high}));
        QCOMPARE(alone->tickInterval(), 5);
    }

    // pageAtBottom starts the page at the end that leaves it room to move: the bottom for wheel
    // up, the top for wheel down. A page that stays put therefore shows that the slider kept the
    // event, not that scrolling had run out.
    void wheelOnTheWatermarkPage_data()
    {
        QTest::addColumn<QList<int>>("start");
        QTest::addColumn<bool>("pageAtBottom");
        QTest::addColumn<int>("notches");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("pageScrolls");

        // The pair moves as a whole: with 100 at the limit, 80 does not advance either, and the
        // notch goes on to the page.
        QTest::newRow("at the maximum, wheel up") << QList<int>{80, 100} << true << 3 << QList<int>{80, 100} << true;
        QTest::newRow("at the minimum, wheel down") << QList<int>{1, 20} << false << -3 << QList<int>{1, 20} << true;
        // Three notches of three steps add 9 to both values: 15 becomes 24 and 35 becomes 44.
        QTest::newRow("inside the range, wheel up") << QList<int>{15, 35} << true << 3 << QList<int>{24, 44} << false;
        QTest::newRow("inside the range, wheel down") << QList<int>{15, 35} << false << -3 << QList<int>{6, 26}
                                                      << false;
    }

    void wheelOnTheWatermarkPage()
    {
        QFETCH(QList<int>, start);
        QFETCH(bool, pageAtBottom);
        QFETCH(int, notches);
        QFETCH(QList<int>, after);
        QFETCH(bool, pageScrolls);

        QMainWindow window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        Ui_MainWindow ui;
        ui.setupUi(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ui.photoSettingsStackedWidget->setCurrentWidget(ui.watermarkPage);
        ui.addWatermarkStatus->setChecked(true);
        ui.opacityWatermarkStatus->setChecked(true);
        QCoreApplication::processEvents();

        QLabeledRangeSlider *opacity = ui.opacityWatermarkRangeSlider;
        QScrollBar *bar = ui.scrollArea_3->verticalScrollBar();
        QVERIFY(opacity->isVisible() && opacity->isEnabled());
        // The page is taller than its scroll area at the window's own size.
        QVERIFY(bar->maximum() > 0);
        bar->setValue(pageAtBottom ? bar->maximum() : 0);
        opacity->setValue(start);

        const int step = notches > 0 ? 1 : -1;
        for (int i = 0; i < std::abs(notches); ++i) {
            // The pointer follows the slider as the page moves under it.
            const QPoint where = centreInWindow(opacity->slider());
            // Guards the premise of the test: a wheel event that landed on a label or a
            // neighbouring widget would prove nothing about the slider.
            QCOMPARE(window.childAt(where), opacity->slider());
            const int scrolled = bar->value();
            wheelAt(&window, where, step);
            // Wheel up lowers the scroll bar value. With a single step of 20, one notch up would
            // take 500 to 440, and the clamp covers a page that reaches its end midway.
            const int expected = pageScrolls ? std::clamp(scrolled - step * QApplication::wheelScrollLines() * bar->singleStep(),
                                                          0, bar->maximum())
                                             : scrolled;
            QCOMPARE(bar->value(), expected);
        }
        QCOMPARE(opacity->value(), after);
        QCOMPARE(bar->value() != (pageAtBottom ? bar->maximum() : 0), pageScrolls);
        // The cast reaches the int value() of QAbstractSlider, which the list-returning value()
        // hides. It must stay 0, so the wheel has not moved the inherited position as well.
        QCOMPARE(static_cast<QAbstractSlider *>(opacity)->value(), 0);
    }
};

QTEST_MAIN(TestPresetRangeSliders)
#include "test_QSuperWidgets_presets.moc"
