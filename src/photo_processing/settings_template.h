#pragma once

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <nlohmann/json_fwd.hpp>

#include <memory>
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

    bool operator==(const EffectRange &) const = default;
};

struct SavingSettings
{
    QString saving_folder_path;
    int amount = 1;
    bool save_in_one_folder = false;

    bool operator==(const SavingSettings &) const = default;
};

struct HorizontalFlipSettings
{
    QString current_text = flip_never.toString();

    bool operator==(const HorizontalFlipSettings &) const = default;
};

struct GridSettings
{
    bool status = false;
    int max = 5;
    int min = 1;
    QString color = QStringLiteral("black");

    bool operator==(const GridSettings &) const = default;
};

struct WatermarkSettings
{
    bool status = false;
    QString watermark_path;
    WatermarkPlaces coordinates;
    EffectRange rotate_watermark{false, 15, -15};
    EffectRange change_watermark_opacity{false, 35, 15};
    EffectRange change_watermark_size{false, 10, -10};

    // The places compare cheaply while both records share one list, as a batch's records do.
    bool operator==(const WatermarkSettings &) const = default;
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

    bool operator==(const GeneralSettings &) const = default;
};

// Everything one batch or preview needs. The member defaults are the values a stored
// document falls back to for a key it lacks.
struct ProcessingSettings
{
    GeneralSettings general;

    bool operator==(const ProcessingSettings &) const = default;
};

// The settings file: UTF-8 JSON, members in declaration order, four-space indentation,
// CRLF line ends and no line break after the final brace.
QByteArray settings_file_bytes(const ProcessingSettings &settings);

// Replaces `filename` with the record, writing the bytes as they are produced, at most 1 MiB at a
// time; a file that holds exactly these bytes already is not written at all, and the start the
// record shares with the old file is copied from it into the new one. The previous file stays
// whole when the write fails part-way, except where the folder refuses new files and the file is
// rewritten in place. Something at `filename` that is not a regular file once links are
// followed (a folder, a FIFO, a device) is never read, written or replaced. On failure `error`
// receives the reason, in Russian for the usual causes (no permission, not a regular file, no such
// file or folder, no space left, a read-only file system, a file too large) and as the system
// words it for any other.
//
// `known` is what the caller knows of the file: nothing, or that it holds this record's own bytes
// through the end of the places list (the file a save of a record equal in every member up to the
// places left, untouched since). That part is then neither laid out nor read, only copied.
enum class KnownFile { nothing, same_through_places };
[[nodiscard]] bool write_settings_file(const ProcessingSettings &settings,
                                       const QString &filename = QStringLiteral("settings"),
                                       QString *error = nullptr, KnownFile known = KnownFile::nothing);

// A settings file as read at start. Its places list is read straight into points, because as a
// JSON tree two million places take hundreds of megabytes; `document` holds the rest of the file.
struct StoredSettings
{
    // Takes the places out of a parsed document, by the same rules as the loader's own reading.
    StoredSettings(nlohmann::ordered_json document);

    // The document without general.add_watermark.coordinates; never null. Held by pointer so that
    // this header needs only the JSON declarations; callers include <nlohmann/json.hpp> to read it.
    std::shared_ptr<const nlohmann::ordered_json> document;
    // That member as places: none when it is missing or the empty text, nothing when it is
    // something else than a list of [x, y] integer pairs.
    std::optional<WatermarkPlaces> places;
};

// The settings stored in `filename`, or nothing when the file is missing or unreadable (one line
// on standard output says why). The document's shape is not checked.
std::optional<StoredSettings> load_settings_from_file(const QString &filename = QStringLiteral("settings"));

// Gives the memory freed since the last call back to the system where the C library keeps it.
void release_freed_memory();
