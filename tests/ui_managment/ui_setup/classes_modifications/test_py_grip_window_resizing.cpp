/*
 * Checks the eight resize grips along a window's border: their cursor, their place before and
 * after the window widens, and the route a mouse press takes from a grip to the window. A helper
 * window puts a content child below the grips and keeps a record of the presses that reach either
 * of them. The geometry test takes one data row per grip and asks the grips to place themselves
 * again after the resize. The press test needs the window exposed before it sends mouse events.
 */
#include "ui_managment/ui_setup/classes_modifications/py_grip_window_resizing.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QtTest>

#include <memory>
#include <vector>

namespace {

// The helper window creates its grips in this order, so the index of a key here is also the index
// of its grip in the vector.
const QStringList grip_keys = {"top_left", "top_right", "bottom_left", "bottom_right",
                               "top", "bottom", "left", "right"};

// A window that records the presses it receives, with its form content underneath the grips.
class PressRecordingWindow : public QWidget
{
public:
    // Siblings created later lie above earlier ones, which is why the content comes first: the
    // grips then cover its border.
    PressRecordingWindow()
        : content(new Recorder(this))
    {
        resize(1237, 688);
        content->setGeometry(rect());
        for (const QString &key : grip_keys)
            grips.push_back(new PyGrips(this, key));
    }

    struct Recorder : QWidget
    {
        using QWidget::QWidget;
        int presses = 0;
        void mousePressEvent(QMouseEvent *event) override
        {
            ++presses;
            // An ignored press goes on to the parent, so the window would record it either way.
            // This counter is what tells a press that fell through to the content from one that a
            // grip passed on.
            event->ignore();
        }
    };

    Recorder *content;
    // Plain pointers, because the window owns the grips as their parent and deletes them.
    std::vector<PyGrips *> grips;
    QList<QPoint> presses;

protected:
    void mousePressEvent(QMouseEvent *event) override { presses.append(event->position().toPoint()); }
};

} // namespace

class TestPyGrips : public QObject
{
    Q_OBJECT

private slots:
    void geometryFollowsTheWindow_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Qt::CursorShape>("cursor");
        QTest::addColumn<QRect>("at1237x688");
        QTest::addColumn<QRect>("at1337x688");

        // Grips are 10 pixels thick. At 1237 x 688 the right ones start at 1237 - 10 = 1227 and
        // the top one spans 1237 - 20 = 1217 between the corners. Widening by 100 moves or
        // stretches these and leaves the left side alone.
        QTest::newRow("top_left") << "top_left" << Qt::SizeFDiagCursor << QRect(0, 0, 10, 10) << QRect(0, 0, 10, 10);
        QTest::newRow("top_right") << "top_right" << Qt::SizeBDiagCursor << QRect(1227, 0, 10, 10)
                                   << QRect(1327, 0, 10, 10);
        QTest::newRow("bottom_left") << "bottom_left" << Qt::SizeBDiagCursor << QRect(0, 678, 10, 10)
                                     << QRect(0, 678, 10, 10);
        QTest::newRow("bottom_right") << "bottom_right" << Qt::SizeFDiagCursor << QRect(1227, 678, 10, 10)
                                      << QRect(1327, 678, 10, 10);
        QTest::newRow("top") << "top" << Qt::SizeVerCursor << QRect(10, 0, 1217, 10) << QRect(10, 0, 1317, 10);
        QTest::newRow("bottom") << "bottom" << Qt::SizeVerCursor << QRect(10, 678, 1217, 10)
                                << QRect(10, 678, 1317, 10);
        QTest::newRow("left") << "left" << Qt::SizeHorCursor << QRect(0, 10, 10, 668) << QRect(0, 10, 10, 668);
        QTest::newRow("right") << "right" << Qt::SizeHorCursor << QRect(1227, 10, 10, 668)
                               << QRect(1327, 10, 10, 668);
    }

    void geometryFollowsTheWindow()
    {
        QFETCH(QString, key);
        QFETCH(Qt::CursorShape, cursor);
        QFETCH(QRect, at1237x688);
        QFETCH(QRect, at1337x688);

        PressRecordingWindow window;
        PyGrips *grip = window.grips[grip_keys.indexOf(key)];
        QCOMPARE(grip->parentWidget(), &window);
        QVERIFY(grip->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(grip->cursor().shape(), cursor);
        QCOMPARE(grip->geometry(), at1237x688);

        window.resize(1337, 688);
        for (PyGrips *each : window.grips)
            each->update_grip_position();
        QCOMPARE(grip->geometry(), at1337x688);
    }

    void unknownKeyGetsNoCursorAndNoPlace()
    {
        QWidget window;
        window.resize(300, 200);
        // The grip is declared after its parent window, so it is destroyed first and the window
        // does not delete it again.
        PyGrips grip(&window, QStringLiteral("middle"));
        QVERIFY(!grip.testAttribute(Qt::WA_SetCursor));
        // A fresh child widget supplies Qt's default geometry, which shows that a key outside the
        // eight leaves the grip unplaced.
        QCOMPARE(grip.geometry(), QWidget(&window).geometry());
    }

    void pressOnAGripReachesTheWindow()
    {
        PressRecordingWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        for (PyGrips *grip : window.grips) {
            window.presses.clear();
            // Inside even the smallest grip, which is 10 x 10.
            const QPoint inside(4, 3);
            QTest::mousePress(grip, Qt::LeftButton, {}, inside);
            QTest::mouseRelease(grip, Qt::LeftButton, {}, inside);
            // The window must see the press in its own coordinates: a grip at (1227, 10) pressed
            // at (4, 3) gives (1231, 13). Comparing whole lists also catches a press delivered
            // twice.
            QCOMPARE(window.presses, QList<QPoint>{grip->geometry().topLeft() + inside});
        }
        // The content lies under the grips; presses never went through to it.
        QCOMPARE(window.content->presses, 0);
    }
};

QTEST_MAIN(TestPyGrips)
#include "test_py_grip_window_resizing.moc"
