#include "photo_processing/settings_file_cache.h"

#include <QtCore/QFileInfo>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <system_error>

namespace {

// What tells the file a save left from one put in its place: a copy that keeps the size and the
// modification time (cp -p, rsync, an archive) still has another inode or a later status change,
// which no copy tool can set.
struct FileStamp
{
#ifdef Q_OS_WIN
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
#else
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
#endif

    bool operator==(const FileStamp &other) const
    {
#ifdef Q_OS_WIN
        return size == other.size && modified == other.modified;
#else
        const auto same_time = [](const timespec &a, const timespec &b) {
            return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
        };
        return device == other.device && inode == other.inode && size == other.size
               && same_time(modified, other.modified) && same_time(changed, other.changed);
#endif
    }
};

std::optional<FileStamp> stamp_of(const std::filesystem::path &path)
{
    FileStamp stamp;
#ifdef Q_OS_WIN
    std::error_code error;
    stamp.size = std::filesystem::file_size(path, error);
    if (error)
        return std::nullopt;
    stamp.modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
#else
    // Links followed, as the save writes through them.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    stamp.device = info.st_dev;
    stamp.inode = info.st_ino;
    stamp.size = info.st_size;
    stamp.modified = info.st_mtim;
    stamp.changed = info.st_ctim;
#endif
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

// Every member laid out before the end of the places list is the same in both.
bool same_through_places(const GeneralSettings &a, const GeneralSettings &b)
{
    return a.saving == b.saving && a.brightness == b.brightness && a.contrast == b.contrast && a.sharpness == b.sharpness
           && a.horizontal_flip == b.horizontal_flip && a.add_grid == b.add_grid && a.add_noise == b.add_noise
           && a.add_watermark.status == b.add_watermark.status
           && a.add_watermark.watermark_path == b.add_watermark.watermark_path
           && a.add_watermark.coordinates == b.add_watermark.coordinates;
}

} // namespace

bool write_settings_file_if_changed(const ProcessingSettings &settings, const QString &filename, QString *error)
{
    const std::filesystem::path path = QFileInfo(filename).filesystemAbsoluteFilePath();
    std::optional<LastWrite> &last = last_write();
    KnownFile known = KnownFile::nothing;
    if (last && last->path == path && last->stamp == stamp_of(path)) {
        if (last->settings == settings)
            return true;
        // A change after the places (a range of the watermark) leaves the file's long start as
        // it is: copied, not read and compared again.
        if (same_through_places(last->settings.general, settings.general))
            known = KnownFile::same_through_places;
    }

    last.reset();
    if (!write_settings_file(settings, filename, error, known))
        return false;
    if (const std::optional<FileStamp> stamp = stamp_of(path))
        last = LastWrite{path, settings, *stamp};
    return true;
}
