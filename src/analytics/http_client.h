#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>

class QNetworkReply;
class QNetworkRequest;

namespace http {

// No request may hang start-up or the closing of the window on a dead network.
inline constexpr std::chrono::milliseconds REQUEST_TIME_LIMIT{10'000};

enum class Method { Get, Post };

struct Reply
{
    bool completed = false;   // a whole HTTP answer arrived, whatever its status
    int status = 0;
    QByteArray body;          // decoded (gzip, deflate, br, zstd)
    QString error;            // why no answer arrived
};

// An address left empty in the settings: requests to it fail at once, as a network error would.
bool is_configured(const QUrl &url);
QString unconfigured_error();

// A request's own time limit, cut to what is left before `deadline` (never below zero).
std::chrono::milliseconds time_left(const QDeadlineTimer &deadline, std::chrono::milliseconds limit = REQUEST_TIME_LIMIT);

// Sends one request and waits for it on the calling thread with a local event loop. An answer
// whose body (once decoded) grows past `size_limit` bytes is cut off and counts as failed. With no
// time left the request is not sent and counts as timed out.
Reply blocking_request(const QNetworkRequest &request, Method method, const QByteArray &body,
                       qint64 size_limit, std::chrono::milliseconds limit = REQUEST_TIME_LIMIT);

// For asynchronous callers: aborts `reply` once `limit` has passed since now.
void limit_time(QNetworkReply *reply, std::chrono::milliseconds limit);

// Aborts `reply` as soon as its body is known to be larger than `size_limit` bytes.
void limit_size(QNetworkReply *reply, qint64 size_limit);

// Drops the body of `reply` as it arrives, for answers nobody reads.
void discard_body(QNetworkReply *reply);

// Reads the outcome of a finished reply.
Reply read_reply(QNetworkReply &reply);

} // namespace http
