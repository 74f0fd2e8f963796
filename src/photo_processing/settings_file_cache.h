#pragma once

#include "photo_processing/settings_template.h"

#include <QtCore/QString>

// As write_settings_file, but a record equal to the one this process last saved to the same file
// (written, or found there already) is not even compared again while that file is the one that
// save left (the same device, inode, size, modification and status-change times; on Windows the
// size and modification time): a batch rebuilds the record before every copy, and with a large
// list of watermark places each comparison reads hundreds of megabytes. A record that differs from
// that one only after the places has the file's start up to there copied unread. GUI thread only.
[[nodiscard]] bool write_settings_file_if_changed(const ProcessingSettings &settings,
                                                  const QString &filename = QStringLiteral("settings"),
                                                  QString *error = nullptr);

