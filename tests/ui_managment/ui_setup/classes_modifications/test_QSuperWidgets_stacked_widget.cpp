/*
 * Drives CustomStackedWidget through plain, sliding and fading page changes, setting the animation
 * clocks by hand instead of waiting for them. Pages supplies a shown stack with distinctly
 * coloured pages, and its helpers find the running slide group and count the fade overlays lying
 * on each page. A test requests a page, inspects the state in mid-transition, then calls
 * finishSlide() or finishFades() to jump to the end. Both also flush deferred deletions, because
 * finished animations and overlays linger as children until those events are delivered and would
 * spoil the later counts.
 */
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"

#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The expected slide offsets come from this size, 300 across and 200 down, and the pixel sampled
// at (150, 100) is its centre.
constexpr QSize stack_size(300, 200);

// A shown stack of three coloured pages.
struct Pages
{
    // A count of 0 is valid and leaves an empty stack whose current index is -1. The stack takes
    // ownership of the pages added to it.
    explicit Pages(int count = 3)
    {
        stack.resize(stack_size);
        for (int i = 0; i < count; ++i) {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page%1").arg(i));
            // Makes the page paint its own Window colour, which the fade test later looks for in
            // the captured image.
            page->setAutoFillBackground(true);
            QPalette palette = page->palette();
            // Hues 0, 100 and 200 tell the three default pages apart. A fifth page would ask for
            // hue 400, past the limit of 359, and get an invalid colour.
            palette.setColor(QPalette::Window, QColor::fromHsv(i * 100, 200, 200));
            page->setPalette(palette);
            stack.addWidget(page);
        }
        stack.show();
    }

    QWidget *page(int i) const { return stack.widget(i); }

    // Looks at direct children only, so an overlay counts for the page it was placed on and not
    // for an ancestor.
    int overlays(int i) const
    {
        return int(page(i)->findChildren<FadeWidgetTransition *>(Qt::FindDirectChildrenOnly).size());
    }

    int totalOverlays() const
    {
        int total = 0;
        for (int i = 0; i < stack.count(); ++i)
            total += overlays(i);
        return total;
    }

    // Finds the group through its place below the stack in the object tree. Null means that no
    // slide is running, and several tests rely on that reading.
    QParallelAnimationGroup *slide() const { return stack.findChild<QParallelAnimationGroup *>(); }

    // Needs a running slide. Without one the QVERIFY fails and leaves just this helper, while the
    // calling test goes on.
    void finishSlide()
    {
        QParallelAnimationGroup *group = slide();
        QVERIFY(group);
        // Reaching the full duration stops the group at once, so the work tied to its end is done
        // without an event loop.
        group->setCurrentTime(group->duration());
        QCOMPARE(group->state(), QAbstractAnimation::Stopped);
        // Deferred deletions wait for the event loop; asking for this event type delivers them
        // now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CustomStackedWidget stack;
};

// Deletion of an overlay is deferred, so the list from findChildren() stays usable for the whole
// loop and the objects go away in the flush after it.
void finishFades(QWidget *page)
{
    for (FadeWidgetTransition *overlay : page->findChildren<FadeWidgetTransition *>())
        overlay->timeline->setCurrentTime(overlay->timeline->duration());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

class TestCustomStackedWidget : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        CustomStackedWidget stack;
        QVERIFY(!stack.fadeTransition);
        QVERIFY(!stack.slideTransition);
        QCOMPARE(stack.transitionDirection, Qt::Vertical);
        QCOMPARE(stack.transitionTime, 500);
        QCOMPARE(stack.fadeTime, 500);
        QCOMPARE(stack.transitionEasingCurve, QEasingCurve::OutBack);
        QCOMPARE(stack.fadeEasingCurve, QEasingCurve::Linear);
        QVERIFY(!stack.widgetActive);
        QCOMPARE(stack.currentWidget(), nullptr); // Qt's accessor is still there
    }

    void plainSwitchesWithoutWrapAround()
    {
        Pages pages;
        QSignalSpy changes(&pages.stack, &QStackedWidget::currentChanged);

        pages.stack.slideToPreviousWidget();
        QCOMPARE(pages.stack.currentIndex(), 0);

        pages.stack.slideToNextWidget();
        QCOMPARE(pages.stack.currentIndex(), 1);
        QVERIFY(!pages.slide());
        QCOMPARE(pages.totalOverlays(), 0);

        pages.stack.slideToNextWidget();
        pages.stack.slideToNextWidget();
        QCOMPARE(pages.stack.currentIndex(), 2);
        // Four requests, two changes: going back from page 0 and forward from page 2 are ignored
        // and emit nothing.
        QCOMPARE(changes.count(), 2);

        pages.stack.setCurrentWidget(pages.page(0));
        QCOMPARE(pages.stack.currentWidget(), pages.page(0));
    }

    // The index is reduced modulo the three pages with a result that is not negative: -5 gives 1,
    // where the C++ % operator would give -2. Sliding and plain mode must agree.
    void indexesWrapWithFlooredModulo_data()
    {
        QTest::addColumn<bool>("slide");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");

        for (bool slide : {false, true}) {
            const char *mode = slide ? "slide" : "plain";
            QTest::addRow("%s 5", mode) << slide << 5 << 2;
            QTest::addRow("%s -1", mode) << slide << -1 << 2;
            QTest::addRow("%s -5", mode) << slide << -5 << 1;
            QTest::addRow("%s -3", mode) << slide << -3 << 0;
            QTest::addRow("%s 4", mode) << slide << 4 << 1;
            QTest::addRow("%s 1", mode) << slide << 1 << 1;
        }
    }

    void indexesWrapWithFlooredModulo()
    {
        QFETCH(bool, slide);
        QFETCH(int, index);
        QFETCH(int, expected);

        Pages pages;
        pages.stack.setSlideTransition(slide);
        pages.stack.slideToWidgetIndex(index);
        // Index 0 is already current, so that row starts no slide and finishSlide() would fail.
        if (slide && expected != 0)
            pages.finishSlide();
        QCOMPARE(pages.stack.currentIndex(), expected);
        QVERIFY(!pages.stack.widgetActive);
    }

    // A higher target index enters from the right or from below, a lower one from the opposite
    // side. Going horizontally from 2 to 0, the new page starts at (-300, 0).
    void slideMovesBothPages_data()
    {
        QTest::addColumn<Qt::Orientation>("direction");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QPoint>("incomingStart");

        QTest::newRow("horizontal forward enters from the right")
            << Qt::Horizontal << 0 << 2 << QPoint(stack_size.width(), 0);
        QTest::newRow("horizontal back enters from the left")
            << Qt::Horizontal << 2 << 0 << QPoint(-stack_size.width(), 0);
        QTest::newRow("vertical forward rises from below") << Qt::Vertical << 0 << 1 << QPoint(0, stack_size.height());
        QTest::newRow("vertical back comes down from above")
            << Qt::Vertical << 2 << 0 << QPoint(0, -stack_size.height());
    }

    void slideMovesBothPages()
    {
        QFETCH(Qt::Orientation, direction);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QPoint, incomingStart);

        Pages pages;
        // The starting page is set before sliding is enabled and before the spy exists, so this
        // change adds neither an animation nor a counted signal.
        pages.stack.setCurrentIndex(from);
        pages.stack.setSlideTransition(true);
        pages.stack.setTransitionDirection(direction);
        pages.stack.setTransitionSpeed(300);
        // A linear curve makes half the time half the distance; the default OutBack curve
        // overshoots, and the midpoint check would not hold.
        pages.stack.setTransitionEasingCurve(QEasingCurve::Linear);
        QSignalSpy changes(&pages.stack, &QStackedWidget::currentChanged);

        pages.stack.slideToWidgetIndex(to);
        QVERIFY(pages.stack.widgetActive);
        QCOMPARE(pages.page(to)->pos(), incomingStart);
        QVERIFY(pages.page(to)->isVisible());

        QParallelAnimationGroup *group = pages.slide();
        QVERIFY(group);
        QCOMPARE(group->duration(), 300);
        // At 150 of 300 ms, a page coming from (300, 0) stands at (150, 0) and the old one at
        // (-150, 0). The index and its signal wait for the end.
        group->setCurrentTime(150);
        QCOMPARE(pages.page(to)->pos(), incomingStart / 2);
        QCOMPARE(pages.page(from)->pos(), -incomingStart / 2);
        QCOMPARE(pages.stack.currentIndex(), from);
        QCOMPARE(changes.count(), 0);

        pages.finishSlide();
        QCOMPARE(pages.stack.currentIndex(), to);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(pages.page(to)->pos(), QPoint(0, 0));
        QCOMPARE(pages.page(from)->pos(), QPoint(0, 0));
        QVERIFY(pages.page(from)->isHidden());
        QVERIFY(!pages.stack.widgetActive);
        QVERIFY(!pages.slide()); // the group deleted itself
    }

    // Requests made during a slide are dropped, not queued: three further ones ask for page 2 or
    // the next page, yet the stack ends on page 1.
    void secondSlideWhileSlidingIsDropped()
    {
        Pages pages;
        pages.stack.setSlideTransition(true);
        pages.stack.slideToNextWidget();
        pages.stack.slideToNextWidget();
        pages.stack.slideToWidgetIndex(2);
        pages.stack.setCurrentWidget(pages.page(2));
        QCOMPARE(pages.stack.findChildren<QParallelAnimationGroup *>().size(), 1);
        pages.finishSlide();
        QCOMPARE(pages.stack.currentIndex(), 1);
    }

    // Requests that have no page to go to change nothing and never leave the stack locked.
    void requestsWithoutATargetChangeNothing_data()
    {
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<bool>("slide");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<int>("request"); // 0 slideToWidgetIndex(5), 1 slideToWidget, 2 setCurrentWidget

        for (int request : {0, 1, 2})
            for (bool slide : {false, true})
                for (bool fade : {false, true}) {
                    const char *names[] = {"index", "slideToWidget", "setCurrentWidget"};
                    QTest::addRow("no pages %s slide=%d fade=%d", names[request], slide, fade)
                        << 0 << slide << fade << request;
                    // The index request is left out here because it does have a target: in a stack
                    // of three pages, 5 wraps to page 2.
                    if (request != 0)
                        QTest::addRow("foreign widget %s slide=%d fade=%d", names[request], slide, fade)
                            << 3 << slide << fade << request;
                }
        // Request 3 stands for sliding to the page that is already current.
        QTest::newRow("current page slideToWidget") << 3 << true << true << 3;
    }

    void requestsWithoutATargetChangeNothing()
    {
        QFETCH(int, pageCount);
        QFETCH(bool, slide);
        QFETCH(bool, fade);
        QFETCH(int, request);

        Pages pages(pageCount);
        pages.stack.setSlideTransition(slide);
        pages.stack.setFadeTransition(fade);
        QWidget foreign;
        QSignalSpy changes(&pages.stack, &QStackedWidget::currentChanged);

        switch (request) {
        case 0: pages.stack.slideToWidgetIndex(5); break;
        case 1: pages.stack.slideToWidget(&foreign); break;
        case 2: pages.stack.setCurrentWidget(&foreign); break;
        case 3: pages.stack.slideToWidget(pages.page(0)); break;
        }

        QVERIFY(!pages.stack.widgetActive);
        QVERIFY(!pages.slide());
        QCOMPARE(changes.count(), 0);
        QCOMPARE(pages.stack.currentIndex(), pageCount ? 0 : -1);
        QCOMPARE(pages.totalOverlays(), 0);
        // A rejected widget must not receive a fade overlay either, since totalOverlays() looks
        // only at pages of the stack.
        QCOMPARE(foreign.findChildren<FadeWidgetTransition *>().size(), 0);

        // And the stack still slides afterwards.
        if (pageCount) {
            pages.stack.setSlideTransition(true);
            pages.stack.slideToNextWidget();
            QVERIFY(pages.stack.widgetActive);
        }
    }

    // With fading on, setCurrentWidget() contributes one overlay and a slide contributes another.
    // Hence both together give 2, while a plain move to the next page gives 0. Sliding also delays
    // the index change until the animation ends.
    void overlaysPerPageChange_data()
    {
        QTest::addColumn<bool>("slide");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<bool>("viaSetCurrentWidget");
        QTest::addColumn<int>("overlays");
        QTest::addColumn<bool>("switchedAtOnce");

        QTest::newRow("fade, next page") << false << true << false << 0 << true;
        QTest::newRow("fade, setCurrentWidget") << false << true << true << 1 << true;
        QTest::newRow("both, next page") << true << true << false << 1 << false;
        QTest::newRow("both, setCurrentWidget") << true << true << true << 2 << false;
        QTest::newRow("slide, setCurrentWidget") << true << false << true << 0 << false;
    }

    void overlaysPerPageChange()
    {
        QFETCH(bool, slide);
        QFETCH(bool, fade);
        QFETCH(bool, viaSetCurrentWidget);
        QFETCH(int, overlays);
        QFETCH(bool, switchedAtOnce);

        Pages pages;
        pages.stack.setSlideTransition(slide);
        pages.stack.setFadeTransition(fade);
        if (viaSetCurrentWidget)
            pages.stack.setCurrentWidget(pages.page(1));
        else
            pages.stack.slideToNextWidget();

        QCOMPARE(pages.overlays(1), overlays);
        // Equal to the count on page 1, so no overlay was put on another page.
        QCOMPARE(pages.totalOverlays(), overlays);
        QCOMPARE(pages.stack.currentIndex(), switchedAtOnce ? 1 : 0);
        // No events have been processed yet, so each fade still stands at its start: the old image
        // is fully opaque and covers the whole page.
        for (FadeWidgetTransition *overlay : pages.page(1)->findChildren<FadeWidgetTransition *>()) {
            QVERIFY(overlay->geometry().contains(pages.page(1)->rect()));
            QCOMPARE(overlay->pixmapOpacity, 1.0);
            QCOMPARE(overlay->timeline->duration(), 500);
        }
        if (slide)
            pages.finishSlide();
        QCOMPARE(pages.stack.currentIndex(), 1);

        // Finished fades leave nothing behind.
        finishFades(pages.page(1));
        QCOMPARE(pages.totalOverlays(), 0);
    }

    void overlayFadesTheOldImage()
    {
        Pages pages;
        pages.stack.setFadeTransition(true);
        pages.stack.setFadeSpeed(400);
        pages.stack.setCurrentWidget(pages.page(1));
        // QPointer turns null when the overlay is destroyed, which is how the last check sees the
        // deletion.
        auto overlay = QPointer(pages.page(1)->findChild<FadeWidgetTransition *>());
        QVERIFY(overlay);

        // Later settings do not reach a running fade.
        pages.stack.setFadeSpeed(900);
        pages.stack.setFadeCurve(QEasingCurve::InQuad);
        QCOMPARE(overlay->timeline->duration(), 400);
        QCOMPARE(overlay->timeline->easingCurve().type(), QEasingCurve::Linear);

        const QColor oldColour = pages.page(0)->palette().color(QPalette::Window);
        // Comparing rgb() is needed because the palette colour was made from HSV, and QColor's
        // equality also compares the colour model.
        QCOMPARE(overlay->oldPixmap.toImage().pixelColor(150, 100).rgb(), oldColour.rgb());

        // Under the linear curve, 200 of 400 ms leaves half the opacity. At the end the overlay
        // hides immediately, but its deletion waits for the flush.
        overlay->timeline->setCurrentTime(200);
        QCOMPARE(overlay->pixmapOpacity, 0.5);
        overlay->timeline->setCurrentTime(400);
        QVERIFY(overlay->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!overlay);
    }

    // Builds the overlay directly, with the stack serving as the source of settings and neither
    // page belonging to it. The image takes the new page's 120 by 90 size; the old page fills 40
    // by 30 at the top left and the rest stays transparent. The point (10, 70) lies within the old
    // width but below its height.
    void overlayImageIsClearOutsideTheOldPage()
    {
        CustomStackedWidget settings;
        QWidget oldPage;
        oldPage.resize(40, 30);
        oldPage.setAutoFillBackground(true);
        QPalette palette = oldPage.palette();
        palette.setColor(QPalette::Window, Qt::red);
        oldPage.setPalette(palette);
        QWidget newPage;
        newPage.resize(120, 90);

        // The new page is the overlay's parent and deletes it, so no delete is needed here.
        auto *overlay = new FadeWidgetTransition(settings, &oldPage, &newPage);
        QCOMPARE(overlay->parentWidget(), &newPage);
        const QImage image = overlay->oldPixmap.toImage();
        QCOMPARE(image.size(), QSize(120, 90));
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(100, 70).alpha(), 0);
        QCOMPARE(image.pixelColor(10, 70).alpha(), 0);
    }
};

QTEST_MAIN(TestCustomStackedWidget)
#include "test_QSuperWidgets_stacked_widget.moc"
