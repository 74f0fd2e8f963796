// Import of 100 camera-like photos (12 megapixels, noise-textured, about 5 MB each) through the
// import dialog, as the user does it: the time from the dialog's accept to the last item listed,
// and the full-size "До" load of the last photo that the import ends with; beside them, in the
// same run, the same photos listed one after another as a reference. Then the resident memory
// the list keeps, and the refit of a 24-megapixel before and after picture at one window resize.
// The photos are made here, in a temporary folder, by ffmpeg when it is installed, else by Qt.
// Runs on the platform the environment names (Xvfb when DISPLAY is set, or offscreen).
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
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace {

// Also the number of frames asked of ffmpeg and the exact number of files that must be found
// afterwards. The file names carry three digits, so name order equals number order only up to 1000
// photos.
constexpr int kPhotoCount = 100;
// An odd number, so that the median is one measured round; with an even number median() would take
// the upper of the two middle values.
constexpr int kRounds = 3;
constexpr double kGoalListedMs = 1000;
constexpr QSize kListPhoto(4000, 3000);    // 12 megapixels
constexpr QSize kViewPhoto(6000, 4000);    // 24 megapixels

// Frames of a moving test pattern under fresh grain each, as a camera writes them: 4:2:0 JPEGs
// of about 5 MB, photo_000.jpg, ...
bool make_photos_with_ffmpeg(const QString &folder)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The test source has no end of its own, so -frames:v is what stops ffmpeg after the last
    // photo. Numbering starts at 0 to give the same names as make_photos_with_qt(), whose files
    // then replace whatever a failed run left behind.
    process.start(ffmpeg, {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(kListPhoto.width()).arg(kListPhoto.height()),
                           QStringLiteral("-vf"), QStringLiteral("noise=alls=22:allf=t+u"),
                           QStringLiteral("-frames:v"), QString::number(kPhotoCount),
                           QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-start_number"), QStringLiteral("0"),
                           QDir(folder).filePath(QStringLiteral("photo_%03d.jpg"))});
    // The wait is at most 15 minutes and also fails when ffmpeg could not start. The exit status
    // is checked before the code because the code means nothing after a crash. On a timeout the
    // destructor of QProcess kills the ffmpeg still running.
    return process.waitForFinished(900000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The same size, seed and grain give the same picture each time. A grain of 0 leaves the smooth
// pattern alone and draws no random numbers.
QImage pattern(QSize size, int seed, int grain)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(quint32(seed) + 1);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // With a grain of 24, bounded(49) gives 0 to 48, so the noise runs from -24 to 24. One
            // value serves all three channels of the pixel, so the grain changes brightness rather
            // than hue.
            const int noise = grain > 0 ? int(random.bounded(2 * grain + 1)) - grain : 0;
            // The mask wraps the pattern, the clamp holds the noise: qRgb() keeps only the low 8
            // bits, so 255 + 24 = 279 would come out as 23, a dark speck in a bright place.
            line[x] = qRgb(std::clamp(((x + seed * 7) & 255) + noise, 0, 255),
                           std::clamp(((y + seed * 13) & 255) + noise, 0, 255),
                           std::clamp((((x ^ y) + seed) & 255) + noise, 0, 255));
        }
    }
    return image;
}

void make_photos_with_qt(const QString &folder)
{
    for (int i = 0; i < kPhotoCount; ++i)
        pattern(kListPhoto, i, 24).save(QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QLatin1Char('0'))),
                                        "JPG", 92);
}

// Takes a copy, so sorting leaves the caller's values in the order they were measured. Of four
// values it returns the third, and of none it returns 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double elapsed_ms(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e6; }

// CPU time of the whole process so far, every thread together.
double process_cpu_ms()
{
    // Only the difference of two readings is of use: divided by the wall time between them it
    // gives the average number of busy threads. 400 ms of CPU time within 100 ms means four.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Both times run from the same clock, started just before the dialog is accepted. listed_ms stays
// 0 if the list never reaches the expected count.
struct DialogImport
{
    double listed_ms = 0;     // accept to the last item listed
    double returned_ms = 0;   // accept to the import's end: the last photo shown full size
};

// One import through the dialog, answered with `files` the way a user types several names.
DialogImport import_through_dialog(MainWindow &window, const QStringList &files)
{
    QListWidget *list = window.ui->importedPhotosListWidget;
    const int expected = list->count() + int(files.size());
    QElapsedTimer clock;
    DialogImport figures;
    // Connected before the import so that no insertion is missed. rowsInserted comes after the
    // rows are in, so count() already includes them. The lambda refers to locals of this function,
    // which is why it is disconnected before the return.
    const QMetaObject::Connection listed =
        QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [&] {
            if (list->count() == expected)
                figures.listed_ms = elapsed_ms(clock);
        });

    // import_files() holds this thread while its dialog is open, so the answer has to come from a
    // timer that fires in the dialog's own event loop.
    auto *answer = new QTimer(&window);
    QObject::connect(answer, &QTimer::timeout, answer, [&clock, answer, files] {
        // Until a file dialog is the active modal widget the cast gives null, and the next timeout
        // tries again.
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the click, since events handled during the accept could otherwise fire
        // the timer and answer twice. It is deleted later because its own signal is still being
        // delivered.
        answer->stop();
        answer->deleteLater();
        // Only bare names are typed below, so all the files must lie in the folder of the first
        // one.
        dialog->setDirectory(QFileInfo(files.first()).absolutePath());
        QString typed;
        // Builds "photo_000.jpg" "photo_001.jpg" and so on, the quoted form in which Qt's file
        // dialog accepts several names in one field.
        for (const QString &file : files)
            typed += QLatin1Char('"') + QFileInfo(file).fileName() + QStringLiteral("\" ");
        // The object names here and below are those inside Qt's own dialog; a native dialog has no
        // such child widgets to find.
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(typed);
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *open = box ? box->button(QDialogButtonBox::Open) : nullptr;
        // Started after the names are typed, so filling in the field is not part of the figures.
        clock.start();
        if (open)
            open->click();
        else
            QMetaObject::invokeMethod(dialog, "accept");
    });
    answer->start(0);

    window.photo_importer->import_files();
    figures.returned_ms = elapsed_ms(clock);
    QObject::disconnect(listed);
    return figures;
}

// Today's reference: every photo listed one after another, the last one then shown.
double import_one_by_one(MainWindow &window, const QStringList &files)
{
    // Adds to whatever the list already holds; the caller clears it.
    QElapsedTimer clock;
    clock.start();
    for (const QString &file : files)
        window.photo_importer->add_photo_to_list(file);
    return elapsed_ms(clock);
}

} // namespace

int main(int argc, char **argv)
{
    // The program's own dialog on every platform, so that it can be answered from here.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication app(argc, argv);
    allow_large_photos();

    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    QDir::setCurrent(work.path());
    const QString photos = work.filePath(QStringLiteral("photos"));
    QDir().mkpath(photos);

    std::printf("Making %d camera-like %dx%d JPEGs...\n", kPhotoCount, kListPhoto.width(), kListPhoto.height());
    // The photos can take minutes to make, and a buffered line would not appear until later.
    std::fflush(stdout);
    if (!make_photos_with_ffmpeg(photos))
        make_photos_with_qt(photos);
    // Gives bare names in name order; the loop below turns them into full paths.
    QStringList files = QDir(photos).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    qint64 bytes = 0;
    for (QString &file : files) {
        file = QDir(photos).filePath(file);
        bytes += QFileInfo(file).size();
    }
    // Also catches photos that Qt could not save, since make_photos_with_qt() reports nothing.
    if (files.size() != kPhotoCount) {
        std::printf("could not make the photos\n");
        return 1;
    }
    std::printf("  %.1f MB a photo on average; platform %s, %d threads\n", double(bytes) / kPhotoCount / 1e6,
                qPrintable(QGuiApplication::platformName()), QThread::idealThreadCount());

    MainWindow window(QStringLiteral("1.2.0"));
    window.ui->mainStackedWidget->setCurrentWidget(window.ui->allFunctionalityPage);
    window.show();
    QCoreApplication::processEvents();
    QListWidget *list = window.ui->importedPhotosListWidget;

    // Warm both paths once (plug-ins, page cache), then interleave them round by round.
    import_one_by_one(window, files.mid(0, 4));
    // Without this the four warm-up items would stay in the first round's list and shift the rows
    // of the reference icons.
    list->clear();
    std::vector<double> one_by_one_ms, listed_ms, returned_ms, decode_ms, busy_threads;
    std::vector<QImage> serial_icons;
    bool identical = true;
    for (int round = 0; round < kRounds; ++round) {
        one_by_one_ms.push_back(import_one_by_one(window, files));
        if (round == 0) {
            // Each icon is taken at its first stored size, so no scaling comes between the decoded
            // pixels and the comparison. The first round's serial import serves as the reference
            // for all rounds.
            for (int row = 0; row < list->count(); ++row)
                serial_icons.push_back(list->item(row)->icon().pixmap(list->item(row)->icon().availableSizes().value(0)).toImage());
        }
        // The clean-up of the old items is done here, outside the timings.
        list->clear();
        QCoreApplication::processEvents();

        {
            QElapsedTimer decode;
            const double cpu_before = process_cpu_ms();
            decode.start();
            const std::vector<QImage> icons = read_list_icons(files, list->iconSize(), list->devicePixelRatioF());
            decode_ms.push_back(elapsed_ms(decode));
            busy_threads.push_back((process_cpu_ms() - cpu_before) / decode_ms.back());
        }
        const DialogImport figures = import_through_dialog(window, files);
        listed_ms.push_back(figures.listed_ms);
        returned_ms.push_back(figures.returned_ms);
        if (list->count() != kPhotoCount) {
            std::printf("the dialog listed %d photos, not %d\n", list->count(), kPhotoCount);
            return 1;
        }
        // Rows match by position, which needs both imports to list the files in the same order.
        // One difference in any round makes the result false for good.
        for (int row = 0; row < list->count(); ++row) {
            const QIcon icon = list->item(row)->icon();
            identical = identical && icon.pixmap(icon.availableSizes().value(0)).toImage() == serial_icons[std::size_t(row)];
        }
        // The last round's items stay, so the loads timed next run with a full list.
        if (round + 1 < kRounds) {
            list->clear();
            QCoreApplication::processEvents();
        }
    }

    QElapsedTimer clock;
    std::vector<double> before_ms;
    for (int i = 0; i < 5; ++i) {
        clock.restart();
        window.set_current_photo(files.last());
        before_ms.push_back(elapsed_ms(clock));
    }

    std::printf("Import of %d photos, median of %d interleaved rounds (the machine may be loaded: compare "
                "the figures of one run only):\n", kPhotoCount, kRounds);
    std::printf("  through the dialog, accept to the last item listed: %.0f ms (goal <= %.0f ms)\n",
                median(listed_ms), kGoalListedMs);
    std::printf("  decoding the icons alone, without the dialog and the items: %.0f ms, with the CPU time of %.1f "
                "threads of the %d this machine has (the rest is taken by other processes)\n",
                median(decode_ms), median(busy_threads), QThread::idealThreadCount());
    std::printf("  through the dialog, accept to the last photo shown full size in \"До\": %.0f ms\n",
                median(returned_ms));
    std::printf("  the full-size \"До\" load of the last photo on its own: %.0f ms (part of the line above)\n",
                median(before_ms));
    // The lower bound of 1 ms avoids a division by zero when listed_ms was never set. 12000 ms
    // against 800 ms prints 15.0x.
    std::printf("  reference, listed one after another: %.0f ms (%.1f ms each); speed-up %.1fx\n",
                median(one_by_one_ms), median(one_by_one_ms) / kPhotoCount,
                median(one_by_one_ms) / std::max(1.0, median(listed_ms)));
    std::printf("  icons pixel-identical to those decoded one after another: %s (goal: yes)\n",
                identical ? "yes" : "NO");
    std::printf("  goal %s\n", median(listed_ms) <= kGoalListedMs && identical ? "met" : "NOT met");

    // What the list keeps: icons only.
    list->clear();
    QCoreApplication::processEvents();
    // Hands freed heap pages back to the system; otherwise the import could reuse memory still
    // counted as resident, and the difference would come out too small.
    malloc_trim(0);
    const double before = bench::status_mib("VmRSS:");
    import_one_by_one(window, files);
    QCoreApplication::processEvents();   // the list paints its icons once
    malloc_trim(0);
    const double after = bench::status_mib("VmRSS:");
    std::printf("Resident memory of %d listed photos: %.1f MiB before, %.1f MiB after, %.1f MiB added "
                "(peak of the process %.1f MiB)\n",
                kPhotoCount, before, after, after - before, bench::status_mib("VmHWM:"));

    // The refit: a 24-megapixel photo before and a 24-megapixel result after.
    const QString big = work.filePath(QStringLiteral("big.jpg"));
    const QString result = work.filePath(QStringLiteral("result.jpg"));
    // Different seeds make the two pictures differ, and both are made without grain.
    pattern(kViewPhoto, 1, 0).save(big, "JPG", 90);
    pattern(kViewPhoto, 2, 0).save(result, "JPG", 90);
    window.set_current_photo(big);
    window.image_preview_controls->load_after_photo(result);
    // Handles what the two loads left pending, so that the first resize is not charged for it.
    QCoreApplication::processEvents();

    std::vector<double> resize_ms;
    // Two sizes in turn, because a resize to the present size would change nothing and measure
    // nothing.
    const QSize sizes[] = {QSize(1237, 688), QSize(1400, 800)};
    for (int i = 0; i < 20; ++i) {
        const QSize next = sizes[i % 2];
        clock.restart();
        window.resize(next);
        // Inside the timing, so that the events the resize queues are counted with it.
        QCoreApplication::processEvents();
        resize_ms.push_back(elapsed_ms(clock));
    }
    // Sorted in place: the middle element is then the median and the last one the maximum, while
    // the sum does not depend on the order.
    std::sort(resize_ms.begin(), resize_ms.end());
    double sum = 0;
    for (double ms : resize_ms)
        sum += ms;
    std::printf("Refit at one window resize, 24 MP before and after: median %.1f ms, mean %.1f ms, max %.1f ms "
                "(labels %dx%d)\n",
                resize_ms[resize_ms.size() / 2], sum / double(resize_ms.size()), resize_ms.back(),
                window.ui->photoPreviewBefore->width(), window.ui->photoPreviewBefore->height());

    // One reading over ten calls, so the figure printed is a mean; the window keeps its size
    // meanwhile.
    clock.restart();
    for (int i = 0; i < 10; ++i)
        window.image_preview_controls->update_photo_preview();
    std::printf("  update_photo_preview alone: %.1f ms\n", elapsed_ms(clock) / 10);
    return 0;
}
