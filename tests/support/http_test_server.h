#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QUrl>
#include <QtCore/QWaitCondition>

#include <memory>

class QThread;

namespace test_support {

// What the server answers on one path.
struct ScriptedReply
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;               // wait this long before answering
    bool zstd = false;             // compress the body and send Content-Encoding: zstd
    bool dropConnection = false;   // close the connection without any answer
    // This many spaces follow the body, written only as fast as the client takes them, so that a
    // huge answer never sits in the server's memory.
    qint64 trailingSpaces = 0;
    // Take the request and keep the connection open without a word, as a server that drops our
    // packets would; the client has to give up on its own.
    bool neverAnswer = false;
};

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;   // path and query as sent
    QMap<QByteArray, QByteArray> headers;   // names in lower case
    QByteArray body;

    QByteArray path() const;
    QByteArray query() const;
};

class HttpServerEngine;

// A small HTTP/1.1 server on 127.0.0.1 with scripted answers, running on its own thread so that
// blocking clients on the test's thread can talk to it. Paths without a script answer 404.
class HttpTestServer
{
public:
    HttpTestServer();
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer &) = delete;
    HttpTestServer &operator=(const HttpTestServer &) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString &path = QString()) const;

    void setReply(const QByteArray &path, const ScriptedReply &reply);
    void setJsonReply(const QByteArray &path, const QByteArray &json, int status = 200);

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsTo(const QByteArray &path) const;
    // Waits until `count` requests have arrived in all; false on time-out.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    // An address on 127.0.0.1 where nothing listens, so a connection is refused at once.
    static QUrl closedPortUrl(const QString &path = QString());

private:
    friend class HttpServerEngine;
    ScriptedReply replyFor(const QByteArray &path) const;
    void record(const RecordedRequest &request);

    mutable QMutex m_mutex;
    mutable QWaitCondition m_arrived;
    QMap<QByteArray, ScriptedReply> m_replies;
    QList<RecordedRequest> m_requests;
    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    HttpServerEngine *m_engine = nullptr;   // lives on m_thread
};

} // namespace test_support
