/*
 * Keeps per-user texts in one INI file on platforms other than Windows. Reading and writing both
 * find the file through store_path(), which honours set_root(), and both name the entry with
 * settings_key(), so one finds what the other stored. A read tells absence from failure before it
 * trusts QSettings; a write judges the status after a forced sync.
 */
#include <QtCore/QtGlobal>

#ifndef Q_OS_WIN

#include "registry_store/user_registry.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

#include <filesystem>
#include <system_error>

namespace user_registry {

namespace {

QString &root_override()
{
    static QString root;
    return root;
}

QString store_path()
{
    if (!root_override().isEmpty())
        return root_override();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/glimmerane/registry.ini");
}

// "Software\HalvekSoftware" + "user_id" -> "Software/HalvekSoftware/user_id"
QString settings_key(const QString &key_path, const QString &value_name)
{
    // Empty parts are dropped, so stray backslashes do not matter: "\A\\B" and "A\B" with value
    // "v" both give "A/B/v".
    QStringList parts = key_path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts.append(value_name);
    return parts.join(QLatin1Char('/'));
}

// QSettings only says that access failed or that the file does not parse; the file itself tells
// why access failed.
QString failure(const QString &path, QIODevice::OpenMode mode, QSettings::Status status)
{
    // Repeats the access the caller needed to obtain the system's own reason; the status decides
    // the text only when this open succeeds.
    QFile file(path);
    if (!file.open(mode))
        return file.errorString();
    if (status == QSettings::FormatError)
        return QStringLiteral("Format error: %1 is not a valid INI file").arg(path);
    return QStringLiteral("Access denied: %1").arg(path);
}

} // namespace

ReadResult read_value(const QString &key_path, const QString &value_name)
{
    const QString path = store_path();
    // A file that does not exist yet is an empty store, hence Missing and not Failed.
    if (!QFileInfo::exists(path))
        return {};
    // Opened directly first, because QFile can word the reason for a refusal.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return {ReadResult::Status::Failed, {}, probe.errorString()};
    probe.close();

    const QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return {ReadResult::Status::Failed, {}, failure(path, QIODevice::ReadOnly, store.status())};
    const QString key = settings_key(key_path, value_name);
    if (!store.contains(key))
        return {};
    return {ReadResult::Status::Found, store.value(key).toString(), {}};
}

std::optional<QString> write_value(const QString &key_path, const QString &value_name, const QString &value)
{
    const QString path = store_path();
    std::error_code error;
    // A folder that exists already is no error here.
    std::filesystem::create_directories(QFileInfo(path).absolutePath().toStdString(), error);
    if (error)
        return QString::fromStdString(error.message());

    const QString key = settings_key(key_path, value_name);
    QSettings store(path, QSettings::IniFormat);
    store.setValue(key, value);
    // Writes now instead of later, so the status read next covers this value.
    store.sync();
    const QSettings::Status status = store.status();
    if (status == QSettings::NoError)
        return std::nullopt;
    // A file that did not parse keeps that status even when it has just been rewritten whole, in
    // sound form: whether the write took, the file must tell.
    if (status == QSettings::FormatError) {
        const QSettings written(path, QSettings::IniFormat);
        if (written.status() == QSettings::NoError && written.contains(key) && written.value(key).toString() == value)
            return std::nullopt;
    }
    return failure(path, QIODevice::ReadWrite, status);
}

void set_root(const QString &root)
{
    root_override() = root;
}

} // namespace user_registry

#endif
