#include "scratch_folders.h"

#include "system_cause.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <filesystem>
#include <system_error>
#include <utility>

#ifdef Q_OS_WIN
#include <QtCore/QLockFile>
#include <chrono>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#else
#include <cerrno>
#include <cstdio>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QString PHOTOS = QStringLiteral("temp_photos");
const QString THUMBNAILS = QStringLiteral("temp_thumbnails");
// An instance folder's name while it is made: the sweep of ended instances' folders looks at
// both, but a folder of either name whose lock is held is never touched.
const QString INSTANCE_PREFIX = QStringLiteral("scratch-");
const QString NEW_INSTANCE_PREFIX = QStringLiteral(".new-scratch-");

bool is_link(const QFileInfo &info)
{
    return info.isSymLink() || info.isJunction();
}

QString error_code_cause(const std::error_code &error)
{
    return cause_text(error.value(), QString::fromLocal8Bit(error.message()), CauseUse::Writing);
}

std::filesystem::path native_path(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// True when `path` may become a scratch folder: nothing is there yet, or a real folder we may
// write into is; otherwise `cause` says why not.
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

// Creates `path` with its missing parents.
bool make_folder(const QString &path, ScratchFailure *failure)
{
    std::error_code error;
    std::filesystem::create_directories(native_path(path), error);
    if (error)
        *failure = {path, error_code_cause(error)};
    return !error;
}

QString busy_text()
{
    return QStringLiteral("её использует другой экземпляр программы");
}

} // namespace

#ifndef Q_OS_WIN

namespace {

// A random tail for a folder or file name of ours.
QString random_tail()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString tail;
    for (int i = 0; i < 8; ++i)
        tail += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return tail;
}

QString lock_unusable_text()
{
    return QStringLiteral("файл блокировки %1 в ней не обычный файл").arg(QLatin1String(SCRATCH_LOCK_NAME));
}

QString errno_cause(int error)
{
    return cause_text(error, QString::fromLocal8Bit(std::generic_category().message(error)), CauseUse::Writing);
}

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

class Fd
{
public:
    Fd() = default;
    explicit Fd(int fd) : _fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd &&other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        if (this != &other) {
            reset();
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }

    int get() const { return _fd; }
    bool is_open() const { return _fd >= 0; }
    void reset()
    {
        if (_fd >= 0)
            ::close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
};

struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity &) const = default;
};

std::optional<Identity> identity_of(int fd)
{
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return Identity{status.st_dev, status.st_ino};
}

// What the name in `dir` is now, a link not followed.
std::optional<Identity> identity_at(int dir, const QByteArray &name, mode_t *type = nullptr)
{
    struct stat status;
    if (::fstatat(dir, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    if (type)
        *type = status.st_mode & S_IFMT;
    return Identity{status.st_dev, status.st_ino};
}

// A folder held open: the path it was found at, its handle and who it is.
struct HeldFolder
{
    QString path;
    QByteArray name;   // in its parent; empty for the base folder
    Fd fd;
    Identity identity;
};

// `folder` with the handle `fd` just opened, or no value with the reason in `error`.
std::optional<HeldFolder> held_by(HeldFolder folder, int fd, int *error)
{
    folder.fd = Fd(fd);
    const std::optional<Identity> identity = folder.fd.is_open() ? identity_of(fd) : std::nullopt;
    if (!identity) {
        *error = errno;
        return std::nullopt;
    }
    folder.identity = *identity;
    return folder;
}

// The folder `name` in `parent`, opened without following a link. Linux answers ENOTDIR for a
// link as for a file (O_DIRECTORY is tested first), ENOENT for nothing.
std::optional<HeldFolder> open_child(const HeldFolder &parent, const QString &name, int *error)
{
    const QByteArray native = encoded(name);
    return held_by({QDir(parent.path).filePath(name), native, Fd(), {}},
                   ::openat(parent.fd.get(), native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), error);
}

std::optional<HeldFolder> make_child(const HeldFolder &parent, const QString &name, int *error)
{
    if (::mkdirat(parent.fd.get(), encoded(name).constData(), 0777) != 0 && errno != EEXIST) {
        *error = errno;
        return std::nullopt;
    }
    return open_child(parent, name, error);
}

// A base folder, links on its path followed: the program's folder or the per-user cache are the
// user's to place. Only what lies below it is the program's own.
std::optional<HeldFolder> open_base(const QString &path, int *error)
{
    const QString clean = QDir::cleanPath(path);
    return held_by({clean, {}, Fd(), {}}, ::open(encoded(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), error);
}

// The names of a folder's entries, "." and ".." left out; read whole before anything is removed.
std::optional<std::vector<QByteArray>> entry_names(int dir)
{
    const int listing_fd = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = listing_fd >= 0 ? ::fdopendir(listing_fd) : nullptr;
    if (!listing) {
        const int error = errno;
        if (listing_fd >= 0)
            ::close(listing_fd);
        errno = error;
        return std::nullopt;
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(listing);
    return names;
}

// Removes what the open folder holds but `kept`: a link or a file at once, a folder through a
// handle of its own. What cannot be removed stays.
void remove_entries(int dir, const QByteArray &kept = {})
{
    const std::optional<std::vector<QByteArray>> names = entry_names(dir);
    if (!names)
        return;
    for (const QByteArray &name : *names) {
        if (name == kept)
            continue;
        // Linux answers EISDIR for a folder, POSIX allows EPERM.
        if (::unlinkat(dir, name.constData(), 0) == 0 || (errno != EISDIR && errno != EPERM))
            continue;
        const Fd inner(::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner.is_open()) {
            // Swapped for a link since it was tried: that goes as a link.
            ::unlinkat(dir, name.constData(), 0);
            continue;
        }
        remove_entries(inner.get());
        ::unlinkat(dir, name.constData(), AT_REMOVEDIR);
    }
}

// Removes the folder's own entry from `parent`, but only while that entry is still this folder.
void remove_folder_entry(int parent, const HeldFolder &folder)
{
    mode_t type = 0;
    if (identity_at(parent, folder.name, &type) == folder.identity && type == S_IFDIR)
        ::unlinkat(parent, folder.name.constData(), AT_REMOVEDIR);
}

enum class Locking { Taken, Busy, Unusable };

// Takes the lock in the open folder. Its content is never read: only a regular file is opened,
// and the kernel drops its lock when the owner ends, however it ends.
Locking take_lock(int dir, Fd *lock, int *error)
{
    const QByteArray name(SCRATCH_LOCK_NAME);
    for (int attempt = 0; attempt < 8; ++attempt) {
        mode_t type = 0;
        if (identity_at(dir, name, &type) && type != S_IFREG) {
            *error = 0;
            return Locking::Unusable;
        }
        Fd file(::openat(dir, name.constData(), O_CREAT | O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
        if (!file.is_open()) {
            // A link or something else put there since it was looked at.
            *error = errno == ELOOP || errno == EISDIR || errno == ENXIO ? 0 : errno;
            return Locking::Unusable;
        }
        struct stat status;
        if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            *error = 0;
            return Locking::Unusable;
        }
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR)
                return Locking::Busy;
            *error = errno;
            return Locking::Unusable;
        }
        // Its last owner may have removed the file between our open and our lock: a lock on a
        // file that no longer carries the name guards nothing.
        if (identity_at(dir, name) == Identity{status.st_dev, status.st_ino}) {
            *lock = std::move(file);
            return Locking::Taken;
        }
    }
    return Locking::Busy;
}

QString lock_cause(int error)
{
    return error == 0 ? lock_unusable_text() : errno_cause(error);
}

} // namespace

struct ScratchFolders::Held
{
    HeldFolder base;                      // the program's folder, or the per-user cache
    std::optional<HeldFolder> instance;   // this instance's own folder in the cache
    HeldFolder photos;
    HeldFolder thumbnails;
    Fd lock;                              // in the instance's folder, else in temp_thumbnails

    const HeldFolder &parent() const { return instance ? *instance : base; }
};

ScratchFolders::ScratchFolders() = default;
ScratchFolders::~ScratchFolders() = default;

bool ScratchFolders::held() const
{
    return bool(_held);
}

QString ScratchFolders::photos_path() const
{
    return _held ? _held->photos.path : QString();
}

QString ScratchFolders::thumbnails_path() const
{
    return _held ? _held->thumbnails.path : QString();
}

ScratchTaking ScratchFolders::take_shared(const QString &base_path, ScratchFailure *failure)
{
    const QDir dir(base_path);
    // Both are looked at before either is made, so that none is made beside a link.
    for (const QString &name : {PHOTOS, THUMBNAILS}) {
        QString cause;
        if (!usable_scratch_path(dir.filePath(name), &cause)) {
            *failure = {dir.filePath(name), cause};
            return ScratchTaking::Unusable;
        }
    }
    if (!make_folder(base_path, failure))
        return ScratchTaking::Unusable;
    int error = 0;
    std::optional<HeldFolder> base = open_base(base_path, &error);
    if (!base) {
        *failure = {base_path, errno_cause(error)};
        return ScratchTaking::Unusable;
    }
    auto held = std::make_unique<Held>();
    held->base = std::move(*base);
    // temp_photos is made first, and again once the lock is ours: an instance closing meanwhile
    // removes it before it lets the lock go.
    const bool made_photos = ::mkdirat(held->base.fd.get(), encoded(PHOTOS).constData(), 0777) == 0;
    if (!made_photos && errno != EEXIST) {
        *failure = {dir.filePath(PHOTOS), errno_cause(errno)};
        return ScratchTaking::Unusable;
    }
    std::optional<HeldFolder> thumbnails = make_child(held->base, THUMBNAILS, &error);
    if (!thumbnails) {
        *failure = {dir.filePath(THUMBNAILS), errno_cause(error)};
        return ScratchTaking::Unusable;
    }
    held->thumbnails = std::move(*thumbnails);
    switch (take_lock(held->thumbnails.fd.get(), &held->lock, &error)) {
    case Locking::Taken:
        break;
    case Locking::Busy:
        *failure = {dir.filePath(PHOTOS), busy_text()};
        return ScratchTaking::Busy;
    case Locking::Unusable:
        *failure = {held->thumbnails.path, lock_cause(error)};
        // Made for nothing: not left beside folders that cannot serve.
        if (made_photos)
            ::unlinkat(held->base.fd.get(), encoded(PHOTOS).constData(), AT_REMOVEDIR);
        return ScratchTaking::Unusable;
    }
    std::optional<HeldFolder> photos = make_child(held->base, PHOTOS, &error);
    if (!photos) {
        *failure = {dir.filePath(PHOTOS), errno_cause(error)};
        return ScratchTaking::Unusable;
    }
    held->photos = std::move(*photos);
    _held = std::move(held);
    return ScratchTaking::Taken;
}

bool ScratchFolders::take_instance(const QString &cache, ScratchFailure *failure)
{
    if (!make_folder(cache, failure))
        return false;
    int error = 0;
    std::optional<HeldFolder> base = open_base(cache, &error);
    if (!base) {
        *failure = {cache, errno_cause(error)};
        return false;
    }
    const QString pid = QString::number(QCoreApplication::applicationPid());
    *failure = {cache, QStringLiteral("не удаётся выбрать для неё свободное имя")};
    // A start sweeping meanwhile may take a new folder's lock before we do: we try another.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString tail = random_tail();
        const QString name = NEW_INSTANCE_PREFIX + pid + QLatin1Char('-') + tail;
        if (::mkdirat(base->fd.get(), encoded(name).constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            *failure = {cache, errno_cause(errno)};
            return false;
        }
        std::optional<HeldFolder> instance = open_child(*base, name, &error);
        if (!instance) {
            *failure = {QDir(cache).filePath(name), errno_cause(error)};
            continue;
        }
        auto held = std::make_unique<Held>();
        if (take_lock(instance->fd.get(), &held->lock, &error) != Locking::Taken) {
            // Taken, and perhaps removed, by such a sweep.
            *failure = {instance->path, QStringLiteral("её заняла другая запускаемая копия программы")};
            remove_entries(instance->fd.get());
            remove_folder_entry(base->fd.get(), *instance);
            continue;
        }
        const QString final_name = INSTANCE_PREFIX + pid + QLatin1Char('-') + tail;
        if (::renameat2(base->fd.get(), instance->name.constData(), base->fd.get(), encoded(final_name).constData(),
                        RENAME_NOREPLACE)
            != 0) {
            const int rename_error = errno;
            remove_entries(instance->fd.get());
            remove_folder_entry(base->fd.get(), *instance);
            if (rename_error == EEXIST)
                continue;
            *failure = {cache, errno_cause(rename_error)};
            return false;
        }
        instance->path = QDir(cache).filePath(final_name);
        instance->name = encoded(final_name);
        held->base = std::move(*base);
        held->instance = std::move(*instance);
        std::optional<HeldFolder> photos = make_child(*held->instance, PHOTOS, &error);
        std::optional<HeldFolder> thumbnails = photos ? make_child(*held->instance, THUMBNAILS, &error) : std::nullopt;
        if (!thumbnails) {
            *failure = {QDir(held->instance->path).filePath(photos ? THUMBNAILS : PHOTOS), errno_cause(error)};
            remove_entries(held->instance->fd.get());
            remove_folder_entry(held->base.fd.get(), *held->instance);
            return false;
        }
        held->photos = std::move(*photos);
        held->thumbnails = std::move(*thumbnails);
        _held = std::move(held);
        return true;
    }
    return false;
}

bool ScratchFolders::photos_in_place()
{
    if (!_held)
        return false;
    int error = 0;
    const std::optional<HeldFolder> base = open_base(_held->base.path, &error);
    if (!base || base->identity != _held->base.identity)
        return false;
    const HeldFolder *parent = &*base;
    std::optional<HeldFolder> instance;
    if (_held->instance) {
        instance = open_child(*base, QFile::decodeName(_held->instance->name), &error);
        if (!instance || instance->identity != _held->instance->identity)
            return false;
        parent = &*instance;
    }
    std::optional<HeldFolder> photos = open_child(*parent, PHOTOS, &error);
    if (!photos && error == ENOENT) {
        // Removed by someone: made again where it was.
        photos = make_child(_held->parent(), PHOTOS, &error);
        if (!photos)
            return false;
        _held->photos = std::move(*photos);
        return true;
    }
    return photos && photos->identity == _held->photos.identity;
}

ScratchEmptying ScratchFolders::empty_photos(QString *error) const
{
    if (!_held) {
        *error = QStringLiteral("no scratch folder");
        return ScratchEmptying::Failed;
    }
    const HeldFolder &photos = _held->photos;
    const std::optional<std::vector<QByteArray>> names = entry_names(photos.fd.get());
    if (!names) {
        *error = photos.path + QStringLiteral(": ") + QString::fromLocal8Bit(std::generic_category().message(errno));
        return ScratchEmptying::Failed;
    }
    for (const QByteArray &name : *names) {
        if (::unlinkat(photos.fd.get(), name.constData(), 0) != 0) {
            *error = QDir(photos.path).filePath(QFile::decodeName(name)) + QStringLiteral(": ")
                   + QString::fromLocal8Bit(std::generic_category().message(errno));
            return ScratchEmptying::Failed;
        }
    }
    return ScratchEmptying::Emptied;
}

std::optional<QString> ScratchFolders::new_photos_file(const QString &suffix, QString *error) const
{
    if (!_held) {
        *error = QStringLiteral("no scratch folder");
        return std::nullopt;
    }
    const HeldFolder &photos = _held->photos;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString name = QStringLiteral("preview_") + random_tail() + suffix;
        const int fd = ::openat(photos.fd.get(), encoded(name).constData(),
                                O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return QDir(photos.path).filePath(name);
        }
        if (errno != EEXIST) {
            *error = QDir(photos.path).filePath(name) + QStringLiteral(": ")
                   + QString::fromLocal8Bit(std::generic_category().message(errno));
            return std::nullopt;
        }
    }
    *error = photos.path + QStringLiteral(": no free file name");
    return std::nullopt;
}

void ScratchFolders::remove()
{
    if (!_held)
        return;
    const std::unique_ptr<Held> held = std::move(_held);
    const int parent = held->parent().fd.get();
    remove_entries(held->photos.fd.get());
    remove_folder_entry(parent, held->photos);
    if (held->instance) {
        remove_entries(held->thumbnails.fd.get());
        remove_folder_entry(parent, held->thumbnails);
        // The lock goes with its folder, while it is still held.
        remove_entries(held->instance->fd.get());
        remove_folder_entry(held->base.fd.get(), *held->instance);
        return;
    }
    // The lock's folder goes last; the lock is removed before it is given up, so that no start
    // takes a lock on a file about to go.
    const QByteArray lock_name(SCRATCH_LOCK_NAME);
    remove_entries(held->thumbnails.fd.get(), lock_name);
    if (identity_at(held->thumbnails.fd.get(), lock_name) == identity_of(held->lock.get()))
        ::unlinkat(held->thumbnails.fd.get(), lock_name.constData(), 0);
    held->lock.reset();
    // Empty by now, unless an instance that has just started holds it already.
    remove_folder_entry(held->base.fd.get(), held->thumbnails);
}

void remove_ended_instances_folders(const QString &cache)
{
    int error = 0;
    const std::optional<HeldFolder> base = open_base(cache, &error);
    if (!base)
        return;
    const std::optional<std::vector<QByteArray>> names = entry_names(base->fd.get());
    if (!names)
        return;
    for (const QByteArray &name : *names) {
        if (!name.startsWith(INSTANCE_PREFIX.toLatin1()) && !name.startsWith(NEW_INSTANCE_PREFIX.toLatin1()))
            continue;
        // A link there is someone else's folder.
        const std::optional<HeldFolder> folder = open_child(*base, QFile::decodeName(name), &error);
        if (!folder)
            continue;
        Fd lock;
        if (take_lock(folder->fd.get(), &lock, &error) != Locking::Taken)
            continue;
        remove_entries(folder->fd.get());
        remove_folder_entry(base->fd.get(), *folder);
    }
}

#else

// Windows keeps its folders by path: a folder cannot be removed or renamed there while a handle
// holds it, and a link in a scratch folder's place is looked at before each use.

namespace {

bool is_real_folder(const QString &path)
{
    const QFileInfo info(path);
    return !is_link(info) && info.isDir();
}

bool make_scratch_folder(const QString &path, ScratchFailure *failure)
{
    if (!make_folder(path, failure))
        return false;
    QString cause;
    if (!usable_scratch_path(path, &cause)) {
        *failure = {path, cause};
        return false;
    }
    return true;
}

void remove_scratch_tree(const QString &folder, const QString &kept = {});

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

std::unique_ptr<QLockFile> lock_in(const QString &folder)
{
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(SCRATCH_LOCK_NAME)));
    lock->setStaleLockTime(std::chrono::milliseconds(0));
    return lock;
}

} // namespace

struct ScratchFolders::Held
{
    QString photos;
    QString thumbnails;
    QString instance;
    std::unique_ptr<QLockFile> lock;
};

ScratchFolders::ScratchFolders() = default;
ScratchFolders::~ScratchFolders() = default;

bool ScratchFolders::held() const
{
    return bool(_held);
}

QString ScratchFolders::photos_path() const
{
    return _held ? _held->photos : QString();
}

QString ScratchFolders::thumbnails_path() const
{
    return _held ? _held->thumbnails : QString();
}

ScratchTaking ScratchFolders::take_shared(const QString &base, ScratchFailure *failure)
{
    const QDir dir(base);
    auto held = std::make_unique<Held>();
    held->photos = dir.filePath(PHOTOS);
    held->thumbnails = dir.filePath(THUMBNAILS);
    for (const QString &folder : {held->photos, held->thumbnails}) {
        QString cause;
        if (!usable_scratch_path(folder, &cause)) {
            *failure = {folder, cause};
            return ScratchTaking::Unusable;
        }
    }
    for (const QString &folder : {held->photos, held->thumbnails}) {
        if (!make_scratch_folder(folder, failure))
            return ScratchTaking::Unusable;
    }
    held->lock = lock_in(held->thumbnails);
    if (!held->lock->tryLock(0)) {
        *failure = {held->photos, busy_text()};
        return ScratchTaking::Busy;
    }
    _held = std::move(held);
    return ScratchTaking::Taken;
}

bool ScratchFolders::take_instance(const QString &cache, ScratchFailure *failure)
{
    if (!make_folder(cache, failure))
        return false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTemporaryDir instance(QDir(cache).filePath(
            INSTANCE_PREFIX + QString::number(QCoreApplication::applicationPid()) + QStringLiteral("-XXXXXX")));
        instance.setAutoRemove(false);
        if (!instance.isValid()) {
            *failure = {cache, instance.errorString()};
            return false;
        }
        auto held = std::make_unique<Held>();
        held->instance = instance.path();
        held->lock = lock_in(instance.path());
        if (!held->lock->tryLock(0)) {
            // A start clearing ended instances' folders came between the folder and its lock.
            *failure = {instance.path(), QStringLiteral("её заняла другая запускаемая копия программы")};
            continue;
        }
        held->photos = QDir(instance.path()).filePath(PHOTOS);
        held->thumbnails = QDir(instance.path()).filePath(THUMBNAILS);
        if (make_scratch_folder(held->photos, failure) && make_scratch_folder(held->thumbnails, failure)) {
            _held = std::move(held);
            return true;
        }
        remove_scratch_tree(instance.path(), QLatin1String(SCRATCH_LOCK_NAME));
        held->lock->unlock();
        QDir().rmdir(instance.path());
        return false;
    }
    return false;
}

bool ScratchFolders::photos_in_place()
{
    if (!_held)
        return false;
    const QFileInfo info(_held->photos);
    if (!info.exists())
        return QDir().mkpath(_held->photos);
    return is_real_folder(_held->photos);
}

ScratchEmptying ScratchFolders::empty_photos(QString *error) const
{
    const QDir dir(photos_path());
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

std::optional<QString> ScratchFolders::new_photos_file(const QString &suffix, QString *error) const
{
    QTemporaryFile file(QDir(photos_path()).filePath(QStringLiteral("preview_XXXXXX") + suffix));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = file.fileName() + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    file.close();
    return file.fileName();
}

void ScratchFolders::remove()
{
    if (!_held)
        return;
    const std::unique_ptr<Held> held = std::move(_held);
    remove_scratch_tree(held->photos);
    QString locked = held->thumbnails;
    if (!held->instance.isEmpty()) {
        remove_scratch_tree(held->thumbnails);
        locked = held->instance;
    }
    remove_scratch_tree(locked, QLatin1String(SCRATCH_LOCK_NAME));
    held->lock.reset();
    QDir().rmdir(locked);
}

void remove_ended_instances_folders(const QString &cache)
{
    const QDir dir(cache);
    const QStringList names = dir.entryList({INSTANCE_PREFIX + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString folder = dir.filePath(name);
        // A link there is someone else's folder.
        if (!is_real_folder(folder))
            continue;
        const std::unique_ptr<QLockFile> lock = lock_in(folder);
        if (!lock->tryLock(0))
            continue;
        remove_scratch_tree(folder, QLatin1String(SCRATCH_LOCK_NAME));
        lock->unlock();
        QDir().rmdir(folder);
    }
}

#endif

namespace {

// A thread of its own class: the Windows toolchain's standard library may have no threads.
class SweepThread : public QThread
{
public:
    explicit SweepThread(const QString &cache) : _cache(cache) {}

protected:
    void run() override
    {
        try {
            remove_ended_instances_folders(_cache);
        } catch (...) {
            // Left for the next start.
        }
    }

private:
    QString _cache;
};

} // namespace

EndedInstancesSweep::EndedInstancesSweep(const QString &cache) : _thread(std::make_unique<SweepThread>(cache))
{
    _thread->start();
}

EndedInstancesSweep::~EndedInstancesSweep()
{
    _thread->wait();
}

namespace {

QString failure_text(const QList<ScratchFailure> &tried)
{
    const auto line = [](const ScratchFailure &failure) {
        return QDir::toNativeSeparators(failure.folder) + QStringLiteral(": ") + failure.cause;
    };
    if (tried.size() == 1)
        return QStringLiteral("Не удаётся создать временную папку ") + line(tried.constFirst());
    QStringList lines{QStringLiteral("Не удаётся создать временную папку:")};
    for (const ScratchFailure &failure : tried)
        lines << line(failure);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ScratchFolderError::ScratchFolderError(const QList<ScratchFailure> &tried)
    : std::runtime_error(failure_text(tried).toStdString()), _message(QString::fromStdString(what()))
{
}
