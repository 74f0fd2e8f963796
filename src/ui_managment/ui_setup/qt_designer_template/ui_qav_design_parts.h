#pragma once

// Small builders shared by the areas of the main window's form.

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtGui/QFont>
#include <QtGui/QIcon>
#include <QtWidgets/QSizePolicy>

class QFrame;
class QStackedWidget;
class QGroupBox;
class QLabel;
class QSpacerItem;
class QWidget;

namespace form_build {

// Gives `widget` the policy pair with zero stretch, keeping its own height-for-width flag.
void setPolicy(QWidget *widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);

// A font that names the family "Roboto" alone, and the point size where one is given.
QFont robotoFont(int pointSize = 0);

// One resource file for the normal mode and the off state, with no size of its own.
QIcon resourceIcon(const char *path);

QSpacerItem *makeHorizontalSpacer();
QSpacerItem *makeVerticalSpacer();

void setStyledPanel(QFrame *frame);

// A page made inside its stack, so that handing it to the stack does not polish its styled
// subtree once more. It starts at the size of a widget made on its own: a stack lays out only the page
// it shows, and the others keep that size until they are first shown.
QWidget *makeStackPage(QWidget *stack);

// Keeps `stack` at least as wide as the widest of its pages needs to show its controls whole (and
// never narrower than its own minimum width), so that a narrow window takes the room from the
// panels beside the stack before a page is cut. Measures the pages as they are (texts set) and
// follows a shown page as its contents change.
void keepStackWideEnoughForPages(QStackedWidget *stack);

inline constexpr char INFO_PICTURE[] = ":/resources/svg_icons/info.svg";

enum class InfoLabelSettings {
    Full,   // all ten settings: also no tablet tracking, no focus, no frame and indent -1
    Short,  // leaves those four at a label's defaults, which look the same
};

// The small info picture beside a control; its tooltip comes from the text pass.
QLabel *makeInfoLabel(QWidget *parent, const char *objectName, InfoLabelSettings settings);

// The eight effect groups that share the header row (info label, switch) and the slider row.
enum class SettingsGroupId {
    Brightness,
    Contrast,
    Sharpness,
    Grid,
    Noise,
    Rotation,
    Opacity,
    Size,
};

// Builds one effect group complete, with `parent` as the group box's parent; the caller adds it.
QGroupBox *buildSettingsGroup(Ui_MainWindow &ui, SettingsGroupId id, QWidget *parent);

} // namespace form_build
