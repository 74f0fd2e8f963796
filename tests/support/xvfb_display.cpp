#include "xvfb_display.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

namespace test_support {

XvfbDisplay::XvfbDisplay(QSize screen)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        m_error = QStringLiteral("Xvfb or xdotool is not installed");
        return;
    }
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd: the server chooses a free display and writes its number to standard output.
    // -noreset: by default the server resets whenever its last client leaves, and refuses
    // connections while it does; every xdotool run is such a client, so a program started just
    // then failed to open the display and ended at once.
    m_server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                           QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    const QDeadlineTimer deadline(15000);
    while (!number.contains('\n') && !deadline.hasExpired() && m_server->state() != QProcess::NotRunning) {
        m_server->waitForReadyRead(100);
        number += m_server->readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server->readAllStandardError());
        return;
    }
    m_display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
}

void XvfbDisplay::stop()
{
    if (m_server && m_server->state() != QProcess::NotRunning) {
        m_server->terminate();
        if (!m_server->waitForFinished(5000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
}

bool XvfbDisplay::runThisProgram(const QStringList &arguments, int timeoutMs, QByteArray *output) const
{
    // A runtime folder of its own, as a desktop session gives every program.
    QTemporaryDir runtime;
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess self;
    self.setProcessEnvironment(env);
    self.setProcessChannelMode(QProcess::MergedChannels);
    self.start(QCoreApplication::applicationFilePath(), arguments);
    const bool ended = self.waitForFinished(timeoutMs);
    *output = self.readAll();
    if (!ended) {
        self.kill();
        self.waitForFinished(5000);
        output->append("\n(did not end in time)");
        return false;
    }
    return self.exitStatus() == QProcess::NormalExit && self.exitCode() == 0;
}

QString XvfbDisplay::report() const
{
    if (!m_server)
        return QStringLiteral("No X server was started: ") + m_error;
    const QString state = m_server->state() == QProcess::Running
        ? QStringLiteral("runs")
        : QStringLiteral("ended with status %1").arg(m_server->exitCode());
    return QStringLiteral("The X server %1 %2; its standard error:\n%3")
        .arg(m_display, state, QString::fromLocal8Bit(m_server->readAllStandardError()));
}

XvfbDisplay::~XvfbDisplay()
{
    stop();
}

QProcessEnvironment XvfbDisplay::environment(QProcessEnvironment base) const
{
    base.insert(QStringLiteral("DISPLAY"), m_display);
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

QByteArray XvfbDisplay::runTool(const QString &program, const QStringList &arguments, bool *ok) const
{
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(program, arguments);
    const bool done = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (ok)
        *ok = done;
    return done ? tool.readAllStandardOutput() : QByteArray();
}

QStringList XvfbDisplay::viewableWindows() const
{
    // xwininfo lists every window; the map state needs one more question per window, so ask
    // xdotool, which filters on it.
    const QByteArray out = runTool(QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral(".*")});
    return QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString XvfbDisplay::waitForWindow(qint64 pid, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    do {
        const QByteArray out = runTool(QStringLiteral("xdotool"),
                                       {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)});
        const QStringList ids = QString::fromLatin1(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.first();
        QThread::msleep(100);
    } while (!deadline.hasExpired());
    return {};
}

bool XvfbDisplay::click(const QString &windowId, const QPoint &pos) const
{
    // No --sync: it waits for a motion, which never comes when the pointer is there already. One
    // connection's requests are handled in order, so the click lands where the move put it.
    bool ok = false;
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), windowId,
             QString::number(pos.x()), QString::number(pos.y()), QStringLiteral("click"), QStringLiteral("1")},
            &ok);
    return ok;
}

} // namespace test_support
