#pragma once

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_base.h"

#include <QtWidgets/QDoubleSpinBox>

#include <functional>
#include <utility>

class QFontMetrics;

// The text's width in whole pixels.
int _fm_width(const QFontMetrics &fm, const QString &text);

// The small editable number of a labeled slider: a frameless spin box without buttons that
// fits its fixed size to its texts. In value mode it mirrors its slider's range; in range mode
// it shows a bound of that range and has wide limits of its own, so a new bound can be typed.
class SliderLabel : public QDoubleSpinBox
{
    Q_OBJECT

public:
    using EditCallback = std::function<void(double)>;

    static constexpr double range_mode_limit = 9999999;

    // `slider` is any slider with minimum(), maximum() and a rangeChanged(min, max) signal;
    // `connect` is called with the label's value whenever an edit of the label ends.
    template <class Slider>
    explicit SliderLabel(Slider *slider, QWidget *parent = nullptr, Qt::Alignment alignment = Qt::AlignCenter,
                         EditCallback connect = {})
        : SliderLabel(Bounds{[slider] { return double(slider->minimum()); },
                             [slider] { return double(slider->maximum()); }},
                      parent, alignment, std::move(connect))
    {
        QObject::connect(slider, &Slider::rangeChanged, this,
                         [this](auto min, auto max) { _on_slider_range_changed(double(min), double(max)); });
    }

    void setMode(EdgeLabelMode opt);

    // These replace the spin box's setters of the same names and measure where the mode asks.
    void setDecimals(int prec);
    void setValue(double val);
    void setMinimum(double min);
    void setMaximum(double max);

    QValidator::State validate(QString &input, int &pos) const override;

    void _update_size();
    void _silent_clear_focus();

protected:
    // The wheel is the slider's or the page's: stepping the label would change the number it
    // shows without moving the slider, so every wheel step goes on to the parent.
    void wheelEvent(QWheelEvent *event) override;

private:
    struct Bounds
    {
        std::function<double()> minimum;
        std::function<double()> maximum;
    };

    SliderLabel(Bounds slider, QWidget *parent, Qt::Alignment alignment, EditCallback connect);

    void _on_slider_range_changed(double min, double max);

    // The bounds of the slider the label belongs to, read when they are needed.
    Bounds _slider;
    EdgeLabelMode _mode = EdgeLabelMode::LabelIsValue;
    bool _follows_range = false;
};
