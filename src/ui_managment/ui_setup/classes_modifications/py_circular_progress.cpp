/*
 * Paints a ring gauge whose shown value slides towards each new target. set_value starts the
 * animation, the animation writes each in-between step through the value property into
 * setShownValue, and that schedules a repaint. paintEvent reads the public style fields afresh, so
 * a changed field shows at the next repaint and not by itself.
 */
#include "ui_managment/ui_setup/classes_modifications/py_circular_progress.h"

#include "number_text.h"

#include <QtGui/QPainter>
#include <QtGui/QRadialGradient>

#include <algorithm>
#include <utility>

namespace {

constexpr int full_turn_sixteenths = 360 * 16;
// Qt counts arc angles from three o'clock, counterclockwise when positive, so -90 degrees is the
// bottom of the ring.
constexpr int six_o_clock_sixteenths = -90 * 16;

} // namespace

// The initial value is taken in hundredths, unlike the argument of set_value: 5000 here shows as
// 50.
PyCircularProgress::PyCircularProgress(QWidget *parent, int value, int progress_width, bool is_rounded,
                                       int max_value, bool enable_text, QString font_family, int font_size,
                                       QString suffix, QString text_color, bool enable_bg, QString bg_color,
                                       QString start_color, QString end_color)
    : QWidget(parent)
    , progress_width(progress_width)
    , progress_rounded_cap(is_rounded)
    , max_value(max_value)
    , enable_text(enable_text)
    , font_family(std::move(font_family))
    , font_size(font_size)
    , suffix(std::move(suffix))
    , text_color(std::move(text_color))
    , enable_bg(enable_bg)
    , bg_color(std::move(bg_color))
    , start_color(std::move(start_color))
    , end_color(std::move(end_color))
    , animation(new QPropertyAnimation(this, "value", this))
    , _value(value)
{
    animation->setEasingCurve(QEasingCurve::Linear);
}

void PyCircularProgress::set_value(int value)
{
    const int target = value * 100;
    animation->stop();
    // Starting from the value on screen, not from the previous target, keeps the ring from jumping
    // when a new target arrives mid-animation.
    animation->setStartValue(_value);
    animation->setEndValue(target);
    animation->start();
}

void PyCircularProgress::setShownValue(int value)
{
    _value = value;
    update();
}

void PyCircularProgress::add_shadow(bool enable)
{
    if (!enable)
        return;
    shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(15);
    shadow->setXOffset(5);
    shadow->setYOffset(5);
    shadow->setColor(QColor(255, 255, 255, 150));
    setGraphicsEffect(shadow);
}

void PyCircularProgress::paintEvent(QPaintEvent *)
{
    // The pen is centred on the arc's path, so the path is inset by half the pen width on each
    // side to keep the stroke inside the widget.
    const int ring_width = width() - progress_width;
    const int ring_height = height() - progress_width;
    const int margin = progress_width / 2;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(QFont(font_family, font_size));

    const QRect whole = rect();
    const QRect ring(margin, margin, ring_width, ring_height);

    QPen pen;
    pen.setWidth(progress_width);
    if (progress_rounded_cap)
        pen.setCapStyle(Qt::RoundCap);

    if (enable_bg) {
        pen.setColor(QColor(bg_color));
        painter.setPen(pen);
        painter.drawArc(ring, 0, full_turn_sixteenths);
    }

    // A full ring of zero would mean every value is infinitely many turns: draw no arc then.
    if (max_value != 0) {
        const double angle = double(_value) * 360.0 / max_value;
        // Anything past one turn already draws the whole ring; bounding it keeps the cast defined.
        const double span = std::clamp(-angle * 16.0, double(-2 * full_turn_sixteenths),
                                       double(2 * full_turn_sixteenths));
        QRadialGradient gradient(whole.center(), width() / 2.0);
        gradient.setColorAt(0, QColor(start_color));
        gradient.setColorAt(1, QColor(end_color));
        pen.setBrush(QBrush(gradient));
        painter.setPen(pen);
        painter.drawArc(ring, six_o_clock_sixteenths, static_cast<int>(span));
    }

    if (enable_text) {
        // Setting a colour also replaces the gradient brush left in the pen by the arc.
        pen.setColor(QColor(text_color));
        painter.setPen(pen);
        // Integer division drops the hundredths, so 4299 prints as 42.
        const QString text = QString::fromStdString(integer_text(_value / 100)) + suffix;
        painter.drawText(whole, Qt::AlignCenter, text);
    }
}
