#include "ui_managment/ui_setup/signals_setup.h"

// Skeleton: the wiring comes next.
void setup_signals(MainWindow &) {}
