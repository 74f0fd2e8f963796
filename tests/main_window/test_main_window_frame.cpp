/*
 * Tests how the main window answers the mouse: resizing at its edges and corners, dragging
 * elsewhere, cursor shapes, and the maximise and minimise buttons. Before each test a new fixture
 * and window are built and the window is placed at (100, 100) with size 1237 x 688; the expected
 * points and rectangles are worked out from that placement. A gesture is a press at a window
 * point, moves to screen points and a release, after which geometry and drag state are compared.
 * Event names recorded by the fixture confirm the button actions.
 */
#include "window_test_fixture.h"

#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <algorithm>

using namespace test_support;

namespace {

// The order of a set is unspecified, so names are sorted before comparing. Expected lists must
// therefore be alphabetical, with "bottom" before "right".
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

// QIcon has no equality operator, so icons are compared by their rendering at one fixed size.
QImage iconImage(const QIcon &icon)
{
    return icon.pixmap(QSize(24, 24)).toImage();
}

} // namespace

// Real mouse events go to the window's platform window, so Qt routes them through the grips and
// controls under the pointer exactly as it routes the user's.
class TestMainWindowFrame : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the window goes before the fixture that made it,
    // as in cleanup.
    std::unique_ptr<WindowTestFixture> m_fixture;
    std::unique_ptr<MainWindow> m_window;

    QWindow *handle() const { return m_window->windowHandle(); }

    void press(const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(handle(), button, {}, local);
    }

    // Moves the pointer to a screen point, wherever the window stands by now.
    void moveTo(const QPoint &global)
    {
        // The event needs a window point, and the window itself moves during a drag, so its
        // current corner is subtracted each time. With the window at (110, 95), screen point (530,
        // 395) is sent as (420, 300).
        QTest::mouseMove(handle(), global - m_window->geometry().topLeft());
    }

    void release(const QPoint &local, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(handle(), button, {}, local);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<WindowTestFixture>();
        m_window = m_fixture->makeWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->setGeometry(100, 100, 1237, 688);
        // The platform may apply a geometry with a delay, so the check retries until it holds.
        QTRY_COMPARE(m_window->geometry(), QRect(100, 100, 1237, 688));
        QVERIFY(m_fixture->waitForEvents(2));
    }

    void cleanup()
    {
        closeQuietly(*m_window);
        m_window.reset();
        m_fixture.reset();
    }

    // The rows sit on both sides of each limit. Column 9 still resizes and column 10 does not. On
    // the far sides the bands start at column 1228 and row 679, one pixel further out than the
    // grips, which start at 1237 - 10 = 1227 and 688 - 10 = 678.
    void pressStartsResizeOnlyInTheBands_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QStringList>("directions");
        QTest::newRow("left band") << QPoint(9, 300) << QStringList{"left"};
        QTest::newRow("inside the left band") << QPoint(10, 300) << QStringList();
        QTest::newRow("inside the right band") << QPoint(1227, 300) << QStringList();
        QTest::newRow("right band") << QPoint(1228, 300) << QStringList{"right"};
        QTest::newRow("last column") << QPoint(1236, 300) << QStringList{"right"};
        QTest::newRow("inside the bottom band") << QPoint(300, 678) << QStringList();
        QTest::newRow("bottom band") << QPoint(300, 679) << QStringList{"bottom"};
        QTest::newRow("top band") << QPoint(600, 0) << QStringList{"top"};
        QTest::newRow("top-left corner") << QPoint(9, 9) << QStringList{"left", "top"};
        QTest::newRow("top-right grip, inner column") << QPoint(1227, 5) << QStringList{"top"};
        QTest::newRow("bottom-right corner") << QPoint(1230, 680) << QStringList{"bottom", "right"};
        QTest::newRow("bottom-left corner") << QPoint(2, 687) << QStringList{"bottom", "left"};
    }

    void pressStartsResizeOnlyInTheBands()
    {
        QFETCH(QPoint, point);
        QFETCH(QStringList, directions);
        press(point);
        QCOMPARE(m_window->resizing, !directions.isEmpty());
        QCOMPARE(m_window->_dragging, directions.isEmpty());
        if (!directions.isEmpty()) {
            QCOMPARE(sorted(m_window->resize_directions), directions);
            // A resize keeps the geometry and the screen point of the press: window point (9, 300)
            // is stored as (109, 400).
            QCOMPARE(m_window->start_geometry, QRect(100, 100, 1237, 688));
            QCOMPARE(m_window->start_pos, QPoint(100, 100) + point);
        }
        release(point);
        // The release has to clear both modes and the stored start, so that a later move has no
        // gesture to continue.
        QVERIFY(!m_window->resizing && !m_window->_dragging && !m_window->_startPos);
    }

    // The travel is applied to the pressed sides only. At the top-left corner, (-20, -30) moves
    // the corner to (80, 70) and grows the size to 1237 + 20 by 688 + 30. A minimum of 0 or a
    // maximum of QWIDGETSIZE_MAX means that the row sets no such limit.
    void resizeFollowsTheTotalTravel_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<int>("minimumWidth");
        QTest::addColumn<int>("maximumWidth");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("top-left corner") << QPoint(9, 9) << QPoint(-20, -30) << 0 << QWIDGETSIZE_MAX
                                         << QRect(80, 70, 1257, 718);
        QTest::newRow("bottom-right corner") << QPoint(1230, 683) << QPoint(15, 12) << 0 << QWIDGETSIZE_MAX
                                             << QRect(100, 100, 1252, 700);
        // The left edge follows the mouse and the minimum width pushes the right edge out.
        QTest::newRow("left edge past the minimum") << QPoint(5, 300) << QPoint(500, 0) << 900 << QWIDGETSIZE_MAX
                                                    << QRect(600, 100, 900, 688);
        // 1237 - 2000 is negative, so the width stops at the minimum of 700 while the left edge
        // stays at 100.
        QTest::newRow("right edge past the left edge") << QPoint(1230, 300) << QPoint(-2000, 0) << 700
                                                       << QWIDGETSIZE_MAX << QRect(100, 100, 700, 688);
        QTest::newRow("right edge past the maximum") << QPoint(1230, 300) << QPoint(500, 0) << 0 << 1300
                                                     << QRect(100, 100, 1300, 688);
    }

    void resizeFollowsTheTotalTravel()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, travel);
        QFETCH(int, minimumWidth);
        QFETCH(int, maximumWidth);
        QFETCH(QRect, geometry);
        // Lowers the window's own minimum width where it is larger, so that the row's limit alone
        // decides the result.
        m_window->setMinimumWidth(std::min(minimumWidth, m_window->minimumWidth()));
        if (minimumWidth > 0)
            m_window->setMinimumWidth(minimumWidth);
        if (maximumWidth != QWIDGETSIZE_MAX)
            m_window->setMaximumWidth(maximumWidth);
        const int minimumHeight = m_window->minimumHeight();
        const QPoint start = QPoint(100, 100) + pressAt;
        press(pressAt);
        // A step on the way changes nothing in the end: only the total travel counts.
        moveTo(start + travel / 2);
        moveTo(start + travel);
        QRect expected = geometry;
        expected.setHeight(std::max(expected.height(), minimumHeight));
        QCOMPARE(m_window->geometry(), expected);
        // A resize at the top or left has moved the window's corner, so the screen point is mapped
        // back before the release.
        release(m_window->mapFromGlobal(start + travel));
        // The grips are laid out along the new size.
        const QSize size = m_window->size();
        // The side grip leaves 10 pixels at each end for the corner grips: in a 1252 x 700 window
        // it stands at (1242, 10) and measures 10 x 680.
        QCOMPARE(m_window->grip_right->geometry(), QRect(size.width() - 10, 10, 10, size.height() - 20));
        QCOMPARE(m_window->grip_bottom_right->geometry(), QRect(size.width() - 10, size.height() - 10, 10, 10));
    }

    void dragMovesByTheMousesTravel()
    {
        // Window point (400, 300) lies on the start page, away from its one button.
        press(QPoint(400, 300));
        QVERIFY(m_window->_dragging);
        // The press was at screen point (500, 400), so this is a travel of (10, -5).
        moveTo(QPoint(510, 395));
        QCOMPARE(m_window->pos(), QPoint(110, 95));
        // Travel counts from the press, now 30 across. Adding that to the last position instead
        // would give 140, not 130.
        moveTo(QPoint(530, 395));
        QCOMPARE(m_window->pos(), QPoint(130, 95));
        QCOMPARE(m_window->size(), QSize(1237, 688));
        release(QPoint(400, 300));
        QVERIFY(!m_window->_dragging);
    }

    void aPressOnAControlStartsNothing()
    {
        QPushButton *button = m_window->ui->onBeginningImportPhotosButton;
        const QPoint centre = button->mapTo(m_window.get(), button->rect().center());
        press(centre);
        QVERIFY(!m_window->_dragging && !m_window->resizing);
        // The click opens the import dialog; close it as soon as it shows.
        QTimer::singleShot(0, [] {
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
        // The timer has to be queued before this call: the modal dialog runs its own event loop,
        // and the release returns only after the dialog closes.
        release(centre);
    }

    void otherButtonsOnlyUpdateTheCursor()
    {
        press(QPoint(3, 300), Qt::RightButton);
        QVERIFY(!m_window->_dragging && !m_window->resizing);
        // Moves with the right button held still choose the cursor from the point: (3, 3) lies in
        // both the left and top bands and gives the diagonal shape.
        QTest::mouseMove(handle(), QPoint(4, 300));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeHorCursor);
        QTest::mouseMove(handle(), QPoint(3, 3));
        QCOMPARE(m_window->cursor().shape(), Qt::SizeFDiagCursor);
        QTest::mouseMove(handle(), QPoint(400, 300));
        QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);
        release(QPoint(400, 300), Qt::RightButton);
        QCOMPARE(m_window->geometry(), QRect(100, 100, 1237, 688));
    }

    void releasingAnyButtonEndsADrag()
    {
        press(QPoint(400, 300));
        // The left button stays down here; the right button's release alone ends the drag.
        QTest::mousePress(handle(), Qt::RightButton, {}, QPoint(400, 300));
        QTest::mouseRelease(handle(), Qt::RightButton, {}, QPoint(400, 300));
        QVERIFY(!m_window->_dragging && !m_window->_startPos);
        // This is (100, 50) away from the press, but no drag is left to apply it.
        moveTo(QPoint(600, 450));
        QCOMPARE(m_window->pos(), QPoint(100, 100));
        release(QPoint(500, 350));
    }

    // Opposite corners share one diagonal shape, and an empty set gives the plain arrow.
    void cursorShapes_data()
    {
        QTest::addColumn<QStringList>("edges");
        QTest::addColumn<int>("shape");
        QTest::newRow("left top") << QStringList{"left", "top"} << int(Qt::SizeFDiagCursor);
        QTest::newRow("right bottom") << QStringList{"right", "bottom"} << int(Qt::SizeFDiagCursor);
        QTest::newRow("right top") << QStringList{"right", "top"} << int(Qt::SizeBDiagCursor);
        QTest::newRow("left bottom") << QStringList{"left", "bottom"} << int(Qt::SizeBDiagCursor);
        QTest::newRow("left") << QStringList{"left"} << int(Qt::SizeHorCursor);
        QTest::newRow("right") << QStringList{"right"} << int(Qt::SizeHorCursor);
        QTest::newRow("top") << QStringList{"top"} << int(Qt::SizeVerCursor);
        QTest::newRow("bottom") << QStringList{"bottom"} << int(Qt::SizeVerCursor);
        QTest::newRow("none") << QStringList() << int(Qt::ArrowCursor);
    }

    void cursorShapes()
    {
        QFETCH(QStringList, edges);
        QFETCH(int, shape);
        QCOMPARE(int(m_window->get_cursor_shape(QSet<QString>(edges.begin(), edges.end()))), shape);
    }

    void maximiseRestoreAndMinimise()
    {
        QPushButton *button = m_window->ui->headerChangeWindowSize;
        // The button shows what the next click will do, so the maximise icon belongs to the normal
        // state.
        const QImage maximise = iconImage(QIcon(QStringLiteral(":/resources/svg_icons/maximize.svg")));
        const QImage restore = iconImage(QIcon(QStringLiteral(":/resources/svg_icons/minimize-size.svg")));
        QCOMPARE(iconImage(button->icon()), maximise);

        QTest::mouseClick(button, Qt::LeftButton);
        // The window system may change the state after the click returns, so the icon is compared
        // only once the state has arrived.
        QTRY_VERIFY(m_window->isMaximized());
        QCOMPARE(iconImage(button->icon()), restore);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!m_window->isMaximized());
        QCOMPARE(iconImage(button->icon()), maximise);

        QTest::mouseClick(m_window->ui->headerMinimizeToTaskbarButton, Qt::LeftButton);
        QVERIFY(m_window->isMinimized());
        QVERIFY(m_fixture->waitForEvents(5));
        // Skips the two start-up events; the three clicks must add one event each, in click order.
        QCOMPARE(m_fixture->eventNames().mid(2),
                 QStringList({"window_maximized", "window_normalized", "window_minimized_to_taskbar"}));
    }

    void aMaximisedWindowIsStillDragged()
    {
        m_window->toggle_window_size();
        QTRY_VERIFY(m_window->isMaximized());
        const QPoint before = m_window->pos();
        const QPoint local(400, 300);
        press(local);
        // The press was at before + local on the screen, so the travel is exactly (7, 9), wherever
        // the maximised window stands.
        moveTo(before + local + QPoint(7, 9));
        QCOMPARE(m_window->pos(), before + QPoint(7, 9));
        release(local);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestMainWindowFrame)
#include "test_main_window_frame.moc"
