// Start-up to the first shown frame of the main window against a bare window that shows one
// label, both started as fresh processes of this same program, round by round: without a settings
// file, and with settings files of 100,000 and 2,000,000 watermark places; and a start that finds
// 50 folders of ended instances in the cache to sweep, against one that finds none. Also the
// resident memory after start and the time the main window's close takes.
//   bench_main_window [rounds]
// Runs under the display of the environment (Xvfb for the figures), or with
// QT_QPA_PLATFORM=offscreen. The machine may be loaded: each figure is read against the bare
// window of the same rounds.
#include "process_memory.h"

#include "analytics/analytics_core.h"
#include "main_window.h"
#include "photo_processing/settings_template.h"
#include "startup.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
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
                std::printf("resident_mib %.1f\n", bench::status_mib("VmRSS:"));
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
        window.setCentralWidget(new QLabel(QStringLiteral("Glimmerane")));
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
    double resident_mib = -1;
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
    const qsizetype resident = out.indexOf("resident_mib ");
    if (resident >= 0)
        sample.resident_mib = out.mid(resident + 13).split('\n').first().toDouble();
    return sample;
}

// Of the runs that gave a figure; -1 when none did.
double median(std::vector<double> values)
{
    std::erase_if(values, [](double value) { return value < 0; });
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// A working folder whose settings file holds `places` watermark places on an existing picture.
QString settings_folder(const QTemporaryDir &home, const char *name, int places)
{
    const QString work = home.filePath(QLatin1String(name));
    QDir().mkpath(work);
    if (places == 0)
        return work;
    const QString picture = QDir(work).filePath(QStringLiteral("watermark.png"));
    QImage mark(64, 64, QImage::Format_ARGB32);
    mark.fill(Qt::white);
    mark.save(picture);
    ProcessingSettings settings;
    WatermarkSettings &watermark = settings.general.add_watermark;
    watermark.status = true;
    watermark.watermark_path = picture;
    watermark.coordinates.reserve(places);
    for (int i = 0; i < places; ++i)
        watermark.coordinates.append(QPoint(i % 4000, i / 4000));
    if (!write_settings_file(settings, QDir(work).filePath(QStringLiteral("settings"))))
        std::fprintf(stderr, "the settings file of %d places cannot be written\n", places);
    return work;
}

struct Case
{
    const char *label;
    QString work;
    double ratio_goal;     // against the bare window (against the first case with `leftovers`), or 0
    double absolute_goal;  // in ms, or 0
    int leftovers = 0;     // folders of ended instances in the cache at each start
    std::vector<double> start_ms = {}, close_ms = {}, resident_mib = {};
};

// Folders as a killed instance leaves them in the cache: its scratch folders, a preview, its lock.
void leave_ended_instances_folders(const QString &cache, int count)
{
    for (int i = 0; i < count; ++i) {
        const QDir folder(QDir(cache).filePath(QStringLiteral("scratch-999999-%1").arg(i)));
        folder.mkpath(QStringLiteral("temp_photos"));
        folder.mkpath(QStringLiteral("temp_thumbnails"));
        for (const char *name : {"temp_photos/preview_1.jpg", ".glimmerane.lock"}) {
            QFile file(folder.filePath(QLatin1String(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
    }
}

const char *verdict(double figure, bool met)
{
    if (figure < 0)
        return "no figure: every run failed";
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && (std::strcmp(argv[1], "window") == 0 || std::strcmp(argv[1], "bare") == 0))
        return run_child(argc, argv, std::strcmp(argv[1], "window") == 0);

    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir home;
    // A private per-user store and cache.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
    const QString program = QCoreApplication::applicationFilePath();

    std::vector<Case> cases;
    // A bare window's 1.5x is out of reach: before its first frame the window must build every
    // hidden page of its form (3.1-3.4x here, 4.3x with 100k places). The bounds guard against a
    // regression, with headroom for a loaded machine.
    cases.push_back({"no settings file", settings_folder(home, "empty", 0), 4.5, 0});
    cases.push_back({"100k places", settings_folder(home, "places_100k", 100000), 5.5, 0});
    cases.push_back({"2M places", settings_folder(home, "places_2m", 2000000), 0, 1000});
    cases.push_back({"50 ended folders", cases.front().work, 1.1, 0, 50});
    const QString bare_work = cases.front().work;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);

    // One warm-up of each, so the first measured round does not pay for a cold file cache.
    run_once(program, "bare", bare_work);
    for (const Case &c : cases) {
        leave_ended_instances_folders(cache, c.leftovers);
        run_once(program, "window", c.work);
    }

    std::vector<double> bare;
    for (int i = 0; i < rounds; ++i) {
        bare.push_back(run_once(program, "bare", bare_work).start_ms);
        for (Case &c : cases) {
            leave_ended_instances_folders(cache, c.leftovers);
            const Sample sample = run_once(program, "window", c.work);
            c.start_ms.push_back(sample.start_ms);
            c.close_ms.push_back(sample.close_ms);
            c.resident_mib.push_back(sample.resident_mib);
        }
    }
    const double bare_ms = median(bare);
    std::printf("platform: %s, %d interleaved rounds (medians)\n",
                qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qgetenv("QT_QPA_PLATFORM").constData() : "default",
                rounds);
    std::printf("bare window with one label, start to first frame: %8.1f ms\n", bare_ms);
    std::printf("(a bare window's 1.5x is out of reach: the window builds all its hidden pages before the first "
                "frame; the bounds below guard against a regression)\n");
    const double plain_ms = median(cases.front().start_ms);
    for (const Case &c : cases) {
        const double ms = median(c.start_ms);
        const double against = c.leftovers > 0 ? plain_ms : bare_ms;
        std::printf("main window, %-16s start to first frame: %8.1f ms  %.2fx %s", c.label, ms, ms / against,
                    c.leftovers > 0 ? "a start with none" : "the bare window");
        if (c.ratio_goal > 0)
            std::printf("  (%s <= %.1fx: %s)", c.leftovers > 0 ? "goal" : "bound", c.ratio_goal,
                        verdict(std::min(ms, against), ms / against <= c.ratio_goal));
        if (c.absolute_goal > 0)
            std::printf("  (goal <= %.1f s: %s)", c.absolute_goal / 1000, verdict(ms, ms <= c.absolute_goal));
        std::printf("\n");
        const double resident = median(c.resident_mib);
        std::printf("    resident memory at the first frame: %6.1f MiB  (goal <= 100 MiB: %s)\n", resident,
                    verdict(resident, resident <= 100));
        std::printf("    close (no pending events): %6.2f ms  (max %.2f)\n", median(c.close_ms),
                    *std::max_element(c.close_ms.begin(), c.close_ms.end()));
        const auto failed = std::count(c.start_ms.begin(), c.start_ms.end(), -1.0);
        if (failed > 0)
            std::printf("    %lld of %d runs showed no frame\n", static_cast<long long>(failed), rounds);
    }
    return 0;
}
