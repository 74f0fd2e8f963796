/*
 * Holds the Qt style sheet texts shared by the form's builders, as compile-time character arrays
 * plus a few functions that assemble a QString. Parts common to several sheets are macros, because
 * only string literals can be joined by writing them side by side; each macro is undefined again
 * after its last use. The functions cover what a constant cannot: two append an optional rule for
 * the disabled state, and three put a widget's object name into the selector.
 */
#pragma once

// The recurring looks of the main window's dark theme, each written once.

#include <QtCore/QString>

namespace form_style {

// A button that is both checked and hovered matches both state rules: the text takes the blue
// gradient from :checked and the background the lighter grey from :hover, as neither sets the
// other's property.
inline constexpr char MENU_BUTTON_STYLE[] =
    "QPushButton {\n"
    "    padding: 6px 14px;\n"
    "    font-family: 'Roboto', sans-serif;\n"
    "    border-radius: 6px;\n"
    "    border: none;\n"
    "    color: #fff;\n"
    "    background: rgb(36, 36, 37);\n"
    "}\n"
    "QPushButton:hover {\n"
    "    background-color: rgb(73, 73, 75);\n"
    "}\n"
    "QPushButton:checked {\n"
    "    color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "}\n";

// The vertical scroll bar: its track and end rules are shared; the results table's handle
// also names a flat grey before the gradient.
#define GLIMMERANE_VERTICAL_TRACK_RULE \
    "QScrollBar:vertical {\n" \
    "    border: none;\n" \
    "    background: #f3f3f3;\n" \
    "    width: 8px;\n" \
    "    margin: 21px 0 21px 0;\n" \
    "    border-radius: 0px;\n" \
    "}\n"

// The end buttons sit in the margin of the track, hence subcontrol-origin: margin. They are 20px
// high and the track rule leaves 21px at each end, so 1px stays free between button and track.
// Change the two numbers together. Every line but the last needs its trailing backslash.
#define GLIMMERANE_VERTICAL_END_RULES \
    "QScrollBar::add-line:vertical {\n" \
    "    border: none;\n" \
    "    background: #f3f3f3;\n" \
    "    height: 20px;\n" \
    "    border-bottom-left-radius: 4px;\n" \
    "    border-bottom-right-radius: 4px;\n" \
    "    subcontrol-position: bottom;\n" \
    "    subcontrol-origin: margin;\n" \
    "}\n" \
    "QScrollBar::sub-line:vertical {\n" \
    "    border: none;\n" \
    "    background: #f3f3f3;\n" \
    "    height: 20px;\n" \
    "    border-top-left-radius: 4px;\n" \
    "    border-top-right-radius: 4px;\n" \
    "    subcontrol-position: top;\n" \
    "    subcontrol-origin: margin;\n" \
    "}\n" \
    "QScrollBar::up-arrow:vertical, QScrollBar::down-arrow:vertical {\n" \
    "    background: none;\n" \
    "}\n" \
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {\n" \
    "    background: none;\n" \
    "}\n"

// The settings pages and the imported-photo list.
inline constexpr char VERTICAL_SCROLL_BAR_RULES[] = GLIMMERANE_VERTICAL_TRACK_RULE
    "QScrollBar::handle:vertical {\n"
    "    background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "    min-height: 25px;\n"
    "    border-radius: 4px;\n"
    "}\n" GLIMMERANE_VERTICAL_END_RULES;

// When a rule sets a property twice the later value wins, so the handle shows the same gradient as
// in VERTICAL_SCROLL_BAR_RULES. The order of the two background lines therefore matters.
inline constexpr char RESULTS_TABLE_VERTICAL_SCROLL_BAR_RULES[] = GLIMMERANE_VERTICAL_TRACK_RULE
    "QScrollBar::handle:vertical {\n"
    "    background: rgb(195, 195, 195);\n"
    "    background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "    min-height: 25px;\n"
    "    border-radius: 4px;\n"
    "}\n" GLIMMERANE_VERTICAL_END_RULES;

#undef GLIMMERANE_VERTICAL_TRACK_RULE
#undef GLIMMERANE_VERTICAL_END_RULES

// The horizontal scroll bar of the imported-photo list, the results table and the settings pages.
inline constexpr char HORIZONTAL_SCROLL_BAR_RULES[] =
    "QScrollBar:horizontal {\n"
    "    border: none;\n"
    "    background: #f3f3f3;\n"
    "    height: 8px;\n"
    "    margin: 0px 21px 0 21px;\n"
    "    border-radius: 0px;\n"
    "}\n"
    "QScrollBar::handle:horizontal {\n"
    "    background: rgb(195, 195, 195);\n"
    "    background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "    min-width: 25px;\n"
    "    border-radius: 4px;\n"
    "}\n"
    "QScrollBar::add-line:horizontal {\n"
    "    border: none;\n"
    "    background: #f3f3f3;\n"
    "    width: 20px;\n"
    "    border-top-right-radius: 4px;\n"
    "    border-bottom-right-radius: 4px;\n"
    "    subcontrol-position: right;\n"
    "    subcontrol-origin: margin;\n"
    "}\n"
    "QScrollBar::sub-line:horizontal {\n"
    "    border: none;\n"
    "    background: #f3f3f3;\n"
    "    width: 20px;\n"
    "    border-top-left-radius: 4px;\n"
    "    border-bottom-left-radius: 4px;\n"
    "    subcontrol-position: left;\n"
    "    subcontrol-origin: margin;\n"
    "}\n"
    "QScrollBar::up-arrow:horizontal, QScrollBar::down-arrow:horizontal {\n"
    "    background: none;\n"
    "}\n"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {\n"
    "    background: none;\n"
    "}\n";

// The 10px top margin keeps a strip free above the border, and top: -10px lifts the title by the
// same amount into it. The negative right value shifts the title 15px to the right, clear of the
// rounded corner. Adjust margin and offset together.
inline constexpr char SETTINGS_GROUP_STYLE[] =
    "QGroupBox {\n"
    "    border: 1px solid #d3d7cf;\n"
    "    border-radius: 10px;\n"
    "    margin-top: 10px;\n"
    "    color:#DFDFDF;\n"
    "}\n"
    "QGroupBox::title {\n"
    "    top: -10px;\n"
    "    right: -15px;\n"
    "}\n";

// Greys only the title; the border keeps its colour. It is not a full sheet but is appended to
// SETTINGS_GROUP_STYLE by settingsGroupStyle(true).
inline constexpr char SETTINGS_GROUP_DISABLED_RULE[] =
    "QGroupBox:disabled {\n"
    "    color: rgb(120, 120, 120);\n"
    "}\n";

// The indicator is a circle: 14px plus a 1px border on each side makes 16px, and the radius is
// half of that, 8px. The :disabled indicator rule must stay after :hover and :checked, since among
// equally specific rules the last wins and a checked but disabled box should get the grey border.
inline constexpr char SWITCH_CHECK_BOX_STYLE[] =
    "QCheckBox {\n"
    "    color: rgb(223, 223, 223);\n"
    "}\n"
    "QCheckBox::indicator {\n"
    "    border: 1px solid qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "    width: 14px;\n"
    "    height: 14px;\n"
    "    border-radius: 8px;\n"
    "    background: rgb(36, 36, 37);\n"
    "}\n"
    "QCheckBox::indicator:hover {\n"
    "    border: 1px solid rgb(56, 160, 255);\n"
    "}\n"
    "QCheckBox::indicator:checked {\n"
    "    background: 1px solid rgb(52, 59, 72);\n"
    "    border: 1px solid qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "    background-image: url(:/resources/design_materials/cil-check-alt.png);\n"
    "}\n"
    "QCheckBox::indicator:disabled {\n"
    "    border: 1px solid rgb(120, 120, 120);\n"
    "}\n"
    "QCheckBox:disabled {\n"
    "    color: rgb(120, 120, 120);\n"
    "}\n";

inline constexpr char SIDE_LABEL_STYLE[] =
    "QLabel {\n"
    "    color: rgb(223, 223, 223);\n"
    "}\n"
    "QLabel:disabled {\n"
    "    color: rgb(120, 120, 120);\n"
    "}\n";

// The same colour as SIDE_LABEL_STYLE, since hex DF is 223. Having no selector, it holds in every
// state.
inline constexpr char VALUE_TEXT_STYLE[] = "color:#DFDFDF;";

// Names the font family itself, so a button's setFont decides size and weight but not the family.
inline constexpr char ACTION_BUTTON_STYLE[] =
    "QPushButton {\n"
    "    font-family: 'Roboto', sans-serif;\n"
    "    border-radius: 6px;\n"
    "    border: none;\n"
    "    color: #fff;\n"
    "    background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "}\n"
    "QPushButton::hover {\n"
    "    background: rgb(56, 160, 255);\n"
    "}\n";

// An addition to ACTION_BUTTON_STYLE, not a sheet of its own. Without it a disabled button keeps
// the full gradient and looks clickable.
inline constexpr char ACTION_BUTTON_DISABLED_RULE[] =
    "QPushButton:disabled {\n"
    "    background: rgb(143, 182, 247);\n"
    "}\n";

// The window buttons of the title bar; the close button differs only in its hover colour.
#define GLIMMERANE_TITLE_BAR_BUTTON_RULE \
    "QPushButton {\n" \
    "    border-radius: 1px;\n" \
    "    background: rgb(27, 27, 28);\n" \
    "    background-color: transparent;\n" \
    "    color: #DFDEDF;\n" \
    "}\n"

inline constexpr char TITLE_BAR_BUTTON_STYLE[] = GLIMMERANE_TITLE_BAR_BUTTON_RULE
    "QPushButton:hover {\n"
    "    background: rgb(55, 55, 55);\n"
    "}\n";

// The shared macro comes first and the hover rule second, as in TITLE_BAR_BUTTON_STYLE; only the
// red differs.
inline constexpr char TITLE_BAR_CLOSE_BUTTON_STYLE[] = GLIMMERANE_TITLE_BAR_BUTTON_RULE
    "QPushButton:hover {\n"
    "    background: rgb(255, 14, 14);\n"
    "}\n";

#undef GLIMMERANE_TITLE_BAR_BUTTON_RULE

// The plain and the disabled-aware forms of the two looks that come in both.
QString settingsGroupStyle(bool withDisabledRule);
// Pass true for a button that can be disabled, so that the paler background is appended after the
// base rules.
QString actionButtonStyle(bool withDisabledRule);

// Sheets keyed by the object name of the widget that carries them, so that the rule styles
// that widget alone and none of the widgets inside it.
QString SETTINGS_PAGE_STYLE(const QString &objectName);
// The background is keyed by name, but the scroll bar rules appended to it are not: they have to
// reach the bars, which are children of the scroll area.
QString PAGE_SCROLL_AREA_STYLE(const QString &objectName);
// Gives the same rule as SETTINGS_PAGE_STYLE. Page, scroll area and contents each need their own
// copy because the name in the selector stops the background from passing down.
QString SCROLL_CONTENTS_STYLE(const QString &objectName);

} // namespace form_style
