#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// Pixel positions (x, y) of the photo they were painted on; each copy's watermark is centred
// on one of them.
using WatermarkPlaces = QList<QPoint>;

// Item texts of the mirror control, stored as they stand.
inline constexpr QStringView flip_never = u"Нет";
inline constexpr QStringView flip_random = u"Случайно";
inline constexpr QStringView flip_always = u"Всегда";

// One effect that is on or off, with the range its strength is drawn from. `min` is not
// required to be below `max`: a reversed pair is carried as it is.
struct EffectRange
{
    bool status = false;
    int max = 0;
    int min = 0;
};

struct SavingSettings
{
    QString saving_folder_path;
    int amount = 1;
    bool save_in_one_folder = false;
};

struct HorizontalFlipSettings
{
    QString current_text = flip_never.toString();
};

struct GridSettings
{
    bool status = false;
    int max = 5;
    int min = 1;
    QString color = QStringLiteral("black");
};

struct WatermarkSettings
{
    bool status = false;
    QString watermark_path;
    WatermarkPlaces coordinates;
    EffectRange rotate_watermark{false, 15, -15};
    EffectRange change_watermark_opacity{false, 35, 15};
    EffectRange change_watermark_size{false, 10, -10};
};

struct GeneralSettings
{
    SavingSettings saving;
    EffectRange brightness{true, 10, -10};
    EffectRange contrast{true, 10, -10};
    EffectRange sharpness{true, 10, -10};
    HorizontalFlipSettings horizontal_flip;
    GridSettings add_grid;
    EffectRange add_noise{false, 5, 1};
    WatermarkSettings add_watermark;
};

// Everything one batch or preview needs. The member defaults are the values a stored
// document falls back to for a key it lacks.
struct ProcessingSettings
{
    GeneralSettings general;
};

// The settings file: UTF-8 JSON, members in declaration order, four-space indentation,
// CRLF line ends and no line break after the final brace.
QByteArray settings_file_bytes(const ProcessingSettings &settings);

// Replaces `filename` with the record. The previous file stays whole when the write fails
// part-way, except where the folder refuses new files and the file is rewritten in place;
// `error` then receives the reason.
[[nodiscard]] bool write_settings_file(const ProcessingSettings &settings,
                                       const QString &filename = QStringLiteral("settings"),
                                       QString *error = nullptr);

// The document stored in `filename`, or nothing when the file is missing or unreadable (one
// line on standard output says why). Its shape is not checked. Callers include
// <nlohmann/json.hpp> to read it.
std::optional<nlohmann::ordered_json> load_settings_from_file(const QString &filename = QStringLiteral("settings"));
