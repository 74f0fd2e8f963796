// Draws every raster picture of the program from plain shapes and writes it below the
// resource folder given as the only argument:
//   design_materials/qav-transparent-logo.png  the logo, 317 x 243 with alpha
//   design_materials/cil-check-alt.png         the switch check mark, 16 x 16
//   emojies/*.png                              fourteen 20 x 20 emoji pictures
//   icons/QAV_LOGO.ico                         the window icon, ten sizes
#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

// The two accents are the upper and lower ends of the card gradient; kLight serves the sun, hills,
// sparkles and tick.
const QColor kAccentTop(0x4B, 0x91, 0xF7);
const QColor kAccentBottom(0x36, 0x7A, 0xF6);
const QColor kLight(0xF3, 0xF3, 0xF3);
const QColor kPanel(0x1B, 0x1B, 0x1C);

QImage blankImage(int width, int height)
{
    // A new QImage has undefined pixels, so the fill is what makes the background clear.
    // bitmapEntry() later undoes the premultiplied alpha.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath sparklePath(QPointF centre, double radius)
{
    // A four-pointed star with concave sides.
    QPainterPath path;
    // Each side is a curve from tip to tip whose control point lies close to the centre, 1.8 off
    // on both axes for radius 10, which pulls the side inwards. At a factor of 0.5 the sides would
    // be straight. The fourth curve ends at the first tip and so closes the outline.
    const double waist = radius * 0.18;
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + radius, centre.y());
    path.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + radius);
    path.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - radius, centre.y());
    path.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - radius);
    return path;
}

// The logo mark in a square of side `side` at `origin`: three fanned photo cards, the front
// one with a mountain and a sun, and a sparkle for the small differences between copies.
void drawMark(QPainter &p, QPointF origin, double side)
{
    // From here on the mark is drawn on a 100 x 100 board: one unit is 2.43 pixels at side 243 and
    // 0.16 at side 16. The translation comes before the scaling, so `origin` counts in the
    // caller's units.
    p.save();
    p.translate(origin);
    p.scale(side / 100.0, side / 100.0);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF card(24, 22, 52, 60);
    // Angles and alphas pair up by index, back card first, so the opaque front card is painted
    // over the fainter ones.
    const std::array<double, 3> angles{-16.0, -6.0, 6.0};
    const std::array<int, 3> alphas{110, 170, 255};
    for (size_t i = 0; i < angles.size(); ++i) {
        p.save();
        // Turns the card about (50, 54): the last call acts first on a point, moving the pivot to
        // zero before the rotation. The card's own centre is (50, 52), so the cards shift slightly
        // as they fan out.
        p.translate(50, 54);
        p.rotate(angles[i]);
        p.translate(-50, -54);
        QLinearGradient fill(card.topLeft(), card.bottomLeft());
        QColor top = kAccentTop, bottom = kAccentBottom;
        top.setAlpha(alphas[i]);
        bottom.setAlpha(alphas[i]);
        fill.setColorAt(0, top);
        fill.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(card, 7, 7);
        if (i + 1 == angles.size()) {
            // The card spans (24, 22) to (76, 82), so the window spans (30, 28) to (70, 68) and
            // leaves a wider border below. It is drawn under the card's rotation and tilts with
            // it.
            const QRectF window = card.adjusted(6, 6, -6, -14);
            p.setBrush(kPanel);
            p.drawRoundedRect(window, 4, 4);
            p.setBrush(kLight);
            p.drawEllipse(QPointF(window.right() - 10, window.top() + 9), 4.5, 4.5);
            QPainterPath hills;
            // y grows downwards: the peaks are at (43, 50) and (59, 53), with the dip between them
            // at (52, 59).
            hills.moveTo(window.left(), window.bottom());
            hills.lineTo(window.left() + 13, window.bottom() - 18);
            hills.lineTo(window.left() + 22, window.bottom() - 9);
            hills.lineTo(window.left() + 29, window.bottom() - 15);
            hills.lineTo(window.right(), window.bottom());
            hills.closeSubpath();
            p.setClipRect(window);
            p.drawPath(hills);
            p.setClipping(false);
        }
        p.restore();
    }
    // The rotation is undone by now, so the sparkles stand upright. They reach x = 98 and y = 6 on
    // the board; a larger radius or a shift outwards could be cut off in the icons, which have no
    // margin around it.
    p.setPen(Qt::NoPen);
    p.setBrush(kLight);
    p.drawPath(sparklePath(QPointF(80, 20), 14));
    p.drawPath(sparklePath(QPointF(92, 40), 6));
    p.restore();
}

QImage drawLogo()
{
    QImage image = blankImage(317, 243);
    // Declared after the image so that it is destroyed first; a painter must not outlive what it
    // paints on.
    QPainter p(&image);
    // The mark fills the full height and is centred across the width, with (317 - 243) / 2 = 37
    // pixels on either side.
    drawMark(p, QPointF((317 - 243) / 2.0, 0), 243);
    return image;
}

QImage drawCheckMark()
{
    // Drawn in the top-left 14 x 14, the size of the indicator it fills.
    QImage image = blankImage(16, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(kLight, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // With half the 1.8 pen added, the tick spans x 2.6 to 11.5 and so stays within the 14 x 14
    // indicator. The painter's default brush is empty, so the open path is stroked without a fill.
    QPainterPath tick;
    tick.moveTo(3.5, 7.2);
    tick.lineTo(6.0, 9.8);
    tick.lineTo(10.6, 4.2);
    p.drawPath(tick);
    return image;
}

// ---- emoji pictures, 20 x 20 --------------------------------------------------------

const QColor kFace(0xFF, 0xC8, 0x3D);
const QColor kFaceLine(0x6B, 0x45, 0x10);
const QColor kRed(0xE5, 0x39, 0x35);

void face(QPainter &p)
{
    // Radius 8.8 plus half the pen is 9.2, so the disc spans 0.8 to 19.2 and its rim is not cut
    // off. It has to be drawn before the features, which it would cover.
    p.setPen(QPen(QColor(0xE0, 0x9B, 0x12), 0.8));
    p.setBrush(kFace);
    p.drawEllipse(QPointF(10, 10), 8.8, 8.8);
}

void eyes(QPainter &p, bool leftWink = false)
{
    p.setPen(Qt::NoPen);
    p.setBrush(kFaceLine);
    // A closed eye is a line and needs a pen, which is taken away again so that the other eye gets
    // no outline.
    if (leftWink) {
        p.setPen(QPen(kFaceLine, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.8, 8), QPointF(8.2, 8));
        p.setPen(Qt::NoPen);
    } else {
        p.drawEllipse(QPointF(7, 7.8), 1.2, 1.6);
    }
    p.drawEllipse(QPointF(13, 7.8), 1.2, 1.6);
}

void smile(QPainter &p, bool open)
{
    // The curve is lowest at (10, 14.5), half-way between its ends at 11.5 and the control point
    // at 17.5. Closing it adds the straight upper lip of an open mouth.
    QPainterPath mouth;
    mouth.moveTo(5.5, 11.5);
    mouth.quadTo(10, 17.5, 14.5, 11.5);
    if (open) {
        mouth.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kFaceLine);
    } else {
        p.setPen(QPen(kFaceLine, 1.2, Qt::SolidLine, Qt::RoundCap));
        // eyes() leaves a solid brush behind, which would fill the curve of a closed mouth.
        p.setBrush(Qt::NoBrush);
    }
    p.drawPath(mouth);
}

QPainterPath heartPath(QPointF centre, double size)
{
    QPainterPath path;
    // The outline is laid out in sixteenths of `size`, which is a scale and not the exact height.
    // Size 18 at (10, 10.5) gives s = 1.125, so the lower tip is at y = 17.25 and the notch at
    // about 6.56. The second curve mirrors the first.
    const double s = size / 16.0;
    const double x = centre.x(), y = centre.y();
    path.moveTo(x, y + 6 * s);
    path.cubicTo(x - 9 * s, y, x - 6 * s, y - 8 * s, x, y - 3.5 * s);
    path.cubicTo(x + 6 * s, y - 8 * s, x + 9 * s, y, x, y + 6 * s);
    return path;
}

QPainterPath starPath(QPointF centre, double outer, double inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points lie 36 degrees apart, starting at -90, which is straight up because y grows
        // downwards. Even steps use the outer radius and odd ones the inner: i = 0 is the top tip,
        // i = 1 the inner corner at -54 degrees.
        const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        // Without moveTo() the path would start at (0, 0).
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// Sets just the outline and fill; the caller draws the shapes of the hand afterwards.
void hand(QPainter &p)
{
    p.setPen(QPen(QColor(0xD9, 0x8E, 0x1A), 0.8));
    p.setBrush(kFace);
}

// `fileName` is not copied, so it must point to text that lives as long as the entry, as the
// literals below do.
struct Emoji
{
    const char *fileName;
    std::function<void(QPainter &)> draw;
};

const std::array<Emoji, 14> &emojis()
{
    // Built once, on the first call. The size must match the entries: a missing one would leave a
    // null name and an empty function at the end. The routines may leave pen, brush and transform
    // changed, since drawEmoji() gives each a new painter.
    static const std::array<Emoji, 14> table{{
        {"grinning-face_1f600.png", [](QPainter &p) { face(p); eyes(p); smile(p, true); }},
        {"winking-face_1f609.png", [](QPainter &p) { face(p); eyes(p, true); smile(p, false); }},
        {"smiling-face-with-heart-eyes_1f60d.png",
         [](QPainter &p) {
             face(p);
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             // The hearts stand in for eyes(), centred close to where the round eyes would be.
             p.drawPath(heartPath(QPointF(6.8, 7.8), 5.5));
             p.drawPath(heartPath(QPointF(13.2, 7.8), 5.5));
             smile(p, true);
         }},
        {"thinking-face_1f914.png",
         [](QPainter &p) {
             face(p);
             eyes(p);
             p.setPen(QPen(kFaceLine, 1.2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(7.5, 13), QPointF(12.5, 12));
             // Comes after the face so that the hand lies over the chin.
             hand(p);
             p.drawRoundedRect(QRectF(3.5, 13.5, 7, 4.5), 2, 2);
         }},
        {"thumbs-up_1f44d.png",
         [](QPainter &p) {
             hand(p);
             p.drawRoundedRect(QRectF(7, 8, 9.5, 10), 2.5, 2.5);
             // The thumb reaches down to y = 10 and the fist starts at 8, so they overlap and read
             // as one hand.
             p.drawRoundedRect(QRectF(8.2, 2, 4, 8), 2, 2);
             p.setBrush(QColor(0x42, 0x7A, 0xD8));
             p.setPen(Qt::NoPen);
             p.drawRect(QRectF(3, 9, 3.5, 9));
         }},
        {"waving-hand_1f44b.png",
         [](QPainter &p) {
             hand(p);
             p.drawRoundedRect(QRectF(6, 8, 9, 10), 3, 3);
             // Fingers start at x = 6, 8.3, 10.6 and 12.9 and are 2.2 wide, leaving gaps of 0.1.
             // The outer two start at y = 4 and the inner two at 2.5, and they run down into the
             // palm, which begins at 8.
             for (int i = 0; i < 4; ++i)
                 p.drawRoundedRect(QRectF(6 + i * 2.3, 2.5 + (i == 0 || i == 3 ? 1.5 : 0), 2.2, 8), 1.1, 1.1);
             p.drawRoundedRect(QRectF(2.5, 11, 6, 2.4), 1.2, 1.2);
         }},
        {"clapping-hands_1f44f.png",
         [](QPainter &p) {
             hand(p);
             p.save();
             // Both palms hinge at (10, 11). Rotations add up, so the 40 after the -20 leaves the
             // second palm at +20, mirroring the first. The restore brings back plain coordinates
             // for the three strokes above.
             p.translate(10, 11);
             p.rotate(-20);
             p.drawRoundedRect(QRectF(-7, -7, 7, 13), 3, 3);
             p.rotate(40);
             p.drawRoundedRect(QRectF(0, -7, 7, 13), 3, 3);
             p.restore();
             p.setPen(QPen(QColor(0xF5, 0xA6, 0x23), 1, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(3, 3), QPointF(4.5, 4.5));
             p.drawLine(QPointF(10, 1), QPointF(10, 3));
             p.drawLine(QPointF(17, 3), QPointF(15.5, 4.5));
         }},
        {"red-heart_2764.png",
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kRed);
             p.drawPath(heartPath(QPointF(10, 10.5), 18));
         }},
        {"rocket_1f680.png",
         [](QPainter &p) {
             // The rocket is laid out upright around (0, 0) with its nose at y = -9, then turned
             // 45 degrees clockwise to point to the upper right. Flame and fins come first so that
             // the body covers where they join.
             p.translate(10, 10);
             p.rotate(45);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0xF5, 0x7C, 0x00));
             p.drawEllipse(QRectF(-2, 5, 4, 4.5));
             p.setBrush(kRed);
             p.drawPolygon(QPolygonF{QPointF(-2.5, 1.5), QPointF(-5.5, 6), QPointF(-2.5, 5.5)});
             p.drawPolygon(QPolygonF{QPointF(2.5, 1.5), QPointF(5.5, 6), QPointF(2.5, 5.5)});
             p.setBrush(QColor(0xE0, 0xE6, 0xEE));
             QPainterPath body;
             body.moveTo(0, -9);
             body.cubicTo(4, -5, 3.5, 2, 2.7, 6);
             body.lineTo(-2.7, 6);
             body.cubicTo(-3.5, 2, -4, -5, 0, -9);
             p.drawPath(body);
             p.setBrush(QColor(0x42, 0x7A, 0xD8));
             p.drawEllipse(QPointF(0, -2), 1.6, 1.6);
         }},
        {"fire_1f525.png",
         [](QPainter &p) {
             QPainterPath outer;
             // One outline, clockwise from the tip at (10, 1.5) back to it; the turn in at (9,
             // 9.5) splits off the small tongue on the left.
             outer.moveTo(10, 1.5);
             outer.cubicTo(15, 6, 17.5, 10, 16, 14);
             outer.cubicTo(14.5, 18.5, 5.5, 18.5, 4, 14);
             outer.cubicTo(3, 10.5, 5.5, 8, 7, 6.5);
             outer.cubicTo(7, 8.5, 8, 9.5, 9, 9.5);
             outer.cubicTo(8.5, 6.5, 9, 4, 10, 1.5);
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0xF4, 0x51, 0x1E));
             p.drawPath(outer);
             p.setBrush(QColor(0xFF, 0xC1, 0x07));
             p.drawEllipse(QRectF(7, 11, 6, 6.5));
         }},
        {"star_2b50.png",
         [](QPainter &p) {
             p.setPen(QPen(QColor(0xF0, 0x9A, 0x00), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             p.setBrush(kFace);
             // Centred below the middle because a five-pointed star reaches 9 up but only about
             // 7.3 down: it spans y 1.6 to about 17.9.
             p.drawPath(starPath(QPointF(10, 10.6), 9, 3.9));
         }},
        {"sparkles_2728.png",
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(kFace);
             p.drawPath(sparklePath(QPointF(8, 11), 7.5));
             p.drawPath(sparklePath(QPointF(15.5, 4.5), 3.5));
             p.drawPath(sparklePath(QPointF(15.5, 15.5), 2.5));
         }},
        {"party-popper_1f389.png",
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0xF5, 0xA6, 0x23));
             p.drawPolygon(QPolygonF{QPointF(2, 18), QPointF(6, 6.5), QPointF(13.5, 14)});
             const std::array<QColor, 4> colours{kRed, QColor(0x42, 0x7A, 0xD8), QColor(0x43, 0xA0, 0x47),
                                                 QColor(0xAB, 0x47, 0xBC)};
             // Spots and colours pair up by index, so a new spot needs a colour too.
             const std::array<QPointF, 4> spots{QPointF(11, 3), QPointF(16, 6), QPointF(14, 9.5), QPointF(17.5, 12)};
             for (size_t i = 0; i < spots.size(); ++i) {
                 p.setBrush(colours[i]);
                 p.drawEllipse(spots[i], 1.3, 1.3);
             }
         }},
        {"check-mark-button_2705.png",
         [](QPainter &p) {
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x43, 0xA0, 0x47));
             p.drawRoundedRect(QRectF(1.5, 1.5, 17, 17), 3.5, 3.5);
             p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
             QPainterPath tick;
             tick.moveTo(5.5, 10.2);
             tick.lineTo(8.6, 13.3);
             tick.lineTo(14.5, 6.5);
             p.setBrush(Qt::NoBrush);
             p.drawPath(tick);
         }},
    }};
    return table;
}

QImage drawEmoji(const Emoji &emoji)
{
    // A new image and painter per picture keep one routine's leftover state out of the next.
    // Antialiasing is set here on behalf of the table's routines.
    QImage image = blankImage(20, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    emoji.draw(p);
    return image;
}

// ---- the window icon ------------------------------------------------------------------

QImage drawIconImage(int side)
{
    QImage image = blankImage(side, side);
    QPainter p(&image);
    // Drawn anew from the shapes at each size, not scaled from one bitmap, so edges are smoothed
    // for that size.
    drawMark(p, QPointF(0, 0), side);
    return image;
}

void appendLe16(QByteArray &out, quint16 value)
{
    // Converted before its bytes are copied, so the file comes out the same whatever the machine's
    // byte order.
    const quint16 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

void appendLe32(QByteArray &out, quint32 value)
{
    const quint32 le = qToLittleEndian(value);
    out.append(reinterpret_cast<const char *>(&le), sizeof le);
}

// An icon image as a 32-bit bottom-up bitmap with straight alpha, followed by its AND mask.
QByteArray bitmapEntry(const QImage &picture)
{
    // With premultiplied colours, half-transparent edges would come out too dark.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    // The mask has one bit per pixel, with rows padded to 4 bytes: width 16 takes 4 bytes, 48
    // takes 8 and 72 takes 12.
    const int maskStride = ((width + 31) / 32) * 4;
    QByteArray out;
    // A BITMAPINFOHEADER of 40 bytes: its own size, width, height, planes, bits per pixel,
    // compression, data size and four fields left at zero. The height is doubled because it counts
    // colour and mask rows together. For side 16 the data size is 16 * 16 * 4 + 4 * 16 = 1088.
    appendLe32(out, 40);
    appendLe32(out, quint32(width));
    appendLe32(out, quint32(height * 2));
    appendLe16(out, 1);
    appendLe16(out, 32);
    appendLe32(out, 0);
    appendLe32(out, quint32(width * height * 4 + maskStride * height));
    for (int i = 0; i < 4; ++i)
        appendLe32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            appendLe32(out, row[x]);  // ARGB32 is stored as B, G, R, A in little endian
    }
    // A second pass, because the mask follows the complete colour data. A set bit marks a fully
    // transparent pixel, leftmost pixel in the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
    // 1. Partly transparent pixels keep a zero bit.
    for (int y = height - 1; y >= 0; --y) {
        QByteArray maskRow(maskStride, '\0');
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = char(maskRow[x / 8] | (0x80 >> (x % 8)));
        out.append(maskRow);
    }
    return out;
}

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray drawIco()
{
    const std::array<int, 10> sides{16, 24, 32, 48, 64, 72, 80, 96, 128, 256};
    std::array<QByteArray, 10> payloads;
    for (size_t i = 0; i < sides.size(); ++i) {
        const QImage image = drawIconImage(sides[i]);
        // As a bitmap the 256 image would take 270376 bytes, so it is stored as PNG, which the
        // icon format allows.
        payloads[i] = sides[i] == 256 ? pngBytes(image) : bitmapEntry(image);
    }
    QByteArray out;
    // The icon header: a reserved zero, type 1 for icons and the number of images.
    appendLe16(out, 0);
    appendLe16(out, 1);
    appendLe16(out, quint16(sides.size()));
    // Image data starts after the 6-byte header and 16 bytes per directory entry, so the first
    // offset is 6 + 16 * 10 = 166.
    quint32 offset = 6 + 16 * quint32(sides.size());
    for (size_t i = 0; i < sides.size(); ++i) {
        // Width and height have one byte each, and the format writes 256 as 0.
        const char side = char(sides[i] == 256 ? 0 : sides[i]);
        out.append(side);
        out.append(side);
        out.append('\0');
        out.append('\0');
        appendLe16(out, 1);
        appendLe16(out, 32);
        appendLe32(out, quint32(payloads[i].size()));
        appendLe32(out, offset);
        offset += quint32(payloads[i].size());
    }
    // Must keep the order of the directory, whose offsets were added up in that order.
    for (const QByteArray &payload : payloads)
        out.append(payload);
    return out;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing empties an existing file, so a repeated run replaces the pictures. A
    // short write counts as a failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Created before argc is checked, because Qt removes the options it recognises, such as
    // -platform, from the arguments.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <resource folder>\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath() also creates missing parents and accepts an existing folder. If it fails, the
    // writes below report it.
    for (const char *folder : {"design_materials", "emojies", "icons"})
        root.mkpath(QString::fromLatin1(folder));

    // The chain stops at the first failure, and `ok &&` in the loop then skips the emoji pictures
    // as well, so one error message is printed and the exit code is 1.
    bool ok = writeBytes(root.filePath("design_materials/qav-transparent-logo.png"), pngBytes(drawLogo()))
              && writeBytes(root.filePath("design_materials/cil-check-alt.png"), pngBytes(drawCheckMark()))
              && writeBytes(root.filePath("icons/QAV_LOGO.ico"), drawIco());
    for (const Emoji &emoji : emojis())
        ok = ok && writeBytes(root.filePath(QStringLiteral("emojies/") + QString::fromLatin1(emoji.fileName)),
                              pngBytes(drawEmoji(emoji)));
    return ok ? 0 : 1;
}
