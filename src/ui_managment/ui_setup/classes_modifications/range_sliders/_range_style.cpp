/*
 * Works out the brush, pen, thickness and offset for painting a range slider's bar from a style
 * record, and fills part of that record from style sheets. Lookups start at the record's own field
 * and generally fall back to SYSTEM_STYLE when it is unset. Fill colours given as text go through
 * parse_color, which also reads rgb and gradient notation. update_styles_from_stylesheet writes to
 * the slider's record, and the flags it sets there change what brush and offset return afterwards.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_range_style.h"

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_generic_range_slider.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyleOptionSlider>

namespace {

// Fields not assigned here, the pens among them, keep the defaults of RangeSliderStyle.
RangeSliderStyle makeSystemStyle()
{
    RangeSliderStyle style;
    style.brush_active = QStringLiteral("#0A81FE");
    style.brush_inactive = QStringLiteral("#D5D5D5");
    style.brush_disabled = QStringLiteral("#E6E6E6");
    style.vertical_thickness = 4;
    style.horizontal_thickness = 4;
    style.tick_offset = 0;
    style.tick_bar_alpha = 0.2;
    style.v_offset = 0;
    style.h_offset = -2;
    return style;
}

using ColorField = StyleColor RangeSliderStyle::*;
using RealField = std::optional<double> RangeSliderStyle::*;

// Pointers to members rather than values, so one choice of field can be read from the record and
// then from SYSTEM_STYLE.
struct StateFields
{
    ColorField brush;
    ColorField pen;
};

// The fill and outline fields for the palette group the option is painted in.
StateFields stateFields(const QStyleOptionSlider &opt)
{
    switch (opt.palette.currentColorGroup()) {
    case QPalette::Disabled:
        return {&RangeSliderStyle::brush_disabled, &RangeSliderStyle::pen_disabled};
    case QPalette::Inactive:
        return {&RangeSliderStyle::brush_inactive, &RangeSliderStyle::pen_inactive};
    default:
        return {&RangeSliderStyle::brush_active, &RangeSliderStyle::pen_active};
    }
}

// Missing and empty text both count as unset. A stored QColor or QBrush counts as set whatever it
// contains.
bool isUnset(const StyleColor &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return true;
    const QString *text = std::get_if<QString>(&value);
    return text && text->isEmpty();
}

bool isUnset(const std::optional<double> &value)
{
    // Zero counts as unset just like a missing value: a horizontal_thickness of 0 gives way to
    // SYSTEM_STYLE's 4.
    return !value || *value == 0.0;
}

// The record's value when set, else SYSTEM_STYLE's when set, else `fallback`.
double realOrSystem(const RangeSliderStyle &style, RealField field, double fallback = 0.0)
{
    if (!isUnset(style.*field))
        return *(style.*field);
    if (!isUnset(SYSTEM_STYLE.*field))
        return *(SYSTEM_STYLE.*field);
    return fallback;
}

bool ticksShown(const QStyleOptionSlider &opt)
{
    return opt.tickPosition != QSlider::NoTicks;
}

double tickAlpha(const RangeSliderStyle &style)
{
    return realOrSystem(style, &RangeSliderStyle::tick_bar_alpha);
}

// Colour texts take any Unicode white space between their parts (a no-break space pasted from
// a document included), while their numbers stay ASCII digits, which is all that reads as a number.
constexpr QRegularExpression::PatternOptions colourOptions = QRegularExpression::UseUnicodePropertiesOption;

// Accepts 1, 0.5 and .5, but no sign and no exponent.
const QString &numberPattern()
{
    static const QString number = QStringLiteral(R"([0-9]*\.?[0-9]+)");
    return number;
}

// "stop:0 <colour>, ... stop:1 <colour>)", shared by both gradient patterns.
QString stopsPattern()
{
    // Only the first and last stops are captured; stops between them are matched and dropped. The
    // stretch between the two may not contain a line feed.
    return QStringLiteral(R"(stop:0\s*(?<stop0>\S+),[^\n]*stop:1\s*(?<stop1>\S+)\))");
}

// The name serves as both the literal key and the capture group, so x1 matches "x1: 0.5, " and
// captures 0.5 under x1. The closing comma is part of the match, so coordinates must appear in the
// order the patterns join them.
QString coordinate(const QString &name)
{
    return QStringLiteral(R"(%1:\s*(?<%1>%2),\s*)").arg(name, numberPattern());
}

template <typename Gradient>
Gradient withStops(Gradient gradient, const QRegularExpressionMatch &match)
{
    gradient.setColorAt(0, QColor(match.captured(u"stop0")));
    gradient.setColorAt(1, QColor(match.captured(u"stop1")));
    return gradient;
}

double capturedReal(const QRegularExpressionMatch &match, QStringView name)
{
    return match.captured(name).toDouble();
}

} // namespace

// Filled in during program start-up, so static objects in other source files must not read it from
// their constructors.
const RangeSliderStyle SYSTEM_STYLE = makeSystemStyle();

// update_styles_from_stylesheet looks for this text as an exact substring, so a style sheet
// holding a copy that differs by even one space is not recognised.
const QString MONTEREY_SLIDER_STYLES_FIX = QStringLiteral(R"(/* MONTEREY_SLIDER_STYLES_FIX */

QSlider::groove {
    background: #DFDFDF;
    border: 1px solid #DBDBDB;
    border-radius: 2px;
}
QSlider::groove:horizontal {
    height: 2px;
    margin: 2px;
}
QSlider::groove:vertical {
    width: 2px;
    margin: 2px 0 6px 0;
}


QSlider::handle {
    background: white;
    border: 0.5px solid #DADADA;
    width: 19.5px;
    height: 19.5px;
    border-radius: 10.5px;
}
QSlider::handle:horizontal {
    margin: -10px -2px;
}
QSlider::handle:vertical {
    margin: -2px -10px;
}

QSlider::handle:pressed {
    background: #F0F0F0;
}

QSlider::sub-page:horizontal {
    background: #0981FE;
    border-radius: 2px;
    margin: 2px;
    height: 2px;
}
QSlider::add-page:vertical {
    background: #0981FE;
    border-radius: 2px;
    margin: 2px 0 6px 0;
    width: 2px;
})");

// The alpha is optional and a whole number: "rgb(10, 20, 30)" and "rgba(10, 20, 30, 128)" both
// match, while a fractional alpha does not.
const QRegularExpression &rgba_pattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(rgba?\((?<r>[0-9]+),\s*(?<g>[0-9]+),\s*(?<b>[0-9]+),?\s*(?<a>[0-9]+)?\))"), colourOptions);
    return pattern;
}

const QRegularExpression &qlineargrad_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("qlineargradient\\(") + coordinate(QStringLiteral("x1"))
                                            + coordinate(QStringLiteral("y1")) + coordinate(QStringLiteral("x2"))
                                            + coordinate(QStringLiteral("y2")) + stopsPattern(),
                                            colourOptions);
    return pattern;
}

const QRegularExpression &qradial_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("qradialgradient\\(") + coordinate(QStringLiteral("cx"))
                                            + coordinate(QStringLiteral("cy")) + coordinate(QStringLiteral("radius"))
                                            + coordinate(QStringLiteral("fx")) + coordinate(QStringLiteral("fy"))
                                            + stopsPattern(),
                                            colourOptions);
    return pattern;
}

// Notations are tried from the simplest up, and the first match decides. QColor itself covers
// names and hex forms such as #0A81FE.
ParsedColor parse_color(const QString &color, StyleColor RangeSliderStyle::*default_attr)
{
    if (const QColor named(color); named.isValid())
        return named;
    if (const auto m = rgba_pattern().match(color); m.hasMatch()) {
        // Without an alpha the colour is opaque, so "rgb(10, 20, 30)" gets 255.
        const int alpha = m.hasCaptured(u"a") ? m.captured(u"a").toInt() : 255;
        return QColor(m.captured(u"r").toInt(), m.captured(u"g").toInt(), m.captured(u"b").toInt(), alpha);
    }
    if (const auto m = qlineargrad_pattern().match(color); m.hasMatch()) {
        return withStops(QLinearGradient(capturedReal(m, u"x1"), capturedReal(m, u"y1"), capturedReal(m, u"x2"),
                                         capturedReal(m, u"y2")),
                         m);
    }
    if (const auto m = qradial_pattern().match(color); m.hasMatch()) {
        return withStops(QRadialGradient(QPointF(capturedReal(m, u"cx"), capturedReal(m, u"cy")),
                                         capturedReal(m, u"radius"),
                                         QPointF(capturedReal(m, u"fx"), capturedReal(m, u"fy"))),
                         m);
    }
    // Text that no notation matches takes the system colour of the same field: unreadable text in
    // brush_active gives #0A81FE. If the system field does not hold text, the result is an invalid
    // colour.
    const StyleColor &fallback = SYSTEM_STYLE.*default_attr;
    const QString *text = std::get_if<QString>(&fallback);
    return text ? QColor(*text) : QColor();
}

QBrush RangeSliderStyle::brush(const QStyleOptionSlider &opt) const
{
    const ColorField field = stateFields(opt).brush;
    StyleColor value = this->*field;
    if (isUnset(value)) {
        // Once a style sheet has set the groove, an unset fill borrows the first fill set on the
        // record, in the order active, inactive, disabled, instead of a system colour. With only
        // brush_inactive set, an active slider is painted with that.
        if (has_stylesheet) {
            value = brush_disabled;
            for (const StyleColor *candidate : {&brush_active, &brush_inactive, &brush_disabled}) {
                if (!isUnset(*candidate)) {
                    value = *candidate;
                    break;
                }
            }
        } else {
            value = SYSTEM_STYLE.*field;
        }
    }
    // Nothing was found to fill with, and a default QBrush paints nothing.
    if (std::holds_alternative<std::monostate>(value))
        return QBrush();

    QBrush result;
    if (const QString *text = std::get_if<QString>(&value)) {
        // The parsed result is either a colour or a gradient, and QBrush can be built from each.
        result = std::visit([](const auto &c) { return QBrush(c); }, parse_color(*text, field));
    } else if (const QColor *color = std::get_if<QColor>(&value)) {
        result = QBrush(*color);
    } else {
        result = std::get<QBrush>(value);
    }
    // The tick alpha is a colour's opacity: gradients and patterns keep their own.
    if (ticksShown(opt) && result.style() == Qt::SolidPattern) {
        QColor color = result.color();
        // Replaces the colour's own alpha rather than scaling it: with a tick alpha of 0.2, an
        // alpha of 128 becomes 51.
        color.setAlphaF(float(tickAlpha(*this)));
        result.setColor(color);
    }
    return result;
}

QPen RangeSliderStyle::pen(const QStyleOptionSlider &opt) const
{
    const ColorField field = stateFields(opt).pen;
    // Unlike brush, an unset pen goes straight to the system field, with or without a style sheet.
    // If that is unset too, no outline is drawn.
    const StyleColor &value = isUnset(this->*field) ? SYSTEM_STYLE.*field : this->*field;
    if (isUnset(value))
        return QPen(Qt::NoPen);

    // Text is read here as a plain QColor, without the rgb and gradient notations of parse_color.
    // A stored QBrush gives a pen one unit wide.
    QPen result;
    if (const QString *text = std::get_if<QString>(&value))
        result = QPen(QColor(*text));
    else if (const QColor *color = std::get_if<QColor>(&value))
        result = QPen(*color);
    else
        result = QPen(std::get<QBrush>(value), 1);
    if (ticksShown(opt)) {
        QColor color = result.color();
        color.setAlphaF(float(tickAlpha(*this)));
        result.setColor(color);
    }
    return result;
}

double RangeSliderStyle::offset(const QStyleOptionSlider &opt) const
{
    // A groove measured from a style sheet is not shifted, whatever the tick position.
    if (has_stylesheet)
        return 0.0;
    double result = 0.0;
    if (opt.orientation == Qt::Horizontal) {
        // _macpatch drops only the horizontal base shift; the tick shift below still applies.
        if (!_macpatch)
            result += realOrSystem(*this, &RangeSliderStyle::h_offset);
    } else {
        result += realOrSystem(*this, &RangeSliderStyle::v_offset);
    }
    // Ticks above and below shift the bar in opposite directions: with h_offset -2 and tick_offset
    // 3, a horizontal bar gets 1 for ticks above and -5 for ticks below. Other tick positions add
    // nothing.
    if (opt.tickPosition == QSlider::TicksAbove)
        result += realOrSystem(*this, &RangeSliderStyle::tick_offset);
    else if (opt.tickPosition == QSlider::TicksBelow)
        result -= realOrSystem(*this, &RangeSliderStyle::tick_offset);
    return result;
}

double RangeSliderStyle::thickness(const QStyleOptionSlider &opt) const
{
    return opt.orientation == Qt::Horizontal ? realOrSystem(*this, &RangeSliderStyle::horizontal_thickness)
                                             : realOrSystem(*this, &RangeSliderStyle::vertical_thickness);
}

void update_styles_from_stylesheet(_GenericRangeSlider *obj)
{
    QString text = obj->styleSheet();
    // Prepending while walking up puts the outermost parent's sheet first and the slider's own
    // last, with the application's sheet ahead of them all.
    for (QWidget *parent = obj->parentWidget(); parent; parent = parent->parentWidget())
        text.prepend(parent->styleSheet());
    if (const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        text.prepend(app->styleSheet());
    // With no sheet anywhere, the record stays as it was.
    if (text.isEmpty())
        return;

    RangeSliderStyle &style = obj->_style;
    style._macpatch = text.contains(MONTEREY_SLIDER_STYLES_FIX);
    // Must be removed before the groove search: its own horizontal groove says "height: 2px",
    // which would otherwise be taken as a thickness of 2 and turn has_stylesheet on.
    if (style._macpatch)
        text.remove(MONTEREY_SLIDER_STYLES_FIX);

    // Lines end at any line or paragraph separator, not only at a line feed.
    static const QRegularExpression lineBreak(
        QStringLiteral(R"(\r\n|[\n\r\x{0B}\x{0C}\x{1C}\x{1D}\x{1E}\x{85}\x{2028}\x{2029}])"));
    // A bar's thickness runs across its direction, so the horizontal groove is read for height and
    // the vertical one for width. Only whole digits are captured: "height: 6px" gives 6.
    static const struct {
        QRegularExpression block;
        QRegularExpression declaration;
        RealField field;
    } grooves[] = {
        {QRegularExpression(QStringLiteral(R"(Slider::groove:horizontal\s*\{\s*([^}]+)\})")),
         QRegularExpression(QStringLiteral(R"(height\s*:\s*(\d+))")), &RangeSliderStyle::horizontal_thickness},
        {QRegularExpression(QStringLiteral(R"(Slider::groove:vertical\s*\{\s*([^}]+)\})")),
         QRegularExpression(QStringLiteral(R"(width\s*:\s*(\d+))")), &RangeSliderStyle::vertical_thickness},
    };
    for (const auto &groove : grooves) {
        // Takes the first matching block in the joined text. Without one, that orientation's
        // thickness keeps its value and the other is still looked up.
        const QRegularExpressionMatch block = groove.block.match(text);
        if (!block.hasMatch())
            continue;
        // The first declaring line of the block wins.
        for (const QString &line : block.captured(1).split(lineBreak)) {
            if (const auto m = groove.declaration.match(line); m.hasMatch()) {
                style.*groove.field = m.captured(1).toDouble();
                // Set only when a thickness was really found, so a sheet that merely colours the
                // slider leaves the system fills and offsets in use.
                style.has_stylesheet = true;
                break;
            }
        }
    }
}
