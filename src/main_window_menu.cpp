#include "main_window.h"

// Skeleton: the header menu and links come next.
void MainWindow::show_header_menu() {}
void MainWindow::show_about_app_dialog() {}
void MainWindow::open_website_support_url() {}
void MainWindow::open_website_VQE_url() {}
