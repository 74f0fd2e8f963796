#pragma once

// File operations on the scratch folders. A scratch folder is the program's own, but whatever a
// link standing in its place points to is someone else's: nothing here ever follows a link, and
// each operation looks at what the path holds at the moment it acts, not at what it held at start.

#include <QtCore/QString>

#include <stdexcept>

// True when `path` is a folder itself, not a link to one.
bool is_real_folder(const QString &path);

// True when `path` may become a scratch folder: nothing is there yet, or a real folder we may
// write into is; otherwise `cause` says why not.
bool usable_scratch_path(const QString &path, QString *cause);

// Creates `path` with its missing parents; otherwise `cause` gives the system's reason.
bool make_folder(const QString &path, QString *cause);

// Creates `path` with its missing parents; true when it is afterwards a real folder we may write
// into, otherwise `cause` says why not.
bool make_scratch_folder(const QString &path, QString *cause);

// Removes what `folder` holds, but an entry named `kept`, and then the folder itself once it is
// empty. A link inside is removed as a link; a path that is a link or no folder is left alone,
// and so is what cannot be removed (a file another program holds open).
void remove_scratch_tree(const QString &folder, const QString &kept = {});

// What emptying a scratch folder found at its path.
enum class ScratchEmptying {
    Emptied,      // a real folder, now empty
    Missing,      // nothing there
    NotAFolder,   // a link or a file: nothing under it was touched
    Failed,       // an entry that could not be removed, or a folder that could not be listed
};

// Removes every entry of `folder` as a file, a link as a link, in any order; stops at the first
// that cannot be removed (a folder inside is one), with the reason in `error`. Entries removed
// before stay removed.
ScratchEmptying empty_scratch_folder(const QString &folder, QString *error);

// No scratch folder could be had: the folder that failed last, and why.
class ScratchFolderError : public std::runtime_error
{
public:
    ScratchFolderError(const QString &folder, const QString &cause);

    // The text for the user, in the program's language.
    QString message() const { return _message; }

private:
    QString _message;
};
