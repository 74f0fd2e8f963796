/*
 * Supplies the watermark tests with photos on disk, synthetic resize and mouse events, and a slow
 * reference for the pixels that brush disks cover. The events go straight to the widget through
 * sendEvent, so it need not be shown. Places are compared as sets, which makes their order
 * irrelevant.
 */
#pragma once

#include "output_capture.h"
#include "test_support.h"
#include "watermark/watermark_core.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>

namespace watermark_test {

// Photos of the sizes a test asks for, written once into one temporary folder.
class PhotoCache
{
public:
    // A plain grey photo, or a gradient where every pixel tells where it belongs.
    QString path(QSize size, bool gradient = false)
    {
        // Size and kind both go into the name, which is also the cache key: a 640 by 480 gradient
        // becomes photo_640x480_gradient.bmp. BMP keeps the pixels exact.
        const QString name = QStringLiteral("photo_%1x%2%3.bmp")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(gradient ? QStringLiteral("_gradient") : QString());
        if (!m_written.contains(name)) {
            QImage image(size, QImage::Format_RGB32);
            if (gradient)
                image = test_support::makeTestImage(size.width(), size.height());
            else
                image.fill(QColor(90, 90, 90));
            const QString file = m_dir.filePath(name);
            if (!image.save(file))
                return {};
            // Recorded only after a successful save, so a failed one returns an empty path and is
            // tried again on the next call.
            m_written.insert(name);
        }
        return m_dir.filePath(name);
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QSet<QString> m_written;
};

// A resize as the layout would deliver it, also to a hidden canvas.
inline void deliver_resize(QWidget *widget, QSize size)
{
    // Qt holds back the resize event of a hidden widget, so one is sent by hand. The old size must
    // be read before resize() replaces it.
    const QSize old = widget->size();
    widget->resize(size);
    QResizeEvent event(size, old);
    QCoreApplication::sendEvent(widget, &event);
}

inline void send_mouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, QPoint pos,
                       Qt::MouseButtons held)
{
    // Follows Qt's convention for held buttons: a press includes its own button, a release no
    // longer does, and a move names no button but lists those held.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void press(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonPress, b, pos, b);
}
inline void move(QWidget *w, QPoint pos, Qt::MouseButtons held = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseMove, Qt::NoButton, pos, held);
}
inline void release(QWidget *w, QPoint pos, Qt::MouseButton b = Qt::LeftButton)
{
    send_mouse(w, QEvent::MouseButtonRelease, b, pos, Qt::NoButton);
}
inline void click(QWidget *w, QPoint pos)
{
    press(w, pos);
    release(w, pos);
}

using PlaceSet = QSet<QPair<int, int>>;

// Duplicates collapse here, so a caller that cares about them must compare list sizes too.
inline PlaceSet to_set(const QList<QPoint> &points)
{
    PlaceSet set;
    for (const QPoint &p : points)
        set.insert({p.x(), p.y()});
    return set;
}

// The places of disks counted the slow, obvious way.
inline PlaceSet brute_force_disks(const QList<BrushDisk> &disks, QSize photo)
{
    PlaceSet set;
    for (const BrushDisk &d : disks) {
        const int r = d.radius;
        for (int x = d.center.x() - r; x <= d.center.x() + r; ++x) {
            for (int y = d.center.y() - r; y <= d.center.y() + r; ++y) {
                // The 64-bit type keeps the squares from overflowing. The rim counts as inside:
                // radius 1 at (0, 0) covers five points, of which (0, 0), (1, 0) and (0, 1) lie
                // within a photo of at least 2 by 2.
                const qint64 dx = x - d.center.x();
                const qint64 dy = y - d.center.y();
                if (dx * dx + dy * dy <= qint64(r) * r && x >= 0 && y >= 0 && x < photo.width()
                    && y < photo.height())
                    set.insert({x, y});
            }
        }
    }
    return set;
}

} // namespace watermark_test
