#pragma once

// The typed signals here hide QAbstractSlider's integer ones on purpose: callers connect to the
// typed names, and the integer ones are never emitted.
// clazy:excludeall=overloaded-signal,overridden-signal

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_base.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_label.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_sliders.h"

#include <QtCore/QList>
#include <QtGui/QBrush>

class QBoxLayout;
class QLabeledRangeSlider;

// The typed side of a labeled range slider: which inner slider it makes and how the inner
// slider's signals and numbers reach the composite. A subclass hands its own to the protected
// constructor, since the base constructor cannot reach the subclass by a virtual call.
class _RangeSliderBinding
{
public:
    virtual ~_RangeSliderBinding() = default;
    virtual QRangeSlider *create_slider() const = 0;
    virtual SliderLabel *create_label(QLabeledRangeSlider *owner, QWidget *parent, Qt::Alignment alignment,
                                      SliderLabel::EditCallback connect) const = 0;
    // The inner slider's signals become the composite's own.
    virtual void publish_signals(QLabeledRangeSlider *owner) const = 0;
    // The composite's labels follow the inner slider.
    virtual void follow_slider(QLabeledRangeSlider *owner) const = 0;
    // Sets up a new handle label before it is given its value.
    virtual void prepare_handle_label(QLabeledRangeSlider *owner, SliderLabel *label) const = 0;

    virtual QList<double> value(const QRangeSlider *slider) const = 0;
    virtual void set_value(QRangeSlider *slider, const QList<double> &value) const = 0;
    virtual void move_handle(QRangeSlider *slider, double position, int index) const = 0;
    virtual double minimum(const QRangeSlider *slider) const = 0;
    virtual double maximum(const QRangeSlider *slider) const = 0;
    virtual void set_range(QRangeSlider *slider, double min, double max) const = 0;
    virtual void set_minimum(QRangeSlider *slider, double min) const = 0;
    virtual void set_maximum(QRangeSlider *slider, double max) const = 0;
};

template <class Composite, class Inner>
class _RangeSliderBindingOf;

// A range slider between two edge labels, with one editable label floating over every handle.
// Slider and labels stay in step; the inner slider is the only value model.
class QLabeledRangeSlider : public _SliderProxy<QLabeledRangeSlider, QRangeSlider, QAbstractSlider>
{
    Q_OBJECT
    // Set from style sheets; nobody observes it.
    Q_PROPERTY(QBrush barColor READ _getBarColor WRITE _setBarColor) // clazy:exclude=qproperty-without-notify

    template <class, class, class>
    friend class _SliderProxy;
    template <class, class>
    friend class _RangeSliderBindingOf;

public:
    using LabelPosition = ::LabelPosition;
    using EdgeLabelMode = ::EdgeLabelMode;

    explicit QLabeledRangeSlider(QWidget *parent = nullptr);
    explicit QLabeledRangeSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    LabelPosition handleLabelPosition() const { return _handle_label_position; }
    void setHandleLabelPosition(LabelPosition opt);
    EdgeLabelMode edgeLabelMode() const { return _edge_label_mode; }
    void setEdgeLabelMode(EdgeLabelMode opt);

    void setRange(int min, int max);
    void setOrientation(Qt::Orientation orientation);
    void setInvertedAppearance(bool a0);

    QBrush _getBarColor() const;
    void _setBarColor(const QBrush &color);

    // Added to every handle label's offset before it is truncated to whole pixels.
    int label_shift_x = 0;
    int label_shift_y = 0;

signals:
    void valueChanged(const QList<int> &value);
    void sliderMoved(const QList<double> &positions);
    void sliderPressed();
    void sliderReleased();
    void editingFinished();

protected:
    QLabeledRangeSlider(const _RangeSliderBinding &binding, Qt::Orientation orientation, QWidget *parent);

    void resizeEvent(QResizeEvent *event) override;
    // A wheel step the inner slider leaves unused, or one over a label or the room around the
    // slider, goes on to the parent (a settings page's scroll area): the composite's own slider
    // model is idle and must not take it.
    void wheelEvent(QWheelEvent *event) override;
    // Places the handle labels again whenever the layout moves or sizes the inner slider, or a
    // handle label measures itself anew.
    bool eventFilter(QObject *watched, QEvent *event) override;

    void _on_range_changed(double min, double max);

    QList<SliderLabel *> _handle_labels;
    LabelPosition _handle_label_position = LabelPosition::LabelsAbove;
    QRangeSlider *_slider = nullptr;
    SliderLabel *_min_label = nullptr;
    SliderLabel *_max_label = nullptr;
    EdgeLabelMode _edge_label_mode = EdgeLabelMode::LabelIsRange;

private:
    void _add_labels(QBoxLayout *layout, bool inverted = false);
    void _reposition_labels();
    void _on_value_changed(const QList<double> &values);
    void _show_edge_values(const QList<double> &values);
    void _rebuild_handle_labels();
    void _min_label_edited(double value);
    void _max_label_edited(double value);

    const _RangeSliderBinding &_binding;
    bool _placing_labels = false;
};

// The labeled range slider over real values: every label shows two decimals unless told
// otherwise, and the range signal carries the bounds unrounded.
class QLabeledDoubleRangeSlider
    : public _SliderProxy<QLabeledDoubleRangeSlider, QDoubleRangeSlider, QLabeledRangeSlider>
{
    Q_OBJECT

    template <class, class, class>
    friend class _SliderProxy;

public:
    explicit QLabeledDoubleRangeSlider(QWidget *parent = nullptr);
    explicit QLabeledDoubleRangeSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    // The composite's own, which also rebuilds the layout, rather than the plain forward.
    using QLabeledRangeSlider::setInvertedAppearance;
    void setRange(double min, double max);

    int decimals() const;
    void setDecimals(int prec);

signals:
    void valueChanged(const QList<double> &value);
    void rangeChanged(double min, double max);
};
