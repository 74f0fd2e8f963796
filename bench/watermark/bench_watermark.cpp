// Brushing, place-set and undo-memory figures of the watermark editor on a 24-megapixel photo.
#include "process_memory.h"
#include "watermark/watermark_core.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// At 4 bytes a pixel this is 96,000,000 bytes, about 92 MiB, so the twenty full copies in the last
// printed line come to about 1831 MiB.
constexpr QSize kPhoto(6000, 4000);
constexpr QSize kCanvas(1500, 1000); // shown at a quarter: brush 99 is a disk of radius 198

// `button` is the button that changed and `held` the state after the event, so a move passes
// NoButton with the left button held and a release passes no held button. sendEvent() returns
// after the canvas has handled the event; a repaint posted by the handler waits for
// processEvents().
void mouse(QWidget *canvas, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(canvas->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &event);
}

struct MoveTimes
{
    std::vector<double> ms;
    double mean() const
    {
        double sum = 0;
        for (double t : ms)
            sum += t;
        return ms.empty() ? 0 : sum / ms.size();
    }
    // Sorts the samples in place, so their recording order is lost, and takes the lower neighbour
    // without interpolating: with 2550 samples, q = 0.99 gives 0.99 * 2549 = 2523.51 and therefore
    // index 2523.
    double quantile(double q)
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[static_cast<size_t>(q * (ms.size() - 1))];
    }
};

// One left-button drag through the points; every move is timed together with its repaint.
double drag(PaintLabel *canvas, const std::vector<QPoint> &points, MoveTimes *times)
{
    // The press is not timed. `points` must not be empty, and a single point gives a press and
    // release without a move.
    mouse(canvas, QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
    QElapsedTimer timer;
    for (size_t i = 1; i < points.size(); ++i) {
        timer.start();
        mouse(canvas, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
        // Delivers the repaint the move has posted, so its cost falls inside this sample instead
        // of the next one.
        QCoreApplication::processEvents();
        if (times)
            times->ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    // The release is timed apart from the moves and is what drag() returns.
    timer.start();
    mouse(canvas, QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

// Computed from tile dimensions at 4 bytes a pixel, not from real allocations: a 100 by 100 tile
// counts 40,000 bytes. Widening the first factor keeps the product out of int arithmetic.
qint64 undo_bytes(const PaintLabel &canvas)
{
    qint64 bytes = 0;
    for (const PaintLabel::StrokeUndo &stroke : canvas.undo_stack()) {
        for (const PaintLabel::SavedTile &tile : stroke)
            bytes += qint64(tile.pixels.width()) * tile.pixels.height() * 4;
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, whose constructor picks the platform plugin. A platform already
    // set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.bmp"));
    {
        // The inner block destroys this image before the first memory reading, so the generated
        // photo is not alive in the baseline.
        QImage photo(kPhoto, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
        if (!photo.save(path))
            return 1;
    }

    const double before_load = bench::status_mib("VmRSS:");
    auto canvas = PaintLabel::create(path);
    if (!canvas)
        return 1;
    canvas->resize(kCanvas);
    canvas->show();
    // Handles the show and first paint now, so they count towards `loaded` and not towards the
    // first brush move.
    QCoreApplication::processEvents();
    canvas->set_brush_size(99);
    const double loaded = bench::status_mib("VmRSS:");
    std::printf("photo %dx%d shown at %dx%d, scale %.2f, brush 99 = radius %d photo pixels\n", kPhoto.width(),
                kPhoto.height(), canvas->pixmap().width(), canvas->pixmap().height(), canvas->scale_x(),
                int(canvas->get_scaled_brush_size() / 2));
    std::printf("canvas loaded: %.0f MiB resident for the photo and its painted copy\n", loaded - before_load);

    // Cover the whole photo: rows 60 shown pixels apart, a sample every 10 shown pixels.
    MoveTimes times;
    double release_ms = 0;
    int strokes = 0;
    // Rows run from y = 0 to 960, which is 17 strokes of 150 moves, 2550 samples in all. The brush
    // reaches 198 / 4 = 49.5 shown pixels to each side, so neighbouring rows overlap and the last
    // one reaches past the bottom edge.
    for (int y = 0; y <= kCanvas.height(); y += 60) {
        std::vector<QPoint> row;
        for (int x = 0; x <= kCanvas.width(); x += 10)
            row.emplace_back(x, y);
        release_ms = std::max(release_ms, drag(canvas.get(), row, &times));
        ++strokes;
    }
    std::printf("brush move, brush 99: mean %.2f ms, median %.2f ms, 99th percentile %.2f ms, max %.2f ms "
                "over %zu moves\n",
                times.mean(), times.quantile(0.5), times.quantile(0.99), times.quantile(1.0), times.ms.size());
    std::printf("stroke release (exact rescale of the photo): up to %.1f ms\n", release_ms);

    // Without this the peak would still include the brushing above, not just get_coordinates().
    bench::reset_peak_memory();
    const double before_places = bench::status_mib("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const QList<QPoint> places = canvas->get_coordinates();
    const double places_ms = timer.nsecsElapsed() / 1e6;
    const double peak = bench::status_mib("VmHWM:");
    const double list_mib = places.size() * double(sizeof(QPoint)) / (1024.0 * 1024.0);
    std::printf("get_coordinates after %d strokes over the whole photo: %lld places in %.0f ms; "
                "peak %.0f MiB above the painted canvas, of which the returned list is %.0f MiB\n",
                strokes, static_cast<long long>(places.size()), places_ms, peak - before_places, list_mib);

    // Twenty more strokes, each a long diagonal drag.
    const double before_strokes = bench::status_mib("VmRSS:");
    const qint64 undo_before = undo_bytes(*canvas);
    for (int s = 0; s < 20; ++s) {
        std::vector<QPoint> diagonal;
        // 41 points going 400 to the right and 1000 down; each stroke starts 60 further right than
        // the one before.
        for (int i = 0; i <= 40; ++i)
            diagonal.emplace_back(s * 60 + i * 10, i * 25);
        drag(canvas.get(), diagonal, nullptr);
    }
    std::printf("20 diagonal strokes: undo history grew by %.0f MiB, resident memory by %.0f MiB "
                "(a full copy per stroke would be %.0f MiB)\n",
                (undo_bytes(*canvas) - undo_before) / (1024.0 * 1024.0), bench::status_mib("VmRSS:") - before_strokes,
                20.0 * kPhoto.width() * kPhoto.height() * 4 / (1024.0 * 1024.0));
    return 0;
}
