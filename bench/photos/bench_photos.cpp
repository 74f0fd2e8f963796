// Import of 100 different 12-megapixel JPEGs into the photo list (time and resident memory the
// list keeps), and the refit of a 24-megapixel before and after picture at one window resize.
// The photos are made here, in a temporary folder, by ffmpeg when it is installed, else by Qt.
#include "main_window.h"
#include "photo_processing/photo_limits.h"
#include "process_memory.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_functions/photo_reading.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStackedWidget>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <vector>

namespace {

constexpr int kPhotoCount = 100;
constexpr QSize kListPhoto(4000, 3000);    // 12 megapixels
constexpr QSize kViewPhoto(6000, 4000);    // 24 megapixels

// Frames of a moving test pattern, each one different, as JPEG files photo_000.jpg, ...
bool make_photos_with_ffmpeg(const QString &folder)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(kListPhoto.width()).arg(kListPhoto.height()),
                           QStringLiteral("-frames:v"), QString::number(kPhotoCount),
                           QStringLiteral("-q:v"), QStringLiteral("3"), QStringLiteral("-start_number"), QStringLiteral("0"),
                           QDir(folder).filePath(QStringLiteral("photo_%03d.jpg"))});
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QImage pattern(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb((x + seed * 7) & 255, (y + seed * 13) & 255, ((x ^ y) + seed) & 255);
    }
    return image;
}

void make_photos_with_qt(const QString &folder)
{
    for (int i = 0; i < kPhotoCount; ++i)
        pattern(kListPhoto, i).save(QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QLatin1Char('0'))), "JPG", 85);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    allow_large_photos();

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    QDir::setCurrent(work.path());
    const QString photos = work.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);

    std::printf("Making %d different %dx%d JPEGs...\n", kPhotoCount, kListPhoto.width(), kListPhoto.height());
    std::fflush(stdout);
    if (!make_photos_with_ffmpeg(photos))
        make_photos_with_qt(photos);
    QStringList files = QDir(photos).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    for (QString &file : files)
        file = QDir(photos).filePath(file);
    if (files.size() != kPhotoCount) {
        std::printf("could not make the photos\n");
        return 1;
    }

    MainWindow window(QStringLiteral("1.2.0"));
    window.ui->mainStackedWidget->setCurrentWidget(window.ui->allFunctionalityPage);
    window.show();
    QCoreApplication::processEvents();

    malloc_trim(0);
    const double before = bench::status_mib("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    for (const QString &file : files)
        window.photo_importer->add_photo_to_list(file);
    const double import_ms = double(clock.nsecsElapsed()) / 1e6;
    QCoreApplication::processEvents();   // the list paints its icons once
    const double after_peak = bench::status_mib("VmHWM:");
    malloc_trim(0);
    const double after = bench::status_mib("VmRSS:");
    std::printf("add_photo_to_list, %d photos of 12 MP: %.0f ms in all (%.1f ms each)\n", kPhotoCount, import_ms,
                import_ms / kPhotoCount);
    std::printf("  resident memory: %.1f MiB before, %.1f MiB after, %.1f MiB added (peak of the process %.1f MiB)\n",
                before, after, after - before, after_peak);

    // The refit: a 24-megapixel photo before and a 24-megapixel result after.
    const QString big = work.filePath(QStringLiteral("big.jpg"));
    const QString result = work.filePath(QStringLiteral("result.jpg"));
    pattern(kViewPhoto, 1).save(big, "JPG", 90);
    pattern(kViewPhoto, 2).save(result, "JPG", 90);
    window.set_current_photo(big);
    window.image_preview_controls->load_after_photo(result);
    QCoreApplication::processEvents();

    std::vector<double> resize_ms;
    const QSize sizes[] = {QSize(1237, 688), QSize(1400, 800)};
    for (int i = 0; i < 20; ++i) {
        const QSize next = sizes[i % 2];
        clock.restart();
        window.resize(next);
        QCoreApplication::processEvents();
        resize_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(resize_ms.begin(), resize_ms.end());
    double sum = 0;
    for (double ms : resize_ms)
        sum += ms;
    std::printf("refit at one window resize, 24 MP before and after: median %.1f ms, mean %.1f ms, max %.1f ms "
                "(labels %dx%d)\n",
                resize_ms[resize_ms.size() / 2], sum / resize_ms.size(), resize_ms.back(),
                window.ui->photoPreviewBefore->width(), window.ui->photoPreviewBefore->height());

    clock.restart();
    for (int i = 0; i < 10; ++i)
        window.image_preview_controls->update_photo_preview();
    std::printf("  update_photo_preview alone: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6 / 10);
    return 0;
}
