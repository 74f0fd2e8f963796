#include "photo_processing/settings_file_cache.h"

#include <QtCore/QFileInfo>

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

struct FileStamp
{
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;

    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> stamp_of(const std::filesystem::path &path)
{
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    return stamp;
}

struct LastWrite
{
    std::filesystem::path path;
    ProcessingSettings settings;
    FileStamp stamp;
};

std::optional<LastWrite> &last_write()
{
    static std::optional<LastWrite> last;
    return last;
}

bool same_range(const EffectRange &a, const EffectRange &b)
{
    return a.status == b.status && a.max == b.max && a.min == b.min;
}

} // namespace

bool same_settings(const ProcessingSettings &a, const ProcessingSettings &b)
{
    const GeneralSettings &x = a.general;
    const GeneralSettings &y = b.general;
    const WatermarkSettings &wx = x.add_watermark;
    const WatermarkSettings &wy = y.add_watermark;
    return x.saving.saving_folder_path == y.saving.saving_folder_path && x.saving.amount == y.saving.amount
        && x.saving.save_in_one_folder == y.saving.save_in_one_folder && same_range(x.brightness, y.brightness)
        && same_range(x.contrast, y.contrast) && same_range(x.sharpness, y.sharpness)
        && x.horizontal_flip.current_text == y.horizontal_flip.current_text
        && x.add_grid.status == y.add_grid.status && x.add_grid.max == y.add_grid.max
        && x.add_grid.min == y.add_grid.min && x.add_grid.color == y.add_grid.color
        && same_range(x.add_noise, y.add_noise) && wx.status == wy.status && wx.watermark_path == wy.watermark_path
        && same_range(wx.rotate_watermark, wy.rotate_watermark)
        && same_range(wx.change_watermark_opacity, wy.change_watermark_opacity)
        && same_range(wx.change_watermark_size, wy.change_watermark_size) && wx.coordinates == wy.coordinates;
}

bool write_settings_file_if_changed(const ProcessingSettings &settings, const QString &filename, QString *error)
{
    const std::filesystem::path path = QFileInfo(filename).filesystemAbsoluteFilePath();
    std::optional<LastWrite> &last = last_write();
    if (last && last->path == path && last->stamp == stamp_of(path) && same_settings(last->settings, settings))
        return true;

    last.reset();
    if (!write_settings_file(settings, filename, error))
        return false;
    if (const std::optional<FileStamp> stamp = stamp_of(path))
        last = LastWrite{path, settings, *stamp};
    return true;
}
