#include "photo_processing/settings_exchange.h"

#include <nlohmann/json.hpp>

// Skeleton: the exchange with the form comes next.
std::optional<ProcessingSettings> get_current_settings(const Ui_MainWindow &, const WatermarkPlaces &, QString *)
{
    return std::nullopt;
}

void apply_settings_to_ui(Ui_MainWindow &, WatermarkPlaces &, const std::optional<nlohmann::ordered_json> &) {}
