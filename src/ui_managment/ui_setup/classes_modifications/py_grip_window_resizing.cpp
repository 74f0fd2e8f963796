/*
 * Gives a thin child strip the resize cursor for its edge or corner and lays it along the parent
 * window. Construction does both through init_grip; the grip's own resize places it again, but the
 * parent's resize does not arrive here, so update_grip_position must be called after the window
 * changes size.
 */
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"

#include <QtGui/QResizeEvent>

PyGrips::PyGrips(QWidget *parent, const QString &position, Ui_MainWindow *ui)
    : QWidget(parent)
    , position(position)
    , ui(ui)
    , _window(parent)
{
    init_grip();
}

void PyGrips::init_grip()
{
    if (position == u"top_left" || position == u"bottom_right")
        setCursor(Qt::SizeFDiagCursor);
    else if (position == u"top_right" || position == u"bottom_left")
        setCursor(Qt::SizeBDiagCursor);
    else if (position == u"top" || position == u"bottom")
        setCursor(Qt::SizeVerCursor);
    else if (position == u"left" || position == u"right")
        setCursor(Qt::SizeHorCursor);
    update_grip_position();
}

void PyGrips::update_grip_position()
{
    if (!_window)
        return;
    // Edge strips stop short of the corners: in a window 800 wide, the top strip starts at 10 and
    // is 780 wide.
    constexpr int t = grip_thickness;
    const int w = _window->width();
    const int h = _window->height();
    if (position == u"top_left")
        setGeometry(0, 0, t, t);
    else if (position == u"top_right")
        setGeometry(w - t, 0, t, t);
    else if (position == u"bottom_left")
        setGeometry(0, h - t, t, t);
    else if (position == u"bottom_right")
        setGeometry(w - t, h - t, t, t);
    else if (position == u"top")
        setGeometry(t, 0, w - 2 * t, t);
    else if (position == u"bottom")
        setGeometry(t, h - t, w - 2 * t, t);
    else if (position == u"left")
        setGeometry(0, t, t, h - 2 * t);
    else if (position == u"right")
        setGeometry(w - t, t, t, h - 2 * t);
}

void PyGrips::resizeEvent(QResizeEvent *event)
{
    // This does not loop, because setting an unchanged geometry sends no further resize event.
    update_grip_position();
    QWidget::resizeEvent(event);
}
