#include "startup.h"

#include "console_line.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTextEdit>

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

// The update box, kept within the screen so that its buttons can be reached: a description that
// would make it taller is cut to the lines that fit, and the whole of it goes to the details area.
class UpdatePrompt : public QMessageBox
{
public:
    UpdatePrompt(QString head, QString description)
        : _head(std::move(head)), _description(std::move(description))
    {
        setText(_head + _description);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // Before the box places itself, so that it is centred at its final size.
        const bool first = !event->spontaneous() && !_fitted;
        if (first) {
            _fitted = true;
            fit_to_screen();
        }
        QMessageBox::showEvent(event);
        // An opened details area grows the box downwards: leave it the room kept for it.
        if (first && _details_room > 0) {
            const QRect area = screen()->availableGeometry();
            move(x(), area.top() + qMax(0, (area.height() - _title_bar - height() - _details_room) / 2));
        }
    }

private:
    static constexpr QChar ELLIPSIS{0x2026};

    // The box sizes itself on every text change once it is visible, as it is by now.
    bool fits(const QString &shown, int room)
    {
        setText(_head + shown);
        return height() <= room;
    }

    void fit_to_screen()
    {
        const QScreen *where = screen();
        if (!where)
            return;
        _title_bar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        int room = where->availableGeometry().height() - _title_bar;
        if (fits(_description, room))
            return;

        setDetailedText(_description);
        // Keep room for the details area too, should the user open it.
        if (const QTextEdit *details = findChild<QTextEdit *>())
            _details_room = details->parentWidget()->sizeHint().height() + fontMetrics().height();
        room -= _details_room;

        const QStringList lines = _description.split(QLatin1Char('\n'));
        const auto first_lines = [&lines](qsizetype count) {
            return count == 0 ? QString(ELLIPSIS) : lines.first(count).join(QLatin1Char('\n')) + QLatin1Char('\n') + ELLIPSIS;
        };
        // The most whole lines that fit; the description itself does not.
        qsizetype low = 0;
        qsizetype high = lines.size() - 1;
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (fits(first_lines(middle), room))
                low = middle;
            else
                high = middle - 1;
        }
        if (low > 0) {
            fits(first_lines(low), room);
            return;
        }
        // Not even the first line fits whole: as much of it as does.
        const QString &first = lines.constFirst();
        qsizetype shown = 0;
        qsizetype most = first.size() - 1;
        while (shown < most) {
            const qsizetype middle = (shown + most + 1) / 2;
            if (fits(first.left(middle) + ELLIPSIS, room))
                shown = middle;
            else
                most = middle - 1;
        }
        fits(first.left(shown) + ELLIPSIS, room);
    }

    const QString _head;
    const QString _description;
    bool _fitted = false;
    int _title_bar = 0;
    int _details_room = 0;
};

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
    // The description comes from the network: never render it as rich text.
    UpdatePrompt box(QStringLiteral("Доступна новая версия ") + latest_version + QStringLiteral(".\n\n"), description);
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QStringLiteral("Обновление доступно"));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QStringLiteral("Вы хотите обновить приложение?"));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool update_accepted(const QUrl &manifest_url, const QDeadlineTimer &deadline)
{
    const std::optional<UpdateOffer> offer = check_for_updates(manifest_url, http::time_left(deadline));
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
