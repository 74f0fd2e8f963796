#include "analytics/http_client.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <memory>

namespace http {

namespace {

constexpr char TIMED_OUT_PROPERTY[] = "glimmerane_timed_out";

// Qt reports HTTP error statuses as reply errors; those answers still arrived whole.
// (400 and 418 come as a protocol error, 407 as a proxy one.)
bool is_http_status_error(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

} // namespace

bool is_configured(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

QString unconfigured_error()
{
    return QStringLiteral("no address is configured for this request");
}

Reply blocking_request(const QNetworkRequest &request, Method method, const QByteArray &body,
                       std::chrono::milliseconds limit)
{
    if (!is_configured(request.url()))
        return {false, 0, {}, unconfigured_error()};

    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(method == Method::Get ? network.get(request)
                                                               : network.post(request, body));
    limit_time(reply.get(), limit);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return read_reply(*reply);
}

void limit_time(QNetworkReply *reply, std::chrono::milliseconds limit)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        reply->setProperty(TIMED_OUT_PROPERTY, true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(limit);
}

Reply read_reply(QNetworkReply &reply)
{
    if (reply.property(TIMED_OUT_PROPERTY).toBool())
        return {false, 0, {}, QStringLiteral("the request timed out")};
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    if (!status.isValid() || (error != QNetworkReply::NoError && !is_http_status_error(error)))
        return {false, 0, {}, reply.errorString()};
    return {true, status.toInt(), reply.readAll(), {}};
}

} // namespace http
