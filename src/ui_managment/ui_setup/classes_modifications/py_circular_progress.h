#pragma once

#include <QtCore/QPropertyAnimation>
#include <QtCore/QString>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QWidget>

// A ring that animates towards each new percentage and prints it in the middle.
// The shown value is kept in hundredths of a percent so the animation moves smoothly.
class PyCircularProgress : public QWidget
{
    Q_OBJECT
    // Driven by an animation; nobody observes it.
    Q_PROPERTY(int value READ value WRITE setShownValue) // clazy:exclude=qproperty-without-notify

public:
    explicit PyCircularProgress(QWidget *parent = nullptr,
                                int value = 0,
                                int progress_width = 10,
                                bool is_rounded = true,
                                int max_value = 10000,
                                bool enable_text = true,
                                QString font_family = QStringLiteral("Segoe UI"),
                                int font_size = 25,
                                QString suffix = QStringLiteral("%"),
                                QString text_color = QStringLiteral("#DFDEDF"),
                                bool enable_bg = true,
                                QString bg_color = QStringLiteral("#1b1b1c"),
                                QString start_color = QStringLiteral("#4B91F7"),
                                QString end_color = QStringLiteral("#367AF6"));

    // Animates the ring to a whole percentage; not clamped.
    void set_value(int value);

    int value() const { return _value; }
    // Plain store and repaint; the animation writes through this.
    void setShownValue(int value);

    void add_shadow(bool enable);

    int progress_width;
    bool progress_rounded_cap;
    int max_value;
    bool enable_text;
    QString font_family;
    int font_size;
    QString suffix;
    QString text_color;
    bool enable_bg;
    QString bg_color;
    QString start_color;
    QString end_color;

    QPropertyAnimation *animation;
    QGraphicsDropShadowEffect *shadow = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _value;
};
