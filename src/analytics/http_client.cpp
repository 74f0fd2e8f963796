/*
 * Puts time and size limits on HTTP requests and turns the way they ended into one uniform result.
 * The blocking call checks address and time, sends, attaches both limits and waits in a local
 * event loop; asynchronous callers attach the helpers to their own reply. An exceeded limit marks
 * the reply with a property and aborts it. The reader checks these marks before Qt's own error,
 * which would only report a cancelled request.
 */
#include "analytics/http_client.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <memory>

namespace http {

namespace {

constexpr char TIMED_OUT_PROPERTY[] = "glimmerane_timed_out";
constexpr char TOO_LARGE_PROPERTY[] = "glimmerane_too_large";

// Qt reports HTTP error statuses as reply errors; those answers still arrived whole.
// (400 and 418 come as a protocol error, 407 as a proxy one.)
bool is_http_status_error(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
}

QString timed_out_error()
{
    return QStringLiteral("the request timed out");
}

} // namespace

// Needs a scheme and a host: a relative path fails, and so does a file URL without a host.
bool is_configured(const QUrl &url)
{
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

QString unconfigured_error()
{
    return QStringLiteral("no address is configured for this request");
}

// Rounds up so that a fraction of a millisecond does not turn into zero, which would count as
// timed out. With a limit of 5000 ms, 1200.3 ms left gives 1201, 8 s gives 5000 and an expired
// deadline 0. `limit` must not be negative.
std::chrono::milliseconds time_left(const QDeadlineTimer &deadline, std::chrono::milliseconds limit)
{
    if (deadline.isForever())
        return limit;
    return std::clamp(std::chrono::ceil<std::chrono::milliseconds>(deadline.remainingTimeAsDuration()),
                      std::chrono::milliseconds::zero(), limit);
}

Reply blocking_request(const QNetworkRequest &request, Method method, const QByteArray &body,
                       qint64 size_limit, std::chrono::milliseconds limit)
{
    if (!is_configured(request.url()))
        return {false, 0, {}, unconfigured_error()};
    if (limit <= std::chrono::milliseconds::zero())
        return {false, 0, {}, timed_out_error()};

    // Declared before the reply, so the reply is destroyed first.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(method == Method::Get ? network.get(request)
                                                               : network.post(request, body));
    limit_time(reply.get(), limit);
    limit_size(reply.get(), size_limit);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // If the reply has already finished, its signal will not come again and the loop would not
    // quit. User input is held back while waiting, but timers and other events still run.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return read_reply(*reply);
}

// Limits the whole request, not the pause between two packets. The timer is a child of the reply
// and goes with it.
void limit_time(QNetworkReply *reply, std::chrono::milliseconds limit)
{
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    // A coarse timer may fire early, and a request after it would start with time left over.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] {
        // Marked before the abort, because abort() emits finished() and its handlers already read
        // the mark.
        reply->setProperty(TIMED_OUT_PROPERTY, true);
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(limit);
}

// Checks the declared length once headers arrive and the unread bytes as data comes in. Exactly
// `size_limit` bytes still pass.
void limit_size(QNetworkReply *reply, qint64 size_limit)
{
    const auto check = [reply, size_limit] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        // What is buffered is the decoded body: a small packed answer may unpack to a huge one.
        if ((declared.isValid() && declared.toLongLong() > size_limit) || reply->bytesAvailable() > size_limit) {
            reply->setProperty(TOO_LARGE_PROPERTY, size_limit);
            reply->abort();
        }
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, check);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, check);
}

// Empties the buffer as data arrives, so an answer nobody reads does not pile up in memory.
void discard_body(QNetworkReply *reply)
{
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->skip(reply->bytesAvailable()); });
}

Reply read_reply(QNetworkReply &reply)
{
    if (reply.property(TIMED_OUT_PROPERTY).toBool())
        return {false, 0, {}, timed_out_error()};
    if (const QVariant size_limit = reply.property(TOO_LARGE_PROPERTY); size_limit.isValid())
        return {false, 0, {}, QStringLiteral("the answer is larger than %1 bytes").arg(size_limit.toLongLong())};
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply.error();
    // A 404 passes as completed with its status, while a connection lost in the middle of a 200
    // answer has a valid status but fails on the error.
    if (!status.isValid() || (error != QNetworkReply::NoError && !is_http_status_error(error)))
        return {false, 0, {}, reply.errorString()};
    return {true, status.toInt(), reply.readAll(), {}};
}

} // namespace http
