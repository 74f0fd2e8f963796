#pragma once

// What the batch, results and preview tests share: a real main window in a temporary working
// folder, usage events collected by a loopback server, and the state of refusal tooltips.

#include "analytics/analytics_core.h"
#include "app_version.h"
#include "main_window.h"
#include "registry_store/registry_store.h"
#include "registry_store/user_registry.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include "http_test_server.h"
#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImageReader>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <memory>

namespace window_fixture {

using namespace test_support;

// Usage events as the collection endpoint receives them.
class EventLog
{
public:
    EventLog()
    {
        ScriptedReply accepted;
        accepted.status = 204;
        m_server.setReply("/mp/collect", accepted);
        {
            OutputCapture quiet;
            const QString key = QStringLiteral("Software\\HalvekSoftware");
            write_registry_value(key, QStringLiteral("user_id"), QStringLiteral("test-user"));
            write_registry_value(key, QStringLiteral("client_id"), QString::fromLatin1(QByteArray("test-client").toBase64()));
        }
        AnalyticsEndpoints endpoints;
        endpoints.collection_url = m_server.url(QStringLiteral("/mp/collect"));
        endpoints.api_secret = QStringLiteral("secret");
        endpoints.measurement_id = QStringLiteral("G-TEST");
        endpoints.public_ip_url = HttpTestServer::closedPortUrl();
        endpoints.identity_webhook_url = HttpTestServer::closedPortUrl();
        initialize_analytics(endpoints);
    }

    ~EventLog()
    {
        OutputCapture quiet;
        stop_event_loop();
    }

    int count() const { return int(m_server.requestsTo("/mp/collect").size()); }

    // The names of the events after the first `from`, once `expected` of them have arrived and
    // no further one has come for a moment. Requests travel over parallel connections, so the
    // names are sorted.
    QStringList since(int from, int expected)
    {
        m_server.waitForRequests(from + expected, 10000);
        QTest::qWait(150);
        QStringList names;
        const auto requests = m_server.requestsTo("/mp/collect");
        for (qsizetype i = from; i < requests.size(); ++i) {
            const QJsonObject body = QJsonDocument::fromJson(requests[i].body).object();
            names << body.value(QStringLiteral("events")).toArray().first().toObject().value(QStringLiteral("name")).toString();
        }
        names.sort();
        return names;
    }

private:
    HttpTestServer m_server;
};

inline QStringList sorted(QStringList names)
{
    names.sort();
    return names;
}

// Everything a window test runs in: its own working folder, registry and event collection.
struct Environment
{
    Environment()
    {
        user_registry::set_root(dir.filePath(QStringLiteral("registry.ini")));
        events = std::make_unique<EventLog>();
    }

    ~Environment()
    {
        window.reset();
        events.reset();
        user_registry::set_root(QString());
    }

    MainWindow &open_window()
    {
        OutputCapture quiet;
        window = std::make_unique<MainWindow>(QString::fromLatin1(APP_VERSION));
        window->show();
        return *window;
    }

    TempWorkDir dir;
    std::unique_ptr<EventLog> events;
    std::unique_ptr<MainWindow> window;
};

// An item as the importer makes it: the name as text, the full path under Qt::UserRole.
inline void add_photo(MainWindow &window, const QString &path)
{
    auto *item = new QListWidgetItem(path.section(u'/', -1));
    item->setData(Qt::UserRole, path);
    window.ui->importedPhotosListWidget->addItem(item);
}

inline QString md5_of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5).toHex());
}

inline bool decodes(const QString &path)
{
    QImageReader reader(path);
    return !reader.read().isNull();
}

struct Tip
{
    bool shown = false;
    QString text;
    QPoint pos;
};

inline Tip current_tip()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return {true, static_cast<QLabel *>(widget)->text(), widget->pos()};
    }
    return {};
}

// Where Qt puts a tip (read the tip under test first: this one replaces it) shown one control height above the control's top-left corner.
inline QPoint tip_position_above(QWidget *control, const QString &text)
{
    QToolTip::hideText();
    QToolTip::showText(control->mapToGlobal(QPoint(0, -control->height())), text, control);
    const QPoint pos = current_tip().pos;
    QToolTip::hideText();
    return pos;
}

} // namespace window_fixture
