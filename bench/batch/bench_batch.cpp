// A batch through the real main window against the same ffmpeg command lines run directly, the two
// interleaved round by round; the time spent outside ffmpeg per copy, from ffmpeg's logged start
// and end; the gaps between two ffmpeg runs early and late in the batch; the longest stall of the
// GUI loop; the GUI time per results-table row up to 10,000 rows; resident memory over previews; a
// batch whose every copy fails at once.
//   bench_batch [copies=20] [places...=100000 2000000] [--rounds N=3] [--photo WxH=4000x3000]
//               [--failing: the failing batch alone]
// Runs on the display in DISPLAY when one is set (an Xvfb server, say), else offscreen.

#include "main_window.h"
#include "process_memory.h"
#include "photo_processing/file_processing.h"
#include "photo_processing/settings_exchange.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTableWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

int photo_width = 4000;
int photo_height = 3000;

QString write_photo(const QString &path)
{
    QImage image(photo_width, photo_height, QImage::Format_RGB32);
    for (int y = 0; y < photo_height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < photo_width; ++x)
            line[x] = qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (y * 3) & 0xff);
    }
    return image.save(path, "JPEG", 90) ? path : QString();
}

QString write_watermark(const QString &path)
{
    QImage image(300, 120, QImage::Format_ARGB32);
    image.fill(qRgba(255, 255, 255, 160));
    return image.save(path, "PNG") ? path : QString();
}

// Sends standard output to a file while it lives; the job prints each command line there.
class StdoutToFile
{
public:
    StdoutToFile()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~StdoutToFile() { restore(); }

    QByteArray restore()
    {
        if (m_saved >= 0) {
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
        QFile reader(m_file.fileName());
        return reader.open(QIODevice::ReadOnly) ? reader.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

// The lines "command: ['program', 'argument', ...]" the jobs printed, as argument lists.
std::vector<QStringList> command_lines(const QByteArray &output)
{
    std::vector<QStringList> commands;
    for (const QByteArray &raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (!line.startsWith(QLatin1String("command: ['")) || !line.endsWith(QLatin1String("']")))
            continue;
        commands.push_back(line.mid(11, line.size() - 13).split(QStringLiteral("', '")));
    }
    return commands;
}

// ffmpeg behind a wrapper that logs each run's start and end (bash's clock, no process of its
// own), for the window's jobs and the direct runs alike.
QString install_logging_ffmpeg(const QString &real_ffmpeg, const QString &log)
{
    QDir().mkpath(QStringLiteral("extensions"));
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("extensions/ffmpeg"));
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return {};
    script.write("#!/bin/bash\necho \"start $EPOCHREALTIME\" >> '" + log.toUtf8() + "'\n'" + real_ffmpeg.toUtf8()
                 + "' \"$@\"\nstatus=$?\necho \"end $EPOCHREALTIME\" >> '" + log.toUtf8() + "'\nexit $status\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

struct FfmpegRuns
{
    std::vector<double> starts, ends;   // seconds
    double inside() const
    {
        double sum = 0;
        for (size_t i = 0; i < std::min(starts.size(), ends.size()); ++i)
            sum += ends[i] - starts[i];
        return sum;
    }
    // Median of the gaps from one run's end to the next one's start, over `count` gaps from the
    // first (or the last) on, in milliseconds.
    double gap_ms(size_t count, bool last) const
    {
        std::vector<double> gaps;
        for (size_t i = 0; i + 1 < starts.size() && i < ends.size(); ++i)
            gaps.push_back((starts[i + 1] - ends[i]) * 1e3);
        if (gaps.empty())
            return 0;
        count = std::min(count, gaps.size());
        std::vector<double> part(last ? gaps.end() - qsizetype(count) : gaps.begin(),
                                 last ? gaps.end() : gaps.begin() + qsizetype(count));
        std::sort(part.begin(), part.end());
        return part[part.size() / 2];
    }
};

FfmpegRuns take_runs(const QString &log)
{
    FfmpegRuns runs;
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            // $EPOCHREALTIME uses the locale's decimal separator.
            const double at = QByteArray(parts[1]).replace(',', '.').toDouble();
            (parts[0] == "start" ? runs.starts : runs.ends).push_back(at);
        }
    }
    QFile::remove(log);
    return runs;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double run_directly(const std::vector<QStringList> &commands, bool expect_success = true)
{
    QElapsedTimer clock;
    clock.start();
    for (const QStringList &command : commands) {
        QProcess ffmpeg;
        ffmpeg.setStandardInputFile(QProcess::nullDevice());
        ffmpeg.setStandardOutputFile(QProcess::nullDevice());
        ffmpeg.setStandardErrorFile(QProcess::nullDevice());
        ffmpeg.start(command.front(), command.mid(1));
        ffmpeg.waitForFinished(-1);
        if ((ffmpeg.exitCode() == 0) != expect_success)
            std::fprintf(stderr, "direct run ended unlike the window's: %s\n", qPrintable(command.last()));
    }
    return clock.nsecsElapsed() / 1e9;
}

void every_effect_on(Ui_MainWindow &ui)
{
    for (QCheckBox *box : {ui.changePhotoBrightnessStatus, ui.changePhotoContrastStatus, ui.changePhotoSharpnessStatus,
                           ui.addGridStatus, ui.addNoiseStatus, ui.addWatermarkStatus, ui.rotateWatermarkStatus,
                           ui.opacityWatermarkStatus, ui.changeSizeWatermarkStatus})
        box->setChecked(true);
    ui.photoHflipStatus->setCurrentIndex(ui.photoHflipStatus->count() - 1);
}

struct WindowRound
{
    double seconds = 0;
    double start_ms = 0;
    double longest_gap_ms = 0, longest_after_first_job_ms = 0;
    std::vector<QStringList> commands;
};

// One batch through the window, started from the loop as a click would be.
WindowRound window_round(MainWindow &window)
{
    WindowRound round;
    // A 1 ms timer: the longest gap between two of its ticks is the longest stall of the loop.
    QElapsedTimer since_tick;
    qint64 longest_gap_ns = 0;
    qint64 longest_after_first_job_ns = 0;
    bool first_job_started = false;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
        const qint64 gap = since_tick.nsecsElapsed();
        since_tick.restart();
        longest_gap_ns = std::max(longest_gap_ns, gap);
        if (first_job_started)
            longest_after_first_job_ns = std::max(longest_after_first_job_ns, gap);
        first_job_started = first_job_started || !window.workers.isEmpty();
    });

    StdoutToFile capture;
    QEventLoop loop;
    const QMetaObject::Connection done =
        QObject::connect(&window, &MainWindow::all_workers_finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    since_tick.start();
    ticker.start();
    QTimer::singleShot(0, &window, [&window, &round] {
        QElapsedTimer start;
        start.start();
        window.toggle_batch_uniqueization();
        round.start_ms = start.nsecsElapsed() / 1e6;
    });
    loop.exec();
    round.seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    QObject::disconnect(done);
    round.commands = command_lines(capture.restore());
    round.longest_gap_ms = longest_gap_ns / 1e6;
    round.longest_after_first_job_ms = longest_after_first_job_ns / 1e6;
    return round;
}

void bench_batch(const QTemporaryDir &dir, const QString &photo, const QString &watermark, const QString &log,
                 int copies, int places, int rounds)
{
    MainWindow window(QStringLiteral("1.2.0"));
    window.show();
    Ui_MainWindow &ui = *window.ui;
    every_effect_on(ui);
    ui.watermarkPathLine->setText(watermark);
    window.coordinates.clear();
    window.coordinates.reserve(places);
    for (int i = 0; i < places; ++i)
        window.coordinates.append(QPoint(i % photo_width, (i / photo_width) % photo_height));
    auto *item = new QListWidgetItem(QStringLiteral("photo.jpg"));
    item->setData(Qt::UserRole, photo);
    ui.importedPhotosListWidget->addItem(item);
    ui.SavingFolderLineEdit->setText(dir.filePath(QStringLiteral("out")));
    ui.createCopiesPerPhotoSpinBox->setValue(copies);
    QCoreApplication::processEvents();

    // Window and direct runs take turns, so that a change in the machine's load reaches both.
    std::vector<double> window_s, direct_s, window_outside_ms, direct_outside_ms, ratios, early_gaps, late_gaps;
    WindowRound first;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(log);
        const WindowRound through_window = window_round(window);
        const FfmpegRuns window_runs = take_runs(log);
        const double direct = run_directly(through_window.commands);
        const FfmpegRuns direct_runs = take_runs(log);
        const double n = double(std::max<size_t>(1, through_window.commands.size()));
        window_s.push_back(through_window.seconds);
        direct_s.push_back(direct);
        ratios.push_back(through_window.seconds / direct);
        window_outside_ms.push_back((through_window.seconds - window_runs.inside()) / n * 1e3);
        direct_outside_ms.push_back((direct - direct_runs.inside()) / n * 1e3);
        early_gaps.push_back(window_runs.gap_ms(10, false));
        late_gaps.push_back(window_runs.gap_ms(10, true));
        if (round == 0)
            first = through_window;
    }

    // What the start spends on the settings file, and what each copy spends on it afterwards.
    QElapsedTimer settings_clock;
    settings_clock.start();
    const std::optional<ProcessingSettings> record = get_current_settings(ui, window.coordinates);
    const double unchanged_ms = settings_clock.nsecsElapsed() / 1e6;
    settings_clock.restart();
    const QByteArray bytes = settings_file_bytes(*record);
    const double bytes_ms = settings_clock.nsecsElapsed() / 1e6;
    // One setting changed, so that the file is written and not found unchanged.
    ProcessingSettings changed = *record;
    changed.general.saving.amount += 1;
    settings_clock.restart();
    if (!write_settings_file(changed))
        std::fprintf(stderr, "settings write failed\n");
    const double write_ms = settings_clock.nsecsElapsed() / 1e6;

    const QFileInfo settings_file(QStringLiteral("settings"));
    std::printf("%d copies of a %dx%d JPEG, every effect on, %d watermark places (settings file %.1f MB), "
                "%d interleaved rounds, medians:\n",
                copies, photo_width, photo_height, places, settings_file.size() / 1e6, rounds);
    std::printf("  through the window:        %.2f s; the same %zu command lines run directly: %.2f s\n",
                median(window_s), first.commands.size(), median(direct_s));
    std::printf("  rounds (window / direct, s):");
    for (size_t i = 0; i < window_s.size(); ++i)
        std::printf(" %.2f / %.2f", window_s[i], direct_s[i]);
    std::printf("\n  ratio window / direct:     %.3f, median of the rounds' own (goal: the one-job permit's 1.02-1.04)\n",
                median(ratios));
    std::printf("  time outside ffmpeg a copy: %.1f ms through the window, %.1f ms run directly "
                "(the reference; from ffmpeg's logged start and end)\n",
                median(window_outside_ms), median(direct_outside_ms));
    std::printf("  gap between two ffmpeg runs: %.1f ms at the start, %.1f ms at the end "
                "(goal: no larger at the end than at the start)\n",
                median(early_gaps), median(late_gaps));
    std::printf("  the click that starts it:  %.1f ms (first round)\n", first.start_ms);
    std::printf("  settings file: written whole %.1f ms (of which laying out the bytes %.1f ms), "
                "skipped as unchanged %.2f ms\n", write_ms, bytes_ms, unchanged_ms);
    std::printf("  longest GUI stall:         %.1f ms (after the first job started: %.1f ms; first round)\n",
                first.longest_gap_ms, first.longest_after_first_job_ms);
    std::fflush(stdout);
    window.close();
}

// A batch whose every copy fails at once, with a whole photo: the window against the same command
// lines run directly, and how often the checks behind the failures decode the photo whole. The
// stand-in is ffmpeg itself given an output format it refuses, so each run costs what a real run
// that fails before writing costs (its start and the photo's probe); a script that only exits
// would leave the figure to the photo's digest that every row computes. Runs in a folder of its
// own, so that neither the settings file nor the ffmpeg of the other figures is met.
void bench_failing_batch(const QString &folder, const QString &real_ffmpeg, const QString &photo, int copies,
                         int rounds)
{
    const QString before = QDir::currentPath();
    QDir().mkpath(folder + QStringLiteral("/extensions"));
    QDir::setCurrent(folder);
    QFile stand_in(QStringLiteral("extensions/ffmpeg"));
    if (!stand_in.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot install the failing stand-in\n");
        return;
    }
    stand_in.write("#!/bin/sh\nexec '" + real_ffmpeg.toUtf8() + "' -nostdin -i \"$3\" -f no_such_format -\n");
    stand_in.close();
    stand_in.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    {
        MainWindow window(QStringLiteral("1.2.0"));
        window.show();
        Ui_MainWindow &ui = *window.ui;
        ui.addWatermarkStatus->setChecked(false);
        auto *item = new QListWidgetItem(QStringLiteral("photo.jpg"));
        item->setData(Qt::UserRole, photo);
        ui.importedPhotosListWidget->addItem(item);
        ui.SavingFolderLineEdit->setText(QDir(folder).filePath(QStringLiteral("out")));
        ui.createCopiesPerPhotoSpinBox->setValue(copies);
        QCoreApplication::processEvents();

        std::vector<double> window_s, direct_s, ratios;
        std::vector<quint64> decodes;
        size_t failed_rows = 0;
        for (int round = 0; round < rounds; ++round) {
            // A photo changed since the last round is judged afresh: every round pays its one decode.
            QFile touched(photo);
            if (touched.open(QIODevice::ReadWrite))
                touched.setFileTime(QDateTime::currentDateTime().addSecs(round + 1), QFileDevice::FileModificationTime);
            touched.close();
            const quint64 decodes_before = whole_decode_count();
            const WindowRound through_window = window_round(window);
            decodes.push_back(whole_decode_count() - decodes_before);
            failed_rows = 0;
            for (int row = 0; row < ui.resultingPhotosTableWidget->rowCount(); ++row) {
                const QTableWidgetItem *status = ui.resultingPhotosTableWidget->item(row, 1);
                failed_rows += status && status->text() == QStringLiteral("Ошибка");
            }
            const double direct = run_directly(through_window.commands, false);
            window_s.push_back(through_window.seconds);
            direct_s.push_back(direct);
            ratios.push_back(through_window.seconds / direct);
        }
        std::printf("%d failing copies of a %dx%d JPEG, a stand-in ffmpeg that fails at once, %d rounds, medians:\n",
                    copies, photo_width, photo_height, rounds);
        std::printf("  through the window: %.3f s; the stand-in's own runs, the same command lines: %.3f s "
                    "(%zu of %d rows failed)\n",
                    median(window_s), median(direct_s), failed_rows, copies);
        std::printf("  ratio window / stand-in:    %.2f (goal: <= 1.2)\n", median(ratios));
        std::printf("  time outside the stand-in a copy: %.1f ms\n",
                    (median(window_s) - median(direct_s)) / std::max(1, copies) * 1e3);
        QElapsedTimer decode_clock;
        decode_clock.start();
        const bool decoded = !QImage(photo).isNull();
        const double decode_ms = decode_clock.nsecsElapsed() / 1e6;
        std::printf("  whole decodes of the photo a batch:");
        for (const quint64 count : decodes)
            std::printf(" %llu", static_cast<unsigned long long>(count));
        std::printf(" (goal: at most 1; one costs %.0f ms%s)\n", decode_ms, decoded ? "" : ", failed");
        std::fflush(stdout);
        window.close();
    }
    QDir::setCurrent(before);
}

// GUI time of a results-table row as a batch makes it (the row, its status and digest, the
// loop's layout and paint), averaged over the rows before each count; ResizeToContents, the
// form the table had before, as the reference up to `reference_rows`.
void bench_table_rows(const QString &photo, int reference_rows)
{
    const std::vector<int> marks{100, 300, 1000, 3000, 10000};
    const auto per_row_ms = [&](bool resize_to_contents, int rows) {
        MainWindow window(QStringLiteral("1.2.0"));
        window.show();
        window.show_table_with_resize();
        QTableWidget *table = window.ui->resultingPhotosTableWidget;
        if (resize_to_contents)
            table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        ChosenValues values;
        for (const char *key : {"random_brightness", "random_contrast", "random_sharpness", "random_horizontal_flip",
                                "random_grid_color", "random_grid_width", "random_grid_height", "random_grid_opacity",
                                "random_noise"})
            values.insert(QString::fromLatin1(key), QStringLiteral("0.123456789"));
        std::vector<double> figures;
        QElapsedTimer clock;
        clock.start();
        int from = 0;
        for (int row = 0; row < rows; ++row) {
            window.add_row_to_table(photo, QStringLiteral("/home/user/out/QAV_result_01012027_000000/pack%1/photo.jpg").arg(row),
                                    values);
            auto *status = new QTableWidgetItem(QStringLiteral("Готово!"));
            status->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, 1, status);
            auto *digest = new QTableWidgetItem(QStringLiteral("0123456789abcdef0123456789abcdef"));
            digest->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, 12, digest);
            QCoreApplication::processEvents();
            if (std::find(marks.begin(), marks.end(), row + 1) != marks.end()) {
                figures.push_back(clock.nsecsElapsed() / 1e6 / (row + 1 - from));
                clock.restart();
                from = row + 1;
            }
        }
        window.close();
        return figures;
    };
    const std::vector<double> mended = per_row_ms(false, marks.back());
    const std::vector<double> reference = per_row_ms(true, reference_rows);
    std::printf("results table, GUI time a row (goal: <= 5 ms at 10,000 rows and flat from 100 on):\n");
    for (size_t i = 0; i < marks.size() && i < mended.size(); ++i) {
        std::printf("  rows %5d to %5d: %6.2f ms", i ? marks[i - 1] + 1 : 1, marks[i], mended[i]);
        if (i < reference.size())
            std::printf("   (ResizeToContents: %.2f ms)", reference[i]);
        std::printf("\n");
    }
    std::fflush(stdout);
}

// Resident memory over many previews with a large place set: a finished preview's worker, and
// the settings copy it holds, must not stay behind.
void bench_preview_memory(const QString &photo, int places, int previews)
{
    MainWindow window(QStringLiteral("1.2.0"));
    window.show();
    window.coordinates.clear();
    for (int i = 0; i < places; ++i)
        window.coordinates.append(QPoint(i % photo_width, (i / photo_width) % photo_height));
    window.ui->addWatermarkStatus->setChecked(false);
    window.set_current_photo(photo);
    StdoutToFile quiet;
    double after_first = 0;
    for (int run = 0; run < previews; ++run) {
        window.image_preview_controls->toggle_random_parameters_and_preview();
        while (window.ffmpegIsBusy)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        if (run == 0)
            after_first = bench::status_mib("VmRSS:");
    }
    QElapsedTimer settle;
    settle.start();
    while (window.workers.size() > 1 && settle.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double after_all = bench::status_mib("VmRSS:");
    const qsizetype left = window.workers.size();
    quiet.restore();
    std::printf("previews, %d watermark places: resident %.1f MiB after the first, %.1f MiB after %d "
                "(goal: no growth with the count); workers kept: %lld\n",
                places, after_first, after_all, previews, static_cast<long long>(left));
    std::fflush(stdout);
    window.close();
}

} // namespace

int main(int argc, char *argv[])
{
    // On the display when one is set, so that painting and the window system count as for a user.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    int copies = 20;
    int rounds = 3;
    std::vector<int> place_counts;
    bool copies_given = false;
    bool failing_only = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--failing") {
            failing_only = true;
        } else if (argument == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--photo" && i + 1 < argc) {
            const QList<QByteArray> size = QByteArray(argv[++i]).split('x');
            if (size.size() == 2) {
                photo_width = std::max(16, size[0].toInt());
                photo_height = std::max(16, size[1].toInt());
            }
        } else if (!copies_given) {
            copies = std::max(1, std::atoi(argv[i]));
            copies_given = true;
        } else {
            place_counts.push_back(std::max(1, std::atoi(argv[i])));
        }
    }
    if (place_counts.empty())
        place_counts = {100000, 2000000};
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    QTemporaryDir dir;
    const QString real_ffmpeg = ffmpeg_program();
    QDir::setCurrent(dir.path());   // the settings file is written here, ffmpeg taken from here
    const QString log = dir.filePath(QStringLiteral("ffmpeg_runs.log"));
    if (install_logging_ffmpeg(real_ffmpeg, log).isEmpty()) {
        std::fprintf(stderr, "cannot install the ffmpeg wrapper\n");
        return 1;
    }
    const QString photo = write_photo(dir.filePath(QStringLiteral("photo.jpg")));
    const QString watermark = write_watermark(dir.filePath(QStringLiteral("watermark.png")));
    {
        // Warms the page cache and ffmpeg's own files.
        QProcess warm;
        warm.start(ffmpeg_program(), {QStringLiteral("-y"), QStringLiteral("-i"), photo, dir.filePath(QStringLiteral("warm.jpg"))});
        warm.waitForFinished(-1);
        QFile::remove(log);
    }
    if (failing_only) {
        bench_failing_batch(dir.filePath(QStringLiteral("failing")), real_ffmpeg, photo, copies, rounds);
        return 0;
    }
    {
        const QString small = dir.filePath(QStringLiteral("small.png"));
        QImage(8, 8, QImage::Format_RGB32).save(small);
        bench_table_rows(small, 300);
    }
    bench_preview_memory(photo, 200000, 20);
    bench_failing_batch(dir.filePath(QStringLiteral("failing")), real_ffmpeg, photo, copies, rounds);
    for (const int places : place_counts)
        bench_batch(dir, photo, watermark, log, copies, places, rounds);
    return 0;
}
