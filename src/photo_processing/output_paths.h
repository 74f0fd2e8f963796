#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

// How path parts are put together: Windows rules, where a saving folder from the folder dialog
// carries forward slashes and drives stand alone, or the plain "/" of every other platform.
enum class PathRules { Windows, Posix };

#ifdef Q_OS_WIN
inline constexpr PathRules native_path_rules = PathRules::Windows;
#else
inline constexpr PathRules native_path_rules = PathRules::Posix;
#endif

// `left` unchanged, then a separator unless `left` already ends with one (or, under Windows
// rules, is a bare drive such as "D:"), then `right`. An empty `left` gives `right` alone.
QString join_path(const QString &left, const QString &right, PathRules rules = native_path_rules);

// The last component of `path`: what follows the last separator ("\" and "/" under Windows rules).
QString path_file_name(const QString &path, PathRules rules = native_path_rules);

// A file name split at its last dot; the extension keeps the dot. A name without a dot, or with
// nothing but dots before its last one (".jpg"), has no extension.
struct FileNameParts
{
    QString stem;
    QString extension;
};
FileNameParts split_file_name(const QString &file_name);

// "QAV_result_" and the local start time as ddMMyyyy_HHmmss.
QString batch_folder_name(const QDateTime &start);

// The longest file name, in bytes of its UTF-8 form, that the file systems we write to take.
inline constexpr qsizetype max_file_name_bytes = 255;

// `stem` + `tail`, the stem shortened from its end by whole characters (never through a UTF-8
// sequence or a combined character) until the name fits max_file_name_bytes. Only a tail that is
// too long by itself leaves the name too long.
QString fitted_file_name(const QString &stem, const QString &tail);

// The name of one copy: the photo's own name inside a per-copy folder, or stem_N.ext when every
// copy shares the batch folder; the stem shortened where the name would be too long.
QString copy_file_name(const QString &photo_file_name, int copy_index, bool one_folder);

// `folder` itself when nothing exists there yet, else the first free of folder_2, folder_3, ...
QString unused_folder_path(const QString &folder);

// `file_name` inside `folder`, or, when that path is taken (in `taken` or on disk), the first
// free of "stem (2).ext", "stem (3).ext", ..., each with the stem shortened where needed.
QString unused_file_path(const QString &folder, const QString &file_name, const QSet<QString> &taken,
                         PathRules rules = native_path_rules);

// Creates `folder` with every missing folder above it and appends to `made`, outermost first,
// the ones this call made, so that the batch can take away those left empty at its end.
bool make_batch_folder(const QString &folder, QStringList &made);

// Removes the folders of `made` that are empty, innermost first, and forgets them all; a folder
// that holds anything stays.
void remove_empty_batch_folders(QStringList &made);
