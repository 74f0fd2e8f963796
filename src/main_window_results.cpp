#include "main_window.h"

// Skeleton: the results table comes next.
void MainWindow::add_row_to_table(const QString &, const QString &, const ChosenValues &) {}
void MainWindow::show_table_with_resize() {}
