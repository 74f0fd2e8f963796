#pragma once

#include "photo_processing/settings_template.h"

#include "ui_managment/ui_setup/qt_designer_template/ui_watermark.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLineF;
class QMouseEvent;
class QRectF;
class QResizeEvent;
class QWheelEvent;

// Why the editor has no photo to paint on: "Не удалось загрузить изображение: " and the path.
QString watermark_load_failure_text(const QString &image_path);

// Every photo pixel within `radius` of `center` (the rim included), clipped to the photo.
struct BrushDisk
{
    QPoint center;
    int radius = 0;

    friend bool operator==(const BrushDisk &, const BrushDisk &) = default;
};

// The brush canvas: shows one photo fitted to the widget, paints strokes on a full-resolution
// copy of it and records the brushed photo pixels stroke by stroke.
class PaintLabel : public QLabel
{
    Q_OBJECT

public:
    // What one stroke recorded: the disks at its samples, in order.
    using StrokeRecord = QList<BrushDisk>;

    // What one stroke overwrote: the tiles of the painted photo it touched, as they were before.
    struct SavedTile
    {
        int index = 0;
        bool was_painted = false; // false: the tile still equalled the photo and comes back from it
        QPixmap pixels;           // null unless was_painted
    };
    using StrokeUndo = std::vector<SavedTile>;

    static constexpr int kTileSide = 128;
    static constexpr int kInitialBrushSize = 40;

    // Loads the photo; returns no canvas, and writes the reason as one line on standard error,
    // when the file is missing or is not a readable image.
    static std::unique_ptr<PaintLabel> create(const QString &image_path, QWidget *parent = nullptr);

    /// Устанавливает размер кисти и обновляет курсор.
    void set_brush_size(int size);
    /// Преобразует координаты с экрана в координаты оригинального изображения с учётом отступов.
    QPoint map_to_original(QPoint point) const;
    /// Возвращает масштабированный размер кисти.
    double get_scaled_brush_size() const;
    /// Обновляем изображение на экране.
    void update_canvas();
    /// Обновляем курсор в зависимости от размера кисти.
    void update_cursor();
    /// Добавляем закрашенные области в текущие координаты.
    void add_brush_area(QPoint center_point);
    /// Возвращаем все уникальные координаты.
    WatermarkPlaces get_coordinates() const;
    /// Начало рисования.
    void start_painting(QPoint point);
    /// Рисуем точку на изображении.
    void draw_point(QPoint point);
    /// Рисуем линию между двумя точками.
    void draw_line_to(QPoint current_point);
    /// Сохраняем текущее состояние изображения.
    void save_current_state();
    /// Отменяем последнее действие.
    void undo_last_action();

    int original_width() const { return _original_width; }
    int original_height() const { return _original_height; }
    const QPixmap &pixmap_to_paint() const { return _pixmap_to_paint; }
    double scale_x() const { return _scale_x; }
    double scale_y() const { return _scale_y; }
    int brush_size() const { return _brush_size; }
    QColor brush_color() const { return _brush_color; }
    bool is_painting() const { return _is_painting; }
    std::optional<QPoint> last_point() const { return _last_point; }
    const QList<StrokeUndo> &undo_stack() const { return _undo_stack; }
    const QList<StrokeRecord> &coordinates_stack() const { return _coordinates_stack; }
    const StrokeRecord &current_action_coordinates() const { return _current_action_coordinates; }

    // The photo's own size: the canvas would rather show it whole.
    QSize sizeHint() const override;
    // Small, so that a large photo never holds the window beyond the screen.
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    /// Обновляем изображение при изменении размера окна.
    void resizeEvent(QResizeEvent *event) override;

private:
    explicit PaintLabel(QWidget *parent);

    /// Настройка параметров кисти.
    void setup_brush();
    /// Загрузка изображения и настройка параметров.
    bool load_image(const QString &image_path);

    void finish_stroke();
    void cancel_stroke();
    void restore(const StrokeUndo &undo);

    void paint_segment(const QLineF &photo_segment);
    void save_tiles_near(const QLineF &segment, double pen_width);
    void save_tile(int index);
    QRect tile_rect(int index) const;
    void paint_on_display(const QLineF &photo_segment);

    QPixmap _original_pixmap;
    int _original_width = 0;
    int _original_height = 0;
    QPixmap _pixmap_to_paint;

    QList<StrokeUndo> _undo_stack;
    QList<StrokeRecord> _coordinates_stack;
    StrokeRecord _current_action_coordinates;

    double _scale_x = 1.0;
    double _scale_y = 1.0;

    int _brush_size = kInitialBrushSize;
    QColor _brush_color;
    bool _is_painting = false;
    std::optional<QPoint> _last_point;

    int _tile_columns = 0;
    int _tile_rows = 0;
    std::vector<bool> _tile_painted;          // the tile differs, or may differ, from the photo
    std::vector<bool> _tile_saved_in_stroke;  // the running stroke already saved this tile
};

// The watermark placement editor window: the brush canvas on one photo, the brush-size
// slider and the confirm button that hands the painted places out.
class WatermarkPopup : public QWidget
{
    Q_OBJECT

public:
    // The parent's property that holds the path of the photo to paint on.
    static constexpr const char *kPhotoPathProperty = "current_photo_path";

    // Builds the editor on the parent's current photo. Returns no popup, and writes the reason
    // as one line on standard error, when that photo cannot be read.
    static WatermarkPopup *create(QWidget *parent);

    /// Обновление размера кисти в зависимости от значения слайдера.
    void update_brush_size(int value);
    void confirmAddCoordinates();

    const Ui_Form &ui() const { return _ui; }
    PaintLabel *paint_label() const { return _paint_label; }
    const WatermarkPlaces &coordinates() const { return _coordinates; }

signals:
    void coordinates_ready(const WatermarkPlaces &coordinates);

protected:
    /// Обработка прокрутки колесика мыши для управления слайдером.
    void wheelEvent(QWheelEvent *event) override;

private:
    WatermarkPopup(QWidget *parent, std::unique_ptr<PaintLabel> canvas);

    Ui_Form _ui;
    PaintLabel *_paint_label = nullptr;
    WatermarkPlaces _coordinates;
};
