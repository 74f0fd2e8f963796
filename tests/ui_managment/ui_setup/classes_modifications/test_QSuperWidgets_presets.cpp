#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// A preset with its labels in reach; it adds no meta-object, so the preset's own stays visible.
template <class Preset>
class Exposed : public Preset
{
public:
    using Preset::Preset;
    SliderLabel *minLabel() const { return this->_min_label; }
    SliderLabel *maxLabel() const { return this->_max_label; }
    QList<SliderLabel *> handleLabels() const { return this->_handle_labels; }
};

struct Probe
{
    QLabeledRangeSlider *slider;
    SliderLabel *minLabel;
    SliderLabel *maxLabel;
    QList<SliderLabel *> handleLabels;
};

template <class Preset>
Probe make(QWidget *parent)
{
    auto *slider = new Exposed<Preset>(parent);
    return {slider, slider->minLabel(), slider->maxLabel(), slider->handleLabels()};
}

using Factory = Probe (*)(QWidget *);

} // namespace

Q_DECLARE_METATYPE(Factory)

class TestPresetRangeSliders : public QObject
{
    Q_OBJECT

private:
    static void checkEdgeLabelsHidden(const Probe &probe)
    {
        QVERIFY(probe.minLabel->isHidden());
        QVERIFY(probe.maxLabel->isHidden());
        QCOMPARE(probe.slider->edgeLabelMode(), EdgeLabelMode::LabelIsRange);
    }

private slots:
    void presets_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");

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
        const Probe probe = factory(&groupBox);
        QLabeledRangeSlider *slider = probe.slider;
        QCOMPARE(slider->metaObject()->className(), QTest::currentDataTag());
        QCOMPARE(slider->metaObject()->superClass(), &QLabeledRangeSlider::staticMetaObject);
        QCOMPARE(slider->parentWidget(), &groupBox);

        QCOMPARE(slider->minimum(), minimum);
        QCOMPARE(slider->maximum(), maximum);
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
        QVERIFY(alone->isWindow());
        QCOMPARE(alone->minimum(), minimum);
        QCOMPARE(alone->maximum(), maximum);
        QCOMPARE(alone->value(), (QList<int>{low, high}));
        QCOMPARE(alone->tickInterval(), 5);
    }
};

QTEST_MAIN(TestPresetRangeSliders)
#include "test_QSuperWidgets_presets.moc"
