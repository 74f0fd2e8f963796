#include "ui_managment/ui_functions/photo_reading.h"

#include <QtGui/QImage>
#include <QtGui/QImageIOHandler>
#include <QtGui/QImageReader>

#include <algorithm>
#include <cmath>

QPixmap read_list_icon(const QString &file_path, QSize icon_size, qreal pixel_ratio)
{
    const qreal ratio = pixel_ratio > 0 ? pixel_ratio : 1.0;
    const QSize bounds(std::max(1, int(std::lround(icon_size.width() * ratio))),
                       std::max(1, int(std::lround(icon_size.height() * ratio))));

    QImageReader reader(file_path);
    const QSize full = reader.size();
    const bool shrink = full.isValid() && (full.width() > bounds.width() || full.height() > bounds.height());
    QSize target;
    if (shrink) {
        target = full.scaled(bounds, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(target);
    }

    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The reader may have turned the picture upright, and a format that cannot decode smaller
    // gives the whole picture: fit what came out.
    if (image.width() > bounds.width() || image.height() > bounds.height())
        image = image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation);

    // Kept in device pixels like any photo pixmap: the icon engine fits it to the list's
    // icon size at the screen's ratio exactly as it would fit the whole picture.
    return QPixmap::fromImage(std::move(image));
}
