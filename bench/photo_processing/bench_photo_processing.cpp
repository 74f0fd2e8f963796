// Measures how soon a stop ends a running ffmpeg, the engine's overhead around ffmpeg and the
// cost of a large settings record: its save against the disk's own write speed, the save that
// finds the file unchanged, the save of a change after the places against one before them, and
// its load.
//   bench_photo_processing [copies=50] [folder for the settings files=a temporary one]
// With copies=0 only the settings figures are measured. Each figure is printed with its reference,
// measured beside it in the same run, and the goal.

#include "process_memory.h"

#include "photo_processing/file_processing.h"
#include "photo_processing/generate_ffmpeg_filters.h"
#include "photo_processing/settings_file_cache.h"
#include "photo_processing/settings_template.h"
#include "photo_processing/worker_class.h"

#include <nlohmann/json.hpp>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QEventLoop>
#include <QtCore/QProcess>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
    // Two records one setting apart, so that every save finds the other in the file and writes.
    ProcessingSettings changed = settings;
    ++changed.general.saving.amount;
    int saves = 0;
    const double write_ms = median_ms(21, [&] {
        if (!write_settings_file(saves++ % 2 ? changed : settings, file))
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

// A record as a large painted area gives it: one place for each pixel, row by row.
ProcessingSettings record_with_places(int count)
{
    ProcessingSettings settings;
    WatermarkSettings &watermark = settings.general.add_watermark;
    watermark.status = true;
    watermark.watermark_path = QStringLiteral("/home/user/watermark.png");
    watermark.coordinates.reserve(count);
    for (int i = 0; i < count; ++i)
        watermark.coordinates.append(QPoint(i % 4000, i / 4000));
    return settings;
}

// The disk's own figure: `bytes` written in 1 MiB writes to a new file, then fdatasync. With
// `replaced`, the new file is then renamed over that file, as a save replaces the previous one.
double disk_write_ms(const QString &path, qint64 bytes, const QString &replaced = QString())
{
    const QByteArray chunk(1 << 20, ' ');
    const QByteArray native = QFile::encodeName(path);
    QElapsedTimer clock;
    clock.start();
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (qint64 left = bytes; fd >= 0 && left > 0;) {
        const ssize_t written = ::write(fd, chunk.constData(), std::size_t(std::min<qint64>(left, chunk.size())));
        if (written <= 0)
            break;
        left -= written;
    }
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
    if (!replaced.isEmpty())
        ::rename(native.constData(), QFile::encodeName(replaced).constData());
    const double ms = clock.nsecsElapsed() / 1e6;
    ::unlink(native.constData());
    return ms;
}

void trim()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void bench_settings_save(const QString &folder, int place_count, int rounds)
{
    const ProcessingSettings settings = record_with_places(place_count);
    const QString file = QDir(folder).filePath(QStringLiteral("settings"));
    if (!write_settings_file(settings, file)) {
        std::fprintf(stderr, "settings write failed\n");
        return;
    }
    const qint64 size = QFileInfo(file).size();

    // A file that holds the record already is left alone, so each round saves the record that
    // the file does not hold: one setting apart.
    ProcessingSettings changed = settings;
    ++changed.general.saving.amount;
    const ProcessingSettings *const records[] = {&changed, &settings};

    // The save replaces a file of the same size, as at every click; rounds alternate with the
    // disk's figure so that drift in the machine's load falls on both alike.
    std::vector<double> save_times, disk_times, replace_times;
    double peak_above_record = 0;
    const QString reference = QDir(folder).filePath(QStringLiteral("reference"));
    const QString replaced = QDir(folder).filePath(QStringLiteral("replaced"));
    for (int round = 0; round < rounds; ++round) {
        // A file as large as the settings file and, like it, in the page cache.
        QFile::remove(replaced);
        QFile::copy(file, replaced);
        const std::function<void()> steps[] = {
            [&] { disk_times.push_back(disk_write_ms(reference, size)); },
            [&] { replace_times.push_back(disk_write_ms(reference, size, replaced)); },
            [&] {
                trim();
                const double resident_before = bench::status_mib("VmRSS:");
                bench::reset_peak_memory();
                QElapsedTimer clock;
                clock.start();
                if (!write_settings_file(*records[save_times.size() % 2], file))
                    std::fprintf(stderr, "settings write failed\n");
                save_times.push_back(clock.nsecsElapsed() / 1e6);
                peak_above_record = std::max(peak_above_record, bench::status_mib("VmHWM:") - resident_before);
            },
        };
        // Each step starts with nothing left to write back, in an order that turns round by round.
        for (int step = 0; step < 3; ++step) {
            ::sync();
            steps[(round + step) % 3]();
        }
    }

    // The former way for comparison: the whole file built in one buffer, then one write.
    trim();
    const double resident_before = bench::status_mib("VmRSS:");
    bench::reset_peak_memory();
    QElapsedTimer clock;
    clock.start();
    {
        QSaveFile whole(file);
        const QByteArray bytes = settings_file_bytes(settings);
        if (!whole.open(QIODevice::WriteOnly) || whole.write(bytes) != bytes.size() || !whole.commit())
            std::fprintf(stderr, "settings write failed\n");
    }
    const double whole_ms = clock.nsecsElapsed() / 1e6;
    const double whole_peak = bench::status_mib("VmHWM:") - resident_before;

    QFile::remove(replaced);
    const double save = median(save_times);
    const double disk = median(disk_times);
    const double disk_replacing = median(replace_times);
    std::printf("settings save with %d places (%.1f MB file) in %s, median of %d rounds\n", place_count, size / 1e6,
                qPrintable(folder), rounds);
    std::printf("  save (chunks of 1 MiB):          %7.1f ms\n", save);
    std::printf("  disk: same bytes, 1 MiB writes:  %7.1f ms (write + fdatasync)\n", disk);
    std::printf("  ratio:                           %7.2f   (goal <= 1.5)\n", save / disk);
    std::printf("  disk, renamed over a file of that size: %.1f ms; the save against it: %.2f\n", disk_replacing,
                save / disk_replacing);
    std::printf("  peak memory above the record:    %7.1f MiB (goal <= 20 MB)\n", peak_above_record);
    std::printf("  former save (one buffer), once:  %7.1f ms, peak %.1f MiB above the record\n", whole_ms, whole_peak);
}

// The first click after start: the file read at start holds the record already and is compared,
// not written; a change after the places there has the file compared up to the change and the
// part both share copied from it. Then the clicks of a batch, which save through the per-copy
// cache: one change before the places (the file differs in its first chunk and is written whole,
// the record laid out once) against one after them (the file's start, known to be the record's
// own, copied unread; the rest laid out and written). The file is in the page cache, as the
// start's own reading leaves it.
void bench_unchanged_save(const QString &folder, int place_count, int rounds)
{
    const ProcessingSettings settings = record_with_places(place_count);
    ProcessingSettings one_setting = settings;
    one_setting.general.brightness.status = !one_setting.general.brightness.status;
    ProcessingSettings after_places = settings;
    ++after_places.general.add_watermark.change_watermark_size.min;
    const QString file = QDir(folder).filePath(QStringLiteral("settings"));
    if (!write_settings_file(settings, file)) {
        std::fprintf(stderr, "settings write failed\n");
        return;
    }
    const qint64 size = QFileInfo(file).size();
    const auto timed = [&file](const ProcessingSettings &record, bool through_cache) {
        ::sync();
        QElapsedTimer clock;
        clock.start();
        if (!(through_cache ? write_settings_file_if_changed(record, file) : write_settings_file(record, file)))
            std::fprintf(stderr, "settings write failed\n");
        return clock.nsecsElapsed() / 1e6;
    };

    std::vector<double> unchanged_times, first_after_times, before_times, after_times;
    for (int round = 0; round < rounds; ++round) {
        // An equal record with a list of its own, as the window builds it from the loaded places.
        const ProcessingSettings rebuilt = record_with_places(place_count);
        unchanged_times.push_back(timed(rebuilt, false));
        first_after_times.push_back(timed(after_places, false));
        timed(settings, false);
        // The cache learns the file as it stands, as at a batch's first copy.
        timed(settings, true);
        // There and back, each way a save of that kind; the order turns round by round so that
        // drift in the machine's load falls on both alike.
        const auto before = [&] {
            before_times.push_back(timed(one_setting, true));
            before_times.push_back(timed(settings, true));
        };
        const auto after = [&] {
            after_times.push_back(timed(after_places, true));
            after_times.push_back(timed(settings, true));
        };
        if (round % 2) {
            after();
            before();
        } else {
            before();
            after();
        }
    }
    const double written_whole = median(before_times);
    const double copied = median(after_times);
    std::printf("settings saves with %d places (%.1f MB file) in %s, median of %d rounds\n", place_count, size / 1e6,
                qPrintable(folder), rounds);
    std::printf("  first unchanged save (compared, not written): %7.1f ms (goal <= 250 ms)\n", median(unchanged_times));
    std::printf("  first save, change after the places:          %7.1f ms (compared up to it, shared part copied)\n",
                median(first_after_times));
    std::printf("  batch save, change before the places:         %7.1f ms (written whole)\n", written_whole);
    std::printf("  batch save, change after the places:          %7.1f ms (shared part copied unread)\n", copied);
    std::printf("  ratio after / before:                         %7.2f   (goal <= 1.05)\n", copied / written_whole);
}

void bench_settings_load(const QString &folder, int place_count, int rounds)
{
    const QString file = QDir(folder).filePath(QStringLiteral("settings"));
    {
        const ProcessingSettings settings = record_with_places(place_count);
        if (!write_settings_file(settings, file)) {
            std::fprintf(stderr, "settings write failed\n");
            return;
        }
    }
    trim();
    const qint64 size = QFileInfo(file).size();

    std::vector<double> load_times, tree_times;
    double resident_kept = 0;
    double peak_above = 0;
    for (int round = 0; round < rounds; ++round) {
        // The reference: the same bytes read and parsed into a general JSON tree, as before.
        {
            QElapsedTimer clock;
            clock.start();
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly))
                return;
            const QByteArray bytes = input.readAll();
            const auto tree = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            if (tree.is_discarded())
                std::fprintf(stderr, "tree parse failed\n");
            tree_times.push_back(clock.nsecsElapsed() / 1e6);
        }
        trim();

        const double resident_before = bench::status_mib("VmRSS:");
        bench::reset_peak_memory();
        QElapsedTimer clock;
        clock.start();
        std::optional<StoredSettings> stored = load_settings_from_file(file);
        release_freed_memory();
        load_times.push_back(clock.nsecsElapsed() / 1e6);
        if (!stored || !stored->places || stored->places->size() != place_count)
            std::fprintf(stderr, "load failed\n");
        // The window keeps the places and drops the rest.
        const WatermarkPlaces kept = stored ? stored->places.value_or(WatermarkPlaces()) : WatermarkPlaces();
        stored.reset();
        release_freed_memory();
        resident_kept = std::max(resident_kept, bench::status_mib("VmRSS:") - resident_before);
        peak_above = std::max(peak_above, bench::status_mib("VmHWM:") - resident_before);
    }
    std::printf("settings load with %d places (%.1f MB file), median of %d rounds\n", place_count, size / 1e6, rounds);
    std::printf("  load_settings_from_file:         %7.1f ms (goal: its share of start to first frame with 2M places <= 1.0 s)\n",
                median(load_times));
    std::printf("  reference: read + JSON tree:     %7.1f ms\n", median(tree_times));
    std::printf("  resident kept after the load:    %7.1f MiB (the places; goal: process resident after start <= 100 MiB)\n",
                resident_kept);
    std::printf("  resident now:                    %7.1f MiB\n", bench::status_mib("VmRSS:"));
    std::printf("  peak during the load:            %7.1f MiB above the start\n", peak_above);
}

// How soon a stop lands while ffmpeg runs, for an ffmpeg that writes lines and for one that
// writes nothing.
void bench_stop(int rounds)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkpath(QStringLiteral("extensions"));
    std::printf("stop of a running ffmpeg, median of %d rounds\n", rounds);
    const std::pair<const char *, QByteArray> kinds[] = {
        {"ffmpeg writing lines:  ", "while :; do echo 'frame=1' >&2; sleep 0.02; done"},
        {"ffmpeg writing nothing:", "exec sleep 30"},
    };
    for (const auto &[name, body] : kinds) {
        QFile script(QStringLiteral("extensions/ffmpeg"));
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || script.write("#!/bin/sh\ntouch started\n" + body + '\n') < 0)
            return;
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        std::vector<double> times;
        for (int round = 0; round < rounds; ++round) {
            QFile::remove(QStringLiteral("started"));
            // The stop is wanted 300 ms after ffmpeg is first seen running; the figure runs from
            // then to the end, so it holds the wait for the next poll and the kill.
            QElapsedTimer clock;
            const StopCallback stop = [&] {
                if (!clock.isValid()) {
                    if (!QFile::exists(QStringLiteral("started")))
                        return true;
                    clock.start();
                }
                return clock.elapsed() < 300;
            };
            process_file(QStringLiteral("in.png"), QStringLiteral("out.png"), QStringLiteral("[0:v]null[vout]"),
                         ProcessingSettings(), stop);
            times.push_back(clock.isValid() ? double(clock.nsecsElapsed()) / 1e6 - 300.0 : -1.0);
        }
        std::printf("  %s %7.1f ms from the wanted stop to the end (goal <= 100 ms, the poll interval)\n", name,
                    median(times));
    }
    QDir::setCurrent(before);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(0, std::atoi(argv[1])) : 50;
    QTemporaryDir temporary;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    bench_stop(9);
    bench_large_record();
    bench_settings_save(folder, 2000000, 9);
    bench_unchanged_save(folder, 2000000, 9);
    bench_settings_load(folder, 100000, 5);
    bench_settings_load(folder, 2000000, 5);
    QFile::remove(QDir(folder).filePath(QStringLiteral("settings")));
    if (copies > 0)
        bench_copies(copies);
    return 0;
}
