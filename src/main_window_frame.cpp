/*
 * Lets the user move and resize the window with the mouse, and keeps its grips and photo preview
 * in step with its size. A left press near an edge records the geometry and the edges for a
 * resize, and a press elsewhere starts a drag. The move handler follows whichever flag is set, and
 * the release clears both. With neither set, the same edge test picks the cursor shape.
 */
#include "main_window.h"

#include "analytics/analytics_core.h"
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtGui/QIcon>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>

#include <algorithm>

// The ui object must exist by now, as the grips receive its raw pointer. A second call would
// overwrite the eight pointers without deleting the earlier grips.
void MainWindow::initialize_grips()
{
    grip_top_left = new PyGrips(this, QStringLiteral("top_left"), ui.get());
    grip_top_right = new PyGrips(this, QStringLiteral("top_right"), ui.get());
    grip_bottom_left = new PyGrips(this, QStringLiteral("bottom_left"), ui.get());
    grip_bottom_right = new PyGrips(this, QStringLiteral("bottom_right"), ui.get());
    grip_top = new PyGrips(this, QStringLiteral("top"), ui.get());
    grip_bottom = new PyGrips(this, QStringLiteral("bottom"), ui.get());
    grip_left = new PyGrips(this, QStringLiteral("left"), ui.get());
    grip_right = new PyGrips(this, QStringLiteral("right"), ui.get());
}

void MainWindow::update_grips()
{
    // A grip added in initialize_grips must be listed here too, or it stays behind when the window
    // changes size.
    for (PyGrips *grip : {grip_top_left, grip_top_right, grip_bottom_left, grip_bottom_right, grip_top, grip_bottom,
                          grip_left, grip_right}) {
        if (grip)
            grip->update_grip_position();
    }
}

void MainWindow::minimize_to_taskbar()
{
    send_analytics_event(QStringLiteral("window_minimized_to_taskbar"));
    showMinimized();
}

void MainWindow::toggle_window_size()
{
    // The icon stands for what the next click does, so it is the opposite of the state just
    // entered.
    if (isMaximized()) {
        showNormal();
        ui->headerChangeWindowSize->setIcon(QIcon(QStringLiteral(":/resources/svg_icons/maximize.svg")));
        send_analytics_event(QStringLiteral("window_normalized"));
    } else {
        showMaximized();
        ui->headerChangeWindowSize->setIcon(QIcon(QStringLiteral(":/resources/svg_icons/minimize-size.svg")));
        send_analytics_event(QStringLiteral("window_maximized"));
    }
}

// Takes a position in window coordinates. With a margin of 10 and a width of 800, x below 10 is
// left, x above 790 is right, and 10 to 790 is neither. One horizontal and one vertical name can
// come together, which marks a corner; an empty set means the inside.
QSet<QString> MainWindow::get_resize_directions(const QPoint &pos) const
{
    const QRect area = rect();
    QSet<QString> directions;
    if (pos.x() < resize_margin)
        directions.insert(QStringLiteral("left"));
    else if (pos.x() > area.width() - resize_margin)
        directions.insert(QStringLiteral("right"));
    if (pos.y() < resize_margin)
        directions.insert(QStringLiteral("top"));
    else if (pos.y() > area.height() - resize_margin)
        directions.insert(QStringLiteral("bottom"));
    return directions;
}

Qt::CursorShape MainWindow::get_cursor_shape(const QSet<QString> &directions) const
{
    const bool left = directions.contains(QStringLiteral("left"));
    const bool right = directions.contains(QStringLiteral("right"));
    const bool top = directions.contains(QStringLiteral("top"));
    const bool bottom = directions.contains(QStringLiteral("bottom"));
    // Corners go first: a set with left and top would otherwise match the plain left test and get
    // the horizontal cursor.
    if ((left && top) || (right && bottom))
        return Qt::SizeFDiagCursor;
    if ((right && top) || (left && bottom))
        return Qt::SizeBDiagCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QSet<QString> directions = get_resize_directions(event->position().toPoint());
    if (!directions.isEmpty()) {
        resizing = true;
        // Global coordinates, because the window's own origin shifts under the pointer as it moves
        // or resizes.
        start_pos = event->globalPosition().toPoint();
        start_geometry = geometry();
        resize_directions = directions;
    } else {
        _startPos = event->globalPosition().toPoint();
        _dragging = true;
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (resizing && start_pos && start_geometry) {
        // Always from the press, so a clamp in one step never carries into the next.
        const QPoint delta = global - *start_pos;
        // Moving one side leaves the opposite one in place: from a width of 800, pulling the right
        // side by 50 gives 850, and pulling the left side by 50 gives 750.
        QRect r = *start_geometry;
        if (resize_directions.contains(QStringLiteral("right")))
            r.setRight(r.right() + delta.x());
        if (resize_directions.contains(QStringLiteral("bottom")))
            r.setBottom(r.bottom() + delta.y());
        if (resize_directions.contains(QStringLiteral("left")))
            r.setLeft(r.left() + delta.x());
        if (resize_directions.contains(QStringLiteral("top")))
            r.setTop(r.top() + delta.y());
        // std::clamp needs its upper bound to be no less than the lower one, hence the inner max.
        r.setWidth(std::clamp(r.width(), minimumWidth(), std::max(minimumWidth(), maximumWidth())));
        r.setHeight(std::clamp(r.height(), minimumHeight(), std::max(minimumHeight(), maximumHeight())));
        setGeometry(r);
    } else if (_dragging && _startPos) {
        move(pos() + (global - *_startPos));
        // The step was added to the current position, so the next one must count from here: a
        // pointer going 100, 110, 115 moves the window by 10, then by 5.
        _startPos = global;
    } else {
        const Qt::CursorShape shape = get_cursor_shape(get_resize_directions(event->position().toPoint()));
        if (shape != cursor().shape())
            setCursor(QCursor(shape));
    }
}

void MainWindow::mouseReleaseEvent(QMouseEvent *)
{
    _startPos.reset();
    // The press position and geometry may stay behind, as the move handler checks this flag first
    // and the next resize press overwrites them.
    resizing = false;
    _dragging = false;
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    update_grips();
    QMainWindow::resizeEvent(event);
    if (image_preview_controls)
        image_preview_controls->update_photo_preview();
}
