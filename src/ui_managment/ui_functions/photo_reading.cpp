#include "ui_managment/ui_functions/photo_reading.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

// What the icons being decoded at one time may take while whole: a format that cannot decode
// smaller holds the full picture for a moment, and one such photo per thread could exhaust
// memory that one after another never would.
constexpr int kParallelDecodeBudgetMb = 1024;

QSize device_bounds(QSize icon_size, qreal pixel_ratio)
{
    const qreal ratio = pixel_ratio > 0 ? pixel_ratio : 1.0;
    return QSize(std::max(1, int(std::lround(icon_size.width() * ratio))),
                 std::max(1, int(std::lround(icon_size.height() * ratio))));
}

// At most what the whole picture takes at four bytes a pixel, and never more than the budget,
// so that every photo can be decoded.
int decode_cost_mb(QSize full)
{
    if (!full.isValid())
        return 1;
    const double megabytes = double(full.width()) * full.height() * 4 / (1024.0 * 1024.0);
    return std::clamp(int(std::ceil(megabytes)), 1, kParallelDecodeBudgetMb);
}

QImage decode_icon(QImageReader &reader, QSize full, QSize bounds)
{
    const bool shrink = full.isValid() && (full.width() > bounds.width() || full.height() > bounds.height());
    if (shrink && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(full.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));

    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The reader may have turned the picture upright, and a format that cannot decode smaller
    // gives the whole picture: fit what came out.
    if (image.width() > bounds.width() || image.height() > bounds.height())
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace

QImage read_list_icon(const QString &file_path, QSize icon_size, qreal pixel_ratio)
{
    QImageReader reader(file_path);
    const QSize full = reader.size();
    // Kept in device pixels like any photo pixmap: the icon engine fits it to the list's icon
    // size at the screen's ratio exactly as it would fit the whole picture.
    return decode_icon(reader, full, device_bounds(icon_size, pixel_ratio));
}

std::vector<QImage> read_list_icons(const QStringList &file_paths, QSize icon_size, qreal pixel_ratio)
{
    const QSize bounds = device_bounds(icon_size, pixel_ratio);
    std::vector<QImage> icons(static_cast<std::size_t>(file_paths.size()));
    std::atomic<qsizetype> next{0};
    QSemaphore budget(kParallelDecodeBudgetMb);

    // Each thread takes the next file not yet taken, so a slow file holds up only its own thread.
    const auto decode_the_rest = [&] {
        for (qsizetype i = next++; i < file_paths.size(); i = next++) {
            QImageReader reader(file_paths.at(i));
            const QSize full = reader.size();
            const int cost = decode_cost_mb(full);
            budget.acquire(cost);
            const QSemaphoreReleaser release(budget, cost);
            icons[static_cast<std::size_t>(i)] = decode_icon(reader, full, bounds);
        }
    };

    const int helpers = int(std::min<qsizetype>(QThread::idealThreadCount(), file_paths.size())) - 1;
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, helpers));
    for (int i = 0; i < helpers; ++i)
        pool.start(decode_the_rest);
    decode_the_rest();
    pool.waitForDone();
    return icons;
}
