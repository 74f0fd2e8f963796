#include "startup.h"

#include "console_line.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QMessageBox>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string_view>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// "updates.example.com" or "https://updates.example.com:8443" with the given path.
QUrl address_on_host(const QString &host, const char *path)
{
    const QString trimmed = host.trimmed();
    if (trimmed.isEmpty())
        return {};
    QUrl url(trimmed.contains(QStringLiteral("://")) ? trimmed : QStringLiteral("https://") + trimmed);
    url.setPath(QString::fromLatin1(path));
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl address(const QString &text)
{
    return QUrl(text.trimmed());
}

QString manifest_error(const http::Reply &reply, QString &latest_version, QString &description)
{
    if (!reply.completed)
        return reply.error;
    if (reply.status >= 400 && reply.status <= 599)
        return QStringLiteral("the server answered with HTTP status ") + QString::number(reply.status);
    const nlohmann::json manifest = nlohmann::json::parse(reply.body.cbegin(), reply.body.cend(), nullptr, false);
    if (manifest.is_discarded())
        return QStringLiteral("the answer is not JSON");
    if (!manifest.is_object())
        return QStringLiteral("the answer is not a JSON object");
    for (const auto &[name, target] : {std::pair{"version", &latest_version}, std::pair{"description", &description}}) {
        const auto member = manifest.find(name);
        if (member == manifest.end())
            continue;
        if (!member->is_string())
            return QStringLiteral("the member \"%1\" is not a string").arg(QLatin1String(name));
        *target = QString::fromStdString(member->get<std::string>());
    }
    return {};
}

} // namespace

Endpoints read_endpoints(const QString &ini_path)
{
    const QSettings ini(ini_path, QSettings::IniFormat);
    const auto text = [&ini](const char *key) {
        // An INI value with a comma reads back as a list.
        const QVariant value = ini.value(QLatin1String(key));
        return (value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                          : value.toString())
            .trimmed();
    };
    return {
        text("update/host"),
        text("analytics/host"),
        text("analytics/api_secret"),
        text("analytics/measurement_id"),
        text("identity/public_ip_url"),
        text("identity/webhook_url"),
        text("links/support_url"),
        text("links/referral_url"),
    };
}

const Endpoints &app_endpoints()
{
    static const Endpoints endpoints =
        read_endpoints(QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(ENDPOINTS_FILE_NAME)));
    return endpoints;
}

QUrl UPDATE_CHECK_URL(const Endpoints &endpoints)
{
    return address_on_host(endpoints.update_host, UPDATE_CHECK_PATH);
}

AnalyticsEndpoints analytics_endpoints(const Endpoints &endpoints)
{
    AnalyticsEndpoints analytics;
    analytics.collection_url = address_on_host(endpoints.collection_host, MEASUREMENT_COLLECT_PATH);
    analytics.api_secret = endpoints.api_secret;
    analytics.measurement_id = endpoints.measurement_id;
    analytics.public_ip_url = address(endpoints.public_ip_url);
    analytics.identity_webhook_url = address(endpoints.identity_webhook_url);
    return analytics;
}

void reopen_missing_standard_streams()
{
#ifdef Q_OS_WIN
    // A windowed program starts without a console: its streams have no descriptor.
    if (_fileno(stdin) < 0)
        std::freopen("NUL:", "r", stdin);
    if (_fileno(stdout) < 0)
        std::freopen("NUL:", "w", stdout);
    if (_fileno(stderr) < 0)
        std::freopen("NUL:", "w", stderr);
#else
    // In ascending order, so that open() hands out exactly the missing descriptor.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int null_fd = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
#endif
}

QtArguments::QtArguments(const char *program_name)
    : _program_name(program_name && *program_name ? program_name : "glimmerane")
{
    argv[0] = _program_name.data();
}

std::optional<UpdateOffer> check_for_updates(const QUrl &url, std::chrono::milliseconds limit)
{
    const http::Reply reply =
        http::blocking_request(QNetworkRequest(url), http::Method::Get, {}, MANIFEST_SIZE_LIMIT, limit);
    UpdateOffer offer;
    if (const QString error = manifest_error(reply, offer.latest_version, offer.description); !error.isEmpty()) {
        print_line(QStringLiteral("Error checking for updates: ") + error);
        return std::nullopt;
    }
    // Compared as text by code point, as the manifest always has been: UTF-8 bytes keep that order.
    if (offer.latest_version.toStdString() <= std::string_view(APP_VERSION))
        return std::nullopt;
    return offer;
}

bool prompt_for_update(const QString &latest_version, const QString &description)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Обновление доступно"));
    // The description comes from the network: never render it as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringLiteral("Доступна новая версия ") + latest_version + QStringLiteral(".\n\n") + description);
    box.setInformativeText(QStringLiteral("Вы хотите обновить приложение?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool update_accepted(const QUrl &manifest_url)
{
    const std::optional<UpdateOffer> offer = check_for_updates(manifest_url);
    return offer && !offer->latest_version.isEmpty() && !offer->description.isEmpty()
        && prompt_for_update(offer->latest_version, offer->description);
}

bool start_updater()
{
    const QString name = QLatin1String(UPDATER_PATH);
    const QString program = QStandardPaths::findExecutable(
        name, {QCoreApplication::applicationDirPath(), QDir::currentPath()});
    if (program.isEmpty() || !QProcess::startDetached(program, {}, QDir::currentPath())) {
        print_line(QStringLiteral("Could not start the updater ") + name);
        return false;
    }
    return true;
}
