#pragma once

class MainWindow;

// Wires the form's buttons and the photo list's double click to their operations, once.
void setup_signals(MainWindow &main_window);
