#pragma once

// The scratch folders a window uses. A scratch folder is the program's own, but whatever a link
// standing in its place, or in the place of any folder above it, points to is someone else's:
// each folder is held open from the moment it is chosen until it is let go, every removal, lock
// and new file goes through that handle, and a path inside it is handed on only while it still
// leads there.

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QThread;

// The lock of the scratch folders an instance uses: in the shared temp_thumbnails, or in the
// instance's own folder in the per-user cache.
inline constexpr char SCRATCH_LOCK_NAME[] = ".glimmerane.lock";

// A folder that was tried and could not serve, and why, in the user's language.
struct ScratchFailure
{
    QString folder;
    QString cause;
};

// What taking the shared scratch folders of a base folder came to.
enum class ScratchTaking {
    Taken,
    Busy,       // another running instance holds them
    Unusable,   // see the failure
};

// What emptying the held temp_photos found.
enum class ScratchEmptying {
    Emptied,
    Failed,   // an entry that could not be removed, or a folder that could not be listed
};

class ScratchFolders
{
public:
    ScratchFolders();
    ~ScratchFolders();
    ScratchFolders(const ScratchFolders &) = delete;
    ScratchFolders &operator=(const ScratchFolders &) = delete;

    // temp_photos and temp_thumbnails in `base`, made when missing, locked in temp_thumbnails.
    ScratchTaking take_shared(const QString &base, ScratchFailure *failure);
    // New folders of this instance's own in `cache`, inside a folder scratch-<pid>-… that is
    // locked before it carries that name, so that no start's sweep can take it meanwhile.
    bool take_instance(const QString &cache, ScratchFailure *failure);

    bool held() const;
    QString photos_path() const;
    QString thumbnails_path() const;

    // True while the path of temp_photos leads to the held folder, with no link below the base
    // folder; a temp_photos gone from its place in the held base is made again.
    bool photos_in_place();
    // Removes every entry of the held temp_photos as a file, a link as a link; stops at the first
    // that cannot be removed (a folder inside is one), with the reason in `error`.
    ScratchEmptying empty_photos(QString *error) const;
    // A new empty file in the held temp_photos whose name ends with `suffix`; its path.
    std::optional<QString> new_photos_file(const QString &suffix, QString *error) const;

    // Removes the held folders with what they hold, a link inside as a link, and lets the lock
    // go. What cannot be removed (a file another program holds open) stays.
    void remove();

private:
    struct Held;
    std::unique_ptr<Held> _held;
};

// Removes the folders that instances which were killed or crashed left in `cache`: those whose
// lock can be taken have no owner. A running instance's folder and a link are never touched.
void remove_ended_instances_folders(const QString &cache);

// remove_ended_instances_folders on a thread of its own: each removal costs the file system some
// milliseconds, and the first frame need not wait for them. Waits for the thread when destroyed.
class EndedInstancesSweep
{
public:
    explicit EndedInstancesSweep(const QString &cache);
    ~EndedInstancesSweep();
    EndedInstancesSweep(const EndedInstancesSweep &) = delete;
    EndedInstancesSweep &operator=(const EndedInstancesSweep &) = delete;

private:
    std::unique_ptr<QThread> _thread;
};

// No scratch folder could be had: each folder that was tried, in order, and why.
class ScratchFolderError : public std::runtime_error
{
public:
    explicit ScratchFolderError(const QList<ScratchFailure> &tried);

    // The text for the user, in the program's language.
    QString message() const { return _message; }

private:
    QString _message;
};
