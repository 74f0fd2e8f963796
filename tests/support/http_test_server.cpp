/*
 * Serves scripted HTTP answers to tests from a thread of its own. The engine lives on that thread
 * with its sockets: it gathers bytes until a whole request is parsed, records it with the owner,
 * looks up the script for its path and answers after the scripted delay. The test's thread touches
 * only the scripts and the records, which m_mutex guards for both sides. A script has to be set
 * before the request arrives; since recording comes before answering, a client that has its answer
 * will find its request listed.
 */
#include "http_test_server.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <zstd.h>

namespace test_support {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Other codes still get a phrase, so any status can be scripted without extending this list.
    default: return "Status";
    }
}

QByteArray zstdCompress(const QByteArray &plain)
{
    // ZSTD_compressBound is the worst case, so a single call always has room; the array is then
    // cut to the real size.
    QByteArray packed(qsizetype(ZSTD_compressBound(size_t(plain.size()))), Qt::Uninitialized);
    const size_t size = ZSTD_compress(packed.data(), size_t(packed.size()), plain.constData(),
                                      size_t(plain.size()), 3);
    if (ZSTD_isError(size))
        qFatal("ZSTD_compress failed: %s", ZSTD_getErrorName(size));
    packed.resize(qsizetype(size));
    return packed;
}

// Parses one whole request out of `buffer`; false while it is still incomplete.
bool parseRequest(const QByteArray &buffer, RecordedRequest &request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or unreadable length counts as 0, that is, as a request without a body.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's \r\n\r\n. With headers ending at 100 and a length of 20, 124 bytes
    // are needed.
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.body = buffer.mid(headerEnd + 4, length);
    return true;
}

} // namespace

// Scripts are looked up by this, so /ip?x=1 gets the answer set for /ip.
QByteArray RecordedRequest::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray RecordedRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

class HttpServerEngine : public QObject
{
public:
    explicit HttpServerEngine(HttpTestServer *owner) : m_owner(owner) {}

    quint16 listen()
    {
        // Created here and not in the constructor because listen() runs on the server's thread,
        // where the sockets must live.
        m_server = new QTcpServer(this);
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
        // Port 0 lets the system pick a free one, so test programs running side by side do not
        // collide.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            qFatal("test HTTP server cannot listen: %s", qPrintable(m_server->errorString()));
        return m_server->serverPort();
    }

private:
    void acceptAll()
    {
        // One signal may stand for several waiting connections.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // Shared with the lambda, so partial requests survive between readyRead signals and
            // are freed with the socket.
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                RecordedRequest request;
                if (buffer->isEmpty() || !parseRequest(*buffer, request))
                    return;
                buffer->clear();
                m_owner->record(request);
                const ScriptedReply reply = m_owner->replyFor(request.path());
                if (reply.neverAnswer)
                    return;
                // With the socket as context, the answer is dropped if the client leaves and the
                // socket is deleted during the delay.
                QTimer::singleShot(reply.delayMs, socket, [socket, reply] { answer(socket, reply); });
            });
        }
    }

    static void answer(QTcpSocket *socket, const ScriptedReply &reply)
    {
        if (reply.dropConnection) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        const QByteArray body = reply.zstd ? zstdCompress(reply.body) : reply.body;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        // A scripted content type replaces the JSON default, so the header is not sent twice.
        bool typed = false;
        for (const auto &[name, value] : reply.headers) {
            head += name + ": " + value + "\r\n";
            typed = typed || name.compare("content-type", Qt::CaseInsensitive) == 0;
        }
        if (!typed)
            head += "Content-Type: application/json\r\n";
        if (reply.zstd)
            head += "Content-Encoding: zstd\r\n";
        // Counts the body as sent, after compression, plus the padding that is written later.
        head += "Content-Length: " + QByteArray::number(body.size() + reply.trailingSpaces)
              + "\r\nConnection: close\r\n\r\n";
        socket->write(head + body);
        if (reply.trailingSpaces <= 0) {
            // Closes only after the queued bytes have been written.
            socket->disconnectFromHost();
            return;
        }
        auto left = std::make_shared<qint64>(reply.trailingSpaces);
        // Writing the head and body triggers the first round; each later one tops the queue up.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, left] {
            static const QByteArray spaces(64 * 1024, ' ');
            // Refills while under 256 KiB are queued, so at most 327679 bytes wait at a time.
            while (*left > 0 && socket->bytesToWrite() < 4 * spaces.size()) {
                const qint64 chunk = qMin<qint64>(*left, spaces.size());
                socket->write(spaces.constData(), chunk);
                *left -= chunk;
            }
            if (*left == 0 && socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
    }

    HttpTestServer *m_owner;
    QTcpServer *m_server = nullptr;
};

HttpTestServer::HttpTestServer()
    : m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("http-test-server"));
    // Has no parent, because Qt does not move an object with a parent to another thread.
    m_engine = new HttpServerEngine(this);
    m_engine->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_engine, &QObject::deleteLater);
    m_thread->start();
    // Blocks until the engine listens, so m_port is set before a test can ask for an address.
    QMetaObject::invokeMethod(m_engine, [this] { m_port = m_engine->listen(); }, Qt::BlockingQueuedConnection);
}

HttpTestServer::~HttpTestServer()
{
    m_thread->quit();
    // The engine uses this object's mutex and lists, so its thread has to end before they are
    // destroyed.
    m_thread->wait();
}

// No slash is added, so a path has to bring its own.
QUrl HttpTestServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void HttpTestServer::setReply(const QByteArray &path, const ScriptedReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_replies.insert(path, reply);
}

void HttpTestServer::setJsonReply(const QByteArray &path, const QByteArray &json, int status)
{
    ScriptedReply reply;
    reply.status = status;
    reply.body = json;
    setReply(path, reply);
}

QList<RecordedRequest> HttpTestServer::requests() const
{
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<RecordedRequest> HttpTestServer::requestsTo(const QByteArray &path) const
{
    QList<RecordedRequest> matching;
    // Filters a copy. requests() takes the mutex itself, which is not recursive, so it must not be
    // held here.
    for (const RecordedRequest &request : requests()) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

bool HttpTestServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&m_mutex);
    while (m_requests.size() < count) {
        // Waiting releases the mutex so that record() can append. One deadline covers all rounds,
        // and the count is checked once more on time-out.
        if (!m_arrived.wait(&m_mutex, deadline))
            return m_requests.size() >= count;
    }
    return true;
}

QUrl HttpTestServer::closedPortUrl(const QString &path)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot find a free port: %s", qPrintable(probe.errorString()));
    const quint16 port = probe.serverPort();
    // Closed before its address is handed out; an open probe would accept the connection.
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path));
}

ScriptedReply HttpTestServer::replyFor(const QByteArray &path) const
{
    QMutexLocker lock(&m_mutex);
    ScriptedReply notFound;
    notFound.status = 404;
    notFound.body = R"({"error":"not found"})";
    // Returned as a copy, so a later setReply() does not change an answer already under way.
    return m_replies.value(path, notFound);
}

void HttpTestServer::record(const RecordedRequest &request)
{
    QMutexLocker lock(&m_mutex);
    m_requests.append(request);
    // Wakes every waiter, since each may be waiting for a different count.
    m_arrived.wakeAll();
}

} // namespace test_support
