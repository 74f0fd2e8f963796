#pragma once

#include <QtCore/QString>

#include <optional>

// The per-user store beneath the registry functions: HKEY_CURRENT_USER on Windows, and elsewhere
// one INI file in the user's configuration folder, where a key path such as
// "Software\HalvekSoftware" becomes a group.
namespace user_registry {

struct ReadResult
{
    enum class Status { Found, Missing, Failed };
    Status status = Status::Missing;
    QString value;   // the data, when found
    QString error;   // the system's message, when failed
};

ReadResult read_value(const QString &key_path, const QString &value_name);

// Creates the key as needed; returns the system's message when the write failed.
std::optional<QString> write_value(const QString &key_path, const QString &value_name, const QString &value);

// Moves the store to another root, so that tests never touch the user's own: on Windows a key
// below HKEY_CURRENT_USER that stands in for it, elsewhere the path of the INI file. An empty
// text goes back to the real store.
void set_root(const QString &root);

} // namespace user_registry
