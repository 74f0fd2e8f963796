/*
 * Lets the user paint on a photo where a watermark may go and turns the strokes into a list of
 * photo pixels. PaintLabel paints into a full-size copy and shows a scaled version; mouse
 * positions are mapped to photo pixels first. Each stroke leaves an undo entry of saved tiles and,
 * when finished, a record of brush disks, so the two stacks have to grow and shrink together. When
 * the user confirms, a bit mask merges the disks and WatermarkPopup emits the resulting points and
 * closes.
 */
#include "watermark/watermark_core.h"

#include "console_line.h"
#include "photo_processing/photo_limits.h"

#include <QtCore/QLineF>
#include <QtCore/QRectF>
#include <QtGui/QCursor>
#include <QtGui/QImageReader>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QResizeEvent>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <limits>

namespace {

constexpr int kMinimumCanvasSide = 100;
// Qt reports wheel turns in eighths of a degree; a usual notch of 15 degrees gives 15 * 8 = 120.
constexpr int kWheelNotch = 120;

// Qt must never see an exception leave one of its handlers.
template <typename Action>
void guarded(Action &&action)
{
    // An exception ends the action at the point where it was thrown; its remaining steps are not
    // run, and the error is printed.
    try {
        action();
    } catch (const std::exception &error) {
        print_error_line(QStringLiteral("Ошибка редактора водяных знаков: ") + QString::fromUtf8(error.what()));
    }
}

// Division rounded toward minus infinity (C++ `/` rounds toward zero).
constexpr int floor_div(int value, int divisor)
{
    // For -3 and 2 the quotient is -1 with a remainder and the signs differ, so the result is -2;
    // for 3 and 2 it stays 1.
    const int quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

int truncate_to_int(double value)
{
    // Clamped before the cast, because converting a double outside int's range is undefined
    // behaviour.
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), low, high));
}

// Largest s with s * s <= value.
qint64 integer_sqrt(qint64 value)
{
    // The double root can be slightly off for large values, so the two loops correct it in whole
    // numbers. For 24 the start is 4, and it stays 4 because 5 * 5 is more than 24. The value must
    // not be negative.
    auto root = static_cast<qint64>(std::sqrt(static_cast<double>(value)));
    while (root * root > value)
        --root;
    while ((root + 1) * (root + 1) <= value)
        ++root;
    return root;
}

QPen brush_pen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A dab when both ends coincide, a round-capped line otherwise.
void draw_segment(QPainter &painter, const QLineF &segment)
{
    if (segment.p1() == segment.p2())
        painter.drawPoint(segment.p1());
    else
        painter.drawLine(segment);
}

// Liang-Barsky: does any part of the segment lie in the rectangle?
bool segment_meets_rect(const QLineF &segment, const QRectF &rect)
{
    // Each side narrows the stretch enter..leave of the segment that is still inside. From (0,5)
    // to (20,5) against x 10..15, y 0..10, the left side gives enter = 10/20 = 0.5 and the right
    // side leave = 15/20 = 0.75, so part of it is inside. A single point has only zeros in p and
    // is tested purely by q.
    const double dx = segment.dx();
    const double dy = segment.dy();
    double enter = 0.0;
    double leave = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {segment.x1() - rect.left(), rect.right() - segment.x1(), segment.y1() - rect.top(),
                         rect.bottom() - segment.y1()};
    for (int i = 0; i < 4; ++i) {
        // No movement toward this side: the segment is either wholly outside it or not limited by
        // it, and dividing by zero is avoided.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            enter = std::max(enter, t);
        else
            leave = std::min(leave, t);
        if (enter > leave)
            return false;
    }
    return true;
}

// One bit per photo pixel, rows padded to whole 64-bit words.
class PixelMask
{
public:
    // Rounded up to whole words: a width of 100 takes (100 + 63) / 64 = 2 words, with 28 spare
    // bits. These stay zero because add_disk limits its runs to the photo, and points() relies on
    // that.
    PixelMask(int width, int height)
        : _width(width), _height(height), _words_per_row((width + 63) / 64),
          _words(static_cast<size_t>(_words_per_row) * static_cast<size_t>(height), 0)
    {
    }

    void add_disk(const BrushDisk &disk)
    {
        // 64-bit values keep the sums and the squared radius from overflowing an int.
        const qint64 cx = disk.center.x();
        const qint64 cy = disk.center.y();
        const qint64 r = disk.radius;
        const qint64 first_row = std::max<qint64>(cy - r, 0);
        const qint64 last_row = std::min<qint64>(cy + r, _height - 1);
        for (qint64 y = first_row; y <= last_row; ++y) {
            const qint64 dy = y - cy;
            // Half the disk's width in this row: with radius 5 and a row 3 from the centre, the
            // root of 25 - 9 is 4, so the run covers cx - 4 to cx + 4. The row loop keeps dy
            // within the radius, so the argument is never negative.
            const qint64 half = integer_sqrt(r * r - dy * dy);
            const qint64 first = std::max<qint64>(cx - half, 0);
            const qint64 last = std::min<qint64>(cx + half, _width - 1);
            if (first <= last)
                set_run(static_cast<int>(y), static_cast<int>(first), static_cast<int>(last));
        }
    }

    // Lists the set pixels row by row from left to right. A pixel covered by several disks is one
    // bit and so appears once.
    WatermarkPlaces points() const
    {
        // Counting first allows a single reservation, which matters when large areas are painted.
        qsizetype count = 0;
        for (const quint64 word : _words)
            count += std::popcount(word);
        WatermarkPlaces result;
        result.reserve(count);
        for (int y = 0; y < _height; ++y) {
            const quint64 *row = row_words(y);
            for (int w = 0; w < _words_per_row; ++w) {
                // Takes the lowest set bit and then clears it, so the loop runs once per set bit.
                // Bit 3 of word 1 is column 64 + 3 = 67.
                for (quint64 bits = row[w]; bits != 0; bits &= bits - 1)
                    result.append(QPoint(w * 64 + std::countr_zero(bits), y));
            }
        }
        return result;
    }

private:
    quint64 *row_words(int y) { return _words.data() + static_cast<size_t>(y) * _words_per_row; }
    const quint64 *row_words(int y) const { return _words.data() + static_cast<size_t>(y) * _words_per_row; }

    // Sets the bits first..last (both included) of one row.
    void set_run(int y, int first, int last)
    {
        quint64 *row = row_words(y);
        const int first_word = first / 64;
        const int last_word = last / 64;
        // head keeps the bits from first upward, tail those up to last. For 70..130, word 1 gets
        // bits 6 to 63 and word 2 gets bits 0 to 2. When both ends share a word, the two masks are
        // combined so that nothing outside the run is set.
        const quint64 head = ~quint64(0) << (first % 64);
        const quint64 tail = ~quint64(0) >> (63 - last % 64);
        if (first_word == last_word) {
            row[first_word] |= head & tail;
            return;
        }
        row[first_word] |= head;
        std::fill(row + first_word + 1, row + last_word, ~quint64(0));
        row[last_word] |= tail;
    }

    int _width;
    int _height;
    int _words_per_row;
    std::vector<quint64> _words;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// PaintLabel

PaintLabel::PaintLabel(QWidget *parent)
    : QLabel(parent)
{
    // The canvas may be wider than its pixmap; centring keeps the mapping's margins true.
    setAlignment(Qt::AlignCenter);
}

QString watermark_load_failure_text(const QString &image_path)
{
    return QStringLiteral("Не удалось загрузить изображение: ") + image_path;
}

// The canvas is built without a parent and attached only after the photo has loaded, so a failure
// returns null and leaves nothing behind in the parent's tree.
std::unique_ptr<PaintLabel> PaintLabel::create(const QString &image_path, QWidget *parent)
{
    std::unique_ptr<PaintLabel> canvas(new PaintLabel(nullptr));
    if (!canvas->load_image(image_path)) {
        print_error_line(watermark_load_failure_text(image_path));
        return nullptr;
    }
    canvas->setup_brush();
    canvas->_scale_x = 1.0;
    canvas->_scale_y = 1.0;
    canvas->update_cursor();
    if (parent)
        canvas->setParent(parent);
    return canvas;
}

void PaintLabel::setup_brush()
{
    _is_painting = false;
    _brush_size = kInitialBrushSize;
    _brush_color = QColor(64, 133, 246, 255);
    _last_point.reset();
}

bool PaintLabel::load_image(const QString &image_path)
{
    if (image_path.isEmpty())
        return false;
    allow_large_photos();
    QImageReader reader(image_path);
    QImage photo = reader.read();
    if (photo.isNull())
        return false;
    _original_pixmap = QPixmap::fromImage(std::move(photo));
    if (_original_pixmap.isNull())
        return false;
    _original_width = _original_pixmap.width();
    _original_height = _original_pixmap.height();
    // A separate copy takes the paint. The original stays untouched, since undo takes the pixels
    // of tiles that had no paint from it.
    _pixmap_to_paint = _original_pixmap.copy();

    // Rounded up, so a photo one pixel wider than a tile has two columns. tile_rect cuts the last
    // ones to the photo's edge.
    _tile_columns = (_original_width + kTileSide - 1) / kTileSide;
    _tile_rows = (_original_height + kTileSide - 1) / kTileSide;
    // False means the tile still equals the original photo, so an undo entry for it needs no
    // pixels.
    _tile_painted.assign(static_cast<size_t>(_tile_columns) * _tile_rows, false);
    _tile_saved_in_stroke.assign(_tile_painted.size(), false);

    // Same pixels as the painted copy, but sharing the photo keeps the first dab from copying it.
    setPixmap(_original_pixmap);
    return true;
}

// The size is in screen pixels; get_scaled_brush_size converts it to photo pixels when painting.
void PaintLabel::set_brush_size(int size)
{
    _brush_size = size;
    update_cursor();
}

void PaintLabel::resizeEvent(QResizeEvent *)
{
    guarded([this] {
        if (_pixmap_to_paint.isNull() || width() <= 0 || height() <= 0)
            return;
        // Scaled from the full-size painted copy and not from the shown pixmap, so repeated
        // resizing does not add up blur.
        const QPixmap scaled = _pixmap_to_paint.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        setPixmap(scaled);
        if (scaled.width() > 0 && scaled.height() > 0) {
            // Photo pixels per shown pixel: a 4000-pixel-wide photo shown 800 wide gives 5.
            // Mapping and brush size depend on this being updated together with the pixmap.
            _scale_x = static_cast<double>(_original_width) / scaled.width();
            _scale_y = static_cast<double>(_original_height) / scaled.height();
        }
    });
}

// Removes the margin around the centred pixmap, then scales. With a label 1000 wide, a pixmap 800
// wide and a scale of 5, x = 300 becomes (300 - 100) * 5 = 1000. Points in the margins map outside
// the photo and are not clamped; add_brush_area sorts them out.
QPoint PaintLabel::map_to_original(QPoint point) const
{
    const QPixmap shown = pixmap();
    if (shown.isNull())
        return QPoint(0, 0);
    const int margin_x = floor_div(width() - shown.width(), 2);
    const int margin_y = floor_div(height() - shown.height(), 2);
    const double original_x = (static_cast<double>(point.x()) - margin_x) * _scale_x;
    const double original_y = (static_cast<double>(point.y()) - margin_y) * _scale_y;
    return QPoint(truncate_to_int(original_x), truncate_to_int(original_y));
}

double PaintLabel::get_scaled_brush_size() const
{
    return _brush_size * _scale_x;
}

void PaintLabel::update_canvas()
{
    // Uses the same fit as resizeEvent, so the stored scales stay valid without being computed
    // again.
    setPixmap(_pixmap_to_paint.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    update();
}

void PaintLabel::update_cursor()
{
    // Leaves 4 pixels on every side for the smoothed edge: a brush of 50 makes a 58-pixel cursor.
    // QCursor puts the hot spot in the middle by default, which is where the dab is centred.
    const int side = _brush_size + 8;
    QPixmap cursor_pixmap(side, side);
    cursor_pixmap.fill(Qt::transparent);
    QPainter painter(&cursor_pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(_brush_color);
    painter.drawEllipse(4, 4, _brush_size, _brush_size);
    painter.end();
    setCursor(QCursor(cursor_pixmap));
}

QSize PaintLabel::sizeHint() const
{
    return QSize(_original_width, _original_height);
}

QSize PaintLabel::minimumSizeHint() const
{
    const QSize photo(_original_width, _original_height);
    // A 4000 x 3000 photo asks for at least 100 x 75. A 40 x 30 photo would be enlarged by the
    // scaling, so boundedTo keeps it at its own size.
    return photo.scaled(kMinimumCanvasSide, kMinimumCanvasSide, Qt::KeepAspectRatio).boundedTo(photo);
}

// ---------------------------------------------------------------------------------------------
// Recorded places

void PaintLabel::add_brush_area(QPoint center_point)
{
    // With 50 screen pixels and a scale of 5 the brush is 250 photo pixels wide and the radius
    // 125. The upper limit keeps the radius well inside int.
    const double half = std::floor(get_scaled_brush_size() / 2.0);
    const int radius = static_cast<int>(std::clamp(half, 0.0, double(std::numeric_limits<int>::max() / 2)));
    const qint64 cx = center_point.x();
    const qint64 cy = center_point.y();
    if (cx + radius < 0 || cy + radius < 0 || cx - radius >= _original_width || cy - radius >= _original_height)
        return; // nothing of this disk lies in the photo
    const BrushDisk disk{center_point, radius};
    // Mouse moves that map to the same photo pixel would repeat the disk; it is stored once in a
    // row.
    if (!_current_action_coordinates.isEmpty() && _current_action_coordinates.constLast() == disk)
        return;
    _current_action_coordinates.append(disk);
}

// Reads finished strokes only; a stroke still being painted joins the stack in finish_stroke. With
// no strokes the result is empty and no mask is allocated.
WatermarkPlaces PaintLabel::get_coordinates() const
{
    if (_coordinates_stack.isEmpty() || _original_width <= 0 || _original_height <= 0)
        return {};
    PixelMask mask(_original_width, _original_height);
    for (const StrokeRecord &stroke : _coordinates_stack) {
        for (const BrushDisk &disk : stroke)
            mask.add_disk(disk);
    }
    return mask.points();
}

// ---------------------------------------------------------------------------------------------
// Strokes and undo

void PaintLabel::mousePressEvent(QMouseEvent *event)
{
    guarded([this, event] {
        if (event->button() == Qt::LeftButton)
            start_painting(event->position().toPoint());
        else if (event->button() == Qt::RightButton)
            undo_last_action();
    });
}

void PaintLabel::mouseMoveEvent(QMouseEvent *event)
{
    guarded([this, event] {
        if (!_is_painting)
            return;
        const QPoint point = event->position().toPoint();
        draw_line_to(point);
        // The next move continues from here, which joins the separate mouse positions into one
        // line.
        _last_point = point;
    });
}

void PaintLabel::mouseReleaseEvent(QMouseEvent *event)
{
    guarded([this, event] {
        if (event->button() == Qt::LeftButton && _is_painting)
            finish_stroke();
    });
}

// The undo entry has to be opened before the first dab, because painting stores the tiles it is
// about to change in the newest entry.
void PaintLabel::start_painting(QPoint point)
{
    if (_is_painting)
        finish_stroke(); // a lost release must not leave a copy without its record
    _is_painting = true;
    _last_point = point;
    _current_action_coordinates = StrokeRecord();
    save_current_state();
    draw_point(point);
}

void PaintLabel::draw_point(QPoint point)
{
    const QPoint target = map_to_original(point);
    // A segment of length zero makes draw_segment paint a dot, so a click without movement still
    // leaves a mark.
    paint_segment(QLineF(target, target));
    add_brush_area(target);
}

void PaintLabel::draw_line_to(QPoint current_point)
{
    const QPoint target = map_to_original(current_point);
    if (_last_point)
        paint_segment(QLineF(map_to_original(*_last_point), target));
    add_brush_area(target);
}

void PaintLabel::save_current_state()
{
    // Tiles are saved as the stroke first reaches them, so the history grows with what is painted.
    _undo_stack.append(StrokeUndo());
    // Cleared for each stroke, so that a tile painted by an earlier stroke is saved again with
    // that paint in it.
    std::fill(_tile_saved_in_stroke.begin(), _tile_saved_in_stroke.end(), false);
}

void PaintLabel::undo_last_action()
{
    if (_is_painting) {
        cancel_stroke();
        return;
    }
    if (_undo_stack.isEmpty())
        return;
    // Takes the newest undo entry and the newest disk record together; removing just one would
    // make later undos drop the wrong stroke's places.
    restore(_undo_stack.takeLast());
    if (!_coordinates_stack.isEmpty())
        _coordinates_stack.removeLast();
    update_canvas();
}

void PaintLabel::finish_stroke()
{
    _is_painting = false;
    // Appended even when the stroke missed the photo and recorded no disks, because its undo entry
    // exists as well and the stacks have to match.
    _coordinates_stack.append(std::move(_current_action_coordinates));
    _current_action_coordinates = StrokeRecord();
    update_canvas();
}

// A right press while the left button still paints takes back that stroke and ends it.
void PaintLabel::cancel_stroke()
{
    _is_painting = false;
    _last_point.reset();
    _current_action_coordinates = StrokeRecord();
    // Only the undo entry is removed here: this stroke's record has not reached _coordinates_stack
    // yet.
    if (!_undo_stack.isEmpty())
        restore(_undo_stack.takeLast());
    update_canvas();
}

void PaintLabel::restore(const StrokeUndo &undo)
{
    QPainter painter(&_pixmap_to_paint);
    // Source mode overwrites the pixels. The default mode would blend, and brush paint would show
    // through transparent parts of a photo.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const SavedTile &tile : undo) {
        const QRect rect = tile_rect(tile.index);
        // Tiles that already had paint come back from their saved pixels, the others from the
        // original photo, and the flag returns to its state before the stroke.
        if (tile.was_painted)
            painter.drawPixmap(rect.topLeft(), tile.pixels);
        else
            painter.drawPixmap(rect.topLeft(), _original_pixmap, rect);
        _tile_painted[static_cast<size_t>(tile.index)] = tile.was_painted;
    }
}

void PaintLabel::paint_segment(const QLineF &photo_segment)
{
    const double pen_width = get_scaled_brush_size();
    // Must come before the painter starts, or the tiles would be saved with the new paint in them.
    save_tiles_near(photo_segment, pen_width);
    {
        QPainter painter(&_pixmap_to_paint);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(brush_pen(_brush_color, pen_width));
        draw_segment(painter, photo_segment);
    }
    paint_on_display(photo_segment);
}

// The same dab or line on the shown pixmap, so that brushing never rescales the whole photo;
// the exact rescale follows at the end of the stroke.
void PaintLabel::paint_on_display(const QLineF &photo_segment)
{
    QPixmap shown = pixmap();
    if (shown.isNull() || _scale_x <= 0.0 || _scale_y <= 0.0)
        return;
    const auto to_shown = [this](QPointF p) { return QPointF(p.x() / _scale_x, p.y() / _scale_y); };
    {
        QPainter painter(&shown);
        painter.setRenderHint(QPainter::Antialiasing);
        // Dividing by the scale gives back the brush size in screen pixels, so the shown line is
        // as wide as the cursor.
        painter.setPen(brush_pen(_brush_color, get_scaled_brush_size() / _scale_x));
        draw_segment(painter, QLineF(to_shown(photo_segment.p1()), to_shown(photo_segment.p2())));
    }
    setPixmap(shown);
}

void PaintLabel::save_tiles_near(const QLineF &segment, double pen_width)
{
    if (_undo_stack.isEmpty() || _tile_columns == 0 || _tile_rows == 0)
        return;
    // Antialiasing may touch a pixel beyond the pen's half width.
    const double reach = pen_width / 2.0 + 2.0;
    const QRectF bounds = QRectF(segment.p1(), segment.p2()).normalized().adjusted(-reach, -reach, reach, reach);
    const auto tile_of = [](double coordinate, int count) {
        return static_cast<int>(std::clamp(std::floor(coordinate / kTileSide), 0.0, double(count - 1)));
    };
    if (bounds.right() < 0 || bounds.bottom() < 0 || bounds.left() >= _original_width
        || bounds.top() >= _original_height)
        return;
    const int first_column = tile_of(bounds.left(), _tile_columns);
    const int last_column = tile_of(bounds.right(), _tile_columns);
    const int first_row = tile_of(bounds.top(), _tile_rows);
    const int last_row = tile_of(bounds.bottom(), _tile_rows);
    for (int row = first_row; row <= last_row; ++row) {
        for (int column = first_column; column <= last_column; ++column) {
            const int index = row * _tile_columns + column;
            // Growing the tile by the reach turns "does the thick line touch this tile" into a
            // test of a thin line. A long diagonal then saves the tiles along its way and not its
            // whole bounding box.
            const QRectF reach_of_tile = QRectF(tile_rect(index)).adjusted(-reach, -reach, reach, reach);
            if (segment_meets_rect(segment, reach_of_tile))
                save_tile(index);
        }
    }
}

void PaintLabel::save_tile(int index)
{
    const auto slot = static_cast<size_t>(index);
    if (_tile_saved_in_stroke[slot])
        return;
    _tile_saved_in_stroke[slot] = true;
    SavedTile tile;
    tile.index = index;
    // Read before the flag is set below; afterwards each tile would look painted. Pixels are
    // copied only for tiles with earlier paint, which keeps a first stroke's entry small.
    tile.was_painted = _tile_painted[slot];
    if (tile.was_painted)
        tile.pixels = _pixmap_to_paint.copy(tile_rect(index));
    _undo_stack.last().push_back(std::move(tile));
    _tile_painted[slot] = true;
}

// Tiles are numbered row by row: with 8 columns, index 19 is column 3 of row 2. The cut to the
// photo keeps edge tiles from reaching past it.
QRect PaintLabel::tile_rect(int index) const
{
    const int column = index % _tile_columns;
    const int row = index / _tile_columns;
    return QRect(column * kTileSide, row * kTileSide, kTileSide, kTileSide)
        .intersected(QRect(0, 0, _original_width, _original_height));
}

// ---------------------------------------------------------------------------------------------
// WatermarkPopup

WatermarkPopup *WatermarkPopup::create(QWidget *parent)
{
    // The photo's path comes from a property on the parent. Without a parent, or with the property
    // unset, the path is empty, loading fails and the caller gets null.
    const QString photo_path = parent ? parent->property(kPhotoPathProperty).toString() : QString();
    std::unique_ptr<PaintLabel> canvas = PaintLabel::create(photo_path);
    if (!canvas)
        return nullptr;
    return new WatermarkPopup(parent, std::move(canvas));
}

WatermarkPopup::WatermarkPopup(QWidget *parent, std::unique_ptr<PaintLabel> canvas)
    : QWidget(parent)
{
    _ui.setupUi(this);
    setWindowTitle(QStringLiteral("Пожалуйста, выделите область для водяного знака"));

    // Ownership passes from the smart pointer to the widget tree, as replaceWidget puts the canvas
    // into the popup's layout. It returns the old layout item, which the caller has to delete;
    // that item does not own the placeholder, hence the second delete.
    _paint_label = canvas.release();
    delete _ui.verticalLayout_2->replaceWidget(_ui.pictureLabel, _paint_label);
    // The placeholder is never shown again; nothing may keep pointing at it.
    delete _ui.pictureLabel;
    _ui.pictureLabel = nullptr;

    connect(_ui.addCoordinatesButton, &QPushButton::clicked, this, &WatermarkPopup::confirmAddCoordinates);
    // Takes the slider's starting value, so canvas and slider agree before the first change is
    // signalled.
    _paint_label->set_brush_size(_ui.brushSizeSlider->value());
    connect(_ui.brushSizeSlider, &QSlider::valueChanged, this, &WatermarkPopup::update_brush_size);

    // A closed editor is never shown again; free its full-size images at once.
    setAttribute(Qt::WA_DeleteOnClose);
}

void WatermarkPopup::update_brush_size(int value)
{
    _paint_label->set_brush_size(value);
}

// The points are computed and emitted before close(), since closing schedules the popup and its
// canvas for deletion.
void WatermarkPopup::confirmAddCoordinates()
{
    guarded([this] {
        _coordinates = _paint_label->get_coordinates();
        emit coordinates_ready(_coordinates);
        close();
    });
}

void WatermarkPopup::wheelEvent(QWheelEvent *event)
{
    QSlider *slider = _ui.brushSizeSlider;
    // A turn of +120 gives 1 and -120 gives -1, each moving the slider by one single step. The sum
    // is formed in 64 bits and clamped to the slider's range before the cast.
    const int delta = floor_div(event->angleDelta().y(), kWheelNotch);
    const qint64 new_value = qint64(slider->value()) + qint64(slider->singleStep()) * delta;
    slider->setValue(static_cast<int>(std::clamp<qint64>(new_value, slider->minimum(), slider->maximum())));
}
