/*
 * Keeps range, values and positions as doubles and shows the style only a scaled integer copy of
 * them. A drag turns pixels into a range value, which setSliderPosition bounds and stores as the
 * position; _doSliderMove reports it and, with tracking on, triggerAction hands it to _setValues,
 * where values are committed and change signals go out. With tracking off, position and value
 * differ until something triggers an action. The virtual hooks for pressing, hovering, drawing and
 * scrolling let a subclass handle several positions with the same flow.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_generic_slider.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStylePainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

QPoint _event_position(const QEvent *ev)
{
    // The check also guards the cast below, which is valid only for events that carry a single
    // point.
    if (!ev || !ev->isSinglePointEvent())
        return {};
    return static_cast<const QSinglePointEvent *>(ev)->position().toPoint();
}

double _sliderValueFromPosition(double min, double max, int position, int span, bool upsideDown)
{
    // Testing the span first rules out a division by zero when the groove is no longer than the
    // handle.
    if (span <= 0 || position <= 0)
        return upsideDown ? max : min;
    if (position >= span)
        return upsideDown ? min : max;
    // For a range of 0 to 100, position 50 in a span of 200 gives 25, or 75 when upside down.
    const double t = (max - min) * (double(position) / double(span));
    return upsideDown ? max - t : t + min;
}

int _saturated_int(double value)
{
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // Casting NaN or an out-of-range double to int is undefined. NaN needs its own test because
    // clamping lets it through.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, lowest, highest));
}

bool _fits_int(double value)
{
    // Rounding comes first, so 2147483647.4 still fits. NaN fails both comparisons and is refused.
    const double rounded = std::nearbyint(value);
    return rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max();
}

_GenericSlider::_GenericSlider(QWidget *parent)
    : _GenericSlider(Qt::Vertical, parent)
{
}

_GenericSlider::_GenericSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    // Without this attribute Qt need not deliver the hover events that event() handles.
    setAttribute(Qt::WA_Hover);
    QWidget::setStyleSheet(QString());
}

_GenericSlider::~_GenericSlider() = default;

// --- value model ---------------------------------------------------------------------------

double _GenericSlider::_bound(double value) const
{
    // Written as comparisons (not std::clamp) so that NaN ends at the maximum.
    const double upper = value < _maximum ? value : _maximum;
    const double lower = upper > _minimum ? upper : _minimum;
    // The cast comes after the clamp, so it only sees numbers within the limits.
    return _type_cast(lower);
}

void _GenericSlider::setValue(double value)
{
    _setValues({value});
}

void _GenericSlider::_setValues(const QList<double> &value)
{
    QList<double> bounded;
    bounded.reserve(value.size());
    for (double entry : value)
        bounded.append(_bound(entry));
    // This also ends feedback loops: a listener that sets the same value again causes no further
    // signals.
    if (_value == bounded && _position == bounded)
        return;
    // Stored before any signal, so a listener to the slider's movement already reads the new
    // value.
    _value = bounded;
    if (_position != bounded) {
        _setPosition(bounded);
        if (isSliderDown())
            _emitSliderMoved();
    }
    sliderChange(SliderValueChange);
    _emitValueChanged();
}

void _GenericSlider::setSliderPosition(double pos)
{
    const double bounded = _bound(pos);
    if (_position.size() == 1 && _position.first() == bounded)
        return;
    _setPosition({bounded});
    _doSliderMove();
}

void _GenericSlider::_doSliderMove()
{
    // Without tracking the value stays as it is until a later triggerAction, so the repaint has to
    // be requested here.
    if (!hasTracking())
        update();
    if (isSliderDown())
        _emitSliderMoved();
    if (hasTracking())
        triggerAction(SliderMove);
}

// The action itself is ignored: whichever one is asked for, the current positions are committed.
void _GenericSlider::triggerAction(QAbstractSlider::SliderAction)
{
    _setValues(_position);
}

void _GenericSlider::setRange(double min, double max_)
{
    // Only the limits that are stored must fit: a maximum that is not above the minimum is replaced.
    const double upper = max_ > min ? max_ : min;
    if (!_accepts_limit(min) || !_accepts_limit(upper)) {
        qWarning("%s::setRange: the limits %g and %g do not fit the slider's number type; the range is kept",
                 metaObject()->className(), min, max_);
        return;
    }
    const double oldMin = _minimum;
    _minimum = _type_cast(min);
    const double oldMax = _maximum;
    _maximum = _type_cast(upper);
    if (_minimum != oldMin || _maximum != oldMax) {
        sliderChange(SliderRangeChange);
        _emitRangeChanged();
        // Bounds the values again once both limits are in place and the range change has been
        // announced. Positions not yet committed are dropped in favour of the bounded values.
        _setValues(_value);
    }
}

void _GenericSlider::setMinimum(double min)
{
    // A minimum above the maximum takes the maximum along: 20 set on a range of 0 to 10 gives 20
    // to 20.
    setRange(min, min > _maximum ? min : _maximum);
}

void _GenericSlider::setMaximum(double max)
{
    setRange(max < _minimum ? max : _minimum, max);
}

void _GenericSlider::setSingleStep(double step)
{
    if (step != _singleStep)
        _setSteps(step, _pageStep);
}

void _GenericSlider::setPageStep(double step)
{
    if (step != _pageStep)
        _setSteps(_singleStep, step);
}

void _GenericSlider::_setSteps(double single, double page)
{
    _singleStep = single;
    _pageStep = page;
    sliderChange(SliderStepsChange);
}

void _GenericSlider::setTickInterval(double ts)
{
    // Negative numbers and NaN both fail the comparison and are stored as 0.
    _tickInterval = ts > 0.0 ? ts : 0.0;
    update();
}

void _GenericSlider::setInvertedAppearance(bool inverted)
{
    _inverted_appearance = inverted;
    update();
}

double _GenericSlider::_overflowSafeAdd(double add) const
{
    const double current = value();
    const double sum = current + add;
    if (add > 0 && sum < current)
        return _maximum;
    if (add < 0 && sum > current)
        return _minimum;
    return sum;
}

// --- style option and painting -------------------------------------------------------------

int _GenericSlider::_to_qinteger_space(double val, double _max) const
{
    const double scale = _max != 0.0 ? _max : double(MAX_DISPLAY);
    const double range = _maximum - _minimum;
    // An empty range would divide by zero below.
    if (range == 0.0)
        return _saturated_int(_minimum);
    // The caller passes a distance, not an absolute value: 50 in a range 200 wide lands at a
    // quarter of the scale.
    const double x = (val / range) * scale;
    // Saturates at both ends: a value of the model never makes the conversion undefined.
    return _saturated_int(std::min(x, double(QOVERFLOW)));
}

void _GenericSlider::initStyleOption(QStyleOptionSlider *option) const
{
    if (!option)
        return;
    option->initFrom(this);
    option->subControls = SC_NONE;
    option->activeSubControls = SC_NONE;
    option->orientation = orientation();
    option->tickPosition = tickPosition();
    // Right-to-left layout and inverted appearance each flip a horizontal slider, so together they
    // cancel out. A vertical one is upside down by default in Qt's sense, since pixels count from
    // the top.
    if (orientation() == Qt::Horizontal)
        option->upsideDown = _inverted_appearance != (option->direction == Qt::RightToLeft);
    else
        option->upsideDown = !_inverted_appearance;
    // The layout direction is already folded into upsideDown; leaving it set could make the style
    // mirror the slider a second time.
    option->direction = Qt::LeftToRight;
    if (orientation() == Qt::Horizontal)
        option->state |= QStyle::State_Horizontal;
    // The style works on a fixed integer scale from 0, so a range such as 0 to 1 still gets fine
    // handle steps.
    option->minimum = 0;
    option->maximum = MAX_DISPLAY;
    option->tickInterval = _to_qinteger_space(_tickInterval);
    option->pageStep = _to_qinteger_space(_pageStep);
    option->singleStep = _to_qinteger_space(_singleStep);
    _fixStyleOption(option);
}

void _GenericSlider::_fixStyleOption(QStyleOptionSlider *option) const
{
    // These fields describe a single handle. The range slider overrides this with an empty body
    // and sets the position for each handle as it draws or measures it.
    option->sliderPosition = _to_qinteger_space(sliderPosition() - _minimum);
    option->sliderValue = _to_qinteger_space(value() - _minimum);
}

QStyleOptionSlider _GenericSlider::_styleOption() const
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return opt;
}

int _GenericSlider::_pick(QPoint pt) const
{
    return orientation() == Qt::Horizontal ? pt.x() : pt.y();
}

void _GenericSlider::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionSlider opt = _styleOption();
    // The groove and ticks are drawn on their own first, so that the virtual _draw_handle can
    // paint on top of them.
    opt.subControls = SC_GROOVE;
    if (opt.tickPosition != QSlider::NoTicks)
        opt.subControls |= SC_TICKMARKS;
    painter.drawComplexControl(CC_SLIDER, opt);
    _draw_handle(painter, opt);
}

void _GenericSlider::_draw_handle(QStylePainter &painter, QStyleOptionSlider &opt)
{
    opt.subControls = SC_HANDLE;
    // A press takes precedence over hovering, so the handle keeps its pressed look while the
    // pointer strays off it during a drag.
    if (_pressedControl != SC_NONE) {
        opt.activeSubControls = _pressedControl;
        opt.state |= QStyle::State_Sunken;
    } else {
        opt.activeSubControls = _hoverControl;
    }
    painter.drawComplexControl(CC_SLIDER, opt);
}

bool _GenericSlider::event(QEvent *ev)
{
    switch (ev->type()) {
    case QEvent::WindowActivate:
        update();
        break;
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        _updateHoverControl(_event_position(ev));
        break;
    case QEvent::HoverLeave: {
        _hoverControl = SC_NONE;
        const QRect last = std::exchange(_hoverRect, QRect());
        update(last);
        break;
    }
    default:
        break;
    }
    return QSlider::event(ev);
}

bool _GenericSlider::_updateHoverControl(QPoint pos)
{
    const QRect lastRect = _hoverRect;
    const QStyle::SubControl lastControl = _hoverControl;
    const bool doesHover = testAttribute(Qt::WA_Hover);
    // _newHoverControl overwrites the stored rectangle and control, so the old ones are copied
    // beforehand. It stands first in the condition so that the state is refreshed even when
    // hovering is disabled.
    if (_newHoverControl(pos) != lastControl && doesHover) {
        update(lastRect);
        update(_hoverRect);
        return true;
    }
    return !doesHover;
}

QStyle::SubControl _GenericSlider::_newHoverControl(QPoint pos)
{
    QStyleOptionSlider opt = _styleOption();
    opt.subControls = QStyle::SC_All;
    // Order matters: the handle lies over the groove, so it must be tested first.
    const QStyle::SubControl candidates[] = {SC_HANDLE, SC_GROOVE, SC_TICKMARKS};
    _hoverRect = QRect();
    _hoverControl = SC_NONE;
    for (QStyle::SubControl control : candidates) {
        const QRect rect = style()->subControlRect(CC_SLIDER, &opt, control, this);
        if (rect.contains(pos)) {
            _hoverRect = rect;
            _hoverControl = control;
            break;
        }
    }
    return _hoverControl;
}

// --- mouse and wheel -----------------------------------------------------------------------

void _GenericSlider::mousePressEvent(QMouseEvent *ev)
{
    // The exclusive or removes the button just pressed and leaves the others held: left pressed
    // while right is down gives 3 ^ 1 = 2, and the press is ignored. An empty range leaves nothing
    // to drag.
    if (_minimum == _maximum || (ev->buttons() ^ ev->button())) {
        ev->ignore();
        return;
    }
    ev->accept();
    const QPoint pos = _event_position(ev);
    if (ev->button() == Qt::LeftButton || ev->button() == Qt::MiddleButton) {
        _updatePressedControl(pos);
        if (_pressedControl == SC_HANDLE) {
            const QStyleOptionSlider opt = _styleOption();
            const QRect sr = style()->subControlRect(CC_SLIDER, &opt, SC_HANDLE, this);
            // Pixel positions refer to the handle's leading edge, so half a handle is subtracted
            // to centre it under the pointer.
            const QPoint offset = sr.center() - sr.topLeft();
            setSliderPosition(_pixelPosToRangeValue(_pick(pos - offset)));
            triggerAction(SliderMove);
            setRepeatAction(SliderNoAction);
        }
        update();
    } else {
        ev->ignore();
    }
    if (_pressedControl != SC_NONE) {
        setRepeatAction(SliderNoAction);
        // Measured after the jump above, so the offset belongs to the handle's new place and the
        // first move does not shift it again.
        _setClickOffset(pos);
        update();
        // Set last, so the jump to the pointer is not reported as a drag movement.
        setSliderDown(true);
    }
}

void _GenericSlider::_updatePressedControl(QPoint)
{
    // Any press counts as grabbing the handle, which is why a click on the groove makes it jump
    // there.
    _pressedControl = SC_HANDLE;
}

void _GenericSlider::_setClickOffset(QPoint pos)
{
    const QStyleOptionSlider opt = _styleOption();
    const QRect hr = style()->subControlRect(CC_SLIDER, &opt, SC_HANDLE, this);
    _clickOffset = _pick(pos - hr.topLeft());
}

void _GenericSlider::mouseMoveEvent(QMouseEvent *ev)
{
    if (_pressedControl == SC_NONE) {
        ev->ignore();
        return;
    }
    ev->accept();
    const int p = _pick(_event_position(ev));
    // Subtracting the press offset keeps the same point of the handle under the pointer throughout
    // the drag.
    setSliderPosition(_pixelPosToRangeValue(_saturated_int(p - _clickOffset)));
}

void _GenericSlider::mouseReleaseEvent(QMouseEvent *ev)
{
    // On release, buttons() lists those still held, so the drag goes on until the last one is let
    // go.
    if (_pressedControl == SC_NONE || ev->buttons()) {
        ev->ignore();
        return;
    }
    ev->accept();
    const QStyle::SubControl old = std::exchange(_pressedControl, SC_NONE);
    setRepeatAction(SliderNoAction);
    if (old != SC_NONE)
        setSliderDown(false);
    update();
}

double _GenericSlider::_pixelPosToRangeValue(int pos) const
{
    const QStyleOptionSlider opt = _styleOption();
    const QRect gr = style()->subControlRect(CC_SLIDER, &opt, SC_GROOVE, this);
    const QRect sr = style()->subControlRect(CC_SLIDER, &opt, SC_HANDLE, this);
    int sliderLength = 0;
    int sliderMin = 0;
    int sliderMax = 0;
    if (orientation() == Qt::Horizontal) {
        sliderLength = sr.width();
        sliderMin = gr.x();
        // The last pixel at which the handle's leading edge still fits. With a groove from 0 to
        // 199 and a handle 20 wide this is 180, so pixel 90 means the middle of the range. The + 1
        // is needed because right() is the last pixel inside the rectangle.
        sliderMax = gr.right() - sliderLength + 1;
    } else {
        sliderLength = sr.height();
        sliderMin = gr.y();
        sliderMax = gr.bottom() - sliderLength + 1;
    }
    return _sliderValueFromPosition(_minimum, _maximum, pos - sliderMin, sliderMax - sliderMin, opt.upsideDown);
}

void _GenericSlider::wheelEvent(QWheelEvent *e)
{
    // Accepted only if a value changed, so at the end of the range the scroll can pass on to a
    // parent such as a scroll area.
    e->ignore();
    const QPoint angle = e->angleDelta();
    const bool vertical = angle.y() != 0;
    int delta = vertical ? angle.y() : angle.x();
    if (e->inverted())
        delta = -delta;
    if (_scrollByDelta(vertical ? Qt::Vertical : Qt::Horizontal, e->modifiers(), delta))
        e->accept();
}

bool _GenericSlider::_scrollByDelta(Qt::Orientation orientation, Qt::KeyboardModifiers modifiers, int delta)
{
    const double pg = _pageStep;
    if (orientation == Qt::Horizontal)
        delta = -delta;
    // Qt reports wheel angles in eighths of a degree, and a usual notch of 15 degrees gives 120.
    const double notches = delta / 120.0;
    // Clamps to -pg..pg with plain comparisons, which stay defined for a negative page step.
    const auto toPage = [pg](double steps) { return std::max(-pg, std::min(steps, pg)); };
    double steps = 0.0;
    if (modifiers & Qt::ShiftModifier) {
        steps = toPage(notches * pg);
    } else if (modifiers & Qt::ControlModifier) {
        // Control scrolls by a share of the whole range and, unlike the other two modes, is not
        // capped at a page.
        steps = notches * (_maximum - _minimum) * _control_fraction;
    } else {
        // One notch at 3 lines and an effective step of 1 moves by 3, or by 2 if the page step is
        // 2.
        steps = toPage(QApplication::wheelScrollLines() * notches * _effectiveSingleStep());
        if (steps == 0.0)
            return false;
    }
    if (invertedControls())
        steps = -steps;
    // Comparing whole lists before and after works for any number of handles and also catches
    // moves that a limit cancelled.
    const QList<double> prev = _value;
    _execute_scroll(steps, modifiers);
    return _value != prev;
}

void _GenericSlider::_execute_scroll(double steps, Qt::KeyboardModifiers)
{
    // The position is stored directly and then committed, so the wheel changes the value even with
    // tracking off.
    _setPosition({_bound(_overflowSafeAdd(steps))});
    triggerAction(SliderMove);
}

void _GenericSlider::keyPressEvent(QKeyEvent *ev)
{
    // No keyboard input of our own: the key goes on to the parent.
    ev->ignore();
}
