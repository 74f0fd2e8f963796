#include "main_window.h"

// Skeleton: the frameless window comes next.
void MainWindow::initialize_grips() {}
void MainWindow::update_grips() {}
void MainWindow::minimize_to_taskbar() {}
void MainWindow::toggle_window_size() {}
QSet<QString> MainWindow::get_resize_directions(const QPoint &) const { return {}; }
Qt::CursorShape MainWindow::get_cursor_shape(const QSet<QString> &) const { return Qt::ArrowCursor; }
void MainWindow::mousePressEvent(QMouseEvent *) {}
void MainWindow::mouseReleaseEvent(QMouseEvent *) {}
void MainWindow::mouseMoveEvent(QMouseEvent *) {}
void MainWindow::resizeEvent(QResizeEvent *event) { QMainWindow::resizeEvent(event); }
