/*
 * Drives the watermark popup through real widgets: it opens on a generated photo, follows wheel
 * and slider for its brush size, and reports the painted places on confirmation. Tests with a
 * readable photo start at open_popup, which gives the popup a fresh parent, and those that need
 * layout or exposure show it as its own window before sending input. A Listener on the test's
 * stack collects what the signal delivered. The photo cache lasts across tests, while the parent
 * is dropped after each, taking along a popup that has not deleted itself.
 */
#include "watermark_test_helpers.h"

#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtGui/QWheelEvent>
#include <QtTest/QtTest>
#include <QtTest/qtestspontaneevent.h>

using namespace watermark_test;

namespace {

// What the main window does: one listener that keeps the places of the latest confirmation.
struct Listener
{
    int calls = 0;
    // Sampled inside the signal handler, because the popup is already closed when the confirming
    // click returns.
    bool popup_visible_at_call = false;
    QList<QPoint> places;
};

// An invalid variant leaves the property unset, while an empty string is stored as a value, so the
// two cases stay distinct. The caller owns the returned widget.
QWidget *make_parent(const QVariant &photo_path)
{
    auto *parent = new QWidget;
    if (photo_path.isValid())
        parent->setProperty(WatermarkPopup::kPhotoPathProperty, photo_path);
    return parent;
}

// A wheel turn as the user makes it: Qt passes such a turn on to the parents when a widget ignores it.
void send_wheel(QWidget *target, QPoint angle)
{
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // QCoreApplication::sendEvent would clear the spontaneous flag, so the event is marked by hand
    // and passed to notify directly.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

} // namespace

class TestWatermarkPopup : public QObject
{
    Q_OBJECT

private:
    PhotoCache photos;
    std::unique_ptr<QWidget> parent;

    // The parent owns the popup, so another call destroys the earlier popup along with the old
    // parent. The result is null when create turns the photo down. The listener is held by plain
    // pointer and must outlive any confirmation.
    WatermarkPopup *open_popup(QSize photo, Listener *listener = nullptr)
    {
        parent.reset(make_parent(photos.path(photo, true)));
        WatermarkPopup *popup = WatermarkPopup::create(parent.get());
        if (popup && listener) {
            QObject::connect(popup, &WatermarkPopup::coordinates_ready, parent.get(),
                             [listener, popup](const QList<QPoint> &places) {
                                 ++listener->calls;
                                 listener->popup_visible_at_call = popup->isVisible();
                                 listener->places = places;
                             });
        }
        return popup;
    }

    // As the main window shows it: a top-level window of its own.
    static bool show_as_window(WatermarkPopup *popup, QSize size)
    {
        // Changing the window flags hides a widget, so this has to come before show(). The parent
        // still owns the popup after it becomes a top-level window.
        popup->setWindowFlags(Qt::Window);
        popup->resize(size);
        popup->show();
        return QTest::qWaitForWindowExposed(popup);
    }

private slots:
    // Runs after every test function and every data row, also when a check failed, so no popup
    // leaks into the next one.
    void cleanup() { parent.reset(); }
    void construction();
    void unreadable_photo_opens_nothing_data();
    void unreadable_photo_opens_nothing();
    void wheel_data();
    void wheel();
    void wheel_over_children();
    void confirm_sends_places_once_then_closes();
    void confirm_with_nothing_painted();
    void closing_from_frame_sends_nothing();
    void large_photo_fits_the_screen();
    void photo_grows_back_with_the_window();
};

void TestWatermarkPopup::construction()
{
    WatermarkPopup *popup = open_popup({640, 480});
    QVERIFY(popup);
    QCOMPARE(popup->parentWidget(), parent.get());
    QVERIFY(!popup->isVisible());
    QCOMPARE(popup->windowTitle(), QStringLiteral("Пожалуйста, выделите область для водяного знака"));
    QCOMPARE(popup->objectName(), QStringLiteral("Form"));
    QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));

    PaintLabel *canvas = popup->paint_label();
    QVERIFY(canvas);
    QCOMPARE(canvas->parentWidget(), popup);
    QCOMPARE(canvas->original_width(), 640);
    QCOMPARE(canvas->brush_size(), 50);
    // The cursor picture is 8 pixels wider than the brush: 50 gives 58 here, and 73 gives 81
    // below.
    QCOMPARE(canvas->cursor().pixmap().size(), QSize(58, 58));

    // The canvas took the placeholder's place: first in the column, centred.
    const Ui_Form &ui = popup->ui();
    QVERIFY(!ui.pictureLabel);
    QVERIFY(popup->findChildren<QLabel *>(QStringLiteral("pictureLabel")).isEmpty());
    QLayoutItem *first = ui.verticalLayout_2->itemAt(0);
    QCOMPARE(first->widget(), canvas);
    QCOMPARE(first->alignment(), Qt::AlignHCenter);
    QCOMPARE(ui.verticalLayout_2->stretch(0), 0);

    ui.brushSizeSlider->setValue(73);
    QCOMPARE(canvas->brush_size(), 73);
    QCOMPARE(canvas->cursor().pixmap().size(), QSize(81, 81));
    QVERIFY(popup->coordinates().isEmpty());
}

void TestWatermarkPopup::unreadable_photo_opens_nothing_data()
{
    QTest::addColumn<QVariant>("photo_path");
    QTest::addColumn<QString>("named");
    const QString missing = photos.folder() + QStringLiteral("/удалено.jpg");
    QTest::newRow("no current photo") << QVariant() << QString();
    QTest::newRow("empty path") << QVariant(QString()) << QString();
    QTest::newRow("deleted since import") << QVariant(missing) << missing;
    // A folder exists on disk but cannot be decoded, which separates this row from the missing
    // file.
    QTest::newRow("not an image") << QVariant(photos.folder()) << photos.folder();
}

void TestWatermarkPopup::unreadable_photo_opens_nothing()
{
    QFETCH(QVariant, photo_path);
    QFETCH(QString, named);
    parent.reset(make_parent(photo_path));
    // Counted after the parent exists, so an equal count later means that create left no widget
    // behind, not even one without a parent.
    const auto widgets_before = QApplication::allWidgets().size();

    test_support::OutputCapture err(STDERR_FILENO);
    WatermarkPopup *popup = WatermarkPopup::create(parent.get());
    const QString message = QString::fromUtf8(err.text());

    QVERIFY(!popup);
    QCOMPARE(message, QStringLiteral("Не удалось загрузить изображение: ") + named + QLatin1Char('\n'));
    QVERIFY(parent->children().isEmpty());
    QCOMPARE(QApplication::allWidgets().size(), widgets_before);
}

void TestWatermarkPopup::wheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("expected");

    // Expected steps are the angle divided by 120 and rounded down: 60 gives 0, but -60 and -1
    // both give -1. The result is then held within 10 to 99, so 95 plus ten notches ends at 99 and
    // 15 minus ten ends at 10.
    QTest::newRow("one notch up") << 50 << QPoint(0, 120) << 51;
    QTest::newRow("two notches up") << 50 << QPoint(0, 240) << 52;
    QTest::newRow("one notch down") << 50 << QPoint(0, -120) << 49;
    QTest::newRow("half a notch up is nothing") << 50 << QPoint(0, 60) << 50;
    QTest::newRow("half a notch down is one") << 50 << QPoint(0, -60) << 49;
    QTest::newRow("the least step down is one") << 50 << QPoint(0, -1) << 49;
    QTest::newRow("horizontal only") << 50 << QPoint(240, 0) << 50;
    QTest::newRow("held at the top") << 99 << QPoint(0, 120) << 99;
    QTest::newRow("held at the bottom") << 10 << QPoint(0, -120) << 10;
    QTest::newRow("far up ends at the top") << 95 << QPoint(0, 1200) << 99;
    QTest::newRow("far down ends at the bottom") << 15 << QPoint(0, -1200) << 10;
}

void TestWatermarkPopup::wheel()
{
    QFETCH(int, start);
    QFETCH(QPoint, angle);
    QFETCH(int, expected);
    WatermarkPopup *popup = open_popup({320, 240});
    QVERIFY(popup);
    QSlider *slider = popup->ui().brushSizeSlider;
    slider->setValue(start);
    // Attached after the starting value is set, so that only changes caused by the wheel are
    // counted.
    QSignalSpy changes(slider, &QSlider::valueChanged);

    send_wheel(popup, angle);

    QCOMPARE(slider->value(), expected);
    // A turn of ten notches must arrive as one change, not ten, and a turn that moves nothing must
    // stay silent.
    QCOMPARE(changes.size(), expected == start ? 0 : 1);
    QCOMPARE(popup->paint_label()->brush_size(), expected);
    QCOMPARE(popup->paint_label()->cursor().pixmap().width(), expected + 8);
}

void TestWatermarkPopup::wheel_over_children()
{
    WatermarkPopup *popup = open_popup({320, 240});
    QVERIFY(popup);
    QVERIFY(show_as_window(popup, {748, 557}));
    const Ui_Form &ui = popup->ui();
    QSlider *slider = ui.brushSizeSlider;

    // Widgets that take no wheel pass it up to the window's rule.
    send_wheel(popup->paint_label(), {0, 120});
    QCOMPARE(slider->value(), 51);
    send_wheel(ui.textInstructionsLabel, {0, -60});
    QCOMPARE(slider->value(), 50);
    send_wheel(ui.addCoordinatesButton, {0, 240});
    QCOMPARE(slider->value(), 52);

    // The slider moves by its own rule and the window adds nothing.
    const int before = slider->value();
    // With three scroll lines and a single step of 1, the slider goes from 52 to 55. If the window
    // also reacted, it would end at 56.
    send_wheel(slider, {0, 120});
    QCOMPARE(slider->value(), before + QApplication::wheelScrollLines() * slider->singleStep());
    QCOMPARE(popup->paint_label()->brush_size(), slider->value());
}

void TestWatermarkPopup::confirm_sends_places_once_then_closes()
{
    Listener listener;
    // The popup deletes itself on closing, so a guarded pointer is needed to look at it
    // afterwards.
    QPointer<WatermarkPopup> popup = open_popup({1600, 1200}, &listener);
    QVERIFY(popup);
    QVERIFY(show_as_window(popup, {748, 557}));
    PaintLabel *canvas = popup->paint_label();
    QTRY_VERIFY(canvas->scale_x() > 1.0); // fitted into the window

    const QPoint centre(canvas->width() / 2, canvas->height() / 2);
    QTest::mousePress(canvas, Qt::LeftButton, {}, centre);
    QTest::mouseMove(canvas, centre + QPoint(40, 10));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, centre + QPoint(40, 10));
    // Read before the click, since the canvas goes away with the popup.
    const QList<QPoint> expected = canvas->get_coordinates();
    QVERIFY(!expected.isEmpty());
    // The middle of the canvas is the middle of the photo.
    const QPoint photo_centre = canvas->map_to_original(centre);
    // The window is 748 pixels wide, so one canvas pixel covers more than two photo pixels (1600 /
    // 748 is about 2.1). Rounding the centre to a whole canvas pixel therefore needs a few photo
    // pixels of slack.
    QVERIFY(qAbs(photo_centre.x() - 800) <= 4 && qAbs(photo_centre.y() - 600) <= 4);

    QTest::mouseClick(popup->ui().addCoordinatesButton, Qt::LeftButton);

    QCOMPARE(listener.calls, 1);
    QVERIFY(listener.popup_visible_at_call);
    QCOMPARE(to_set(listener.places), to_set(expected));
    // The sets ignore duplicates, so the sizes are compared as well to catch a place sent twice.
    QCOMPARE(listener.places.size(), expected.size());
    QVERIFY(!popup || !popup->isVisible());
    QTRY_VERIFY(popup.isNull()); // a closed editor frees its images
    // Checked again after destruction, because closing must not send a second confirmation.
    QCOMPARE(listener.calls, 1);
}

void TestWatermarkPopup::confirm_with_nothing_painted()
{
    Listener listener;
    QPointer<WatermarkPopup> popup = open_popup({320, 240}, &listener);
    QVERIFY(popup);
    QVERIFY(show_as_window(popup, {748, 557}));
    QTest::mouseClick(popup->ui().addCoordinatesButton, Qt::LeftButton);
    // An empty list is also the listener's initial state, so only the call count proves that the
    // signal came.
    QCOMPARE(listener.calls, 1);
    QVERIFY(listener.places.isEmpty());
    QTRY_VERIFY(popup.isNull());
}

void TestWatermarkPopup::closing_from_frame_sends_nothing()
{
    Listener listener;
    QPointer<WatermarkPopup> popup = open_popup({320, 240}, &listener);
    QVERIFY(popup);
    QVERIFY(show_as_window(popup, {748, 557}));
    // Paints something first, so that there are places which closing could wrongly send.
    QTest::mouseClick(popup->paint_label(), Qt::LeftButton, {}, QPoint(20, 20));
    QVERIFY(popup->close());
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(listener.calls, 0);
}

void TestWatermarkPopup::large_photo_fits_the_screen()
{
    QPointer<WatermarkPopup> popup = open_popup({6000, 4000});
    QVERIFY(popup);
    popup->setWindowFlags(Qt::Window);
    popup->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QSize screen = popup->screen()->availableSize();
    // A minimum size taken from the full 6000 by 4000 photo would force the window beyond the
    // screen.
    QVERIFY(popup->minimumSizeHint().width() <= screen.width());
    QVERIFY(popup->minimumSizeHint().height() <= screen.height());
    PaintLabel *canvas = popup->paint_label();
    QTRY_VERIFY(canvas->pixmap().width() <= screen.width());
    QVERIFY(canvas->pixmap().height() <= screen.height());
    // The scale is photo pixels per shown pixel: a pixmap 1500 wide would give 4. Only the shown
    // copy shrinks, and the image painted on keeps its full size.
    QCOMPARE(canvas->scale_x(), 6000.0 / canvas->pixmap().width());
    QCOMPARE(canvas->pixmap_to_paint().size(), QSize(6000, 4000));
    popup->close();
    QTRY_VERIFY(popup.isNull());
}

void TestWatermarkPopup::photo_grows_back_with_the_window()
{
    WatermarkPopup *popup = open_popup({1600, 1200});
    QVERIFY(popup);
    QVERIFY(show_as_window(popup, {700, 560}));
    PaintLabel *canvas = popup->paint_label();
    QTRY_VERIFY(canvas->pixmap().width() < 700);
    // Taken once the photo has been fitted, as the reference for both the shrinking and the
    // growing back.
    const int roomy = canvas->pixmap().width();

    popup->resize(320, 260);
    QTRY_VERIFY(canvas->pixmap().width() < roomy / 2);
    popup->resize(700, 560);
    // The width must return exactly, which fails if the canvas stays at its reduced size after the
    // window widens.
    QTRY_COMPARE(canvas->pixmap().width(), roomy);
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included here
// too.
QTEST_MAIN(TestWatermarkPopup)
#include "test_watermark_popup.moc"
