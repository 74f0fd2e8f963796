#pragma once

// What every test of the main window shares: a working folder of its own, the analytics
// component sending to a loopback server with a stored identity (so that no first-start lookup
// is made), the usage events as that server received them, and helpers for the widgets a window
// opens (modal dialogs, popups, tool tips) and the files it writes.

#include "main_window.h"

#include "http_test_server.h"
#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

class QLabel;
class QWidget;

namespace test_support {

// Closes a window without its close lines (event sends, the stopped analytics thread) in the log.
void closeQuietly(QWidget &window);

class WindowTestFixture
{
public:
    explicit WindowTestFixture(const QString &userId = QStringLiteral("dXNlcg=="));
    ~WindowTestFixture();

    // Starts the analytics thread with its events going to this fixture's server; again after a
    // stop_event_loop() too.
    void startAnalytics();

    // Every usage event received so far, as {name, params}, in order of arrival.
    QList<nlohmann::json> events() const;
    // The events that one request to the collection server carried.
    static QList<nlohmann::json> eventsOf(const RecordedRequest &request);
    // Names of the usage events received so far, in order of arrival.
    QStringList eventNames() const;

    // Waits until `count` events have arrived in all.
    bool waitForEvents(qsizetype count) const;

    // Builds the window with its lines on standard output caught.
    std::unique_ptr<MainWindow> makeWindow();

    TempWorkDir dir;
    HttpTestServer server;
};

// Runs `act` from the event loop as soon as `find` gives a widget, with that widget; with no
// widget once `timeout_ms` has passed and none came (when `on_timeout`).
void whenShown(std::function<QWidget *()> find, std::function<void(QWidget *)> act, int timeout_ms,
               bool act_on_timeout);

// Runs `act` on the first shown modal widget of type T, from the event loop that the dialog
// runs; gives up after `timeout_ms`.
template<typename T>
void whenModal(std::function<void(T *)> act, int timeout_ms = 10000);

// The MD5 digest of a file as lower-case hex, or an empty text when it cannot be read.
QString md5Of(const QString &path);

// True when the file reads as a picture.
bool decodes(const QString &path);

// The tool tip on screen, if any.
struct Tip
{
    bool shown = false;
    QString text;
    QPoint pos;
    QRect rect;     // on the screen, its frame included
    QLabel *label = nullptr;
};
Tip currentTip();

// Where the window puts a refusal tip of `text` about `control` (read the tip under test first:
// this one replaces it).
QPoint tipPositionAbove(QWidget *control, const QString &text);

// A widget's rectangle on the screen.
QRect screenRect(const QWidget *widget);

// Off an X server, runs the running test function again in this program on an Xvfb display of
// its own, all of its rows in one run, once for each scale factor of `scales` (QT_SCALE_FACTOR;
// none: Qt's own) and checks that every run passed `rows` rows; `done` then tells the test to
// return. On the X server `done` is false and the test goes on.
void runOnXvfb(int rows, bool *done, const QStringList &scales = {});

// A left click of the X server's own pointer at `at`, in the coordinates of `window`.
bool pointerClick(const QWidget &window, QPoint at);

} // namespace test_support

#include <QtWidgets/QApplication>

template<typename T>
void test_support::whenModal(std::function<void(T *)> act, int timeout_ms)
{
    whenShown(
        [] {
            auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
            return widget && widget->isVisible() ? widget : nullptr;
        },
        [act = std::move(act)](QWidget *widget) { act(static_cast<T *>(widget)); }, timeout_ms, false);
}
