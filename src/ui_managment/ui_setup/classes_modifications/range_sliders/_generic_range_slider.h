#pragma once

// The typed signals here hide QAbstractSlider's integer ones on purpose: callers connect to the
// typed names, and the integer ones are never emitted.
// clazy:excludeall=overloaded-signal,overridden-signal

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_generic_slider.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_range_style.h"

#include <QtCore/QRectF>
#include <QtGui/QBrush>

#include <initializer_list>
#include <utility>

// Marks the bar between the handles in a pressed or hovered pair; never handed to the style.
inline constexpr QStyle::SubControl SC_BAR = QStyle::SC_ScrollBarSubPage;

// Multi-handle range slider: one value per handle, a bar between the outer handles that can be
// dragged to move them all, handles kept in range and at least one single step apart.
class _GenericRangeSlider : public _GenericSlider
{
    Q_OBJECT
    // Set from style sheets; nobody observes it.
    Q_PROPERTY(QBrush barColor READ _getBarColor WRITE _setBarColor) // clazy:exclude=qproperty-without-notify

public:
    ~_GenericRangeSlider() override;

    // Handle positions as reals, in handle order.
    QList<double> sliderPosition() const { return _position; }

    // Every entry is clamped into the range and cast on its own; the entries keep their order
    // and their count becomes the number of handles.
    void setValue(const QList<double> &value) { _setValues(value); }
    void setValue(const QList<int> &value) { _setValues(QList<double>(value.begin(), value.end())); }
    template <typename T>
    void setValue(std::initializer_list<T> value) { _setValues(QList<double>(value.begin(), value.end())); }

    // One number moves the last pressed handle (handle 0 before any press), or handle `index`;
    // a list sets every handle, from the last one when `reversed`.
    void setSliderPosition(double pos) override;
    void setSliderPosition(double pos, int index);
    void setSliderPosition(const QList<double> &pos, bool reversed = false);

    bool barIsRigid() const { return _bar_is_rigid; }
    void setBarIsRigid(bool val = true) { _bar_is_rigid = val; }
    bool barMovesAllHandles() const { return _bar_moves_all; }
    void setBarMovesAllHandles(bool val = true) { _bar_moves_all = val; }
    bool barIsVisible() const { return _should_draw_bar; }
    void setBarVisible(bool val = true) { _should_draw_bar = val; }
    void hideBar() { setBarVisible(false); }
    void showBar() { setBarVisible(true); }

    // Installs the sheet with the rules that hide the groove's own filled pages appended.
    void setStyleSheet(const QString &styleSheet);

    // The rectangle of handle `handle_index`; a given option is left with that handle's position.
    QRect _handleRect(int handle_index, QStyleOptionSlider *opt = nullptr) const;

    RangeSliderStyle _style;

Q_SIGNALS:
    void sliderMoved(const QList<double> &positions);
    // The same emission as sliderMoved, under the name the labeled sliders pass on.
    void _slidersMoved(const QList<double> &positions);

protected:
    explicit _GenericRangeSlider(QWidget *parent = nullptr);
    explicit _GenericRangeSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    bool event(QEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;

    void _emitSliderMoved() override;
    void _fixStyleOption(QStyleOptionSlider *) const override {}
    bool _updateHoverControl(QPoint pos) override;
    void _updatePressedControl(QPoint pos) override;
    void _setClickOffset(QPoint pos) override;
    void _draw_handle(QStylePainter &painter, QStyleOptionSlider &opt) override;
    void _execute_scroll(double steps_to_scroll, Qt::KeyboardModifiers modifiers) override;

    using _GenericSlider::_bound;
    double _bound(double value, int index) const;
    double _neighbor_bound(double val, int index) const;
    void _offsetAllPositions(double offset, const QList<double> &ref);
    void _offsetAllPositions(double offset) { _offsetAllPositions(offset, _position); }
    void _spreadAllPositions(bool shrink, double gain, const QList<double> &ref);
    void _spreadAllPositions(bool shrink = false, double gain = 1.1) { _spreadAllPositions(shrink, gain, _position); }
    QString _patch_style(const QString &style) const;

    QList<int> _optSliderPositions() const;
    QRectF _barRect(QStyleOptionSlider &opt) const;
    void _drawBar(QStylePainter &painter, QStyleOptionSlider &opt) const;
    std::pair<QStyle::SubControl, int> _getControlAtPos(QPoint pos, QStyleOptionSlider *opt = nullptr) const;
    static QPoint _event_position(const QMouseEvent *ev);

    QBrush _getBarColor() const;
    void _setBarColor(const QBrush &color);

    int _pressedIndex = 0;
    int _hoverIndex = 0;
    bool _bar_is_rigid = true;
    bool _bar_moves_all = true;
    bool _should_draw_bar = true;
    QList<double> _sldPosAtPress;
};
