#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QPixmap>

// What the photo list draws for the file: the picture scaled down, aspect kept and smoothly, to
// fit `icon_size` device-independent pixels at `pixel_ratio` (never enlarged). Formats that can
// decode at a smaller size do so, so a large photo never lies whole in memory for its icon.
// A file that does not load gives a null pixmap.
QPixmap read_list_icon(const QString &file_path, QSize icon_size, qreal pixel_ratio);
