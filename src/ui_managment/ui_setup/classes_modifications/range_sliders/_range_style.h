#pragma once

#include <QtCore/QString>
#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPen>

#include <optional>
#include <variant>

class QRegularExpression;
class QStyleOptionSlider;
class _GenericRangeSlider;

// A colour as the bar style holds it: nothing, a colour text, or a value stored by code.
using StyleColor = std::variant<std::monostate, QString, QColor, QBrush>;

// The look of a range slider's bar. Unset values (none, an empty text or zero) fall back to
// SYSTEM_STYLE.
struct RangeSliderStyle
{
    StyleColor brush_active;
    StyleColor brush_inactive;
    StyleColor brush_disabled;
    StyleColor pen_active;
    StyleColor pen_inactive;
    StyleColor pen_disabled;
    std::optional<double> vertical_thickness;
    std::optional<double> horizontal_thickness;
    std::optional<double> tick_offset;
    std::optional<double> tick_bar_alpha;
    std::optional<double> v_offset;
    std::optional<double> h_offset;
    bool has_stylesheet = false;
    bool _macpatch = false;

    QBrush brush(const QStyleOptionSlider &opt) const;
    QPen pen(const QStyleOptionSlider &opt) const;
    double offset(const QStyleOptionSlider &opt) const;
    double thickness(const QStyleOptionSlider &opt) const;
};

extern const RangeSliderStyle SYSTEM_STYLE;

// The macOS slider sheet; its presence in the sheets in force switches the bar's offset off.
extern const QString MONTEREY_SLIDER_STYLES_FIX;

const QRegularExpression &rgba_pattern();
const QRegularExpression &qlineargrad_pattern();
const QRegularExpression &qradial_pattern();

using ParsedColor = std::variant<QColor, QLinearGradient, QRadialGradient>;

// Reads a colour text that QColor does not (rgb()/rgba(), style-sheet gradients); anything else
// gives the SYSTEM_STYLE colour of the field `default_attr`.
ParsedColor parse_color(const QString &color, StyleColor RangeSliderStyle::*default_attr);

// Takes the groove thickness from the style sheets of the application, the ancestors and the
// slider itself (the first rule in that order wins) into the slider's `_style`.
void update_styles_from_stylesheet(_GenericRangeSlider *obj);
