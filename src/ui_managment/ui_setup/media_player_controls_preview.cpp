#include "ui_managment/ui_setup/media_player_controls.h"

// Skeleton: the random preview comes next.
void ImagePreviewControls::toggle_random_parameters_and_preview() {}
void ImagePreviewControls::start_photo_preview_processing() {}
void ImagePreviewControls::finish_photo_preview_processing(bool, const QString &) {}
void ImagePreviewControls::cancel_photo_preview_processing() {}
