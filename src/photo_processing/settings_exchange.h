#pragma once

#include "photo_processing/settings_template.h"

#include <optional>

class QString;
class Ui_MainWindow;

// A new record from the form's settings controls and the painted places; draws nothing and
// changes no control. The record is also written to the settings file; when that fails nothing is
// returned and `error` receives the reason.
std::optional<ProcessingSettings> get_current_settings(const Ui_MainWindow &ui, const WatermarkPlaces &coordinates,
                                                       QString *error = nullptr);

// Puts stored settings back into the controls, each key with its own fallback; no document,
// or an empty one, changes nothing.
void apply_settings_to_ui(Ui_MainWindow &ui, WatermarkPlaces &coordinates, const std::optional<StoredSettings> &stored);
