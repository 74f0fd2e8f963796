/*
 * Establishes a lasting user id and client id, then posts usage events as JSON from a thread of
 * their own. At start the ids come from the registry; a missing one is made with a blocking
 * request or a fallback value and stored. An event is counted under a mutex, queued to the thread,
 * posted there, and uncounted once its request has finished or could not be made. Stopping refuses
 * new events, waits for the count to reach zero, aborts what is left after a time limit and joins
 * the thread.
 */
#include "analytics/analytics_core.h"

#include "app_version.h"
#include "console_line.h"
#include "registry_store/registry_store.h"

#include <QtCore/QEventLoop>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// Literal views, not QString globals: nothing to construct before main or destroy after it.
constexpr QLatin1String IDENTITY_KEY("Software\\HalvekSoftware");
constexpr QLatin1String USER_ID_VALUE("user_id");
// Held in base64 and decoded on reading, unlike the user id, which is stored and read back exactly
// as it is used.
constexpr QLatin1String CLIENT_ID_VALUE("client_id");
constexpr QLatin1String CONNECTION_ERROR_LINE(
    "Error sending an event. Please check internet connection and try again later.");
constexpr QLatin1String IP_REQUEST_FAILED("ip_request_failed");
// Both identity answers are a few short JSON members.
constexpr qint64 PUBLIC_IP_SIZE_LIMIT = 16 * 1024;
constexpr qint64 WEBHOOK_SIZE_LIMIT = 64 * 1024;
// Aborting a request ends it at once; this only guards against a stuck analytics thread.
constexpr std::chrono::milliseconds DROP_TIME_LIMIT{500};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Goes through UTF-8 first, so any text survives; "abc" becomes "YWJj". decode_base64_text() is
// the inverse.
QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Gives nullopt both for malformed base64 and for bytes that are not UTF-8. A character outside
// Latin-1 turns into '?' in toLatin1(), which is no base64 digit and so fails as well.
std::optional<QString> decode_base64_text(const QString &encoded)
{
    const auto decoded = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(*decoded);
    // The decoder converts only when its result is assigned to the string above, so the error
    // check has to come after that.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// With exceptions turned off, bad or empty input gives a discarded value. is_object() is false for
// it, which is why callers test that first.
nlohmann::json parse_json(const QByteArray &body)
{
    return nlohmann::json::parse(body.cbegin(), body.cend(), nullptr, false);
}

// ---- first-start identity --------------------------------------------------------------------

std::optional<QString> look_up_public_ip(const AnalyticsEndpoints &endpoints, const QDeadlineTimer &deadline)
{
    QUrl url = endpoints.public_ip_url;
    // An unconfigured address is passed on untouched, so blocking_request() still recognises it
    // and refuses it without sending anything.
    if (http::is_configured(url)) {
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("format"), QStringLiteral("json"));
        url.setQuery(query);
    }
    const http::Reply reply = http::blocking_request(QNetworkRequest(url), http::Method::Get, {}, PUBLIC_IP_SIZE_LIMIT,
                                                     http::time_left(deadline, endpoints.request_time_limit));
    if (!reply.completed)
        return std::nullopt;
    const nlohmann::json answer = parse_json(reply.body);
    // The order matters: operator[] on a const json object requires the key to exist. An HTTP
    // error page also counts as a completed reply, and this test is what rejects it.
    if (!answer.is_object() || !answer.contains("ip") || !answer["ip"].is_string())
        return std::nullopt;
    return QString::fromStdString(answer["ip"].get<std::string>());
}

// Yields an id in any case and stores it. The fallback text is stored too, so the next start reads
// it back and does not ask again.
QString make_user_id(const AnalyticsEndpoints &endpoints, const QDeadlineTimer &deadline)
{
    QString user_id;
    if (const std::optional<QString> ip = look_up_public_ip(endpoints, deadline)) {
        user_id = base64(*ip);
    } else {
        print_line(CONNECTION_ERROR_LINE);
        user_id = IP_REQUEST_FAILED;
    }
    print_line(QStringLiteral("Got user_id ") + user_id);
    write_registry_value(IDENTITY_KEY, USER_ID_VALUE, user_id);
    return user_id;
}

// Gives nullopt when no whole answer came or when it has no usable client_id member;
// make_client_id() then falls back to the user id. The HTTP status is only printed and decides
// nothing.
std::optional<QString> ask_webhook_for_client_id(const AnalyticsEndpoints &endpoints, const QString &user_id,
                                                 const QDeadlineTimer &deadline)
{
    QNetworkRequest request(endpoints.identity_webhook_url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const nlohmann::ordered_json body = {{"user_id", utf8(user_id)}};
    const http::Reply reply = http::blocking_request(request, http::Method::Post, QByteArray::fromStdString(body.dump()),
                                                     WEBHOOK_SIZE_LIMIT, http::time_left(deadline, endpoints.request_time_limit));
    if (!reply.completed)
        return std::nullopt;
    print_line(QStringLiteral("Identity webhook answered with HTTP status ") + QString::number(reply.status));

    const nlohmann::json answer = parse_json(reply.body);
    if (!answer.is_object() || !answer.contains("client_id") || answer["client_id"].is_null())
        return std::nullopt;
    const nlohmann::json &member = answer["client_id"];
    // A string is taken without its quotes, while another type is kept as its JSON text: the
    // number 123 becomes "123".
    QString client_id = QString::fromStdString(member.is_string() ? member.get<std::string>() : member.dump());
    print_line(client_id);
    if (client_id.isEmpty())
        client_id = user_id;
    return client_id;
}

// Stores the id encoded but returns it plain, so this run and the next one, which decodes the
// stored value, use the same text.
QString make_client_id(const AnalyticsEndpoints &endpoints, const QString &user_id, const QDeadlineTimer &deadline)
{
    QString client_id;
    if (const std::optional<QString> answered = ask_webhook_for_client_id(endpoints, user_id, deadline)) {
        client_id = *answered;
    } else {
        print_line(CONNECTION_ERROR_LINE);
        client_id = user_id;
    }
    print_line(QStringLiteral("Got client_id ") + client_id);
    write_registry_value(IDENTITY_KEY, CLIENT_ID_VALUE, base64(client_id));
    return client_id;
}

// ---- the analytics thread ------------------------------------------------------------------------

class AnalyticsCore
{
public:
    AnalyticsCore(const AnalyticsEndpoints &endpoints, QString user_id, QString client_id)
        : _endpoints(endpoints), _user_id(std::move(user_id)), _client_id(std::move(client_id))
    {
    }

    // The thread's lambda and the queued calls hold `this`, so the thread has to be joined before
    // the members go. After an earlier stop() this does nothing.
    ~AnalyticsCore() { stop(); }
    AnalyticsCore(const AnalyticsCore &) = delete;
    AnalyticsCore &operator=(const AnalyticsCore &) = delete;

    const QString &user_id() const { return _user_id; }

    void start()
    {
        // The given function replaces QThread's default run(), so run_event_loop() has to run an
        // event loop itself.
        _event_loop_thread.reset(QThread::create([this] { run_event_loop(); }));
        _event_loop_thread->setObjectName(QStringLiteral("analytics"));
        _context = new QObject;
        // Done before the thread starts, because an object can only be pushed from the thread it
        // lives on. Events sent before the loop is running wait in the queue of this object.
        _context->moveToThread(_event_loop_thread.get());
        _accepting = true;
        _event_loop_thread->start();
    }

    void send(const QString &event_name, const EventParams &additional_params)
    {
        {
            std::lock_guard lock(_lock);
            // Nothing can be delivered once the thread is gone; the caller never notices.
            if (!_accepting)
                return;
            ++_pending_tasks;
            _pending_event = false;
        }
        // Name and parameters are captured by value, as the caller's may be gone when the call
        // runs. The count was raised first, so the task cannot finish before it is counted.
        // Posting happens outside the lock, which relies on send() and stop() being called from
        // the same thread.
        QMetaObject::invokeMethod(_context, [this, event_name, additional_params] {
            send_analytics_event_request_setup(event_name, additional_params);
        }, Qt::QueuedConnection);
    }

    void stop()
    {
        {
            std::unique_lock lock(_lock);
            // Covers a second call as well as a core that was never started.
            if (!_accepting)
                return;
            _accepting = false;
            const auto settled = [this] { return _pending_event; };
            // wait_for() releases the lock while it sleeps, which lets finish_task() take it. With
            // nothing pending it returns at once; at worst the two waits add up to 2000 + 500 ms.
            if (!_changed.wait_for(lock, PENDING_EVENTS_TIME_LIMIT, settled)) {
                // A server that never answers must not hold up the close: give up what is left.
                // Each dropped send ends as a failed one, so the count still comes back to zero.
                QMetaObject::invokeMethod(_context, [this] { drop_pending_sends(); }, Qt::QueuedConnection);
                _changed.wait_for(lock, DROP_TIME_LIMIT, settled);
            }
        }
        // The lock is released by now: a task finishing late still needs it, and joining while
        // holding it could block both threads. wait() returns after run_event_loop() has torn down
        // its objects.
        _event_loop_thread->quit();
        _event_loop_thread->wait();
        print_line(QStringLiteral("Event loop and thread have been stopped."));
    }

private:
    // The manager is created here because it must be used on the thread it belongs to. It is
    // declared before the loop and so outlives it.
    void run_event_loop()
    {
        QNetworkAccessManager network;
        _network = &network;
        QEventLoop event_loop;
        event_loop.exec();
        _network = nullptr;
        // Deleted on its own thread, after the loop has ended; calls still queued to it are
        // discarded with it.
        delete _context;
        _context = nullptr;
    }

    // Builds {"client_id", "user_id", "events": [{"name", "params"}]}. ordered_json keeps the
    // members in insertion order, where plain json would sort them by name.
    QByteArray json_request_body(const QString &event_name, const EventParams &additional_params) const
    {
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        params["app_name"] = "QAV";
        params["app_version"] = APP_VERSION;
        params["user_id"] = utf8(_user_id);
        // A caller's app_name, app_version or user_id replaces the value where it stands.
        for (const auto &[name, value] : additional_params)
            params[utf8(name)] = utf8(value);

        nlohmann::ordered_json event = nlohmann::ordered_json::object();
        event["name"] = utf8(event_name);
        event["params"] = std::move(params);

        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["client_id"] = utf8(_client_id);
        body["user_id"] = utf8(_user_id);
        body["events"] = nlohmann::ordered_json::array({std::move(event)});
        // Written compactly on one line, which is also what gets printed after sending. The
        // `replace` handler substitutes invalid UTF-8 where the default one would throw.
        return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }

    // An empty URL means that sending is not configured; the caller detects it with
    // is_configured(). setQuery() replaces a query the configured address may already carry.
    QUrl collection_url() const
    {
        if (!http::is_configured(_endpoints.collection_url) || _endpoints.api_secret.isEmpty()
            || _endpoints.measurement_id.isEmpty())
            return {};
        QUrl url = _endpoints.collection_url;
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("api_secret"), _endpoints.api_secret);
        query.addQueryItem(QStringLiteral("measurement_id"), _endpoints.measurement_id);
        url.setQuery(query);
        return url;
    }

    // Runs on the analytics thread; several may be in flight at once.
    void send_analytics_event_request_setup(const QString &event_name, const EventParams &additional_params)
    {
        // Stays null when no request was made. Each path from here on must reach finish_task()
        // exactly once, otherwise stop() sits out its time limits or the count goes wrong.
        QNetworkReply *reply = nullptr;
        QByteArray body;
        try {
            body = json_request_body(event_name, additional_params);
            const QUrl url = collection_url();
            if (http::is_configured(url)) {
                QNetworkRequest request(url);
                request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Glimmerane"));
                reply = _network->post(request, body);
            }
        } catch (...) {
            // An exception must not escape into the event loop, and the event still has to be
            // uncounted.
            finish_task();
            return;
        }
        if (!reply) {
            print_line(CONNECTION_ERROR_LINE);
            finish_task();
            return;
        }
        http::limit_time(reply, _endpoints.request_time_limit);
        http::discard_body(reply);
        // The reply is also the context object, so the handler runs on this thread and is
        // disconnected when the reply dies. An abort from the time limit or from
        // drop_pending_sends() ends up here too.
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body] {
            // The answer itself is not read: every HTTP status counts as sent.
            print_line(http::read_reply(*reply).completed ? QString::fromUtf8(body) : CONNECTION_ERROR_LINE);
            // Deferred because the reply is still emitting the signal that is being handled.
            reply->deleteLater();
            finish_task();
        });
    }

    // On the analytics thread. Sends still waiting to be started come first in its queue, so by
    // now every pending event has its request.
    void drop_pending_sends()
    {
        // The manager owns every request it has made and not yet released.
        for (QNetworkReply *reply : _network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
            reply->abort();
    }

    // Only the last task wakes stop(): with two pending, the first call takes the count from 2 to
    // 1 and the second from 1 to 0, which notifies.
    void finish_task()
    {
        std::lock_guard lock(_lock);
        if (--_pending_tasks == 0) {
            _pending_event = true;
            _changed.notify_all();
        }
    }

    // These three are const from construction on, so both threads read them without the lock.
    const AnalyticsEndpoints _endpoints;
    const QString _user_id;
    const QString _client_id;

    // _pending_tasks and _pending_event change only together, under _lock.
    std::mutex _lock;
    std::condition_variable _changed;
    int _pending_tasks = 0;
    // True while nothing is pending. It starts true so that stop() does not wait when no event was
    // ever sent.
    bool _pending_event = true;
    // False before start() and after stop(); send() then drops the event silently.
    bool _accepting = false;

    std::unique_ptr<QThread> _event_loop_thread;
    QObject *_context = nullptr;                  // lives on the analytics thread
    QNetworkAccessManager *_network = nullptr;    // lives on the analytics thread
};

// Null until initialize_analytics() has run. stop_event_loop() leaves the object in place, so
// user_id() still answers afterwards.
std::unique_ptr<AnalyticsCore> &analytics()
{
    static std::unique_ptr<AnalyticsCore> core;
    return core;
}

} // namespace

void initialize_analytics(const AnalyticsEndpoints &endpoints, const QDeadlineTimer &deadline)
{
    // Stops and joins the thread of an earlier initialisation before another one is set up.
    analytics().reset();

    const std::optional<QString> stored_user_id = get_registry_value(IDENTITY_KEY, USER_ID_VALUE);
    const std::optional<QString> client_id_encoded = get_registry_value(IDENTITY_KEY, CLIENT_ID_VALUE);

    // The user id has to be settled first: the webhook is asked with it, and it is the fallback
    // for the client id.
    const QString user_id = stored_user_id ? *stored_user_id : make_user_id(endpoints, deadline);
    // A stored id that does not decode counts as missing, like any value that cannot be read.
    std::optional<QString> client_id = client_id_encoded ? decode_base64_text(*client_id_encoded) : std::nullopt;
    if (!client_id)
        client_id = make_client_id(endpoints, user_id, deadline);

    analytics() = std::make_unique<AnalyticsCore>(endpoints, user_id, *client_id);
    analytics()->start();
}

void send_analytics_event(const QString &event_name, const EventParams &additional_params)
{
    if (analytics())
        analytics()->send(event_name, additional_params);
}

void stop_event_loop()
{
    if (analytics())
        analytics()->stop();
}

QString user_id()
{
    return analytics() ? analytics()->user_id() : QString();
}
