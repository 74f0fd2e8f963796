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

} // namespace

bool write_settings_file_if_changed(const ProcessingSettings &settings, const QString &filename, QString *error)
{
    const std::filesystem::path path = QFileInfo(filename).filesystemAbsoluteFilePath();
    std::optional<LastWrite> &last = last_write();
    if (last && last->path == path && last->stamp == stamp_of(path) && last->settings == settings)
        return true;

    last.reset();
    if (!write_settings_file(settings, filename, error))
        return false;
    if (const std::optional<FileStamp> stamp = stamp_of(path))
        last = LastWrite{path, settings, *stamp};
    return true;
}
