#pragma once

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_sliders.h"

#include <QtCore/QStringList>
#include <QtGui/QWheelEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <utility>

// Records the typed signals of a slider in the order they arrive, e.g. "range 0 10", "value 10".
class SignalLog
{
public:
    template <typename Slider>
    explicit SignalLog(Slider *slider)
    {
        QObject::connect(slider, &Slider::valueChanged, &m_context, [this](const auto &v) { this->add("value", v); });
        QObject::connect(slider, &Slider::sliderMoved, &m_context, [this](const auto &v) { this->add("moved", v); });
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

// Turns the wheel by `notches` (positive: away from the user) over the point `pos` of the shown
// top-level `window`, handing the event to its platform window as the window system does: Qt
// picks the widget under the point and passes a step that widget leaves ignored to its parents.
inline void wheelAt(QWidget *window, QPoint pos, int notches)
{
    const QPointF local(pos);
    QWheelEvent ev(local, window->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&ev);
    qApp->notify(window->windowHandle(), &ev);
}

// The centre of `widget` in the coordinates of its top-level window.
inline QPoint centreInWindow(const QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

// A settings page: `control` in a group box between two tall spacers, in a scroll area that is
// scrolled to show it, with room to scroll either way.
class ScrollingPage
{
public:
    explicit ScrollingPage(QWidget *control)
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addSpacing(600);
        auto *box = new QGroupBox;
        (new QVBoxLayout(box))->addWidget(control);
        column->addWidget(box);
        column->addSpacing(600);
        area.setWidgetResizable(true);
        area.setWidget(content);
        area.resize(420, 300);
    }

    bool show(QWidget *control)
    {
        area.show();
        if (!QTest::qWaitForWindowExposed(&area))
            return false;
        area.ensureWidgetVisible(control);
        QCoreApplication::processEvents();
        return bar()->value() > 0 && bar()->value() < bar()->maximum();
    }

    QScrollBar *bar() const { return area.verticalScrollBar(); }
    // How far one wheel step of `notches` scrolls the page.
    int scrollFor(int notches) const { return -notches * QApplication::wheelScrollLines() * bar()->singleStep(); }

    QScrollArea area;
};
