/*
 * Puts plain calls over the per-user store and sends the reason for a failure to standard output.
 * A read prints only when it returns nothing, while a write prints its success too, because its
 * caller gets no result.
 */
#include "registry_store/registry_store.h"

#include "console_line.h"
#include "registry_store/user_registry.h"

std::optional<QString> get_registry_value(const QString &key_path, const QString &value_name)
{
    const user_registry::ReadResult result = user_registry::read_value(key_path, value_name);
    switch (result.status) {
    case user_registry::ReadResult::Status::Found:
        return result.value;
    case user_registry::ReadResult::Status::Missing:
        print_line(QStringLiteral("The key or value does not exist"));
        break;
    case user_registry::ReadResult::Status::Failed:
        print_line(QStringLiteral("An error occurred while cheing key or value: ") + result.error);
        break;
    }
    return std::nullopt;
}

void write_registry_value(const QString &key_path, const QString &value_name, const QString &value)
{
    // A filled optional is the error text here, so the true branch is the failure.
    if (const std::optional<QString> error = user_registry::write_value(key_path, value_name, value))
        print_line(QStringLiteral("An error occurred while writing to the registry: ") + *error);
    else
        print_line(QStringLiteral("Successfully wrote value '") + value + QLatin1Char('\''));
}
