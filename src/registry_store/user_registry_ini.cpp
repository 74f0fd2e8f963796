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
    QStringList parts = key_path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    parts.append(value_name);
    return parts.join(QLatin1Char('/'));
}

// QSettings only says that access failed; the file itself tells why.
QString access_error(const QString &path, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(mode))
        return file.errorString();
    return QStringLiteral("Access denied: %1").arg(path);
}

} // namespace

ReadResult read_value(const QString &key_path, const QString &value_name)
{
    const QString path = store_path();
    if (!QFileInfo::exists(path))
        return {};
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return {ReadResult::Status::Failed, {}, probe.errorString()};
    probe.close();

    const QSettings store(path, QSettings::IniFormat);
    if (store.status() != QSettings::NoError)
        return {ReadResult::Status::Failed, {}, access_error(path, QIODevice::ReadOnly)};
    const QString key = settings_key(key_path, value_name);
    if (!store.contains(key))
        return {};
    return {ReadResult::Status::Found, store.value(key).toString(), {}};
}

std::optional<QString> write_value(const QString &key_path, const QString &value_name, const QString &value)
{
    const QString path = store_path();
    std::error_code error;
    std::filesystem::create_directories(QFileInfo(path).absolutePath().toStdString(), error);
    if (error)
        return QString::fromStdString(error.message());

    QSettings store(path, QSettings::IniFormat);
    store.setValue(settings_key(key_path, value_name), value);
    store.sync();
    if (store.status() != QSettings::NoError)
        return access_error(path, QIODevice::ReadWrite);
    return std::nullopt;
}

void set_root(const QString &root)
{
    root_override() = root;
}

} // namespace user_registry

#endif
