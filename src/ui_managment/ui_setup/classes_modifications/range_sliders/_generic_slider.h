#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSlider>

#include <cmath>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;
class QStylePainter;
class QWheelEvent;

// The integer position of a mouse, hover or wheel event; (0, 0) for an event without one.
QPoint _event_position(const QEvent *ev);

// QStyle's slider-value rule in real numbers, without rounding.
double _sliderValueFromPosition(double min, double max, int position, int span, bool upsideDown = false);

// A real converted to int, saturating at the ends of int (NaN gives 0), so no value of the
// model can make the conversion undefined.
int _saturated_int(double value);

// True when `value` rounds to a number that an int holds (which excludes infinities and NaN).
bool _fits_int(double value);

// Slider engine: a QSlider whose whole value model (range, value, position, steps, tick interval,
// inverted appearance) lives in real numbers in this class. The style only ever sees an option
// scaled to 0..MAX_DISPLAY. The value is stored as a list: one entry for the one-handle sliders,
// one per handle for the range slider. The concrete classes give the typed accessors and signals.
class _GenericSlider : public QSlider
{
    Q_OBJECT

public:
    static constexpr int MAX_DISPLAY = 5000;
    static constexpr int QOVERFLOW = 2147483647;
    static constexpr QStyle::SubControl SC_NONE = QStyle::SC_None;
    static constexpr QStyle::SubControl SC_HANDLE = QStyle::SC_SliderHandle;
    static constexpr QStyle::SubControl SC_GROOVE = QStyle::SC_SliderGroove;
    static constexpr QStyle::SubControl SC_TICKMARKS = QStyle::SC_SliderTickmarks;
    static constexpr QStyle::ComplexControl CC_SLIDER = QStyle::CC_Slider;

    ~_GenericSlider() override;

    // Model operations; they hide QAbstractSlider's integer ones of the same names.
    double value() const { return _value.isEmpty() ? 0.0 : _value.first(); }
    void setValue(double value);
    double sliderPosition() const { return _position.isEmpty() ? 0.0 : _position.first(); }
    virtual void setSliderPosition(double pos);

    double singleStep() const { return _singleStep; }
    void setSingleStep(double step);
    double pageStep() const { return _pageStep; }
    void setPageStep(double step);
    double minimum() const { return _minimum; }
    void setMinimum(double min);
    double maximum() const { return _maximum; }
    void setMaximum(double max);
    void setRange(double min, double max_);
    double tickInterval() const { return _tickInterval; }
    void setTickInterval(double ts);
    bool invertedAppearance() const { return _inverted_appearance; }
    void setInvertedAppearance(bool inverted);

    // Commits the position as the value, whatever the action.
    void triggerAction(QAbstractSlider::SliderAction action);

    // A fresh style option describing the slider in the style's integer space.
    QStyleOptionSlider _styleOption() const;

protected:
    explicit _GenericSlider(QWidget *parent = nullptr);
    explicit _GenericSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    void initStyleOption(QStyleOptionSlider *option) const override;
    bool event(QEvent *ev) override;
    void paintEvent(QPaintEvent *ev) override;
    void mousePressEvent(QMouseEvent *ev) override;
    void mouseMoveEvent(QMouseEvent *ev) override;
    void mouseReleaseEvent(QMouseEvent *ev) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *ev) override;

    // The class's number type: identity here; rounding in the integer classes.
    virtual double _type_cast(double val) const { return val; }
    // Whether a range limit can be held by the class's number type. A limit that is not finite
    // is refused by every class: NaN never compares equal, so a range holding it would look
    // changed at every call and re-enter whoever follows the range.
    virtual bool _accepts_limit(double limit) const { return std::isfinite(limit); }

    // Each concrete class emits its own typed signals with the current state.
    virtual void _emitValueChanged() = 0;
    virtual void _emitSliderMoved() = 0;
    virtual void _emitRangeChanged() = 0;

    void _setPosition(const QList<double> &val) { _position = val; }
    double _bound(double value) const;
    // Bounds, stores and reports a whole value list; the value algorithm of every slider.
    void _setValues(const QList<double> &value);
    void _setSteps(double single, double page);
    void _doSliderMove();

    virtual void _fixStyleOption(QStyleOptionSlider *option) const;
    int _to_qinteger_space(double val, double _max = 0.0) const;
    int _pick(QPoint pt) const;

    virtual bool _updateHoverControl(QPoint pos);
    QStyle::SubControl _newHoverControl(QPoint pos);
    virtual void _draw_handle(QStylePainter &painter, QStyleOptionSlider &opt);

    virtual void _updatePressedControl(QPoint pos);
    virtual void _setClickOffset(QPoint pos);
    double _pixelPosToRangeValue(int pos) const;
    bool _scrollByDelta(Qt::Orientation orientation, Qt::KeyboardModifiers modifiers, int delta);
    virtual void _execute_scroll(double steps, Qt::KeyboardModifiers modifiers);

    double _effectiveSingleStep() const { return _singleStep * _repeatMultiplier; }
    double _overflowSafeAdd(double add) const;

    double _minimum = 0.0;
    double _maximum = 99.0;
    double _pageStep = 10.0;
    QList<double> _value{0.0};
    QList<double> _position{0.0};
    double _singleStep = 1.0;
    bool _inverted_appearance = false;
    double _tickInterval = 0.0;
    QStyle::SubControl _pressedControl = SC_NONE;
    QStyle::SubControl _hoverControl = SC_NONE;
    QRect _hoverRect;
    double _clickOffset = 0.0;
    int _repeatMultiplier = 1;
    double _control_fraction = 0.04;
};
