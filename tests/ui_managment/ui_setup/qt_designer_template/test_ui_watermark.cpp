/*
 * Checks a generated Qt form by building it on a plain QWidget and comparing the result with
 * expected values: names, texts, pictures, layout order, limits and on-screen geometry. Tests that
 * use the form build a fresh one, so no widget state carries over between them. Most read the
 * widgets straight after setupUi; the centring test must also show the window, and the icon test
 * loads images directly without the form. Functions ending in _data supply rows, and Qt Test runs
 * the function of the same base name once per row.
 */
#include "resources_init.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_watermark.h"

#include <QtGui/QImage>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The host owns the widgets that setupUi creates, while ui holds plain pointers to them, so those
// pointers are valid only as long as the host lives. The host is initialised before the
// constructor body runs, so setupUi receives a live widget.
struct BuiltForm
{
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    Ui_Form ui;
    BuiltForm() { ui.setupUi(host.get()); }
};

} // namespace

class TestUiWatermark : public QObject
{
    Q_OBJECT

private slots:
    void host_name_data();
    void host_name();
    void host_settings();
    void layout_order_and_alignment();
    void texts_data();
    void texts();
    void ok_is_cyrillic();
    void pictures_survive_empty_texts_data();
    void pictures_survive_empty_texts();
    void slider_and_button();
    void bottom_row_stays_centred();
    void drawn_glyphs_data();
    void drawn_glyphs();
};

void TestUiWatermark::host_name_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    // A null QString leaves the object name empty, which is the case where setupUi must supply
    // "Form" itself.
    QTest::newRow("unnamed host") << QString() << QStringLiteral("Form");
    QTest::newRow("named host keeps its name") << QStringLiteral("Editor") << QStringLiteral("Editor");
}

void TestUiWatermark::host_name()
{
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QWidget host;
    // The name has to be set before setupUi runs, so this test cannot use BuiltForm, which calls
    // setupUi in its constructor.
    host.setObjectName(given);
    Ui_Form ui;
    ui.setupUi(&host);
    QCOMPARE(host.objectName(), expected);
}

void TestUiWatermark::host_settings()
{
    BuiltForm form;
    QCOMPARE(form.host->size(), QSize(748, 557));
    QCOMPARE(form.host->locale(), QLocale(QLocale::Russian, QLocale::Ukraine));
    QCOMPARE(form.host->windowTitle(), QStringLiteral("Form"));
    // The #Form selector matches by object name, so this rule depends on the default name that an
    // unnamed host receives.
    QCOMPARE(form.host->styleSheet(),
             QStringLiteral("#Form{\n\tborder-radius: 15px;\n\tbackground-color: rgb(18, 18, 18)\n}"));
    QCOMPARE(form.host->layout(), form.ui.verticalLayout_2);
}

void TestUiWatermark::layout_order_and_alignment()
{
    BuiltForm form;
    const Ui_Form &ui = form.ui;
    QVBoxLayout *column = ui.verticalLayout_2;
    QCOMPARE(column->count(), 3);
    QCOMPARE(column->itemAt(0)->widget(), ui.pictureLabel);
    QCOMPARE(column->itemAt(1)->widget(), ui.textInstructionsLabel);
    QCOMPARE(column->itemAt(2)->layout(), ui.horizontalLayout);

    QHBoxLayout *row = ui.horizontalLayout;
    const QList<QWidget *> widgets{ui.LMCIco,          ui.LMCDescriptionLabel, ui.RMCIco,
                                   ui.RMCDescriptionLabel, ui.smallBrushLabel, ui.brushSizeSlider,
                                   ui.bigBrushLabel,   ui.addCoordinatesButton};
    // Eight widgets plus one spacer at each end give ten items. Widget i therefore sits at index i
    // + 1: the first at 1, the last at 8, and the closing spacer at 9.
    QCOMPARE(row->count(), widgets.size() + 2);
    QCOMPARE(row->itemAt(0)->spacerItem(), ui.horizontalSpacer);
    QCOMPARE(row->itemAt(row->count() - 1)->spacerItem(), ui.horizontalSpacer_2);
    for (int i = 0; i < widgets.size(); ++i) {
        QCOMPARE(row->itemAt(i + 1)->widget(), widgets[i]);
        QCOMPARE(row->itemAt(i + 1)->alignment(), Qt::AlignHCenter);
        // With zero stretch on the widgets, spare width goes to the expanding spacers on both
        // sides.
        QCOMPARE(row->stretch(i + 1), 0);
        QCOMPARE(widgets[i]->parentWidget(), form.host.get());
    }
    for (int i = 0; i < 2; ++i)
        QCOMPARE(column->itemAt(i)->alignment(), Qt::AlignHCenter);
    QCOMPARE(row->contentsMargins(), QMargins(0, 0, 0, 0));
    for (QSpacerItem *spacer : {ui.horizontalSpacer, ui.horizontalSpacer_2}) {
        QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
    QCOMPARE(ui.pictureLabel->sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    QVERIFY(ui.pictureLabel->pixmap().isNull());
}

void TestUiWatermark::texts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("text");
    // Object names can be plain literals here because Qt Test stores a const char* as a QString.
    QTest::newRow("instruction")
        << "textInstructionsLabel"
        << QStringLiteral("<html><head/><body><p><span style=\" font-weight:700;\">Пожалуйста закрасьте область "
                          "где можно ставить водяные знаки и нажмите &quot;ОК&quot;</span></p></body></html>");
    QTest::newRow("left button") << "LMCDescriptionLabel" << QStringLiteral("Выделить область для водяного знака");
    QTest::newRow("right button") << "RMCDescriptionLabel" << QStringLiteral("Отменить последнее выделение");
    QTest::newRow("confirm") << "addCoordinatesButton" << QStringLiteral("ОК");
    QTest::newRow("placeholder") << "pictureLabel" << QString();
}

void TestUiWatermark::texts()
{
    QFETCH(QString, object);
    QFETCH(QString, text);
    BuiltForm form;
    // Looking up a QObject and reading its "text" property lets labels and the button share one
    // path. QVERIFY returns from the test if the name is not found, so the pointer is not
    // dereferenced when null.
    QObject *widget = form.host->findChild<QObject *>(object);
    QVERIFY(widget);
    QCOMPARE(widget->property("text").toString(), text);
}

void TestUiWatermark::ok_is_cyrillic()
{
    BuiltForm form;
    const QString ok = form.ui.addCoordinatesButton->text();
    // The escapes are Cyrillic letters that look the same as Latin "OK", so a swapped alphabet
    // would be invisible in a plain literal. The instruction must quote the same two characters as
    // the button.
    QCOMPARE(ok, QString::fromUtf16(u"\u041E\u041A"));
    QVERIFY(form.ui.textInstructionsLabel->text().contains(ok));
}

void TestUiWatermark::pictures_survive_empty_texts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QSize>("max_size");
    QTest::newRow("left mouse") << "LMCIco" << QSize(20, 20);
    QTest::newRow("right mouse") << "RMCIco" << QSize(20, 20);
    QTest::newRow("small circle") << "smallBrushLabel" << QSize(10, 10);
    QTest::newRow("big circle") << "bigBrushLabel" << QSize(20, 20);
}

void TestUiWatermark::pictures_survive_empty_texts()
{
    QFETCH(QString, object);
    QFETCH(QSize, max_size);
    BuiltForm form;
    auto *label = form.host->findChild<QLabel *>(object);
    QVERIFY(label);
    QVERIFY(label->text().isEmpty());
    // Setting text on a QLabel discards its pixmap, even if the text is empty, so a picture set
    // too early in setupUi would be lost and this size would not match.
    QCOMPARE(label->pixmap().size(), QSize(800, 800));
    // Scaling is what fits the 800 pixel picture into the label: at most 20 pixels wide is a 40 to
    // 1 reduction. Without it only a cropped part would show.
    QVERIFY(label->hasScaledContents());
    QCOMPARE(label->maximumSize(), max_size);
}

void TestUiWatermark::slider_and_button()
{
    BuiltForm form;
    QSlider *slider = form.ui.brushSizeSlider;
    QCOMPARE(slider->orientation(), Qt::Horizontal);
    QCOMPARE(slider->tickPosition(), QSlider::NoTicks);
    QCOMPARE(slider->minimum(), 10);
    QCOMPARE(slider->maximum(), 99);
    QCOMPARE(slider->value(), 50);
    QCOMPARE(slider->singleStep(), 1);
    QCOMPARE(slider->pageStep(), 10);
    QVERIFY(slider->styleSheet().startsWith(QStringLiteral("QSlider::groove:horizontal")));

    QPushButton *button = form.ui.addCoordinatesButton;
    QCOMPARE(button->minimumSize(), QSize(100, 25));
    QCOMPARE(button->sizePolicy(), QSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed));
    QVERIFY(button->styleSheet().contains(QStringLiteral("QPushButton::hover")));
    QCOMPARE(form.ui.LMCDescriptionLabel->styleSheet(), QStringLiteral("#LMCDescriptionLabel{\ncolor:#f3f3f3\n}"));
}

void TestUiWatermark::bottom_row_stays_centred()
{
    BuiltForm form;
    // The extra width gives the spacers room to grow, and showing the window makes the layouts
    // assign real geometry before it is read.
    form.host->resize(1400, 557);
    form.host->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.host.get()));
    const Ui_Form &ui = form.ui;
    const QRect left = ui.horizontalSpacer->geometry();
    const QRect right = ui.horizontalSpacer_2->geometry();
    QVERIFY(left.width() > 100);
    // An odd number of spare pixels cannot be halved, for example 401 splits into 200 and 201, so
    // a difference of one is accepted.
    QVERIFY(qAbs(left.width() - right.width()) <= 1);
    // A horizontally aligned item keeps its hinted width instead of filling its cell.
    QCOMPARE(ui.brushSizeSlider->width(), ui.brushSizeSlider->sizeHint().width());
    QVERIFY(ui.addCoordinatesButton->width() >= 100);
    QVERIFY(ui.addCoordinatesButton->height() >= 25);
    const QRect instruction = ui.textInstructionsLabel->geometry();
    // QRect::center rounds to whole pixels, hence the tolerance around the host's middle, x = 700
    // at a width of 1400.
    QVERIFY(qAbs(instruction.center().x() - form.host->width() / 2) <= 1);
}

void TestUiWatermark::drawn_glyphs_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QPoint>("filled");     // in 800 x 800 pixels
    QTest::addColumn<QPoint>("transparent");
    // The two mouse rows swap the same points, each 70 pixels from the middle line x = 400, so
    // exchanged or mirrored icons fail both.
    QTest::newRow("left button filled") << ":/resources/svg_icons/mouse-left-button.svg" << QPoint(330, 330)
                                        << QPoint(470, 330);
    QTest::newRow("right button filled") << ":/resources/svg_icons/right-click-of-the-mouse.svg"
                                         << QPoint(470, 330) << QPoint(330, 330);
    QTest::newRow("circle is a ring") << ":/resources/svg_icons/circle.svg" << QPoint(400, 100) << QPoint(400, 400);
}

void TestUiWatermark::drawn_glyphs()
{
    QFETCH(QString, resource);
    QFETCH(QPoint, filled);
    QFETCH(QPoint, transparent);
    // A ":/" path resolves only for registered resources, so this call precedes the load.
    glimmerane_init_resources();
    const QImage image(resource);
    // A failed load gives a null image of size 0 x 0 and stops the test here, before any pixel is
    // read.
    QCOMPARE(image.size(), QSize(800, 800));
    QCOMPARE(image.pixelColor(filled), QColor(0xf3, 0xf3, 0xf3));
    QCOMPARE(image.pixelColor(transparent).alpha(), 0);
    QCOMPARE(image.pixelColor(5, 795).alpha(), 0);
}

// Creates the QApplication that widgets need, then runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestUiWatermark)
#include "test_ui_watermark.moc"
