// A batch through the real main window against the same ffmpeg command lines run directly,
// and the longest stall of the GUI event loop during the batch.
//   bench_batch [copies=20] [places...=100000 2000000]

#include "main_window.h"
#include "photo_processing/file_processing.h"
#include "photo_processing/settings_exchange.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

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
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QSpinBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

constexpr int photo_width = 4000;
constexpr int photo_height = 3000;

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

double run_directly(const std::vector<QStringList> &commands)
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
        if (ffmpeg.exitCode() != 0)
            std::fprintf(stderr, "direct run failed: %s\n", qPrintable(command.last()));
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

void bench_batch(const QTemporaryDir &dir, const QString &photo, const QString &watermark, int copies, int places)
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
    QObject::connect(&window, &MainWindow::all_workers_finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    since_tick.start();
    ticker.start();
    // Started from the loop, as a click would be, so that its own stall is measured too.
    double start_ms = 0;
    QTimer::singleShot(0, &window, [&window, &start_ms] {
        QElapsedTimer start;
        start.start();
        window.toggle_batch_uniqueization();
        start_ms = start.nsecsElapsed() / 1e6;
    });
    loop.exec();
    const double batch_seconds = clock.nsecsElapsed() / 1e9;
    ticker.stop();
    const std::vector<QStringList> commands = command_lines(capture.restore());

    // Run twice, so that a change in the machine's load shows as a spread of the two figures.
    const double direct_seconds = run_directly(commands);
    const double direct_again_seconds = run_directly(commands);
    // What the start spends on the settings file, and what each copy spends on it afterwards.
    QElapsedTimer settings_clock;
    settings_clock.start();
    const std::optional<ProcessingSettings> record = get_current_settings(ui, window.coordinates);
    const double unchanged_ms = settings_clock.nsecsElapsed() / 1e6;
    settings_clock.restart();
    const QByteArray bytes = settings_file_bytes(*record);
    const double bytes_ms = settings_clock.nsecsElapsed() / 1e6;
    settings_clock.restart();
    if (!write_settings_file(*record))
        std::fprintf(stderr, "settings write failed\n");
    const double write_ms = settings_clock.nsecsElapsed() / 1e6;

    const QFileInfo settings_file(QStringLiteral("settings"));
    std::printf("%d copies of a %dx%d JPEG, every effect on, %d watermark places (settings file %.1f MB)\n", copies,
                photo_width, photo_height, places, settings_file.size() / 1e6);
    std::printf("  through the window:        %.2f s\n", batch_seconds);
    std::printf("  same %zu command lines run directly: %.2f s, again %.2f s\n", commands.size(), direct_seconds,
                direct_again_seconds);
    std::printf("  ratio:                     %.3f (to the second run %.3f)\n", batch_seconds / direct_seconds,
                batch_seconds / direct_again_seconds);
    std::printf("  the click that starts it:  %.1f ms\n", start_ms);
    std::printf("  settings file: written whole %.1f ms (of which laying out the bytes %.1f ms), "
                "skipped as unchanged %.2f ms\n", write_ms, bytes_ms, unchanged_ms);
    std::printf("  longest GUI stall:         %.1f ms (after the first job started: %.1f ms)\n",
                longest_gap_ns / 1e6, longest_after_first_job_ns / 1e6);
    window.close();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int copies = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<int> place_counts;
    for (int i = 2; i < argc; ++i)
        place_counts.push_back(std::max(1, std::atoi(argv[i])));
    if (place_counts.empty())
        place_counts = {100000, 2000000};

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());   // the settings file is written here
    const QString photo = write_photo(dir.filePath(QStringLiteral("photo.jpg")));
    const QString watermark = write_watermark(dir.filePath(QStringLiteral("watermark.png")));
    {
        // Warms the page cache and ffmpeg's own files.
        QProcess warm;
        warm.start(ffmpeg_program(), {QStringLiteral("-y"), QStringLiteral("-i"), photo, dir.filePath(QStringLiteral("warm.jpg"))});
        warm.waitForFinished(-1);
    }
    for (const int places : place_counts)
        bench_batch(dir, photo, watermark, copies, places);
    return 0;
}
