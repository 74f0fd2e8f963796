#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace test_support {

// An X server of the test's own (Xvfb), for tests in which a real window system matters: a program's
// window being mapped, clicks sent from outside. The server picks its own free display number;
// its one screen is `screen` pixels large, at 96 dots per inch.
class XvfbDisplay
{
public:
    explicit XvfbDisplay(QSize screen = QSize(1600, 1000));
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // False when Xvfb or xdotool is not installed, or the server did not come up.
    bool isValid() const { return !m_display.isEmpty(); }
    QString display() const { return m_display; }   // ":N"
    QString error() const { return m_error; }

    // `base` with DISPLAY set to this server and Qt told to use it.
    QProcessEnvironment environment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;

    // Runs an X client tool (xdotool, xwininfo) against this server; its standard output, or
    // nothing when it failed.
    QByteArray runTool(const QString &program, const QStringList &arguments, bool *ok = nullptr) const;

    // The id of a mapped top-level window of process `pid`, or an empty text after `timeoutMs`.
    QString waitForWindow(qint64 pid, int timeoutMs = 15000) const;
    // Ids of every window in the server's window list that is viewable.
    QStringList viewableWindows() const;

    // A left click at `pos` in the window's own coordinates.
    bool click(const QString &windowId, const QPoint &pos) const;

    // Runs this test program again on the display with `arguments` (a test function, say) and
    // waits up to `timeoutMs`; true when it ended with status 0. `output` gets what it wrote.
    bool runThisProgram(const QStringList &arguments, int timeoutMs, QByteArray *output) const;

    // Whether the server still runs, and what it has written on its standard error since the
    // last report: for the message of a test that failed.
    QString report() const;

private:
    void stop();

    std::unique_ptr<QProcess> m_server;
    QString m_display;
    QString m_error;
};

} // namespace test_support
