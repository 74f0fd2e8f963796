#pragma once

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QPixmap>

class MainWindow;

// The before/after view of the current photo and the one-photo random preview.
class ImagePreviewControls
{
public:
    explicit ImagePreviewControls(MainWindow &main_window);
    ~ImagePreviewControls();
    ImagePreviewControls(const ImagePreviewControls &) = delete;
    ImagePreviewControls &operator=(const ImagePreviewControls &) = delete;

    // View (media_player_controls.cpp).
    void load_before_photo(const QString &photo_path);
    void load_after_photo(const QString &photo_path);
    // The same with a picture already decoded (media_player_controls_preview.cpp).
    void load_after_photo(const QPixmap &picture);
    void update_photo_preview();
    void show_photo_by_index(int index_change);

    // Random preview (media_player_controls_preview.cpp).
    void toggle_random_parameters_and_preview();
    void start_photo_preview_processing();
    void finish_photo_preview_processing(bool success, const QString &photo_path);
    void cancel_photo_preview_processing();

    // Both held at the file's full size; the labels only get scaled copies, so refits lose
    // nothing.
    QPixmap before_preview_pixmap;
    QPixmap after_preview_pixmap;

private:
    MainWindow &_main_window;
    // Refit a label whenever it is laid out anew; they refer to the pixmaps above.
    QPointer<QObject> _before_refit;
    QPointer<QObject> _after_refit;
    // Counts preview starts; a job's report carries its number, so the late report of a
    // cancelled preview leaves a newer one alone.
    quint64 _preview_generation = 0;
};
