#pragma once

#include "analytics/http_client.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <utility>
#include <vector>

// Where usage events and the first-start identity come from; read from the settings at start.
struct AnalyticsEndpoints
{
    QUrl collection_url;   // the collection endpoint, without its query
    QString api_secret;
    QString measurement_id;
    QUrl public_ip_url;
    QUrl identity_webhook_url;
    std::chrono::milliseconds request_time_limit = http::REQUEST_TIME_LIMIT;
};

// Named text parameters of one usage event, in the caller's order.
using EventParams = std::vector<std::pair<QString, QString>>;

// How long closing waits for events still on their way; the rest are dropped.
inline constexpr std::chrono::milliseconds PENDING_EVENTS_TIME_LIMIT{2'000};

// Reads the per-user identity, makes it at the first start (blocking requests, all of them over by
// `deadline`), and starts the analytics thread. Called once on the main thread before anything
// sends an event.
void initialize_analytics(const AnalyticsEndpoints &endpoints,
                          const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// Hands one event to the analytics thread and returns at once. GUI thread only.
void send_analytics_event(const QString &event_name, const EventParams &additional_params = {});

// Waits until every pending event has been sent or has failed, for PENDING_EVENTS_TIME_LIMIT at
// most: what is still on its way then is dropped. Then stops and joins the analytics thread.
// GUI thread only; later calls do nothing.
void stop_event_loop();

// The analytics user id, known once initialised.
QString user_id();
