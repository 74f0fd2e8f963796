#pragma once

// The typed signals here hide QAbstractSlider's integer ones on purpose: callers connect to the
// typed names, and the integer ones are never emitted.
// clazy:excludeall=overloaded-signal,overridden-signal

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_base.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_label.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_sliders.h"

#include <string>

class QLabeledSlider;

// The typed side of a single-handle labeled slider: which inner slider it makes and how the
// inner slider's signals and numbers reach the composite. A subclass hands its own to the
// protected constructor, since the base constructor cannot reach the subclass by a virtual call.
class _SingleSliderBinding
{
public:
    virtual ~_SingleSliderBinding() = default;
    virtual QSlider *create_slider(QLabeledSlider *owner) const = 0;
    virtual SliderLabel *create_label(QLabeledSlider *owner) const = 0;
    virtual void connect_slider(QLabeledSlider *owner) const = 0;
    virtual double value(const QSlider *slider) const = 0;
    virtual double minimum(const QSlider *slider) const = 0;
    virtual double maximum(const QSlider *slider) const = 0;
    virtual void set_value(QSlider *slider, double value) const = 0;
    virtual std::string number_text(double value) const = 0;
    virtual void emit_value_changed(QLabeledSlider *owner, double value) const = 0;
    virtual void emit_range_changed(QLabeledSlider *owner, double min, double max) const = 0;
};

template <class Composite, class Inner>
class _SingleSliderBindingOf;

// A single-handle integer slider with one editable value label beside it (below it when
// vertical). The label shows the value, optionally followed by " / " and the maximum.
class QLabeledSlider : public _SliderProxy<QLabeledSlider, QSlider, QAbstractSlider>
{
    Q_OBJECT

    template <class, class, class>
    friend class _SliderProxy;
    template <class, class>
    friend class _SingleSliderBindingOf;

public:
    using EdgeLabelMode = ::EdgeLabelMode;

    explicit QLabeledSlider(QWidget *parent = nullptr);
    explicit QLabeledSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    void setOrientation(Qt::Orientation orientation);
    EdgeLabelMode edgeLabelMode() const { return _edge_label_mode; }
    // Refuses LabelIsRange alone with std::invalid_argument and changes nothing then.
    void setEdgeLabelMode(EdgeLabelMode opt);

signals:
    void valueChanged(int value);
    void sliderMoved(int position);
    void rangeChanged(int min, int max);
    void editingFinished();

protected:
    QLabeledSlider(const _SingleSliderBinding &binding, Qt::Orientation orientation, QWidget *parent);

    // A wheel step the inner slider or the label leaves unused goes on to the parent: the
    // composite's own slider model is idle and must not take it.
    void wheelEvent(QWheelEvent *event) override;

    QSlider *_slider = nullptr;
    SliderLabel *_label = nullptr;
    EdgeLabelMode _edge_label_mode = EdgeLabelMode::LabelIsValue;

private:
    void _on_slider_range_changed(double min, double max);
    void _on_slider_value_changed(double value);
    void _setValue(double value);

    const _SingleSliderBinding &_binding;
};

// The same widget over real values; its label shows two decimals unless told otherwise.
class QLabeledDoubleSlider : public _SliderProxy<QLabeledDoubleSlider, QDoubleSlider, QLabeledSlider>
{
    Q_OBJECT

    template <class, class, class>
    friend class _SliderProxy;

public:
    explicit QLabeledDoubleSlider(QWidget *parent = nullptr);
    explicit QLabeledDoubleSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    int decimals() const;
    void setDecimals(int prec);

signals:
    void valueChanged(double value);
    void sliderMoved(double position);
    void rangeChanged(double min, double max);
};
