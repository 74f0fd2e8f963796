#include "main_window.h"

// Skeleton: the batch controller comes next.
void MainWindow::toggle_batch_uniqueization() {}
void MainWindow::start_batch_uniqueization() {}
void MainWindow::process_next_file() {}
void MainWindow::cancel_batch_processing() {}
void MainWindow::on_worker_finished(int, const QString &) {}
void MainWindow::finalize_batch_uniqueization() {}
