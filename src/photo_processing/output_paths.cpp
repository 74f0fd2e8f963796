/*
 * Chooses names and folders for the saved copies and creates or clears away the batch folders. The
 * naming functions build on each other: a name is split into stem and extension, a number is put
 * into the tail, and the stem is cut to fit the byte limit. The search for an unused path only
 * looks at the disk and reserves nothing. make_batch_folder fills the list that
 * remove_empty_batch_folders later consumes.
 */
#include "photo_processing/output_paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTextBoundaryFinder>

namespace {

bool is_separator(QChar c, PathRules rules)
{
    return c == u'/' || (rules == PathRules::Windows && c == u'\\');
}

bool is_bare_drive(const QString &path)
{
    return path.size() == 2 && path[1] == u':' && path[0].isLetter();
}

} // namespace

QString join_path(const QString &left, const QString &right, PathRules rules)
{
    if (left.isEmpty())
        return right;
    if (is_separator(left.back(), rules) || (rules == PathRules::Windows && is_bare_drive(left)))
        return left + right;
    return left + (rules == PathRules::Windows ? u'\\' : u'/') + right;
}

QString path_file_name(const QString &path, PathRules rules)
{
    // i is the position just after the separator under test, so a path that ends with a separator
    // gives an empty name.
    for (qsizetype i = path.size(); i > 0; --i) {
        if (is_separator(path[i - 1], rules))
            return path.mid(i);
    }
    return path;
}

FileNameParts split_file_name(const QString &file_name)
{
    const qsizetype dot = file_name.lastIndexOf(u'.');
    if (dot < 0)
        return {file_name, {}};
    bool only_dots_before = true;
    // "..jpg" has only a dot before its last one and stays whole, while "a.tar.gz" splits into
    // "a.tar" and ".gz".
    for (qsizetype i = 0; i < dot && only_dots_before; ++i)
        only_dots_before = file_name[i] == u'.';
    if (only_dots_before)
        return {file_name, {}};
    return {file_name.left(dot), file_name.mid(dot)};
}

QString batch_folder_name(const QDateTime &start)
{
    // The format form of toString writes its digits in the C locale.
    return QStringLiteral("QAV_result_") + start.toString(QStringLiteral("ddMMyyyy_HHmmss"));
}

QString fitted_file_name(const QString &stem, const QString &tail)
{
    // Counted in bytes, not characters: 200 Cyrillic letters with ".jpg" have 251 bytes of room,
    // so 125 letters (250 bytes) remain. The room is negative when the tail alone is over the
    // limit; the stem is then dropped completely.
    const qsizetype room = max_file_name_bytes - tail.toUtf8().size();
    if (stem.toUtf8().size() <= room)
        return stem + tail;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, stem);
    characters.toEnd();
    qsizetype end = stem.size();
    while (end > 0 && QStringView(stem).left(end).toUtf8().size() > room)
        end = characters.toPreviousBoundary();
    // toPreviousBoundary() gives -1 when it finds no boundary, hence the lower bound of 0.
    return stem.left(std::max<qsizetype>(end, 0)) + tail;
}

QString copy_file_name(const QString &photo_file_name, int copy_index, bool one_folder)
{
    const FileNameParts parts = split_file_name(photo_file_name);
    if (!one_folder)
        return fitted_file_name(parts.stem, parts.extension);
    // The number travels in the tail, so shortening a long stem can't cut it off: "photo.jpg" with
    // index 3 becomes "photo_3.jpg".
    return fitted_file_name(parts.stem, u'_' + QString::number(copy_index) + parts.extension);
}

QString unused_folder_path(const QString &folder)
{
    QString candidate = folder;
    for (int number = 2; QFileInfo::exists(candidate); ++number)
        candidate = folder + u'_' + QString::number(number);
    return candidate;
}

QString unused_file_path(const QString &folder, const QString &file_name, const QSet<QString> &taken, PathRules rules)
{
    // `taken` is compared as exact text, so its entries must be full paths joined in the same way
    // as the candidates.
    const auto is_free = [&taken](const QString &path) { return !taken.contains(path) && !QFileInfo::exists(path); };
    QString candidate = join_path(folder, file_name, rules);
    if (is_free(candidate))
        return candidate;
    const FileNameParts parts = split_file_name(file_name);
    for (int number = 2;; ++number) {
        // The stem is fitted anew for each number, since " (10)" needs one byte more than " (9)".
        candidate = join_path(
            folder, fitted_file_name(parts.stem, QStringLiteral(" (") + QString::number(number) + u')' + parts.extension),
            rules);
        if (is_free(candidate))
            return candidate;
    }
}

bool make_batch_folder(const QString &folder, QStringList &made)
{
    // Collected before mkpath, because afterwards new folders can't be told from old ones. With
    // /out present and /out/a/b requested, the list becomes /out/a, /out/a/b.
    QStringList missing;
    for (QString path = QDir::cleanPath(QDir(folder).absolutePath());;) {
        const QFileInfo info(path);
        // exists() is false for a link whose target is gone, so links are tested separately and
        // also end the climb.
        if (info.exists() || info.isSymLink())
            break;
        missing.prepend(path);
        const QString parent = info.path();
        if (parent == path)
            break;
        path = parent;
    }
    const bool created = QDir().mkpath(folder);
    // Checked on disk whatever mkpath returned, so folders made before a failure partway are
    // recorded too.
    for (const QString &path : std::as_const(missing)) {
        if (QFileInfo(path).isDir())
            made << path;
    }
    return created;
}

// rmdir takes only a folder that is empty, so no copy and no folder holding anything is removed.
void remove_empty_batch_folders(QStringList &made)
{
    // Children come after their parents in the list; going backwards lets a parent that held only
    // such a child become empty in time.
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        QDir().rmdir(*it);
    made.clear();
}
