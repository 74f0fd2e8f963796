#pragma once

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_sliders.h"

#include <QtCore/QStringList>
#include <QtGui/QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>

#include <utility>

// Records the typed signals of a slider in the order they arrive, e.g. "range 0 10", "value 10".
class SignalLog
{
public:
    template <typename Slider>
    explicit SignalLog(Slider *slider)
    {
        QObject::connect(slider, &Slider::valueChanged, &m_context, [this](const auto &v) { add("value", v); });
        QObject::connect(slider, &Slider::sliderMoved, &m_context, [this](const auto &v) { add("moved", v); });
        QObject::connect(slider, &Slider::rangeChanged, &m_context,
                         [this](auto min, auto max) { m_entries << QStringLiteral("range %1 %2").arg(min).arg(max); });
    }

    QStringList take() { return std::exchange(m_entries, {}); }

private:
    template <typename T>
    void add(const char *name, const T &v)
    {
        QStringList parts{QLatin1String(name)};
        if constexpr (std::is_arithmetic_v<T>) {
            parts << QString::number(v);
        } else {
            for (auto entry : v)
                parts << QString::number(entry);
        }
        m_entries << parts.join(u' ');
    }

    QObject m_context;
    QStringList m_entries;
};

// A rectangle of the slider as its style reports it for the slider's own option.
inline QRect styleRect(const _GenericSlider &slider, QStyle::SubControl control)
{
    const QStyleOptionSlider opt = slider._styleOption();
    return slider.style()->subControlRect(QStyle::CC_Slider, &opt, control, &slider);
}

inline void sendHover(QWidget *target, QEvent::Type type, QPoint pos)
{
    QHoverEvent ev(type, pos, target->mapToGlobal(QPointF(pos)), QPointF(-1, -1));
    QApplication::sendEvent(target, &ev);
}

// A widget that counts the wheel, key and mouse events its children leave to it.
class ParentProbe : public QWidget
{
public:
    int wheels = 0;
    int keys = 0;
    int presses = 0;

protected:
    void wheelEvent(QWheelEvent *e) override { ++wheels, e->accept(); }
    void keyPressEvent(QKeyEvent *e) override { ++keys, e->accept(); }
    void mousePressEvent(QMouseEvent *e) override { ++presses, e->accept(); }
};

// Sends one wheel event to `target` as the window system would, so that an ignored one goes on to
// the parent; true when someone accepted it.
inline bool sendWheel(QWidget *target, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      bool inverted = false)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                   inverted);
    QSpontaneKeyEvent::setSpontaneous(&ev);
    qApp->notify(target, &ev);
    return ev.isAccepted();
}
