#pragma once

#include "analytics/analytics_core.h"
#include "app_version.h"
#include "analytics/http_client.h"

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <optional>


#ifdef Q_OS_WIN
inline constexpr char UPDATER_PATH[] = "Updater.exe";
#else
inline constexpr char UPDATER_PATH[] = "Updater";
#endif

inline constexpr char UPDATE_CHECK_PATH[] = "/free_tools/QAV/updates/update_info.json";
inline constexpr char MEASUREMENT_COLLECT_PATH[] = "/mp/collect";
inline constexpr char ENDPOINTS_FILE_NAME[] = "endpoints.ini";
// The start-up's requests together (the first start's identity and the update check) keep the
// window away this long at most.
inline constexpr std::chrono::milliseconds STARTUP_NETWORK_TIME_LIMIT{5'000};
// Room for a long release note; anything larger is no manifest of ours.
inline constexpr qint64 MANIFEST_SIZE_LIMIT = 1024 * 1024;

// Web addresses and analytics credentials, read from endpoints.ini in the program's folder.
// A value that is not set leaves its requests failing at once.
struct Endpoints
{
    QString update_host;            // [update] host
    QString collection_host;        // [analytics] host
    QString api_secret;             // [analytics] api_secret
    QString measurement_id;         // [analytics] measurement_id
    QString public_ip_url;          // [identity] public_ip_url
    QString identity_webhook_url;   // [identity] webhook_url
    QString support_url;            // [links] support_url
    QString referral_url;           // [links] referral_url
};

Endpoints read_endpoints(const QString &ini_path);
// Read once from the program's folder; needs the application object.
const Endpoints &app_endpoints();

// The manifest's address on the configured update host.
QUrl UPDATE_CHECK_URL(const Endpoints &endpoints);
AnalyticsEndpoints analytics_endpoints(const Endpoints &endpoints);

// Opens any of standard input, output and error that is not open on the null device, before
// anything else could be given its descriptor.
void reopen_missing_standard_streams();

// Qt needs argc >= 1: it gets the program's own name alone, so no user argument reaches it.
class QtArguments
{
public:
    explicit QtArguments(const char *program_name);
    QtArguments(const QtArguments &) = delete;
    QtArguments &operator=(const QtArguments &) = delete;

    int argc = 1;
    char *argv[2] = {nullptr, nullptr};

private:
    QByteArray _program_name;
};

struct UpdateOffer
{
    QString latest_version;
    QString description;
};

// The manifest's version and description when its version compares greater than APP_VERSION as
// text; nothing otherwise. Failures are reported as one line and give nothing.
std::optional<UpdateOffer> check_for_updates(const QUrl &url,
                                             std::chrono::milliseconds limit = http::REQUEST_TIME_LIMIT);

// Modal Yes/No box; true exactly when the user chose Yes (Escape and closing count as No).
bool prompt_for_update(const QString &latest_version, const QString &description);

// Checks the manifest, giving up at `deadline`, and, when it offers a version with a description,
// asks the user. True when the user wants to update now.
bool update_accepted(const QUrl &manifest_url, const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// Starts the updater without arguments and without waiting, looking for it in the program's
// folder and then in the working directory. False, with one line written, when it cannot start.
bool start_updater();
