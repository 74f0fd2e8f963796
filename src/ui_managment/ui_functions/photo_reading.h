#pragma once

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <vector>

// What the photo list draws for the file: the picture scaled down, aspect kept and smoothly, to
// fit `icon_size` device-independent pixels at `pixel_ratio` (never enlarged). Formats that can
// decode at a smaller size do so, so a large photo never lies whole in memory for its icon.
// A file that does not load gives a null image. Safe on any thread.
QImage read_list_icon(const QString &file_path, QSize icon_size, qreal pixel_ratio);

// read_list_icon for every file, several files at a time, in the order of `file_paths`; the
// calling thread decodes too and the call returns when every file is done.
std::vector<QImage> read_list_icons(const QStringList &file_paths, QSize icon_size, qreal pixel_ratio);
