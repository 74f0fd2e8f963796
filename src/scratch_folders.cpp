#include "scratch_folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <cerrno>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool is_link(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

QString system_cause(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

std::filesystem::path native_path(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString failure_text(const QString &folder, const QString &cause)
{
    return QStringLiteral("Не удаётся создать временную папку %1: %2").arg(QDir::toNativeSeparators(folder), cause);
}

#ifndef Q_OS_WIN

QString errno_cause(int error)
{
    return system_cause(std::error_code(error, std::generic_category()));
}

// A folder's handle, opened without following a link: every later step goes through it, so a
// folder swapped for a link after the check cannot redirect them.
class FolderHandle
{
public:
    // At `dir` (a handle, or AT_FDCWD for a path of its own).
    FolderHandle(int dir, const char *name)
        : _fd(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)), _error(_fd < 0 ? errno : 0)
    {
    }
    explicit FolderHandle(const QString &path)
        : FolderHandle(AT_FDCWD, QFile::encodeName(QDir::cleanPath(path)).constData())
    {
    }
    ~FolderHandle()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int fd() const { return _fd; }
    bool is_open() const { return _fd >= 0; }
    // Why it could not be opened: ELOOP for a link, ENOTDIR for something else, ENOENT for nothing.
    int error() const { return _error; }

    // The names of its entries, "." and ".." left out; read whole before anything is removed.
    std::optional<std::vector<QByteArray>> entry_names() const
    {
        const int listing_fd = ::fcntl(_fd, F_DUPFD_CLOEXEC, 0);
        DIR *listing = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
        if (!listing) {
            if (listing_fd >= 0)
                ::close(listing_fd);
            return std::nullopt;
        }
        ::rewinddir(listing);
        std::vector<QByteArray> names;
        while (const dirent *entry = ::readdir(listing)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(listing);
        return names;
    }

private:
    int _fd;
    int _error;
};

// Removes what the open folder holds but `kept`: a link or a file at once, a folder through a
// handle of its own. What cannot be removed stays.
void remove_entries(const FolderHandle &folder, const QByteArray &kept)
{
    const std::optional<std::vector<QByteArray>> names = folder.entry_names();
    if (!names)
        return;
    for (const QByteArray &name : *names) {
        if (name == kept)
            continue;
        // Linux answers EISDIR for a folder, POSIX allows EPERM.
        if (::unlinkat(folder.fd(), name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        const FolderHandle inner(folder.fd(), name.constData());
        if (!inner.is_open()) {
            // Swapped for a link since it was tried: that goes as a link.
            ::unlinkat(folder.fd(), name.constData(), 0);
            continue;
        }
        remove_entries(inner, {});
        ::unlinkat(folder.fd(), name.constData(), AT_REMOVEDIR);
    }
}

#endif

} // namespace

bool is_real_folder(const QString &path)
{
    const QFileInfo info(path);
    return !is_link(info) && info.isDir();
}

bool usable_scratch_path(const QString &path, QString *cause)
{
    const QFileInfo info(path);
    if (is_link(info)) {
        *cause = QStringLiteral("на её месте ссылка");
        return false;
    }
    if (!info.exists())
        return true;
    if (!info.isDir()) {
        *cause = QStringLiteral("на её месте файл");
        return false;
    }
    if (!info.isWritable()) {
        *cause = QStringLiteral("нет права на запись в неё");
        return false;
    }
    return true;
}

bool make_folder(const QString &path, QString *cause)
{
    std::error_code error;
    std::filesystem::create_directories(native_path(path), error);
    if (error)
        *cause = system_cause(error);
    return !error;
}

bool make_scratch_folder(const QString &path, QString *cause)
{
    if (!make_folder(path, cause))
        return false;
    if (!usable_scratch_path(path, cause))
        return false;
    if (!QFileInfo(path).isDir()) {
        *cause = system_cause(std::make_error_code(std::errc::no_such_file_or_directory));
        return false;
    }
    return true;
}

#ifndef Q_OS_WIN

void remove_scratch_tree(const QString &folder, const QString &kept)
{
    if (folder.isEmpty())
        return;
    {
        const FolderHandle handle(folder);
        if (!handle.is_open())
            return;
        remove_entries(handle, QFile::encodeName(kept));
    }
    // Never follows a link either: a folder swapped for one since is left alone.
    ::rmdir(QFile::encodeName(QDir::cleanPath(folder)).constData());
}

ScratchEmptying empty_scratch_folder(const QString &folder, QString *error)
{
    const FolderHandle handle(folder);
    if (!handle.is_open()) {
        switch (handle.error()) {
        case ENOENT:
            return ScratchEmptying::Missing;
        case ELOOP:
        case ENOTDIR:
            return ScratchEmptying::NotAFolder;
        default:
            *error = folder + QStringLiteral(": ") + errno_cause(handle.error());
            return ScratchEmptying::Failed;
        }
    }
    const std::optional<std::vector<QByteArray>> names = handle.entry_names();
    if (!names) {
        *error = folder + QStringLiteral(": ") + errno_cause(errno);
        return ScratchEmptying::Failed;
    }
    for (const QByteArray &name : *names) {
        if (::unlinkat(handle.fd(), name.constData(), 0) != 0) {
            *error = QDir(folder).filePath(QFile::decodeName(name)) + QStringLiteral(": ") + errno_cause(errno);
            return ScratchEmptying::Failed;
        }
    }
    return ScratchEmptying::Emptied;
}

#else

namespace {

void remove_entry(const QFileInfo &entry)
{
    const QString path = entry.filePath();
    if (is_link(entry)) {
        // Windows keeps a link to a folder as a folder entry of its own.
        if (!QFile::remove(path))
            QDir().rmdir(path);
    } else if (entry.isDir()) {
        remove_scratch_tree(path);
    } else if (!QFile::remove(path)) {
        // A read-only file: Windows refuses to remove it as it stands.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteUser);
        QFile::remove(path);
    }
}

} // namespace

void remove_scratch_tree(const QString &folder, const QString &kept)
{
    if (folder.isEmpty() || !is_real_folder(folder))
        return;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        if (kept.isEmpty() || entry.fileName() != kept)
            remove_entry(entry);
    }
    QDir().rmdir(folder);
}

ScratchEmptying empty_scratch_folder(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (is_link(info) || (info.exists() && !info.isDir()))
        return ScratchEmptying::NotAFolder;
    if (!info.exists())
        return ScratchEmptying::Missing;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        QFile file(dir.filePath(entry));
        if (!file.remove()) {
            *error = file.fileName() + QStringLiteral(": ") + file.errorString();
            return ScratchEmptying::Failed;
        }
    }
    return ScratchEmptying::Emptied;
}

#endif

ScratchFolderError::ScratchFolderError(const QString &folder, const QString &cause)
    : std::runtime_error(failure_text(folder, cause).toStdString()), _message(QString::fromStdString(what()))
{
}
