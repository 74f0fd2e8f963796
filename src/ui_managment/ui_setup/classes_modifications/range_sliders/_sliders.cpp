/*
 * Gives the generic sliders their whole-number and real-number forms. The bases keep positions and
 * bounds as doubles; the classes here choose the step sizes, round through _type_cast where whole
 * numbers are wanted, and override the _emit hooks so that each signal carries the class's own
 * value type. QDoubleRangeSlider builds on QRangeSlider and takes its rounding and integer signals
 * back out.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_sliders.h"

#include <cmath>

namespace {

// Nearest integer, ties to even (the default rounding mode), as the integer classes store values.
double roundHalfEven(double val)
{
    // 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(val);
}

QList<int> toInts(const QList<double> &values)
{
    QList<int> ints;
    ints.reserve(values.size());
    for (double v : values)
        ints.append(_saturated_int(v));
    return ints;
}

} // namespace

// A QSlider made with only a parent is vertical.
// The steps are stored straight into the fields: a new slider sends no steps-change notification.

QIntSlider::QIntSlider(QWidget *parent)
    : QIntSlider(Qt::Vertical, parent)
{
}

QIntSlider::QIntSlider(Qt::Orientation orientation, QWidget *parent)
    : _GenericSlider(orientation, parent)
{
    _singleStep = 1;
}

double QIntSlider::_type_cast(double val) const
{
    // The result is whole but still a double; the narrowing to int happens in the getters.
    return roundHalfEven(val);
}

void QIntSlider::_emitValueChanged()
{
    // value() is this class's int getter, which hides the base's double one, so the signal and a
    // direct read agree.
    Q_EMIT valueChanged(value());
}

void QIntSlider::_emitSliderMoved()
{
    Q_EMIT sliderMoved(sliderPosition());
}

void QIntSlider::_emitRangeChanged()
{
    Q_EMIT rangeChanged(minimum(), maximum());
}

QDoubleSlider::QDoubleSlider(QWidget *parent)
    : QDoubleSlider(Qt::Vertical, parent)
{
}

QDoubleSlider::QDoubleSlider(Qt::Orientation orientation, QWidget *parent)
    : _GenericSlider(orientation, parent)
{
    _singleStep = 0.01;
    _pageStep = 0.1;
}

void QDoubleSlider::_emitValueChanged()
{
    Q_EMIT valueChanged(value());
}

void QDoubleSlider::_emitSliderMoved()
{
    Q_EMIT sliderMoved(sliderPosition());
}

void QDoubleSlider::_emitRangeChanged()
{
    Q_EMIT rangeChanged(minimum(), maximum());
}

QRangeSlider::QRangeSlider(QWidget *parent)
    : QRangeSlider(Qt::Vertical, parent)
{
}

QRangeSlider::QRangeSlider(Qt::Orientation orientation, QWidget *parent)
    : _GenericRangeSlider(orientation, parent)
{
    _singleStep = 1;
    setStyleSheet(QString());
}

QList<int> QRangeSlider::value() const
{
    // Builds a new list on each call, so changing the result leaves the handles alone.
    return toInts(_value);
}

double QRangeSlider::_type_cast(double val) const
{
    return roundHalfEven(val);
}

void QRangeSlider::_emitValueChanged()
{
    Q_EMIT valueChanged(value());
}

void QRangeSlider::_emitRangeChanged()
{
    Q_EMIT rangeChanged(minimum(), maximum());
}

QDoubleRangeSlider::QDoubleRangeSlider(QWidget *parent)
    : QDoubleRangeSlider(Qt::Vertical, parent)
{
}

QDoubleRangeSlider::QDoubleRangeSlider(Qt::Orientation orientation, QWidget *parent)
    : QRangeSlider(orientation, parent)
{
    // QRangeSlider's constructor has already run and set a step of 1, so this must come after it.
    _singleStep = 0.01;
    _pageStep = 0.1;
    setStyleSheet(QString());
}

// Without this override QRangeSlider's version would run and emit its own QList<int> signal,
// losing the fractions.
void QDoubleRangeSlider::_emitValueChanged()
{
    Q_EMIT valueChanged(value());
}

void QDoubleRangeSlider::_emitRangeChanged()
{
    // The real-valued bounds, not QRangeSlider's whole-number ones.
    Q_EMIT rangeChanged(minimum(), maximum()); // clazy:exclude=skipped-base-method
}
