/*
 * Checks how a range slider's style record turns its own values, system defaults and style sheet
 * rules into the fill, outline, thickness and offset of the bar. The first tests query a bare
 * RangeSliderStyle with hand-made style options, and the next ones feed texts to its colour
 * parsing. The later tests put sheets on the application, a parent or the slider itself and then
 * read the slider's _style. Rules that were read stay in that record after their sheet is gone, so
 * these tests build a new slider for each row. Tests with a _data partner run once per row of its
 * table.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_range_style.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_sliders.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOptionSlider>

namespace {

// Builds the input for the record's queries without a widget. The colour group travels as the
// palette's current group, not through the option's state flags, which keep their default.
QStyleOptionSlider option(Qt::Orientation orientation = Qt::Horizontal, QSlider::TickPosition ticks = QSlider::NoTicks,
                          QPalette::ColorGroup group = QPalette::Active)
{
    QStyleOptionSlider opt;
    opt.orientation = orientation;
    opt.tickPosition = ticks;
    opt.palette.setCurrentColorGroup(group);
    return opt;
}

// Restores the application's style sheet however a test ends.
struct AppSheet
{
    // The application outlives each test row, so a sheet left on it would reach the sliders of
    // later rows. QCOMPARE returns from the function on failure, which would skip a reset written
    // as the last statement but not this destructor.
    explicit AppSheet(const QString &sheet) { qApp->setStyleSheet(sheet); }
    ~AppSheet() { qApp->setStyleSheet(QString()); }
};

// Opens the bar's rectangle, which the slider paints from its style record.
class BarProbe : public QRangeSlider
{
public:
    using QRangeSlider::QRangeSlider;
    // The style option is built anew on each call, so the rectangle follows the size and the sheet
    // the slider has at that moment.
    QRectF bar() const
    {
        QStyleOptionSlider opt = _styleOption();
        return _barRect(opt);
    }
};

// Own and OwnMonterey put the sheet on the slider itself. ParentBeforeSlider puts it on the parent
// first, so the slider is created under a sheet that is already there.
enum class SheetPlace { Own, ParentBeforeSlider, OwnMonterey };

} // namespace

// Lets a test table column hold the enum. The macro specialises a Qt template, so it must stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(SheetPlace)

class TestRangeStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the other tests. A fixed widget style keeps the results from depending on
    // the native style of the platform.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // Rows for an untouched record. A horizontal bar is shifted by -2 and a vertical one not at
    // all, while ticks on either side lower the fill's alpha to 0.2.
    void unsetRecordUsesTheSystemStyle_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<QSlider::TickPosition>("ticks");
        QTest::addColumn<QPalette::ColorGroup>("group");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<double>("offset");
        QTest::newRow("active") << Qt::Horizontal << QSlider::NoTicks << QPalette::Active << QColor("#0A81FE") << -2.0;
        QTest::newRow("ticks below") << Qt::Horizontal << QSlider::TicksBelow << QPalette::Active
                                     << QColor::fromRgbF(0x0A / 255.f, 0x81 / 255.f, 0xFE / 255.f, 0.2f) << -2.0;
        QTest::newRow("ticks above") << Qt::Horizontal << QSlider::TicksAbove << QPalette::Active
                                     << QColor::fromRgbF(0x0A / 255.f, 0x81 / 255.f, 0xFE / 255.f, 0.2f) << -2.0;
        // The fill follows the palette's current group: blue when active, a grey when inactive and
        // a lighter grey when disabled.
        QTest::newRow("inactive") << Qt::Horizontal << QSlider::NoTicks << QPalette::Inactive << QColor("#D5D5D5")
                                  << -2.0;
        QTest::newRow("disabled") << Qt::Horizontal << QSlider::NoTicks << QPalette::Disabled << QColor("#E6E6E6")
                                  << -2.0;
        QTest::newRow("vertical") << Qt::Vertical << QSlider::NoTicks << QPalette::Active << QColor("#0A81FE") << 0.0;
    }

    void unsetRecordUsesTheSystemStyle()
    {
        // QFETCH looks the column up by the variable's name, and its type must match the one given
        // to addColumn, or the test aborts at run time.
        QFETCH(Qt::Orientation, orientation);
        QFETCH(QSlider::TickPosition, ticks);
        QFETCH(QPalette::ColorGroup, group);
        QFETCH(QColor, fill);
        const RangeSliderStyle style;
        const QStyleOptionSlider opt = option(orientation, ticks, group);
        const QBrush brush = style.brush(opt);
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QCOMPARE(brush.color(), fill);
        // With no pen set there is no outline at all, not an outline in a default colour.
        QCOMPARE(style.pen(opt).style(), Qt::NoPen);
        QCOMPARE(style.thickness(opt), 4.0);
        QTEST(style.offset(opt), "offset");
    }

    // A stored 0 is treated like a missing value, so the defaults -2, 4 and 0.2 come back. A
    // caller therefore can't ask for a zero offset, a zero thickness or a fully transparent tick
    // bar through these fields.
    void zeroCountsAsUnset()
    {
        RangeSliderStyle style;
        style.h_offset = 0;
        style.tick_bar_alpha = 0;
        style.horizontal_thickness = 0;
        const QStyleOptionSlider opt = option(Qt::Horizontal, QSlider::TicksBelow);
        QCOMPARE(style.offset(opt), -2.0);
        QCOMPARE(style.thickness(opt), 4.0);
        QCOMPARE(style.brush(opt).color().alphaF(), 0.2f);
    }

    void ownValuesWin()
    {
        RangeSliderStyle style;
        // The colour fields take a QColor as well as a text, as this line and the next show.
        style.brush_active = QColor(Qt::red);
        style.pen_active = QStringLiteral("green");
        style.h_offset = 3;
        style.tick_offset = 1.5;
        style.horizontal_thickness = 7;
        QCOMPARE(style.brush(option()).color(), QColor(Qt::red));
        QCOMPARE(style.pen(option()).color(), QColor("green"));
        // Only the colour of the outline was given, and its width comes out as 1.
        QCOMPARE(style.pen(option()).widthF(), 1.0);
        QCOMPARE(style.offset(option()), 3.0);
        // The tick offset is added for ticks above and subtracted for ticks below: 3 + 1.5 = 4.5
        // and 3 - 1.5 = 1.5. With ticks on both sides it is left out, so 3 remains.
        QCOMPARE(style.offset(option(Qt::Horizontal, QSlider::TicksAbove)), 4.5);
        QCOMPARE(style.offset(option(Qt::Horizontal, QSlider::TicksBelow)), 1.5);
        QCOMPARE(style.offset(option(Qt::Horizontal, QSlider::TicksBothSides)), 3.0);
        QCOMPARE(style.thickness(option()), 7.0);
        // Other colour groups keep the defaults.
        QCOMPARE(style.brush(option(Qt::Horizontal, QSlider::NoTicks, QPalette::Inactive)).color(), QColor("#D5D5D5"));
    }

    // Once has_stylesheet is set, a missing fill means no brush, so that the sheet's own painting
    // can show, and the default shift of -2 becomes 0.
    void styleSheetChangesTheFallbacks()
    {
        RangeSliderStyle style;
        style.has_stylesheet = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(style.brush(option(Qt::Horizontal, QSlider::NoTicks, group)).style(), Qt::NoBrush);
        QCOMPARE(style.offset(option()), 0.0);

        // Under a sheet, the inactive fill also serves the active and disabled groups while these
        // have no fill of their own. Without a sheet each group keeps its own default, as the last
        // check of ownValuesWin shows.
        style.brush_inactive = QStringLiteral("#123456");
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(style.brush(option(Qt::Horizontal, QSlider::NoTicks, group)).color(), QColor("#123456"));

        // A fill that is assigned but empty doesn't count as missing. It goes through the parser,
        // finds no colour and ends at the default of the option's own group, even though
        // has_stylesheet is set.
        RangeSliderStyle empties;
        empties.has_stylesheet = true;
        empties.brush_active = empties.brush_inactive = empties.brush_disabled = QString();
        QCOMPARE(empties.brush(option()).color(), QColor("#0A81FE"));
        QCOMPARE(empties.brush(option(Qt::Horizontal, QSlider::NoTicks, QPalette::Disabled)).color(),
                 QColor("#E6E6E6"));
    }

    // Rows of fill texts with the colour each must give. Where the parser finds nothing it can
    // read, the active default is expected, because the text is stored in brush_active.
    void fillTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSlider::TickPosition>("ticks");
        QTest::addColumn<QColor>("expected");
        const QColor fallback("#0A81FE");
        QTest::newRow("name") << "white" << QSlider::NoTicks << QColor(Qt::white);
        QTest::newRow("rgba") << "rgba(10, 20, 30, 40)" << QSlider::NoTicks << QColor(10, 20, 30, 40);
        QTest::newRow("rgb") << "rgb(10,20,30)" << QSlider::NoTicks << QColor(10, 20, 30, 255);
        // The text's alpha of 40 is replaced by the tick alpha of 0.2, not multiplied with it.
        QTest::newRow("rgba, tick alpha wins") << "rgba(10, 20, 30, 40)" << QSlider::TicksBelow
                                               << QColor::fromRgbF(10 / 255.f, 20 / 255.f, 30 / 255.f, 0.2f);
        QTest::newRow("blank after the parenthesis") << "rgba( 10, 20, 30)" << QSlider::NoTicks << fallback;
        // Alpha is read as a whole number from the same scale as the colours, so 0.5 makes the
        // entire text unreadable and not just its alpha.
        QTest::newRow("fractional alpha") << "rgba(10, 20, 30, 0.5)" << QSlider::NoTicks << fallback;
        QTest::newRow("nothing readable") << "not a colour" << QSlider::NoTicks << fallback;
        // Any Unicode white space separates the numbers; only ASCII digits are numbers.
        QTest::newRow("tab") << "rgb(10,\t20,\t30)" << QSlider::NoTicks << QColor(10, 20, 30);
        QTest::newRow("no-break space") << "rgb(10,\u00A020,\u00A030)" << QSlider::NoTicks << QColor(10, 20, 30);
        QTest::newRow("em, ideographic and narrow spaces") << "rgba(10,\u200320,\u300030,\u202F40)"
                                                          << QSlider::NoTicks << QColor(10, 20, 30, 40);
        QTest::newRow("line separator") << "rgb(10,\u202820, 30)" << QSlider::NoTicks << QColor(10, 20, 30);
        // The two escapes are the Arabic-Indic digits for 10. Unicode counts them as digits, so a
        // digit test that isn't limited to ASCII would let them through.
        QTest::newRow("digits of another script") << "rgb(\u0661\u0660, 20, 30)" << QSlider::NoTicks << fallback;
    }

    void fillTexts()
    {
        QFETCH(QString, text);
        QFETCH(QSlider::TickPosition, ticks);
        RangeSliderStyle style;
        style.brush_active = text;
        const QBrush brush = style.brush(option(Qt::Horizontal, ticks));
        // Even an unreadable text gives a solid brush, since the fallback colour takes its place.
        QCOMPARE(brush.style(), Qt::SolidPattern);
        QTEST(brush.color(), "expected");
    }

    // The points are listed in the order the test reads them back: start and end for a linear
    // gradient; centre, radius and focal point for a radial one. NoGradient marks a text that must
    // be refused.
    void gradientTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QGradient::Type>("type");
        QTest::addColumn<QList<double>>("points");
        const QString stops = QStringLiteral("stop:0 #FF0000, stop:1 #0000FF)");
        QTest::newRow("linear") << "qlineargradient(x1:0, y1:0, x2:1, y2:0, " + stops << QGradient::LinearGradient
                                << QList<double>{0, 0, 1, 0};
        // A coordinate may start with the point, so .5 is read as 0.5, and the blanks after the
        // commas between coordinates are optional.
        QTest::newRow("linear, fractions and no blanks")
            << "qlineargradient(x1:.5,y1:0.25,x2:1,y2:0,stop:0 #FF0000, stop:1 #0000FF)" << QGradient::LinearGradient
            << QList<double>{0.5, 0.25, 1, 0};
        // Only the first and the last stop survive. The green at 0.5 is lost, and the test
        // compares this row with the same two stops as the others.
        QTest::newRow("linear, middle stop dropped")
            << "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF0000, stop:0.5 #00FF00, stop:1 #0000FF)"
            << QGradient::LinearGradient << QList<double>{0, 0, 1, 0};
        QTest::newRow("radial") << "qradialgradient(cx:0.5, cy:0.5, radius:0.4, fx:0.3, fy:0.2, " + stops
                                << QGradient::RadialGradient << QList<double>{0.5, 0.5, 0.4, 0.3, 0.2};
        QTest::newRow("linear, no-break spaces")
            << "qlineargradient(x1:\u00A00,\u00A0y1:0, x2:1, y2:0, stop:0\u00A0#FF0000,\u00A0stop:1\u00A0#0000FF)"
            << QGradient::LinearGradient << QList<double>{0, 0, 1, 0};
        // The coordinates must follow the opening parenthesis directly. A spread setting ahead of
        // them makes the text no gradient, as does a minus sign in the next row.
        QTest::newRow("spread first") << "qlineargradient(spread:pad, x1:0, y1:0, x2:1, y2:0, " + stops
                                      << QGradient::NoGradient << QList<double>{};
        QTest::newRow("negative coordinate") << "qlineargradient(x1:-1, y1:0, x2:1, y2:0, " + stops
                                             << QGradient::NoGradient << QList<double>{};
        // A line feed between the stops breaks the match, although a no-break space in the same
        // place is accepted two groups above.
        QTest::newRow("line feed between the stops")
            << "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #FF0000,\nstop:1 #0000FF)" << QGradient::NoGradient
            << QList<double>{};
    }

    void gradientTexts()
    {
        QFETCH(QString, text);
        QFETCH(QGradient::Type, type);
        QFETCH(QList<double>, points);
        // The second argument names the field whose default replaces an unreadable text. The
        // inactive one is passed here, so a refused gradient must come back as #D5D5D5.
        const ParsedColor parsed = parse_color(text, &RangeSliderStyle::brush_inactive);
        if (type == QGradient::NoGradient) {
            QCOMPARE(std::get<QColor>(parsed), QColor("#D5D5D5"));
            return;
        }
        // Points into parsed, which lives until the function ends, so the stops of both gradient
        // types can be compared once below.
        const QGradient *gradient = nullptr;
        if (type == QGradient::LinearGradient) {
            // std::get throws if the variant holds another type, so this line also checks that the
            // text became a linear gradient.
            const auto &linear = std::get<QLinearGradient>(parsed);
            // The extra parentheses are needed because the preprocessor would otherwise split the
            // macro's arguments at the commas inside the braces.
            QCOMPARE((QList<double>{linear.start().x(), linear.start().y(), linear.finalStop().x(),
                                    linear.finalStop().y()}),
                     points);
            gradient = &linear;
        } else {
            const auto &radial = std::get<QRadialGradient>(parsed);
            QCOMPARE((QList<double>{radial.center().x(), radial.center().y(), radial.radius(), radial.focalPoint().x(),
                                    radial.focalPoint().y()}),
                     points);
            gradient = &radial;
        }
        const QGradientStops expected{{0.0, QColor("#FF0000")}, {1.0, QColor("#0000FF")}};
        QCOMPARE(gradient->stops(), expected);

        // A fill text reaches the bar as the gradient itself.
        RangeSliderStyle style;
        style.brush_active = text;
        // QBrush::gradient() returns null for a brush without a gradient. Refused texts have
        // already returned above, so only texts that parsed as gradients get here.
        QCOMPARE(style.brush(option()).gradient()->type(), type);
    }

    void rgbaStopsAreNotAGradient()
    {
        // The rgb() rule comes first and finds the first stop's colour anywhere in the text.
        const ParsedColor parsed = parse_color(
            QStringLiteral(
                "qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 rgba(255, 0, 0, 255), stop:1 rgba(0, 0, 255, 255))"),
            &RangeSliderStyle::brush_active);
        // The result is plain opaque red. The coordinates and the blue second stop have no effect,
        // so gradients need their stops in a form such as #FF0000.
        QCOMPARE(std::get<QColor>(parsed), QColor(255, 0, 0, 255));
    }

    // Outline texts don't pass through the parser used for fills. The form rgb(1,2,3) works as a
    // fill but gives an invalid colour here, while #102030 is understood by both. The tick alpha
    // of 0.2 applies to outlines too.
    void outlinesAreReadByQColorAlone()
    {
        RangeSliderStyle style;
        style.pen_active = QStringLiteral("rgb(1,2,3)");
        QVERIFY(!style.pen(option()).color().isValid());
        style.pen_active = QStringLiteral("#102030");
        QCOMPARE(style.pen(option()).color(), QColor("#102030"));
        QCOMPARE(style.pen(option(Qt::Horizontal, QSlider::TicksAbove)).color().alphaF(), 0.2f);
    }

    // Each row gives the three sheets and the thickness expected for both orientations, where 4 is
    // the default. hasSheet tells whether a rule was found and stored.
    void grooveRulesSetTheThickness_data()
    {
        QTest::addColumn<QString>("appSheet");
        QTest::addColumn<QString>("parentSheet");
        QTest::addColumn<QString>("ownSheet");
        QTest::addColumn<double>("horizontal");
        QTest::addColumn<double>("vertical");
        QTest::addColumn<bool>("hasSheet");
        const QString six = QStringLiteral("QSlider::groove:horizontal { height: 6px; }");
        const QString eight = QStringLiteral("QSlider::groove:horizontal { height: 8px; }");
        QTest::newRow("own rule") << "" << "" << six << 6.0 << 4.0 << true;
        // The outer sheet wins: the application's 6 beats the slider's 8, and in the next row the
        // parent's 8 beats the slider's 6. Qt's own cascade works the other way round and prefers
        // the widget's sheet.
        QTest::newRow("application before own") << six << "" << eight << 6.0 << 4.0 << true;
        QTest::newRow("ancestor before own") << "" << eight << six << 8.0 << 4.0 << true;
        QTest::newRow("first declaring line") << "" << ""
                                              << "QSlider::groove:horizontal {\n  height: 4px;\n  min-height: 9px;\n}"
                                              << 4.0 << 4.0 << true;
        // Names are matched as parts of longer words, so QRangeSlider counts as QSlider and
        // min-height as height.
        QTest::newRow("a longer word") << "" << "" << "QRangeSlider::groove:horizontal { min-height: 9px; }" << 9.0
                                       << 4.0 << true;
        // Reading stops at the decimal point, so 2.5px gives 2 and is not rounded.
        QTest::newRow("digits before the point") << "" << "" << "QSlider::groove:horizontal { height: 2.5px; }"
                                                 << 2.0 << 4.0 << true;
        // A horizontal groove is measured by its height and a vertical one by its width. The
        // shared width of 3px therefore sets only the vertical thickness, and the horizontal one
        // stays at 4.
        QTest::newRow("selector list") << "" << "" << "QSlider::groove:horizontal, QSlider::groove:vertical { width: 3px }"
                                       << 4.0 << 3.0 << true;
        QTest::newRow("pseudo-state does not match") << "" << "" << "QSlider::groove:horizontal:hover { height: 6px; }"
                                                     << 4.0 << 4.0 << false;
        // The rule is found, so has_stylesheet becomes true, but the stored 0 counts as unset and
        // the thickness falls back to 4. With auto in the next row nothing is stored and the flag
        // stays false.
        QTest::newRow("zero is stored, then unset") << "" << "" << "QSlider::groove:horizontal { height: 0px; }"
                                                    << 4.0 << 4.0 << true;
        QTest::newRow("no digits") << "" << "" << "QSlider::groove:horizontal { height: auto; }" << 4.0 << 4.0
                                   << false;
    }

    void grooveRulesSetTheThickness()
    {
        QFETCH(QString, appSheet);
        QFETCH(QString, parentSheet);
        QFETCH(QString, ownSheet);
        QFETCH(double, horizontal);
        QFETCH(double, vertical);
        QFETCH(bool, hasSheet);
        // Sheets change on polished widgets, as on a shown window.
        QWidget parent;
        // A new slider for each row is needed because stored thicknesses outlast the sheet they
        // came from. The parent owns it and deletes it.
        auto *slider = new QRangeSlider(Qt::Horizontal, &parent);
        parent.ensurePolished();
        const AppSheet app(appSheet);
        parent.setStyleSheet(parentSheet);
        slider->setStyleSheet(ownSheet);
        // The record holds a thickness for each orientation, and the option picks one, so a
        // horizontal slider can be asked for both.
        QCOMPARE(slider->_style.thickness(option(Qt::Horizontal)), horizontal);
        QCOMPARE(slider->_style.thickness(option(Qt::Vertical)), vertical);
        QCOMPARE(slider->_style.has_stylesheet, hasSheet);
        QVERIFY(!slider->_style._macpatch);
    }

    // The thickness here is the height of the bar's rectangle, not just the stored number. The
    // patch row expects the default of 4 with has_stylesheet false, although the patch has groove
    // rules of its own.
    void sheetsGivenBeforeTheFirstShowAreRead_data()
    {
        QTest::addColumn<SheetPlace>("place");
        QTest::addColumn<double>("thickness");
        QTest::addColumn<bool>("hasSheet");
        QTest::addColumn<bool>("macpatch");
        QTest::newRow("own sheet") << SheetPlace::Own << 10.0 << true << false;
        QTest::newRow("parent's sheet, set before the slider exists") << SheetPlace::ParentBeforeSlider << 7.0 << true
                                                                      << false;
        QTest::newRow("own macOS patch sheet") << SheetPlace::OwnMonterey << 4.0 << false << true;
    }

    void sheetsGivenBeforeTheFirstShowAreRead()
    {
        QFETCH(SheetPlace, place);
        QFETCH(double, thickness);
        QFETCH(bool, hasSheet);
        QFETCH(bool, macpatch);
        // Nothing here has been shown or polished yet when its sheet is set.
        QWidget window;
        if (place == SheetPlace::ParentBeforeSlider)
            window.setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 7px }"));
        auto *slider = new BarProbe(Qt::Horizontal, &window);
        if (place == SheetPlace::Own)
            slider->setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 10px }"));
        else if (place == SheetPlace::OwnMonterey)
            slider->setStyleSheet(MONTEREY_SLIDER_STYLES_FIX);
        // There is no layout, so the slider gets its place by hand. It must exist before show(),
        // which shows existing children along with the window and polishes them.
        slider->setGeometry(10, 10, 300, 40);
        window.resize(320, 60);
        window.show();
        // Showing is asynchronous on some platforms. The wait gives false on a timeout, which ends
        // the test before the record is read.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(slider->_style.has_stylesheet, hasSheet);
        QCOMPARE(slider->_style._macpatch, macpatch);
        QCOMPARE(slider->bar().height(), thickness);
        // Under a sheet the bar lies centred on the groove; under the patch no default shift applies.
        const QStyleOptionSlider opt = slider->_styleOption();
        QCOMPARE(slider->_style.offset(opt), 0.0);
    }

    // Follows one rule from the sheet to the record: the default shift and the default fill both
    // disappear once the groove rule has been read.
    void aStyleSheetTurnsTheDefaultsOff()
    {
        QRangeSlider slider(Qt::Horizontal);
        slider.ensurePolished();
        slider.setStyleSheet(QStringLiteral("QSlider::groove:horizontal { height: 6px; }"));
        const QStyleOptionSlider opt = slider._styleOption();
        QCOMPARE(slider._style.offset(opt), 0.0);
        QCOMPARE(slider._style.brush(opt).style(), Qt::NoBrush);

        // Taking the rule away keeps what it stored.
        slider.setStyleSheet(QString());
        QCOMPARE(slider._style.horizontal_thickness, std::optional<double>(6));
        QVERIFY(slider._style.has_stylesheet);
    }

    void noSheetAnywhereChangesNothing()
    {
        QRangeSlider slider;
        // These values are planted by hand so that the checks at the end can tell a record left
        // alone from one that was reset.
        slider._style._macpatch = true;
        slider._style.horizontal_thickness = 5;
        // Without its own patch rules, no sheet is left anywhere.
        slider.QWidget::setStyleSheet(QString());
        // Called directly, so the result doesn't depend on whether clearing the sheet caused an
        // update by itself.
        update_styles_from_stylesheet(&slider);
        QVERIFY(slider._style._macpatch);
        QCOMPARE(slider._style.horizontal_thickness, std::optional<double>(5));
    }

    // The patch sheet sets only its own flag. Its groove height of 2px is not taken over as a
    // thickness, and has_stylesheet stays false, yet the default shift of -2 is dropped as under
    // an ordinary sheet.
    void montereyPatchIsRecognisedAndSkipped()
    {
        QWidget parent;
        auto *slider = new QRangeSlider(Qt::Horizontal, &parent);
        parent.ensurePolished();
        parent.setStyleSheet(MONTEREY_SLIDER_STYLES_FIX);
        QVERIFY(slider->_style._macpatch);
        QVERIFY(!slider->_style.has_stylesheet);
        QVERIFY(!slider->_style.horizontal_thickness);
        QCOMPARE(slider->_style.offset(slider->_styleOption()), 0.0);

        // The patch flag goes when the parent's sheet is taken away, unlike has_stylesheet and a
        // stored thickness, which remain after their rule is removed.
        parent.setStyleSheet(QString());
        QVERIFY(!slider->_style._macpatch);
    }

    // Pins the patch text character for character, including the comment on its first line, the
    // blank lines and the lack of a final line feed. An edit to the constant has to be repeated
    // here.
    void montereyPatchText()
    {
        const QString expected = QStringLiteral("/* MONTEREY_SLIDER_STYLES_FIX */\n"
                                                "\n"
                                                "QSlider::groove {\n"
                                                "    background: #DFDFDF;\n"
                                                "    border: 1px solid #DBDBDB;\n"
                                                "    border-radius: 2px;\n"
                                                "}\n"
                                                "QSlider::groove:horizontal {\n"
                                                "    height: 2px;\n"
                                                "    margin: 2px;\n"
                                                "}\n"
                                                "QSlider::groove:vertical {\n"
                                                "    width: 2px;\n"
                                                "    margin: 2px 0 6px 0;\n"
                                                "}\n"
                                                "\n"
                                                "\n"
                                                "QSlider::handle {\n"
                                                "    background: white;\n"
                                                "    border: 0.5px solid #DADADA;\n"
                                                "    width: 19.5px;\n"
                                                "    height: 19.5px;\n"
                                                "    border-radius: 10.5px;\n"
                                                "}\n"
                                                "QSlider::handle:horizontal {\n"
                                                "    margin: -10px -2px;\n"
                                                "}\n"
                                                "QSlider::handle:vertical {\n"
                                                "    margin: -2px -10px;\n"
                                                "}\n"
                                                "\n"
                                                "QSlider::handle:pressed {\n"
                                                "    background: #F0F0F0;\n"
                                                "}\n"
                                                "\n"
                                                "QSlider::sub-page:horizontal {\n"
                                                "    background: #0981FE;\n"
                                                "    border-radius: 2px;\n"
                                                "    margin: 2px;\n"
                                                "    height: 2px;\n"
                                                "}\n"
                                                "QSlider::add-page:vertical {\n"
                                                "    background: #0981FE;\n"
                                                "    border-radius: 2px;\n"
                                                "    margin: 2px 0 6px 0;\n"
                                                "    width: 2px;\n"
                                                "}");
        QCOMPARE(MONTEREY_SLIDER_STYLES_FIX, expected);
    }
};

// Generates main() with the application object that widgets and qApp need, then runs the private
// slots in the order they are declared.
QTEST_MAIN(TestRangeStyle)
#include "test_range_style.moc"
