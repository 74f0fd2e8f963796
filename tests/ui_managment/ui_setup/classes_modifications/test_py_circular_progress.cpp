/*
 * Tests the progress ring's animated value and what it paints. Values are held in hundredths of a
 * percent, so set_value(50) heads for 5000, and animation time is set by hand. The painting tests
 * set a value with setShownValue(), or pass it to the constructor, render the ring into a square
 * image and sample pixels along its stroke. Text is judged by comparing the centres of whole
 * renders, which keeps the tests independent of the font installed.
 */
#include "ui_managment/ui_setup/classes_modifications/py_circular_progress.h"

#include <QtCore/QMetaProperty>
#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <cmath>

namespace {

constexpr int side = 200;

// Resizes the ring to the fixed square that ringPixel() computes with. The black fill marks what
// the ring left unpainted.
QImage render(PyCircularProgress &ring)
{
    ring.resize(side, side);
    QImage image(ring.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    // Empty flags leave out the widget's window background, which the default flags would paint
    // over the black.
    ring.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// The pixel in the middle of the ring's stroke at a clock angle (0 = 3 o'clock, counter-clockwise, y up).
QColor ringPixel(const QImage &image, double degrees)
{
    // The stroke's centre line is a circle of radius 95 in the 200 pixel square: 0 degrees gives
    // (195, 100) and 90 degrees gives (100, 5). The sine is subtracted because image rows count
    // downwards.
    const double radius = (side - 10) / 2.0;
    const double r = degrees * M_PI / 180.0;
    const int x = int(std::lround(side / 2.0 + radius * std::cos(r)));
    const int y = int(std::lround(side / 2.0 - radius * std::sin(r)));
    return image.pixelColor(x, y);
}

// The arc is matched by a range of blues, whereas the background must match exactly; its blue of
// 28 is far below the arc's threshold, so no pixel can be both.
bool isArc(const QColor &c) { return c.blue() > 180 && c.blue() > c.red() + 80; }
bool isBackground(const QColor &c) { return c == QColor(0x1b, 0x1b, 0x1c); }

} // namespace

class TestPyCircularProgress : public QObject
{
    Q_OBJECT

private slots:
    // The animation writes through the property's name, so the property must exist under that
    // name, be writable and hold an int.
    void valueIsAnAnimatedProperty()
    {
        PyCircularProgress ring;
        const QMetaObject *meta = ring.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty("value"));
        QVERIFY(property.isValid());
        QCOMPARE(property.typeId(), QMetaType::Int);
        QVERIFY(property.isWritable());

        QCOMPARE(ring.animation->parent(), &ring);
        QCOMPARE(ring.animation->targetObject(), &ring);
        QCOMPARE(ring.animation->propertyName(), QByteArray("value"));
        QCOMPARE(ring.animation->easingCurve().type(), QEasingCurve::Linear);
        QCOMPARE(ring.animation->duration(), 250);
    }

    void setValueAnimatesToHundredths()
    {
        PyCircularProgress ring;
        ring.set_value(50);
        QCOMPARE(ring.animation->state(), QAbstractAnimation::Running);
        ring.animation->setCurrentTime(125);
        QCOMPARE(ring.value(), 2500);
        ring.animation->setCurrentTime(250);
        QCOMPARE(ring.value(), 5000);
        QCOMPARE(ring.animation->state(), QAbstractAnimation::Stopped);

        // Nothing is clamped.
        ring.set_value(150);
        ring.animation->setCurrentTime(250);
        QCOMPARE(ring.value(), 15000);
    }

    void retargetStartsFromTheShownValue()
    {
        PyCircularProgress ring;
        ring.set_value(50);
        // 130 of 250 ms is 52 percent of the way to 5000, hence 2600. The next animation must
        // start there and not at the abandoned target.
        ring.animation->setCurrentTime(130);
        QCOMPARE(ring.value(), 2600);

        ring.set_value(20);
        QCOMPARE(ring.animation->startValue().toInt(), 2600);
        QCOMPARE(ring.animation->endValue().toInt(), 2000);
        ring.animation->setCurrentTime(250);
        QCOMPARE(ring.value(), 2000);
    }

    // The arc starts at 270 degrees and runs towards smaller angles. A quarter reaches 180 and
    // covers 250 and 200; a half reaches 90 and adds 135. The sampled angles keep clear of the
    // quarter boundaries, where the arc ends.
    void arcCoversClockwiseFromSixOClock_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<double>>("arcAngles");
        QTest::addColumn<QList<double>>("backgroundAngles");

        QTest::newRow("empty") << 0 << QList<double>{} << QList<double>{200, 250, 290, 340, 45, 135};
        QTest::newRow("quarter") << 2500 << QList<double>{200, 250} << QList<double>{290, 340, 45, 135};
        QTest::newRow("half") << 5000 << QList<double>{200, 250, 135} << QList<double>{290, 340, 45};
        QTest::newRow("full") << 10000 << QList<double>{200, 250, 290, 340, 45, 135} << QList<double>{};
        QTest::newRow("beyond a turn") << 15000 << QList<double>{200, 250, 290, 340, 45, 135} << QList<double>{};
    }

    void arcCoversClockwiseFromSixOClock()
    {
        QFETCH(int, shown);
        QFETCH(QList<double>, arcAngles);
        QFETCH(QList<double>, backgroundAngles);

        PyCircularProgress ring(nullptr, 0, 10, false);
        ring.setShownValue(shown);
        const QImage image = render(ring);
        for (double angle : arcAngles)
            QVERIFY2(isArc(ringPixel(image, angle)), qPrintable(QString::number(angle)));
        for (double angle : backgroundAngles)
            QVERIFY2(isBackground(ringPixel(image, angle)), qPrintable(QString::number(angle)));
    }

    void zeroMaximumDrawsNoArc()
    {
        // The last argument is the maximum. With 0 there is no ratio to draw, so even a shown
        // value of 5000 leaves the plain background.
        PyCircularProgress ring(nullptr, 0, 10, true, 0);
        ring.setShownValue(5000);
        const QImage image = render(ring);
        for (double angle : {200.0, 250.0, 45.0})
            QVERIFY(isBackground(ringPixel(image, angle)));
    }

    void withoutBackgroundOnlyTheArcIsDrawn()
    {
        PyCircularProgress ring(nullptr, 2500, 10, false, 10000, false, QStringLiteral("Segoe UI"), 25,
                                QStringLiteral("%"), QStringLiteral("#DFDEDF"), false);
        const QImage image = render(ring);
        QVERIFY(isArc(ringPixel(image, 225)));
        QCOMPARE(ringPixel(image, 45), QColor(Qt::black));
        // No text either.
        QCOMPARE(image.copy(50, 50, 100, 100), [] {
            // Size and format must match the copied square, as QImage equality compares both.
            QImage blank(100, 100, QImage::Format_ARGB32);
            blank.fill(Qt::black);
            return blank;
        }());
    }

    // The text is compared between renders rather than sampled glyph by glyph.
    void textTruncatesTowardZero_data()
    {
        // Dropping the hundredths differs from rounding, which would turn 4999 into 50, and from
        // flooring, which would turn -150 into -2.
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("sameAs");
        QTest::addColumn<int>("differentFrom");

        QTest::newRow("4999 reads 49") << 4999 << 4900 << 5000;
        QTest::newRow("-150 reads -1") << -150 << -100 << -200;
        QTest::newRow("15000 reads 150") << 15000 << 15099 << 10000;
    }

    void textTruncatesTowardZero()
    {
        QFETCH(int, shown);
        QFETCH(int, sameAs);
        QFETCH(int, differentFrom);

        const auto centre = [](int value) {
            PyCircularProgress ring;
            ring.setShownValue(value);
            // The square's corners are about 71 pixels from the centre, inside the ring's radius
            // of 95. The arcs for 4999 and 4900 may thus differ without affecting the comparison.
            return render(ring).copy(50, 50, 100, 100);
        };
        const QImage text = centre(shown);
        QCOMPARE(text, centre(sameAs));
        QVERIFY(text != centre(differentFrom));
    }

    void shadowOnlyWhenAsked()
    {
        PyCircularProgress ring;
        ring.add_shadow(false);
        QVERIFY(!ring.graphicsEffect());
        ring.add_shadow(true);
        QVERIFY(ring.shadow);
        // The widget owns the effect once it is installed, so the shadow pointer is just a second
        // way to reach it.
        QCOMPARE(ring.graphicsEffect(), ring.shadow);
        QCOMPARE(ring.shadow->blurRadius(), 15.0);
        QCOMPARE(ring.shadow->offset(), QPointF(5, 5));
        QCOMPARE(ring.shadow->color(), QColor(255, 255, 255, 150));
    }
};

QTEST_MAIN(TestPyCircularProgress)
#include "test_py_circular_progress.moc"
