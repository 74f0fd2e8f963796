#include "ui_managment/ui_setup/media_player_controls.h"

// Skeleton: the before/after view comes next.
ImagePreviewControls::ImagePreviewControls(MainWindow &main_window) : _main_window(main_window) {}
void ImagePreviewControls::load_before_photo(const QString &) {}
void ImagePreviewControls::load_after_photo(const QString &) {}
void ImagePreviewControls::update_photo_preview() {}
void ImagePreviewControls::show_photo_by_index(int) {}
