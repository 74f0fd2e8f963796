// Start-up to the first shown frame of the main window against a bare QMainWindow, both started as
// fresh processes of this same program, and the time the main window's close takes.
//   bench_main_window [runs]
// Runs under the display of the environment, or with QT_QPA_PLATFORM=offscreen.
#include "analytics/analytics_core.h"
#include "main_window.h"
#include "startup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Reports the first paint of the watched window and then closes it.
class FirstFrame : public QObject
{
public:
    explicit FirstFrame(QWidget *window) : _window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _window && event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            // After this paint has been flushed to the screen.
            QTimer::singleShot(0, _window, [this] {
                std::printf("frame\n");
                std::fflush(stdout);
                QElapsedTimer closing;
                closing.start();
                _window->close();
                std::printf("close_us %lld\n", static_cast<long long>(closing.nsecsElapsed() / 1000));
                std::fflush(stdout);
            });
        }
        return false;
    }

private:
    QWidget *_window;
    bool _seen = false;
};

int run_child(int argc, char *argv[], bool full_window)
{
    QApplication app(argc, argv);
    if (!full_window) {
        QMainWindow window;
        window.resize(1237, 688);
        FirstFrame watch(&window);
        window.show();
        return app.exec();
    }
    // The program's own start-up with no network configured: every request fails at once.
    const Endpoints &endpoints = app_endpoints();
    initialize_analytics(analytics_endpoints(endpoints));
    update_accepted(UPDATE_CHECK_URL(endpoints));
    MainWindow window(QStringLiteral("1.2.0"));
    FirstFrame watch(&window);
    window.show();
    app.exec();
    stop_event_loop();
    return 0;
}

struct Sample
{
    double start_ms = -1;
    double close_ms = -1;
};

Sample run_once(const QString &program, const char *mode, const QString &work)
{
    QProcess child;
    child.setWorkingDirectory(work);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    child.start(program, {QString::fromLatin1(mode)});
    Sample sample;
    QByteArray out;
    while (child.waitForReadyRead(30000) || child.state() == QProcess::Running) {
        out += child.readAllStandardOutput();
        if (sample.start_ms < 0 && out.contains("frame\n"))
            sample.start_ms = double(clock.nsecsElapsed()) / 1e6;
        if (out.contains("close_us"))
            break;
    }
    child.waitForFinished(30000);
    out += child.readAllStandardOutput();
    const qsizetype at = out.indexOf("close_us ");
    if (at >= 0)
        sample.close_ms = out.mid(at + 9).split('\n').first().toDouble() / 1000.0;
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && (std::strcmp(argv[1], "window") == 0 || std::strcmp(argv[1], "bare") == 0))
        return run_child(argc, argv, std::strcmp(argv[1], "window") == 0);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    QTemporaryDir home;
    // A private per-user store and cache, and a working folder without a settings file.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    const QString work = home.filePath(QStringLiteral("work"));
    QDir().mkpath(work);
    const QString program = QCoreApplication::applicationFilePath();

    // One warm-up of each, so the first measured run does not pay for a cold file cache.
    run_once(program, "bare", work);
    run_once(program, "window", work);

    std::vector<double> bare, window, close;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(run_once(program, "bare", work).start_ms);
        const Sample sample = run_once(program, "window", work);
        window.push_back(sample.start_ms);
        close.push_back(sample.close_ms);
    }
    const double bare_ms = median(bare);
    const double window_ms = median(window);
    std::printf("platform: %s, %d runs each (medians)\n", qgetenv("QT_QPA_PLATFORM").constData(), runs);
    std::printf("bare QMainWindow, start to first frame:  %8.1f ms\n", bare_ms);
    std::printf("main window, start to first frame:       %8.1f ms  (%.2fx)\n", window_ms, window_ms / bare_ms);
    std::printf("main window close (no pending events):    %8.2f ms  (max %.2f)\n", median(close),
                *std::max_element(close.begin(), close.end()));
    return 0;
}
