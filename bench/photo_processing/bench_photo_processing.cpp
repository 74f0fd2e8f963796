// Measures the engine's overhead around ffmpeg and the cost of a large settings record.
//   bench_photo_processing [copies=50]

#include "photo_processing/file_processing.h"
#include "photo_processing/generate_ffmpeg_filters.h"
#include "photo_processing/settings_template.h"
#include "photo_processing/worker_class.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString write_photo(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (y * 3) & 0xff);
    }
    return image.save(path, "JPEG", 90) ? path : QString();
}

struct Copy
{
    QString output;
    QString graph;
};

void through_worker(const QString &photo, const Copy &copy, const ProcessingSettings &settings)
{
    Worker worker(process_file, {photo, copy.output, copy.graph, settings}, [] { return true; });
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&worker, &Worker::finished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    worker.start();
    loop.exec();
    worker.wait();
    if (!ok)
        std::fprintf(stderr, "copy failed: %s\n", qPrintable(copy.output));
}

void directly(const QString &photo, const Copy &copy, const ProcessingSettings &settings)
{
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    ffmpeg.start(ffmpeg_program(), ffmpeg_arguments(photo, copy.output, copy.graph, settings));
    ffmpeg.waitForFinished(-1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template<typename F>
double seconds(F &&f)
{
    QElapsedTimer clock;
    clock.start();
    f();
    return clock.nsecsElapsed() / 1e9;
}

void bench_copies(int count)
{
    QTemporaryDir dir;
    const QString photo = write_photo(dir.filePath(QStringLiteral("photo.jpg")), 4000, 3000);
    ProcessingSettings settings; // brightness, contrast and sharpness on, as at first start
    std::vector<Copy> copies;
    for (int i = 0; i < count; ++i)
        copies.push_back({dir.filePath(QStringLiteral("copy%1.jpg").arg(i)), set_filters(settings, photo)->filter_complex});

    // The job prints its command line; keep it out of the figures.
    std::fflush(stdout);
    const int saved_stdout = ::dup(STDOUT_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    ::dup2(null_fd, STDOUT_FILENO);

    directly(photo, copies.front(), settings); // warms the page cache
    // Each copy is written both ways, alternating which goes first, so that drift in the
    // machine's load falls on both sides alike.
    std::vector<double> worker_times, direct_times;
    for (int i = 0; i < count; ++i) {
        const auto via_worker = [&] { worker_times.push_back(seconds([&] { through_worker(photo, copies[i], settings); })); };
        const auto direct = [&] { direct_times.push_back(seconds([&] { directly(photo, copies[i], settings); })); };
        if (i % 2) {
            via_worker();
            direct();
        } else {
            direct();
            via_worker();
        }
    }

    std::fflush(stdout);
    ::dup2(saved_stdout, STDOUT_FILENO);
    ::close(saved_stdout);
    ::close(null_fd);

    std::printf("%d copies of a 4000x3000 JPEG\n", count);
    const double worker_seconds = std::accumulate(worker_times.begin(), worker_times.end(), 0.0);
    const double direct_seconds = std::accumulate(direct_times.begin(), direct_times.end(), 0.0);
    std::printf("  through Worker/process_file: %.2f s (median copy %.3f s)\n", worker_seconds, median(worker_times));
    std::printf("  ffmpeg run directly:         %.2f s (median copy %.3f s)\n", direct_seconds, median(direct_times));
    std::printf("  ratio of totals:             %.3f\n", worker_seconds / direct_seconds);
    std::printf("  ratio of medians:            %.3f\n", median(worker_times) / median(direct_times));
}

template<typename F>
double median_ms(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        f();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    return median(std::move(times));
}

void bench_large_record()
{
    constexpr int place_count = 100000;
    ProcessingSettings settings;
    WatermarkSettings &watermark = settings.general.add_watermark;
    watermark.status = true;
    watermark.watermark_path = QStringLiteral("/home/user/watermark.png");
    watermark.rotate_watermark.status = watermark.change_watermark_opacity.status = true;
    watermark.change_watermark_size.status = true;
    watermark.coordinates.reserve(place_count);
    for (int i = 0; i < place_count; ++i)
        watermark.coordinates.append(QPoint(i % 4000, i / 4000));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings"));
    const double write_ms = median_ms(21, [&] {
        if (!write_settings_file(settings, file))
            std::fprintf(stderr, "settings write failed\n");
    });
    const double bytes_ms = median_ms(21, [&] { (void)settings_file_bytes(settings); });
    const double graph_ms = median_ms(21, [&] { (void)set_filters(settings, QString()); });

    const std::size_t record_bytes = sizeof(ProcessingSettings)
                                     + std::size_t(watermark.coordinates.capacity()) * sizeof(QPoint);
    std::printf("record with %d places (%.1f MB file)\n", place_count,
                 QFileInfo(file).size() / 1e6);
    std::printf("  write settings file: %.2f ms (of which building the bytes %.2f ms)\n", write_ms, bytes_ms);
    std::printf("  build filter graph:  %.3f ms\n", graph_ms);
    std::printf("  together:            %.2f ms\n", write_ms + graph_ms);
    std::printf("  record in memory:    %.2f MB\n", record_bytes / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    bench_large_record();
    bench_copies(copies);
    return 0;
}
