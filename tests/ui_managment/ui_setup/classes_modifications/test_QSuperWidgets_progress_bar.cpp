#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"

#include <QtCore/QMetaProperty>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace {

// Rows well above and below the centred text, where the rounded corners no longer cut in.
constexpr int bar_height = 103;
constexpr int sample_row = 20;

// The count of fill pixels on the sample row, or -1 when a pixel is neither fill nor background.
int filledPixels(CustomProgressBar &bar)
{
    QImage image(bar.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    int blue = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, sample_row);
        if (c.blue() > 200 && c.red() < 100)
            ++blue;
        else if (c != QColor(26, 26, 26) && x < image.width() - 3)
            return -1; // neither fill nor background
    }
    return blue;
}

} // namespace

class TestCustomProgressBar : public QObject
{
    Q_OBJECT

private slots:
    void newBar()
    {
        CustomProgressBar bar;
        QCOMPARE(bar.minimumSize(), QSize(100, 30));
        QCOMPARE(bar.progress_value(), 0);

        const QMetaObject *meta = bar.metaObject();
        const QMetaProperty property = meta->property(meta->indexOfProperty("progress_value"));
        QVERIFY(property.isValid() && property.isWritable());
        QCOMPARE(property.typeId(), QMetaType::Int);

        QCOMPARE(bar.animation->parent(), &bar);
        QCOMPARE(bar.animation->targetObject(), &bar);
        QCOMPARE(bar.animation->propertyName(), QByteArray("progress_value"));
        QCOMPARE(bar.animation->duration(), 500);
        QCOMPARE(bar.animation->easingCurve().type(), QEasingCurve::InOutQuad);
    }

    void setValueAnimatesWithEasing()
    {
        CustomProgressBar bar;
        bar.set_value(80);
        bar.animation->setCurrentTime(125);
        QCOMPARE(bar.progress_value(), 10); // InOutQuad: a quarter of the time is an eighth of the way
        bar.animation->setCurrentTime(250);
        QCOMPARE(bar.progress_value(), 40);

        // Cut short: the next animation starts where the bar stands and runs its full length.
        bar.set_value(20);
        QCOMPARE(bar.animation->startValue().toInt(), 40);
        QCOMPARE(bar.animation->endValue().toInt(), 20);
        bar.animation->setCurrentTime(250);
        QCOMPARE(bar.progress_value(), 30);
        bar.animation->setCurrentTime(500);
        QCOMPARE(bar.progress_value(), 20);
        QCOMPARE(bar.animation->state(), QAbstractAnimation::Stopped);
    }

    void fillWidthIsTruncatedShare_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("filled");

        QTest::newRow("empty") << 203 << 0 << 0;
        QTest::newRow("half of 200") << 203 << 50 << 100;
        QTest::newRow("49.5 truncated") << 153 << 33 << 49;
        QTest::newRow("full") << 203 << 100 << 200;
        QTest::newRow("beyond full is cut at the edge") << 203 << 150 << 203;
    }

    void fillWidthIsTruncatedShare()
    {
        QFETCH(int, width);
        QFETCH(int, value);
        QFETCH(int, filled);

        CustomProgressBar bar;
        bar.resize(width, bar_height);
        bar.setProgressValue(value);
        QCOMPARE(filledPixels(bar), filled);
    }

    void animationEndsOnTheTargetWidth()
    {
        CustomProgressBar bar;
        bar.resize(203, bar_height);
        bar.set_value(50);
        bar.animation->setCurrentTime(500);
        QCOMPARE(bar.progress_value(), 50);
        QCOMPARE(filledPixels(bar), 100);
    }
};

QTEST_MAIN(TestCustomProgressBar)
#include "test_QSuperWidgets_progress_bar.moc"
