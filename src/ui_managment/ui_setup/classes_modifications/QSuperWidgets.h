#pragma once

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QPoint>
#include <QtCore/QPropertyAnimation>
#include <QtCore/QString>
#include <QtCore/QTimeLine>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStackedWidget>

#include <optional>
#include <stdexcept>

// The range controls of the settings pages. Each fixes its range, its starting pair and its
// ticks once; the bounds are shown by the form's own labels, so the edge labels stay hidden.

class QModifiedRangeSlider50_50 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider50_50(QWidget *parent = nullptr);
};

class QModifiedRangeSlider1_30 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider1_30(QWidget *parent = nullptr);
};

class QModifiedRangeSlider50_100 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider50_100(QWidget *parent = nullptr);
};

class QModifiedRangeSlider1_50 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider1_50(QWidget *parent = nullptr);
};

class QModifiedRangeSlider_180_180 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider_180_180(QWidget *parent = nullptr);
};

class QModifiedRangeSlider1_100 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider1_100(QWidget *parent = nullptr);
};

class QModifiedRangeSlider_100_100 : public QLabeledRangeSlider
{
    Q_OBJECT
public:
    explicit QModifiedRangeSlider_100_100(QWidget *parent = nullptr);
};

// A flat bar that animates towards each new percentage and prints it centred.
class CustomProgressBar : public QProgressBar
{
    Q_OBJECT
    // Driven by an animation; nobody observes it.
    Q_PROPERTY(int progress_value READ progress_value WRITE setProgressValue) // clazy:exclude=qproperty-without-notify

public:
    explicit CustomProgressBar(QWidget *parent = nullptr);

    int progress_value() const { return _value; }
    // Plain store and repaint; the animation writes through this.
    void setProgressValue(int value);

    // Animates from the value shown now to `value`; not clamped.
    void set_value(int value);

    QPropertyAnimation *animation;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _value = 0;
};

// A stacked widget whose page changes can slide and/or fade. Both are off by default,
// which makes it behave like a plain QStackedWidget.
class CustomStackedWidget : public QStackedWidget
{
    Q_OBJECT

public:
    explicit CustomStackedWidget(QWidget *parent = nullptr);

    void setTransitionDirection(Qt::Orientation direction) { transitionDirection = direction; }
    void setTransitionSpeed(int milliseconds) { transitionTime = milliseconds; }
    void setFadeSpeed(int milliseconds) { fadeTime = milliseconds; }
    void setTransitionEasingCurve(QEasingCurve::Type curve) { transitionEasingCurve = curve; }
    void setFadeCurve(QEasingCurve::Type curve) { fadeEasingCurve = curve; }
    void setFadeTransition(bool on) { fadeTransition = on; }
    void setSlideTransition(bool on) { slideTransition = on; }

    // Out-of-range indexes wrap around (floored modulo); slides only when the slide is on.
    void slideToWidgetIndex(int index);
    // Always slides; callers decide whether the slide is wanted.
    void slideToWidget(QWidget *newWidget);

    // Transition settings; a change applies from the next page change on.
    bool fadeTransition = false;
    bool slideTransition = false;
    Qt::Orientation transitionDirection = Qt::Vertical;
    int transitionTime = 500;
    int fadeTime = 500;
    QEasingCurve::Type transitionEasingCurve = QEasingCurve::OutBack;
    QEasingCurve::Type fadeEasingCurve = QEasingCurve::Linear;

    // Indexes of the pages the running (or last) slide moves out and in.
    int currentWidgetIndex = 0;
    int nextWidget = 0;
    // True while a slide runs; further slides are dropped meanwhile.
    bool widgetActive = false;

public slots:
    void slideToPreviousWidget();
    void slideToNextWidget();
    void animationDoneSlot();
    // Replaces QStackedWidget's slot so that buttons wired to it get the transitions.
    void setCurrentWidget(QWidget *widget);

private:
    QPoint _currentWidgetPosition;
};

// Shows a still image of the outgoing page over the incoming one and fades it out,
// then deletes itself.
class FadeWidgetTransition : public QWidget
{
    Q_OBJECT

public:
    FadeWidgetTransition(const CustomStackedWidget &animationSettings, QWidget *oldWidget, QWidget *newWidget);

    QPixmap oldPixmap;
    qreal pixmapOpacity = 1.0;
    QTimeLine *timeline;

public slots:
    void animate(qreal value);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A transition settings file that cannot be read or applied.
class JsonStyleError : public std::runtime_error
{
public:
    explicit JsonStyleError(const QString &message);
    QString message() const { return QString::fromStdString(what()); }
};

// Applies custom_qstacked_widgets.json from the working directory to the CustomStackedWidgets
// below `form` (reached by object name, `form` included). Throws JsonStyleError on the first
// fault; whatever was applied before it stays.
void loadJsonStyle(QWidget &form);

// A click on `pushButton` shows `widgetPage` on `stackedWidget`, with its transitions.
void navigationButtons(CustomStackedWidget *stackedWidget, QAbstractButton *pushButton, QWidget *widgetPage);

// No value for an empty name; throws JsonStyleError for a name outside the supported curves.
std::optional<QEasingCurve::Type> returnAnimationEasingCurve(const QString &easingCurveName);

// "horizontal" or "vertical"; anything else throws JsonStyleError.
Qt::Orientation returnQtDirection(const QString &direction);
