/*
 * Keeps per-user texts as string values below HKEY_CURRENT_USER. Reading and writing both build
 * the key path with full_key_path(), which puts the root from set_root() in front, and hold the
 * key in a KeyHandle across early returns. A read opens an existing key and queries twice, first
 * for the size and then for the data; a write creates a missing key.
 */
#include <QtCore/QtGlobal>

#ifdef Q_OS_WIN

#include "registry_store/user_registry.h"

#include <windows.h>

#include <string>
#include <vector>

namespace user_registry {

namespace {

QString &root_override()
{
    static QString root;
    return root;
}

std::wstring full_key_path(const QString &key_path)
{
    // With root "Tests", the key "Software\App" becomes "Tests\Software\App".
    const QString root = root_override();
    return (root.isEmpty() ? key_path : root + QLatin1Char('\\') + key_path).toStdWString();
}

QString system_message(LSTATUS code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer in `buffer`, hence the
    // cast. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments are passed for them.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                            | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, DWORD(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("Windows error %1").arg(code);
    // Still null when no message was found, which LocalFree() accepts.
    LocalFree(buffer);
    return text;
}

// Closes the key on every way out of a call.
class KeyHandle
{
public:
    KeyHandle() = default;
    ~KeyHandle() { if (_key) RegCloseKey(_key); }
    // A copy would close the same key twice.
    KeyHandle(const KeyHandle &) = delete;
    KeyHandle &operator=(const KeyHandle &) = delete;
    HKEY *out() { return &_key; }
    HKEY get() const { return _key; }

private:
    HKEY _key = nullptr;
};

} // namespace

ReadResult read_value(const QString &key_path, const QString &value_name)
{
    KeyHandle key;
    LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, full_key_path(key_path).c_str(), 0, KEY_READ, key.out());
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return {ReadResult::Status::Failed, {}, system_message(status)};

    const std::wstring name = value_name.toStdWString();
    DWORD type = 0;
    DWORD size = 0;
    // No data buffer is passed, so this call yields just the type and the size in bytes.
    status = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type, nullptr, &size);
    // The extra element covers an odd size and keeps data() usable for an empty value: 0 bytes
    // give 1 element, 7 give 4, 10 give 6.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS) {
        status = RegQueryValueExW(key.get(), name.c_str(), nullptr, &type,
                                  reinterpret_cast<BYTE *>(data.data()), &size);
    }
    if (status == ERROR_FILE_NOT_FOUND)
        return {};
    if (status != ERROR_SUCCESS)
        return {ReadResult::Status::Failed, {}, system_message(status)};
    // Only string values are ours; anything else is rewritten as a string by the caller.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return {};
    // Stored text may come with or without its terminator. The 8 bytes of "abc" with one give
    // length 4, which the loop cuts to 3.
    qsizetype length = qsizetype(size / sizeof(wchar_t));
    while (length > 0 && data[size_t(length - 1)] == L'\0')
        --length;
    return {ReadResult::Status::Found, QString::fromWCharArray(data.data(), length), {}};
}

std::optional<QString> write_value(const QString &key_path, const QString &value_name, const QString &value)
{
    KeyHandle key;
    LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, full_key_path(key_path).c_str(), 0, nullptr,
                                     REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.out(), nullptr);
    if (status != ERROR_SUCCESS)
        return system_message(status);
    // The size passed below is in bytes and includes the terminator: "abc" takes (3 + 1) * 2 = 8.
    const std::wstring data = value.toStdWString();
    status = RegSetValueExW(key.get(), value_name.toStdWString().c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE *>(data.c_str()),
                            DWORD((data.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS)
        return system_message(status);
    return std::nullopt;
}

void set_root(const QString &root)
{
    root_override() = root;
}

} // namespace user_registry

#endif
