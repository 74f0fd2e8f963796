/*
 * Puts the cause of a failed file call into Russian, starting from either a numeric system code or
 * a finished English message. Both routes first settle on a Cause, through cause_of for codes and
 * through english_causes for message endings, and words then supplies the text, so the two routes
 * word a cause alike. No state is kept between calls.
 */
#include "system_cause.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <cerrno>
#include <optional>

namespace {

enum class Cause { Permission, Missing, NotAFolder, IsAFolder, NoSpace, ReadOnly, TooLarge };

// `use` changes the wording of Permission alone; the other causes read the same either way.
QString words(Cause cause, CauseUse use)
{
    switch (cause) {
    case Cause::Permission:
        return use == CauseUse::Writing ? QStringLiteral("нет прав на запись") : QStringLiteral("нет прав доступа");
    case Cause::Missing: return QStringLiteral("нет такого файла или папки");
    case Cause::NotAFolder: return QStringLiteral("это не папка");
    case Cause::IsAFolder: return QStringLiteral("это папка, а не файл");
    case Cause::NoSpace: return QStringLiteral("на диске нет места");
    case Cause::ReadOnly: return QStringLiteral("файловая система только для чтения");
    case Cause::TooLarge: return QStringLiteral("файл слишком большой");
    }
    return {};
}

std::optional<Cause> cause_of(int code)
{
    // The two sets of numbers must not be mixed: 13 is EACCES as an errno but ERROR_INVALID_DATA
    // on Windows, where it falls to the default.
    switch (code) {
#ifdef Q_OS_WIN
    case ERROR_ACCESS_DENIED: return Cause::Permission;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return Cause::Missing;
    case ERROR_DIRECTORY: return Cause::NotAFolder;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Cause::NoSpace;
    case ERROR_WRITE_PROTECT: return Cause::ReadOnly;
    case ERROR_FILE_TOO_LARGE: return Cause::TooLarge;
#else
    case EACCES:
    case EPERM: return Cause::Permission;
    case ENOENT: return Cause::Missing;
    case ENOTDIR: return Cause::NotAFolder;
    case EISDIR: return Cause::IsAFolder;
    case ENOSPC:
    case EDQUOT: return Cause::NoSpace;
    case EROFS: return Cause::ReadOnly;
    case EFBIG: return Cause::TooLarge;
#endif
    default: return std::nullopt;
    }
}

struct EnglishCause {
    const char *text;
    Cause cause;
};

// As C libraries' strerror and ffmpeg's av_strerror write them; fixed texts rather than
// strerror's, which would follow the locale.
constexpr EnglishCause english_causes[] = {
    {"Permission denied", Cause::Permission},
    {"Operation not permitted", Cause::Permission},
    {"No such file or directory", Cause::Missing},
    {"Not a directory", Cause::NotAFolder},
    {"Is a directory", Cause::IsAFolder},
    {"No space left on device", Cause::NoSpace},
    {"Disk quota exceeded", Cause::NoSpace},
    {"Read-only file system", Cause::ReadOnly},
    {"File too large", Cause::TooLarge},
};

} // namespace

QString russian_cause(int code, CauseUse use)
{
    const std::optional<Cause> cause = cause_of(code);
    return cause ? words(*cause, use) : QString();
}

QString cause_text(int code, const QString &system_text, CauseUse use)
{
    const QString russian = russian_cause(code, use);
    // Empty means an unrecognised code, since words has a non-empty text for each Cause.
    return russian.isEmpty() ? system_text : russian;
}

QString with_russian_cause(const QString &text, CauseUse use)
{
    const QString trimmed = text.trimmed();
    // No phrase is the ending of another, so the table's order does not affect the result.
    for (const EnglishCause &english : english_causes) {
        const QLatin1String phrase(english.text);
        // Only the ending is replaced: with Writing, "a.png: Permission denied\n" becomes "a.png:
        // нет прав на запись", without the line break.
        if (trimmed.endsWith(phrase, Qt::CaseInsensitive))
            return trimmed.left(trimmed.size() - phrase.size()) + words(english.cause, use);
    }
    // Without a match the untrimmed original goes back, outer whitespace included.
    return text;
}
