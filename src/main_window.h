#pragma once

#include "photo_processing/generate_ffmpeg_filters.h"
#include "photo_processing/settings_template.h"
#include "photo_processing/worker_class.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class EndedInstancesSweep;
class ImagePreviewControls;
class PageManager;
class PhotoImporter;
class PhotoImporterContextMenuHandler;
class PyGrips;
class QListWidgetItem;
class QScreen;
class QWidget;
class ScratchFolders;
class Ui_MainWindow;

// How long a job still running at the close may take to end before it is stopped.
inline constexpr std::chrono::milliseconds JOB_TIME_LIMIT_AT_CLOSE{60'000};
// Shortens that limit (whole milliseconds), for tests.
inline constexpr char JOB_TIME_LIMIT_AT_CLOSE_VARIABLE[] = "GLIMMERANE_JOB_TIME_LIMIT_AT_CLOSE_MS";

// One copy of a batch: the photo and which of its copies, counted from 0.
struct BatchJob
{
    QString photo_path;
    int copy_index = 0;
};

// The plain text `text` laid out for a tooltip on `screen` (main_window_tips.cpp): unchanged when
// it fits; otherwise in lines no wider than the screen, cut with "…" after the last line that fits
// its height. A tip made of outside text (a reason, a path) goes through this before it is shown.
QString fit_tip_text(const QString &text, const QScreen *screen);

// fit_tip_text(text, screen) as a tooltip shows it: a plain text that happens to look like
// markup (a file name) is escaped, so that it reads as it is and keeps its lines.
QString plain_tip_text(const QString &text, const QScreen *screen);

// The top-left corner of a refusal tip of size `tip` about the control at `control` (both on the
// screen), inside `room`: one control height above the control, or higher when the tip is taller,
// so that it never covers the control; below it when there is no room above.
QPoint refusal_tip_position(const QRect &control, QSize tip, const QRect &room);

// The program's frameless main window. Its fields are the state that the batch controller and
// the companion controllers share; the companions hold a plain reference back to the window.
class MainWindow : public QMainWindow
{
    Q_OBJECT
    // The watermark editor reads the photo to paint on through this property.
    Q_PROPERTY(QString current_photo_path READ current_photo_path_text CONSTANT)

public:
    explicit MainWindow(const QString &app_version);
    ~MainWindow() override;

    // Frameless window (main_window_frame.cpp).
    void initialize_grips();

    void setup_ui_elements();
    void setup_folders();
    void setup_connections();
    // Removes the scratch folders this window made, never following a link.
    void remove_scratch_folders();
    // For a scratch folder that is no folder of ours any more (swapped for a link, or a folder on
    // its path was): takes new folders of this instance's own in the per-user cache, then lets go
    // of the old ones, leaving what their paths now lead to untouched. Throws ScratchFolderError
    // when none can be had; the old ones are then still held.
    void move_scratch_folders_to_cache();
    // Waits for the jobs still running until jobs_deadline, then stops them as a cancel does;
    // then removes the folders the batch made and left empty.
    void end_running_jobs();

    // Watermark file and places (main_window_photos.cpp).
    void show_watermark_popup();
    void handle_coordinates(const WatermarkPlaces &coordinates);

    // Header menu and links (main_window_menu.cpp).
    void show_about_app_dialog();
    void open_website_support_url();

    // Current photo (main_window_photos.cpp).
    void set_current_photo(const QString &photo_path);

    // Batch controller (main_window_batch.cpp).
    void toggle_batch_uniqueization();
    void start_batch_uniqueization();
    void process_next_file();
    void cancel_batch_processing();
    // `outcome` is the job's own report: a copy that was not written reads as an error, and its
    // status cell tells why.
    void on_worker_finished(int row_index, const QString &output_file, const JobOutcome &outcome);
    void finalize_batch_uniqueization();

    void show_header_menu();

    void minimize_to_taskbar();
    void toggle_window_size();

    // Saving folder and watermark file (main_window_photos.cpp).
    void open_folder_dialog();
    void open_watermark_file_dialog();

    // The edge bands a point in window coordinates lies in: "top", "bottom", "left", "right".
    QSet<QString> get_resize_directions(const QPoint &pos) const;
    Qt::CursorShape get_cursor_shape(const QSet<QString> &directions) const;
    void update_grips();

    void load_photo_from_list(QListWidgetItem *item);

    // Results table (main_window_results.cpp). False when the source photo could not be read
    // for its digest; the row is appended all the same.
    bool add_row_to_table(const QString &input_file, const QString &output_file,
                          const ChosenValues &chosen_values);

    // Every column of the results table as wide as its widest content, widened cell by cell.
    void fit_result_columns_to_contents();

    void show_tooltip(QWidget *widget, const QString &message);

    void show_table_with_resize();

    void open_website_VQE_url();

    QString current_photo_path_text() const { return current_photo_path.value_or(QString()); }

    QString APP_VERSION;
    std::unique_ptr<Ui_MainWindow> ui;

    std::unique_ptr<PhotoImporter> photo_importer;
    std::unique_ptr<PhotoImporterContextMenuHandler> context_menu_handler;
    std::unique_ptr<PageManager> page_manager;
    std::unique_ptr<ImagePreviewControls> image_preview_controls;

    std::optional<QString> current_photo_path;
    std::atomic_bool cancel_requested{false};
    bool batchUniqueizationProcessing = false;
    bool randomParametersPreviewProcessing = false;
    bool ffmpegIsBusy = false;
    // Every started worker whose thread may still run; a worker lives while this list or
    // current_worker refers to it.
    QList<std::shared_ptr<Worker>> workers;
    std::shared_ptr<Worker> current_worker;
    QList<BatchJob> file_queue;
    WatermarkPlaces coordinates;

    QString temp_photos_folder;
    QString temp_thumbnails_folder;
    // Held open and locked while this window uses them: those that every instance would share,
    // or, for a window that cannot have them, folders of its own in the per-user cache. The two
    // paths above are theirs.
    std::unique_ptr<ScratchFolders> scratch_folders;
    // Removes the folders of ended instances from the cache meanwhile.
    std::unique_ptr<EndedInstancesSweep> scratch_sweep;
    // Set at the close: when jobs still running must have ended or be stopped.
    std::optional<QDeadlineTimer> jobs_deadline;

    int total_workers = 0;
    int completed_workers = 0;
    QString output_dir;
    // Counts batch starts; a job's report carries the number of its batch, so the late report of
    // a cancelled batch leaves a newer one alone.
    quint64 batch_generation = 0;
    // Output paths given to this batch's rows, so that no two copies share a file.
    QSet<QString> batch_output_paths;
    // Folders this batch created, outermost first; those still empty go when it ends or is cancelled.
    QStringList batch_created_folders;

    bool resizing = false;
    bool _dragging = false;
    std::optional<QPoint> start_pos;
    std::optional<QRect> start_geometry;
    std::optional<QPoint> _startPos;
    QSet<QString> resize_directions;
    int resize_margin = 10;

    PyGrips *grip_top_left = nullptr;
    PyGrips *grip_top_right = nullptr;
    PyGrips *grip_bottom_left = nullptr;
    PyGrips *grip_bottom_right = nullptr;
    PyGrips *grip_top = nullptr;
    PyGrips *grip_bottom = nullptr;
    PyGrips *grip_left = nullptr;
    PyGrips *grip_right = nullptr;

    // The support form and the referral site, read from endpoints.ini at start; empty when unset.
    QString support_address;
    QString referral_site_address;

Q_SIGNALS:
    void all_workers_finished();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
