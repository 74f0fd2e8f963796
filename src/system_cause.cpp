#include "system_cause.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include <cerrno>

namespace {

QString permission_text(CauseUse use)
{
    return use == CauseUse::Writing ? QStringLiteral("нет прав на запись") : QStringLiteral("нет прав доступа");
}

QString no_space_text()
{
    return QStringLiteral("на диске нет места");
}

struct EnglishCause {
    const char *text;  // as glibc's strerror and ffmpeg's av_strerror write it
    int code;
};

// Fixed texts rather than strerror: the console's English must match whatever locale runs us.
constexpr EnglishCause english_causes[] = {
    {"Permission denied", EACCES},
    {"Operation not permitted", EPERM},
    {"No such file or directory", ENOENT},
    {"Not a directory", ENOTDIR},
    {"Is a directory", EISDIR},
    {"No space left on device", ENOSPC},
    {"Disk quota exceeded", EDQUOT},
    {"Read-only file system", EROFS},
    {"File too large", EFBIG},
};

} // namespace

QString russian_cause(int code, CauseUse use)
{
#ifdef Q_OS_WIN
    switch (code) {
    case ERROR_ACCESS_DENIED: return permission_text(use);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return QStringLiteral("нет такого файла или папки");
    case ERROR_DIRECTORY: return QStringLiteral("это не папка");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return no_space_text();
    case ERROR_WRITE_PROTECT: return QStringLiteral("файловая система только для чтения");
    case ERROR_FILE_TOO_LARGE: return QStringLiteral("файл слишком большой");
    default: return {};
    }
#else
    switch (code) {
    case EACCES:
    case EPERM: return permission_text(use);
    case ENOENT: return QStringLiteral("нет такого файла или папки");
    case ENOTDIR: return QStringLiteral("это не папка");
    case EISDIR: return QStringLiteral("это папка, а не файл");
    case ENOSPC:
    case EDQUOT: return no_space_text();
    case EROFS: return QStringLiteral("файловая система только для чтения");
    case EFBIG: return QStringLiteral("файл слишком большой");
    default: return {};
    }
#endif
}

QString cause_text(int code, const QString &system_text, CauseUse use)
{
    const QString russian = russian_cause(code, use);
    return russian.isEmpty() ? system_text : russian;
}

QString with_russian_cause(const QString &text, CauseUse use)
{
    const QString trimmed = text.trimmed();
    for (const EnglishCause &cause : english_causes) {
        const QLatin1String english(cause.text);
        if (trimmed.endsWith(english, Qt::CaseInsensitive))
            return trimmed.left(trimmed.size() - english.size()) + russian_cause(cause.code, use);
    }
    return text;
}
