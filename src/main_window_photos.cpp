#include "main_window.h"

// Skeleton: the current photo, the choosers and the watermark editor come next.
void MainWindow::set_current_photo(const QString &) {}
void MainWindow::load_photo_from_list(QListWidgetItem *) {}
void MainWindow::keyPressEvent(QKeyEvent *event) { QMainWindow::keyPressEvent(event); }
void MainWindow::open_folder_dialog() {}
void MainWindow::open_watermark_file_dialog() {}
void MainWindow::show_watermark_popup() {}
void MainWindow::handle_coordinates(const WatermarkPlaces &) {}
