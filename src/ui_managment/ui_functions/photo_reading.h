#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPixmap>

// Raises the process-wide limit of QImageReader so that photos of 100 megapixels and more load
// everywhere alike: the photo list, the before view and the watermark editor. Called once at
// start; calling it again does no harm and never lowers a higher limit.
void allow_large_photos();

// What the photo list draws for the file: the picture scaled down, aspect kept and smoothly, to
// fit `icon_size` device-independent pixels at `pixel_ratio` (never enlarged). Formats that can
// decode at a smaller size do so, so a large photo never lies whole in memory for its icon.
// A file that does not load gives a null pixmap.
QPixmap read_list_icon(const QString &file_path, QSize icon_size, qreal pixel_ratio);
