#pragma once

#include <QtCore/QString>

#include <optional>

// Short per-user texts below HKEY_CURRENT_USER. Every outcome but a successful read is reported
// as one line on standard output; callers only learn whether a read found something.

// The value's text (an empty value reads as the empty text), or nothing when it cannot be read.
std::optional<QString> get_registry_value(const QString &key_path, const QString &value_name);

// Creates the key and any missing key on its path; replaces an existing value.
void write_registry_value(const QString &key_path, const QString &value_name, const QString &value);
