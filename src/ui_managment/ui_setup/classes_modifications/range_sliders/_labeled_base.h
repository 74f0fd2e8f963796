#pragma once

// What every labeled slider shares: the label enumerations, the constructor-argument rule of
// QSlider and the layer that forwards the slider interface to the inner slider.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QSlider>

#include <initializer_list>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QWidget;

// Where the per-handle labels of a range slider go. The Right/Left names are the same values
// as Above/Below, read on a vertical slider.
enum class LabelPosition {
    NoLabel = 0,
    LabelsAbove = 1,
    LabelsBelow = 2,
    LabelsRight = 1,
    LabelsLeft = 2,
    LabelsOnHandle = 3,
};

// What an edge label shows and edits; a mode is any bit-or of the flags.
enum class EdgeLabelMode {
    NoLabel = 0,
    LabelIsRange = 1,
    LabelIsValue = 2,
};

constexpr EdgeLabelMode operator|(EdgeLabelMode a, EdgeLabelMode b)
{
    return EdgeLabelMode(int(a) | int(b));
}

constexpr EdgeLabelMode operator&(EdgeLabelMode a, EdgeLabelMode b)
{
    return EdgeLabelMode(int(a) & int(b));
}

constexpr bool has_flag(EdgeLabelMode mode, EdgeLabelMode flag)
{
    return (int(mode) & int(flag)) != 0;
}

// The refusal of an argument list that matches neither constructor form of QSlider.
class SliderSignatureError : public std::invalid_argument
{
public:
    SliderSignatureError();
};

struct SliderSignature
{
    QWidget *parent = nullptr;
    Qt::Orientation orientation = Qt::Horizontal;
};

// Resolves QSlider's two constructor forms, (parent) and (orientation, parent), from positional
// arguments and named arguments; a widget is passed as a QObject pointer in the variant.
// Throws SliderSignatureError for the lists that neither form accepts.
SliderSignature _handle_overloaded_slider_sig(const QVariantList &args, const QVariantMap &kwargs = {});

// The argument type of a one-argument setter, so that a forward takes what the setter takes.
template <class C, class A>
A _setter_argument(void (C::*)(A));

// Forwards the slider interface of a composite to its inner slider `_slider`, typed by the
// inner slider's own class. It sits between the composite and `Base` so that calls through the
// composite reach the inner slider rather than the composite's idle QAbstractSlider model.
// Composite must befriend _SliderProxy and hold `_slider` (of Inner or one of its bases).
template <class Composite, class Inner, class Base>
class _SliderProxy : public Base
{
public:
    using Base::Base;

    using ValueType = std::decay_t<decltype(std::declval<const Inner &>().value())>;
    using PositionType = std::decay_t<decltype(std::declval<const Inner &>().sliderPosition())>;
    using BoundType = std::decay_t<decltype(std::declval<const Inner &>().minimum())>;
    using StepType = std::decay_t<decltype(std::declval<const Inner &>().singleStep())>;
    using IntervalType = std::decay_t<decltype(std::declval<const Inner &>().tickInterval())>;
    // An integer range slider reports whole bounds but takes real ones, which it rounds itself.
    using LimitType = std::decay_t<decltype(_setter_argument(&Inner::setMinimum))>;

    Inner *slider() const { return static_cast<Inner *>(static_cast<const Composite *>(this)->_slider); }

    ValueType value() const { return slider()->value(); }
    void setValue(const ValueType &value) { slider()->setValue(value); }
    // A range slider takes real entries too and rounds them as it stores them.
    void setValue(const QList<double> &value)
        requires(!std::is_arithmetic_v<ValueType> && !std::is_same_v<ValueType, QList<double>>)
    {
        slider()->setValue(value);
    }
    template <typename T>
    void setValue(std::initializer_list<T> value)
        requires(!std::is_arithmetic_v<ValueType>)
    {
        slider()->setValue(value);
    }
    PositionType sliderPosition() const { return slider()->sliderPosition(); }
    void setSliderPosition(const PositionType &position) { slider()->setSliderPosition(position); }
    // On a range slider one number moves the last pressed handle.
    void setSliderPosition(double position)
        requires(!std::is_arithmetic_v<PositionType>)
    {
        slider()->setSliderPosition(position);
    }
    BoundType minimum() const { return slider()->minimum(); }
    void setMinimum(LimitType minimum) { slider()->setMinimum(minimum); }
    BoundType maximum() const { return slider()->maximum(); }
    void setMaximum(LimitType maximum) { slider()->setMaximum(maximum); }
    StepType singleStep() const { return slider()->singleStep(); }
    void setSingleStep(StepType step) { slider()->setSingleStep(step); }
    StepType pageStep() const { return slider()->pageStep(); }
    void setPageStep(StepType step) { slider()->setPageStep(step); }
    void setRange(BoundType min, BoundType max) { slider()->setRange(min, max); }
    IntervalType tickInterval() const { return slider()->tickInterval(); }
    void setTickInterval(IntervalType interval) { slider()->setTickInterval(interval); }
    QSlider::TickPosition tickPosition() const { return slider()->tickPosition(); }
    void setTickPosition(QSlider::TickPosition position) { slider()->setTickPosition(position); }
    void triggerAction(QAbstractSlider::SliderAction action) { slider()->triggerAction(action); }
    bool invertedControls() const { return slider()->invertedControls(); }
    void setInvertedControls(bool inverted) { slider()->setInvertedControls(inverted); }
    bool invertedAppearance() const { return slider()->invertedAppearance(); }
    void setInvertedAppearance(bool inverted) { slider()->setInvertedAppearance(inverted); }
    bool isSliderDown() const { return slider()->isSliderDown(); }
    void setSliderDown(bool down) { slider()->setSliderDown(down); }
    bool hasTracking() const { return slider()->hasTracking(); }
    void setTracking(bool enable) { slider()->setTracking(enable); }
    Qt::Orientation orientation() const { return slider()->orientation(); }
};
