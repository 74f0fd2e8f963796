/*
 * Implements a spin box that keeps its fixed size matched to the text it has to show. The mode
 * decides both where the limits come from and what is measured: value mode reserves room for
 * either bound, range mode fits the current number. Setters therefore remeasure only when they
 * affect the text that counts in the present mode. When an edit ends, the owner's callback runs
 * first and the focus is dropped afterwards, both with the label's signals blocked.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_label.h"

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_misc.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionSpinBox>

#include <algorithm>

namespace {

// Longer bound texts would only make the label wider than the slider it sits on.
constexpr qsizetype bound_text_chars = 18;

} // namespace

int _fm_width(const QFontMetrics &fm, const QString &text)
{
    return fm.horizontalAdvance(text);
}

SliderLabel::SliderLabel(Bounds slider, QWidget *parent, Qt::Alignment alignment, EditCallback connect)
    : QDoubleSpinBox(parent)
    , _slider(std::move(slider))
{
    setFocusPolicy(Qt::ClickFocus);
    setMode(EdgeLabelMode::LabelIsValue);
    setDecimals(0);
    QDoubleSpinBox::setRange(_slider.minimum(), _slider.maximum());
    setAlignment(alignment);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setStyleSheet(QStringLiteral("background:transparent; border: 0;"));
    if (connect) {
        // The owner may clear this label's focus while it takes the value; that focus loss
        // would report the same edit a second time.
        QObject::connect(this, &QAbstractSpinBox::editingFinished, this, [this, callback = std::move(connect)] {
            const signals_blocked guard(this);
            callback(value());
        });
    }
    // Connected after the callback, because slots run in connection order: the owner has taken the
    // value before the focus goes.
    QObject::connect(this, &QAbstractSpinBox::editingFinished, this, &SliderLabel::_silent_clear_focus);
    _update_size();
}

// Only the exact LabelIsRange mode gets the wide limits; a combination with LabelIsValue keeps
// following the slider's bounds.
void SliderLabel::setMode(EdgeLabelMode opt)
{
    // Stored first, since the limit setters below consult it to decide whether to measure.
    _mode = opt;
    if (opt == EdgeLabelMode::LabelIsRange) {
        setMinimum(-range_mode_limit);
        setMaximum(range_mode_limit);
        _follows_range = false;
    } else {
        setMinimum(_slider.minimum());
        setMaximum(_slider.maximum());
        _follows_range = true;
    }
    _update_size();
}

void SliderLabel::setDecimals(int prec)
{
    QDoubleSpinBox::setDecimals(prec);
    _update_size();
}

void SliderLabel::setValue(double val)
{
    QDoubleSpinBox::setValue(val);
    if (_mode == EdgeLabelMode::LabelIsRange)
        _update_size();
}

void SliderLabel::setMinimum(double min)
{
    QDoubleSpinBox::setMinimum(min);
    if (_mode == EdgeLabelMode::LabelIsValue)
        _update_size();
}

void SliderLabel::setMaximum(double max)
{
    QDoubleSpinBox::setMaximum(max);
    if (_mode == EdgeLabelMode::LabelIsValue)
        _update_size();
}

// With no decimals, typing a point is refused at once and the cursor goes to the end of the text.
QValidator::State SliderLabel::validate(QString &input, int &pos) const
{
    if (!input.isEmpty() && input.contains(QLatin1Char('.')) && decimals() < 1) {
        pos = int(input.size());
        return QValidator::Invalid;
    }
    return QDoubleSpinBox::validate(input, pos);
}

void SliderLabel::_update_size()
{
    const QFontMetrics fm = fontMetrics();
    const int h = sizeHint().height();
    const QString fixed = prefix() + suffix() + QLatin1Char(' ');

    int w = 0;
    if (has_flag(_mode, EdgeLabelMode::LabelIsValue)) {
        const QString mintext = textFromValue(minimum()).left(bound_text_chars);
        const QString maxtext = textFromValue(maximum()).left(bound_text_chars);
        // In value mode the width does not change while the value moves: for bounds 0 and 99
        // without affixes it is that of "99 ", plus the fixed padding below.
        w = std::max({0, _fm_width(fm, mintext + fixed), _fm_width(fm, maxtext + fixed)});
        if (!specialValueText().isEmpty())
            w = std::max(w, _fm_width(fm, specialValueText()));
        if (has_flag(_mode, EdgeLabelMode::LabelIsRange))
            w += 8;
    } else {
        w = std::max(0, _fm_width(fm, textFromValue(value()))) + 3;
    }
    w += 3;
    w += 20;

    QStyleOptionSpinBox option;
    initStyleOption(&option);
    setFixedSize(style()->sizeFromContents(QStyle::CT_SpinBox, &option, QSize(w, h), this));
}

void SliderLabel::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void SliderLabel::_silent_clear_focus()
{
    const signals_blocked guard(this);
    clearFocus();
}

void SliderLabel::_on_slider_range_changed(double min, double max)
{
    // A label in range mode keeps its wide limits, so a bound outside the present range can still
    // be typed.
    if (_follows_range)
        QDoubleSpinBox::setRange(min, max);
    _update_size();
}
