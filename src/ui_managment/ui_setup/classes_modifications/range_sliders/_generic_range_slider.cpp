/*
 * Extends the single-value slider to several handles by giving its value and position lists one
 * entry per handle. A press is resolved to a handle or to the bar: handle drags come back from the
 * base class through setSliderPosition with the pressed index, while bar drags shift a snapshot of
 * the positions taken at the press. These moves pass the neighbour-aware _bound, and _doSliderMove
 * then reports them and, with tracking on, commits them as values. Values given to setValue are
 * held to the range but not kept apart from each other.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_generic_range_slider.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QStylePainter>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <tuple>

_GenericRangeSlider::_GenericRangeSlider(QWidget *parent)
    : _GenericRangeSlider(Qt::Vertical, parent)
{
}

_GenericRangeSlider::_GenericRangeSlider(Qt::Orientation orientation, QWidget *parent)
    : _GenericSlider(orientation, parent)
{
    // Both lists need the same length: setSliderPosition checks a new list against _value but
    // writes into _position.
    _value = {20.0, 80.0};
    _position = _value;
    // The patched sheet names the most-derived class, so each concrete class installs it
    // once its own constructor runs.
}

_GenericRangeSlider::~_GenericRangeSlider() = default;

// --- handles and their bounds --------------------------------------------------------------

double _GenericRangeSlider::_bound(double value, int index) const
{
    // The range limit comes first, then the neighbours, then the cast. With handles at 20 and 80,
    // a range of 0 to 100 and a step of 1, asking handle 0 for 95 gives 79.
    return _type_cast(_neighbor_bound(_GenericSlider::_bound(value), index));
}

double _GenericRangeSlider::_neighbor_bound(double val, int index) const
{
    const double min_dist = singleStep();
    if (index > 0)
        val = std::max(_position[index - 1] + min_dist, val);
    // Applied last, so the upper neighbour wins when the gap is too narrow to satisfy both.
    if (index < _position.size() - 1)
        val = std::min(_position[index + 1] - min_dist, val);
    return val;
}

void _GenericRangeSlider::setSliderPosition(double pos)
{
    setSliderPosition(pos, _pressedIndex);
}

void _GenericRangeSlider::setSliderPosition(double pos, int index)
{
    // The pressed index can outlive a setValue that reduced the number of handles, so a stale
    // index is ignored.
    if (index < 0 || index >= _position.size())
        return;
    _position[index] = _bound(pos, index);
    _doSliderMove();
}

void _GenericRangeSlider::setSliderPosition(const QList<double> &pos, bool reversed)
{
    const qsizetype count = _value.size();
    if (pos.size() != count) {
        throw std::invalid_argument("'sliderPosition' must have same length as 'value()' (" + std::to_string(count)
                                    + ")");
    }
    // Moving up, the last handle goes first so that each one can take the room its upper
    // neighbour has just left.
    for (qsizetype step = 0; step < count; ++step) {
        // With handles at 20 and 30 and a step of 1, moving both up by 15 from the first handle on
        // would stop it at 29 instead of 35.
        const qsizetype idx = reversed ? count - 1 - step : step;
        _position[idx] = _bound(pos[idx], int(idx));
    }
    _doSliderMove();
}

void _GenericRangeSlider::_offsetAllPositions(double offset, const QList<double> &ref)
{
    if (ref.isEmpty())
        return;
    // Trimming the shared offset keeps the gaps between handles. With 20 and 80 in a range up to
    // 100, an offset of 30 becomes 20 and gives 40 and 100; a bar that is not rigid lets each
    // handle be stopped separately, so the gap shrinks.
    if (_bar_is_rigid) {
        if (offset > 0 && ref.last() + offset > maximum())
            offset = maximum() - ref.last();
        else if (ref.first() + offset < minimum())
            offset = minimum() - ref.first();
    }
    QList<double> moved;
    moved.reserve(ref.size());
    for (double entry : ref)
        moved.append(entry + offset);
    setSliderPosition(moved, offset > 0);
}

void _GenericRangeSlider::_spreadAllPositions(bool shrink, double gain, const QList<double> &ref)
{
    if (ref.isEmpty())
        return;
    if (shrink)
        gain = 1 / gain;
    // Scaling is about the midpoint of the outer handles: 20 and 80 with a gain of 1.1 become 17
    // and 83.
    const double center = (ref.first() + ref.last()) / 2;
    QList<double> moved;
    moved.reserve(ref.size());
    for (double entry : ref)
        moved.append((entry - center) * gain + center);
    setSliderPosition(moved, false);
}

// --- style sheet ---------------------------------------------------------------------------

QString _GenericRangeSlider::_patch_style(const QString &style) const
{
    QString result = style;
    if (_style._macpatch && result.isEmpty())
        result = MONTEREY_SLIDER_STYLES_FIX;
    const QString name = QString::fromLatin1(metaObject()->className());
    const QString noFill = QStringLiteral("\n%1{background: none; border: none}").arg(QString(16, u' '));
    // The rules are appended after the caller's sheet so that they win over earlier rules of equal
    // specificity.
    result += u'\n' + QString(12, u' ') + u'\n' + name + QStringLiteral("::sub-page:horizontal") + noFill + u'\n'
        + QString(12, u' ') + u'\n' + name + QStringLiteral("::add-page:vertical") + noFill + u'\n'
        + QString(8, u' ');
    return result;
}

void _GenericRangeSlider::setStyleSheet(const QString &styleSheet)
{
    // QWidget::setStyleSheet is not virtual, so a call through a QWidget pointer bypasses the
    // patch.
    QWidget::setStyleSheet(_patch_style(styleSheet));
}

bool _GenericRangeSlider::event(QEvent *ev)
{
    // Qt sends no style change for a sheet set before the first polish (one of the slider's own
    // or one its parent had before the slider existed), so the sheet is read at the polish too.
    if (ev->type() == QEvent::StyleChange || ev->type() == QEvent::Polish)
        update_styles_from_stylesheet(this);
    const bool result = _GenericSlider::event(ev);
    // No hovered rectangle is kept, so leaving repaints everything.
    if (ev->type() == QEvent::HoverLeave)
        update();
    return result;
}

// --- geometry and painting -----------------------------------------------------------------

QList<int> _GenericRangeSlider::_optSliderPositions() const
{
    QList<int> positions;
    positions.reserve(_position.size());
    // Positions are passed as distances from the minimum, because the style option's own range
    // starts at 0.
    for (double position : _position)
        positions.append(_to_qinteger_space(position - _minimum));
    return positions;
}

QRect _GenericRangeSlider::_handleRect(int handle_index, QStyleOptionSlider *opt) const
{
    QStyleOptionSlider fresh;
    if (!opt) {
        fresh = _styleOption();
        opt = &fresh;
    }
    // An index without a handle falls back to the minimum instead of reading past the list.
    opt->sliderPosition = _to_qinteger_space(_position.value(handle_index, _minimum) - _minimum);
    return style()->subControlRect(CC_SLIDER, opt, SC_HANDLE, this);
}

QRectF _GenericRangeSlider::_barRect(QStyleOptionSlider &opt) const
{
    const QRect groove = style()->subControlRect(CC_SLIDER, &opt, SC_GROOVE, this);
    const QPoint low = _handleRect(0, &opt).center();
    const QPoint high = _handleRect(int(_position.size()) - 1, &opt).center();
    const double t = _style.thickness(opt);
    const double o = _style.offset(opt);
    if (opt.orientation == Qt::Horizontal) {
        const double top = groove.center().y() - t / 2 + o;
        return QRectF(low.x(), top, high.x() - low.x(), t);
    }
    const double left = groove.center().x() - t / 2 + o;
    // Unless the appearance is inverted, larger values lie higher on a vertical slider, so the
    // high handle gives the top edge.
    return QRectF(left, high.y(), t, low.y() - high.y());
}

void _GenericRangeSlider::_drawBar(QStylePainter &painter, QStyleOptionSlider &opt) const
{
    QBrush brush = _style.brush(opt);
    const QRectF r = _barRect(opt);
    if (const QGradient *gradient = brush.gradient(); gradient && gradient->type() == QGradient::LinearGradient) {
        // The copy keeps the colour stops and only moves the end points to the bar's corners, so
        // the gradient spans the bar at its current length.
        QLinearGradient laid(*static_cast<const QLinearGradient *>(gradient));
        laid.setStart(r.topLeft());
        laid.setFinalStop(r.bottomRight());
        brush = QBrush(laid);
    }
    painter.setPen(_style.pen(opt));
    painter.setBrush(brush);
    painter.drawRect(r);
}

void _GenericRangeSlider::_draw_handle(QStylePainter &painter, QStyleOptionSlider &opt)
{
    // The bar goes first so that the handles are painted over its ends.
    if (_should_draw_bar && !_position.isEmpty())
        _drawBar(painter, opt);
    opt.subControls = SC_HANDLE;
    // -1 matches no handle, so pressing or hovering over the bar highlights none of them.
    const int pressed = _pressedControl == SC_HANDLE ? _pressedIndex : -1;
    const int hovered = _hoverControl == SC_HANDLE ? _hoverIndex : -1;
    const QList<int> positions = _optSliderPositions();
    for (int i = 0; i < positions.size(); ++i) {
        opt.sliderPosition = positions[i];
        // One option serves all handles, so both states are written on each pass; otherwise the
        // pressed look would carry over to the handles after it.
        opt.state.setFlag(QStyle::State_Sunken, i == pressed);
        opt.activeSubControls = i == hovered ? SC_HANDLE : SC_NONE;
        painter.drawComplexControl(CC_SLIDER, opt);
    }
}

// --- pointer and wheel ---------------------------------------------------------------------

std::pair<QStyle::SubControl, int> _GenericRangeSlider::_getControlAtPos(QPoint pos, QStyleOptionSlider *opt) const
{
    QStyleOptionSlider fresh;
    if (!opt) {
        fresh = _styleOption();
        opt = &fresh;
    }
    const int count = int(_position.size());
    if (count == 0)
        return {SC_NONE, 0};
    // Where handles overlap, the lowest index wins.
    for (int i = 0; i < count; ++i) {
        if (_handleRect(i, opt).contains(pos))
            return {SC_HANDLE, i};
    }
    const double click = _pixelPosToRangeValue(_pick(pos));
    for (int i = 0; i < count; ++i) {
        if (_position[i] > click) {
            if (i == 0)
                return {SC_HANDLE, 0};
            if (_bar_moves_all)
                return {SC_BAR, i};
            // Without bar dragging, the nearer neighbour takes the click: between 20 and 80 the
            // split is at 50, so 45 picks the lower handle and 60 the upper.
            const double avg = (_position[i - 1] + _position[i]) / 2;
            return {SC_HANDLE, click < avg ? i - 1 : i};
        }
    }
    // The click lies at or above the last handle, which therefore takes it.
    return {SC_HANDLE, count - 1};
}

bool _GenericRangeSlider::_updateHoverControl(QPoint pos)
{
    const auto before = std::make_pair(_hoverControl, _hoverIndex);
    std::tie(_hoverControl, _hoverIndex) = _getControlAtPos(pos);
    if (std::make_pair(_hoverControl, _hoverIndex) != before)
        update();
    return false;
}

void _GenericRangeSlider::_updatePressedControl(QPoint pos)
{
    std::tie(_pressedControl, _pressedIndex) = _getControlAtPos(pos);
}

void _GenericRangeSlider::_setClickOffset(QPoint pos)
{
    // _clickOffset has two units: a range value while the bar is dragged, pixels while a handle
    // is. The move handlers rely on the pressed control to tell them apart.
    if (_pressedControl == SC_BAR) {
        _clickOffset = _pixelPosToRangeValue(_pick(pos));
        _sldPosAtPress = _position;
    } else if (_pressedControl == SC_HANDLE) {
        const QRect hr = _handleRect(_pressedIndex);
        _clickOffset = _pick(pos - hr.topLeft());
    }
}

QPoint _GenericRangeSlider::_event_position(const QMouseEvent *ev)
{
    return ev->position().toPoint();
}

void _GenericRangeSlider::mouseMoveEvent(QMouseEvent *ev)
{
    if (_pressedControl != SC_BAR) {
        _GenericSlider::mouseMoveEvent(ev);
        return;
    }
    ev->accept();
    const double v = _pixelPosToRangeValue(_pick(_event_position(ev)));
    // Measured from the press each time; a value set meanwhile with another handle count ends the drag's effect.
    if (_sldPosAtPress.size() == _position.size())
        _offsetAllPositions(v - _clickOffset, _sldPosAtPress);
}

void _GenericRangeSlider::_execute_scroll(double steps_to_scroll, Qt::KeyboardModifiers modifiers)
{
    // With Alt only the sign of the scroll counts, so each event scales the spread by the same
    // factor however large its delta.
    if (modifiers & Qt::AltModifier)
        _spreadAllPositions(steps_to_scroll < 0);
    else
        _offsetAllPositions(steps_to_scroll);
    // With tracking off, the calls above move only the positions; this commits them as values.
    triggerAction(SliderMove);
}

void _GenericRangeSlider::_emitSliderMoved()
{
    const QList<double> positions = sliderPosition();
    Q_EMIT sliderMoved(positions);
    Q_EMIT _slidersMoved(positions);
}

QBrush _GenericRangeSlider::_getBarColor() const
{
    return _style.brush(_styleOption());
}

void _GenericRangeSlider::_setBarColor(const QBrush &color)
{
    // Only the active brush is replaced, and no repaint is requested here.
    _style.brush_active = color;
}
