// The five pages of the settings stack: import, photo parameters, effects, watermark, saving.

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_styles.h"

#include <QtGui/QCursor>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStackedWidget>

#include <utility>

using namespace form_build;
using form_style::actionButtonStyle;

namespace {

// Builds the widget trees for the pages of the settings stack and stores the widgets, layouts and
// spacers in Ui_MainWindow members. The setup methods pass photoSettingsStackedWidget to
// makeStackPage, so the stack must exist before they are called. The parameters, effects and
// watermark pages share ScrollingPage: build() creates the frame, the method fills the contents
// layout, and finish() puts the contents into the scroll area. The import and saving pages have no
// scroll area and are put together by hand. The methods set looks, sizes and initial enabled
// states, but no label or button text and no signal connections.
constexpr char IMPORT_PAGE_STYLE[] =
    "#importPage {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    border: none;\n"
    "}\n";

// The selector is the list's object name, so this rule reaches the list alone. The unqualified
// scroll bar rules are appended to it in setupImportPage.
constexpr char PHOTO_LIST_RULE[] =
    "#importedPhotosListWidget {\n"
    "    background: rgb(46, 46, 46);\n"
    "    border-radius: 15px;\n"
    "    color: rgba(255, 255, 255, 1);\n"
    "    border: none;\n"
    "}\n";

// Close to ACTION_BUTTON_STYLE, but it names no font family, so the family set with setFont on the
// import button stays in force.
constexpr char IMPORT_BUTTON_STYLE[] =
    "QPushButton {\n"
    "    border-radius: 6px;\n"
    "    border: none;\n"
    "    color: #f3f3f3;\n"
    "    background: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "}\n"
    "QPushButton::hover {\n"
    "    background: rgb(56, 160, 255);\n"
    "}\n";

// Once the drop-down is styled, Qt no longer draws the native arrow there, so the sheet supplies
// its own image and size. The drop-down rounds only its right corners, by the same 4px as the box,
// to follow the outline. The last rule is a descendant selector that reaches the popup list, which
// does not take its colours from the QComboBox rule.
constexpr char MIRROR_COMBO_STYLE[] =
    "QComboBox {\n"
    "    background-color: #fcfcfc;\n"
    "    border-radius: 4px;\n"
    "    border: 1px solid #d3d7cf;\n"
    "    color: rgb(56, 56, 56);\n"
    "}\n"
    "QComboBox::drop-down {\n"
    "    subcontrol-origin: padding;\n"
    "    subcontrol-position: top right;\n"
    "    border-left-width: 1px;\n"
    "    border-left-color: #d3d7cf;\n"
    "    border-left-style: solid;\n"
    "    border-top-right-radius: 4px;\n"
    "    border-bottom-right-radius: 4px;\n"
    "}\n"
    "QComboBox::down-arrow {\n"
    "    image: url(:/resources/svg_icons/down-arrow.svg);\n"
    "    width: 10px;\n"
    "    height: 10px;\n"
    "}\n"
    "QComboBox QAbstractItemView {\n"
    "    color: rgb(56, 56, 56);\n"
    "    background-color: #fcfcfc;\n"
    "    selection-background-color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, "
    "stop:1 #367AF6);\n"
    "}\n";

// The path field is disabled when the page is built, so this sheet has a :disabled rule that swaps
// the near-black background for grey. SAVING_FOLDER_STYLE has the same base look without that
// rule.
constexpr char WATERMARK_PATH_STYLE[] =
    "QLineEdit {\n"
    "    color: #DFDFDF;\n"
    "    background-color: #1b1b1c;\n"
    "    border:none;\n"
    "    border-radius:4px;\n"
    "}\n"
    "QLineEdit:disabled {\n"
    "    background: rgb(100, 100, 104);\n"
    "}\n";

// Bare declarations without a selector apply to the widget and to its child widgets in every
// state. A state rule such as :disabled cannot be added here without first wrapping these lines in
// a QLineEdit block.
constexpr char SAVING_FOLDER_STYLE[] =
    "color: #DFDFDF;\n"
    "background-color: #1b1b1c;\n"
    "border:none;\n"
    "border-radius:4px;\n";

// Both step buttons are 16px wide and anchored to the right border, one at the top and one at the
// bottom. Styling them replaces the native arrows, hence the explicit images.
constexpr char COPIES_SPIN_BOX_STYLE[] =
    "QSpinBox {\n"
    "    border: 1px solid #d3d7cf;\n"
    "    border-radius: 4px;\n"
    "    background-color: #fcfcfc;\n"
    "    color: rgb(56, 56, 56);\n"
    "}\n"
    "QSpinBox::up-button {\n"
    "    subcontrol-origin: border;\n"
    "    subcontrol-position: top right;\n"
    "    width: 16px;\n"
    "    border-left: 1px solid #d3d7cf;\n"
    "}\n"
    "QSpinBox::down-button {\n"
    "    subcontrol-origin: border;\n"
    "    subcontrol-position: bottom right;\n"
    "    width: 16px;\n"
    "    border-left: 1px solid #d3d7cf;\n"
    "}\n"
    "QSpinBox::up-arrow {\n"
    "    image: url(:/resources/svg_icons/up-arrow.svg);\n"
    "    width: 10px;\n"
    "    height: 10px;\n"
    "}\n"
    "QSpinBox::down-arrow {\n"
    "    image: url(:/resources/svg_icons/down-arrow.svg);\n"
    "    width: 10px;\n"
    "    height: 10px;\n"
    "}\n";

// Takes the font that robotoFont() gives without a size argument and makes a bold copy. The two
// file-picking buttons use it.
QFont boldRobotoFont()
{
    QFont font = form_build::robotoFont();
    font.setBold(true);
    return font;
}

// A scrolling settings page: page, its layout without margins, the resizable scroll area and
// the contents widget, each carrying the page look keyed by its own object name.
struct ScrollingPage
{
    // A reference to the window's own pointer, as are the other widget and layout fields.
    // Assigning through it in build() fills the Ui_MainWindow member directly, which is also why
    // build() can be const. The initialisers must follow the order of these declarations, because
    // C++ rejects designated initialisers that are out of order.
    QWidget *&page;
    const char *pageName;
    QVBoxLayout *&pageLayout;
    const char *pageLayoutName;
    QScrollArea *&scrollArea;
    const char *scrollAreaName;
    QWidget *&contents;
    const char *contentsName;
    // Only the starting geometry: the scroll area is widget-resizable, so it sizes the contents
    // itself once finish() has handed them over.
    QRect contentsGeometry;
    QVBoxLayout *&contentsLayout;
    const char *contentsLayoutName;
    // When false, the scroll area keeps the size policy QScrollArea comes with; when true, build()
    // sets Preferred in both directions. Only the effects page asks for it.
    bool scrollAreaPolicy = false;

    // Creates the frame from the outside in and leaves an empty contentsLayout for the caller to
    // fill. The contents are not yet the scroll area's widget when it returns, so each build()
    // needs a matching finish().
    void build(QWidget *stack) const
    {
        page = makeStackPage(stack);
        // The name has to be set before the sheet is made, because the sheet's selector is read
        // back from it: "watermarkPage" gives "#watermarkPage". With the two lines swapped the
        // selector would have no name to match. The same order holds for the scroll area and the
        // contents below.
        page->setObjectName(pageName);
        page->setStyleSheet(form_style::SETTINGS_PAGE_STYLE(page->objectName()));
        pageLayout = new QVBoxLayout(page);
        pageLayout->setObjectName(pageLayoutName);
        // No margins, so the scroll area covers the whole page; the inset around the controls
        // comes from contentsLayout, which keeps its default margins.
        pageLayout->setContentsMargins(0, 0, 0, 0);
        scrollArea = new QScrollArea(page);
        scrollArea->setObjectName(scrollAreaName);
        if (scrollAreaPolicy)
            setPolicy(scrollArea, QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Besides the background keyed by name, this sheet carries unqualified QScrollBar rules,
        // so it also styles the scroll bars of widgets inside the contents unless they have their
        // own.
        scrollArea->setStyleSheet(form_style::PAGE_SCROLL_AREA_STYLE(scrollArea->objectName()));
        // Lets the contents follow the viewport's width and height. They are not squeezed below
        // their minimum size; a smaller viewport brings up the scroll bars instead.
        scrollArea->setWidgetResizable(true);
        // Made in the viewport, so that setWidget does not polish the contents once more.
        contents = new QWidget(scrollArea->viewport());
        contents->setObjectName(contentsName);
        contents->setGeometry(contentsGeometry);
        contents->setStyleSheet(form_style::SCROLL_CONTENTS_STYLE(contents->objectName()));
        contentsLayout = new QVBoxLayout(contents);
        contentsLayout->setObjectName(contentsLayoutName);
    }

    // Call it last, after contentsLayout is filled. QScrollArea needs the widget to have its
    // layout by the time of setWidget, and from then on it owns the contents.
    void finish() const
    {
        scrollArea->setWidget(contents);
        pageLayout->addWidget(scrollArea);
    }
};

} // namespace

// Stacks the photo list above a row holding the import button and its info label. The layout of
// that row is created without a parent, filled, and then adopted by verticalLayout_28 through
// addLayout; its widgets get importPage as parent from the start.
void Ui_MainWindow::setupImportPage()
{
    importPage = makeStackPage(photoSettingsStackedWidget);
    importPage->setObjectName("importPage");
    // The sheet's only selector is #importPage, so the object name set above must keep that
    // spelling or the page loses its background.
    importPage->setStyleSheet(QLatin1String(IMPORT_PAGE_STYLE));
    verticalLayout_28 = new QVBoxLayout(importPage);
    verticalLayout_28->setSpacing(9);
    verticalLayout_28->setObjectName("verticalLayout_28");
    verticalLayout_28->setContentsMargins(3, 3, 3, 3);

    importedPhotosListWidget = new QListWidget(importPage);
    importedPhotosListWidget->setObjectName("importedPhotosListWidget");
    setPolicy(importedPhotosListWidget, QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Three pieces make one sheet: the rule for the list itself, then the vertical and horizontal
    // bar rules. They must go in with a single call, since a later setStyleSheet would replace the
    // earlier sheet.
    importedPhotosListWidget->setStyleSheet(QLatin1String(PHOTO_LIST_RULE)
                                            + QLatin1String(form_style::VERTICAL_SCROLL_BAR_RULES)
                                            + QLatin1String(form_style::HORIZONTAL_SCROLL_BAR_RULES));
    // Goes through the Qt property system, so the name must match the QAbstractItemView property
    // exactly; a misspelled one would compile and merely create an unused dynamic property.
    importedPhotosListWidget->setProperty("showDropIndicator", QVariant(false));
    importedPhotosListWidget->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Allows a single item or one unbroken run of items. Code that handles the selection can meet
    // several items at once, but a Ctrl-click cannot pick scattered ones.
    importedPhotosListWidget->setSelectionMode(QAbstractItemView::ContiguousSelection);
    importedPhotosListWidget->setIconSize(QSize(100, 100));
    importedPhotosListWidget->setTextElideMode(Qt::ElideRight);
    verticalLayout_28->addWidget(importedPhotosListWidget);

    horizontalLayout_12 = new QHBoxLayout();
    horizontalLayout_12->setSpacing(3);
    horizontalLayout_12->setObjectName("horizontalLayout_12");
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    // The row runs spacer, button, info label, spacer, so the button and its label stay side by
    // side between the two spacers.
    horizontalSpacer_2 = makeHorizontalSpacer();
    horizontalLayout_12->addItem(horizontalSpacer_2);

    importPhotosButton = new QPushButton(importPage);
    importPhotosButton->setObjectName("importPhotosButton");
    importPhotosButton->setEnabled(true);
    setPolicy(importPhotosButton, QSizePolicy::Fixed, QSizePolicy::Fixed);
    importPhotosButton->setMinimumSize(QSize(180, 25));
    QFont importFont = robotoFont(10);
    importFont.setBold(false);
    importFont.setItalic(false);
    importPhotosButton->setFont(importFont);
    importPhotosButton->setCursor(QCursor(Qt::PointingHandCursor));
    importPhotosButton->setStyleSheet(QLatin1String(IMPORT_BUTTON_STYLE));
    importPhotosButton->setIcon(resourceIcon(":/resources/svg_icons/plus-circle.svg"));
    importPhotosButton->setIconSize(QSize(13, 13));
    horizontalLayout_12->addWidget(importPhotosButton);

    label_44 = makeInfoLabel(importPage, "label_44", InfoLabelSettings::Full);
    // Policy and alignment are set after makeInfoLabel returns, so these values win over whatever
    // the helper chose.
    setPolicy(label_44, QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_44->setAlignment(Qt::AlignCenter);
    horizontalLayout_12->addWidget(label_44);

    horizontalSpacer = makeHorizontalSpacer();
    horizontalLayout_12->addItem(horizontalSpacer);
    verticalLayout_28->addLayout(horizontalLayout_12);
}

// Fills the page with the three basic adjustment groups, one above the other. The page object
// lives only for this call; what lasts is the set of member pointers it writes through its
// references.
void Ui_MainWindow::setupPhotoParametersPage()
{
    const ScrollingPage scrolling{.page = photoParametrsPage, .pageName = "photoParametrsPage",
                                  .pageLayout = verticalLayout_7, .pageLayoutName = "verticalLayout_7",
                                  .scrollArea = scrollArea, .scrollAreaName = "scrollArea",
                                  .contents = scrollAreaWidgetContents, .contentsName = "scrollAreaWidgetContents",
                                  .contentsGeometry = QRect(0, 0, 444, 384),
                                  .contentsLayout = verticalLayout_2, .contentsLayoutName = "verticalLayout_2"};
    // Must come before the groups are made: scrollAreaWidgetContents, their parent, and
    // verticalLayout_2, which takes them in, are both assigned here.
    scrolling.build(photoSettingsStackedWidget);

    // A vertical box despite its name; the groups are stacked from top to bottom.
    photoParametrsHorizontalLayout = new QVBoxLayout();
    photoParametrsHorizontalLayout->setObjectName("photoParametrsHorizontalLayout");
    // The order of the ids is the order on screen, with Brightness at the top. The window is
    // passed along with the id and the parent, and the returned group only has to be added to the
    // layout.
    for (const auto id : {SettingsGroupId::Brightness, SettingsGroupId::Contrast, SettingsGroupId::Sharpness})
        photoParametrsHorizontalLayout->addWidget(buildSettingsGroup(*this, id, scrollAreaWidgetContents));
    // Comes after the last group, so the space it takes lies below the groups. Here it sits in the
    // inner layout; the effects page puts its spacer in the outer one.
    verticalSpacer_5 = makeVerticalSpacer();
    photoParametrsHorizontalLayout->addItem(verticalSpacer_5);
    verticalLayout_2->addLayout(photoParametrsHorizontalLayout);

    scrolling.finish();
}

// Puts a hand-built group with the mirror choice first, followed by the Grid and Noise groups from
// buildSettingsGroup, all in one inner layout.
void Ui_MainWindow::setupPhotoEffectsPage()
{
    const ScrollingPage scrolling{.page = photoEffectsPage, .pageName = "photoEffectsPage",
                                  .pageLayout = verticalLayout_14, .pageLayoutName = "verticalLayout_14",
                                  .scrollArea = scrollArea_2, .scrollAreaName = "scrollArea_2",
                                  .contents = scrollAreaWidgetContents_2, .contentsName = "scrollAreaWidgetContents_2",
                                  .contentsGeometry = QRect(0, 0, 444, 384),
                                  .contentsLayout = verticalLayout_9, .contentsLayoutName = "verticalLayout_9",
                                  .scrollAreaPolicy = true};
    scrolling.build(photoSettingsStackedWidget);

    photoEffectsHorizontalLayout = new QVBoxLayout();
    photoEffectsHorizontalLayout->setObjectName("photoEffectsHorizontalLayout");

    groupBox_7 = new QGroupBox(scrollAreaWidgetContents_2);
    groupBox_7->setObjectName("groupBox_7");
    // Maximum makes the size hint the upper limit for the height, so spare room on a tall page
    // does not stretch this one-row group.
    setPolicy(groupBox_7, QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Passing false leaves out the rule for disabled titles; the watermark group, by contrast,
    // passes true.
    groupBox_7->setStyleSheet(form_style::settingsGroupStyle(false));
    verticalLayout_11 = new QVBoxLayout(groupBox_7);
    verticalLayout_11->setObjectName("verticalLayout_11");
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    label_34 = makeInfoLabel(groupBox_7, "label_34", InfoLabelSettings::Short);
    horizontalLayout->addWidget(label_34);

    label_3 = new QLabel(groupBox_7);
    label_3->setObjectName("label_3");
    setPolicy(label_3, QSizePolicy::Fixed, QSizePolicy::Preferred);
    label_3->setStyleSheet(QLatin1String(form_style::SIDE_LABEL_STYLE));
    // With an alignment flag the label keeps its size hint instead of filling its cell. The combo
    // box below is added the same way, so neither is stretched across the row.
    horizontalLayout->addWidget(label_3, 0, Qt::AlignLeft);

    // The item texts are the stored values of the mirror setting; the text pass sets them.
    photoHflipStatus = new QComboBox(groupBox_7);
    // Three empty entries reserve the indexes 0, 1 and 2, and adding the first one makes index 0
    // current. Whatever fills in the texts must address exactly these three, so change both places
    // together.
    photoHflipStatus->addItem(QString());
    photoHflipStatus->addItem(QString());
    photoHflipStatus->addItem(QString());
    photoHflipStatus->setObjectName("photoHflipStatus");
    setPolicy(photoHflipStatus, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Under a Fixed policy the size comes from the hint, and the minimum acts as a floor: a hint
    // 60 wide still gives a box 90 wide, while a hint of 120 is kept.
    photoHflipStatus->setMinimumSize(QSize(90, 20));
    photoHflipStatus->setCursor(QCursor(Qt::PointingHandCursor));
    photoHflipStatus->setStyleSheet(QLatin1String(MIRROR_COMBO_STYLE));
    horizontalLayout->addWidget(photoHflipStatus, 0, Qt::AlignLeft);
    verticalLayout_11->addLayout(horizontalLayout);
    photoEffectsHorizontalLayout->addWidget(groupBox_7);

    for (const auto id : {SettingsGroupId::Grid, SettingsGroupId::Noise})
        photoEffectsHorizontalLayout->addWidget(buildSettingsGroup(*this, id, scrollAreaWidgetContents_2));
    verticalLayout_9->addLayout(photoEffectsHorizontalLayout);
    verticalSpacer_4 = makeVerticalSpacer();
    verticalLayout_9->addItem(verticalSpacer_4);

    scrolling.finish();
}

// Builds one group by hand, with the switch, the file row, the count row and the mask button, and
// then adds the Rotation, Opacity and Size groups. All of them go straight into verticalLayout_30,
// without the inner layout the other two scrolling pages use.
void Ui_MainWindow::setupWatermarkPage()
{
    const ScrollingPage scrolling{.page = watermarkPage, .pageName = "watermarkPage",
                                  .pageLayout = verticalLayout_29, .pageLayoutName = "verticalLayout_29",
                                  .scrollArea = scrollArea_3, .scrollAreaName = "scrollArea_3",
                                  .contents = scrollAreaWidgetContents_3, .contentsName = "scrollAreaWidgetContents_3",
                                  .contentsGeometry = QRect(0, 0, 436, 414),
                                  .contentsLayout = verticalLayout_30, .contentsLayoutName = "verticalLayout_30"};
    scrolling.build(photoSettingsStackedWidget);

    groupBox_10 = new QGroupBox(scrollAreaWidgetContents_3);
    groupBox_10->setObjectName("groupBox_10");
    groupBox_10->setEnabled(true);
    groupBox_10->setStyleSheet(form_style::settingsGroupStyle(true));
    verticalLayout_31 = new QVBoxLayout(groupBox_10);
    verticalLayout_31->setObjectName("verticalLayout_31");

    horizontalLayout_32 = new QHBoxLayout();
    horizontalLayout_32->setObjectName("horizontalLayout_32");
    // A new QCheckBox is unchecked, and the path, count and mask controls below start disabled to
    // match. A control added to this group that depends on the switch should start disabled too.
    addWatermarkStatus = new QCheckBox(groupBox_10);
    addWatermarkStatus->setObjectName("addWatermarkStatus");
    // Mirrors the check box, so the indicator stands to the right of its text.
    addWatermarkStatus->setLayoutDirection(Qt::RightToLeft);
    addWatermarkStatus->setStyleSheet(QLatin1String(form_style::SWITCH_CHECK_BOX_STYLE));
    horizontalLayout_32->addWidget(addWatermarkStatus);
    horizontalSpacer_20 = makeHorizontalSpacer();
    horizontalLayout_32->addItem(horizontalSpacer_20);
    verticalLayout_31->addLayout(horizontalLayout_32);

    horizontalLayout_34 = new QHBoxLayout();
    horizontalLayout_34->setObjectName("horizontalLayout_34");
    label_47 = makeInfoLabel(groupBox_10, "label_47", InfoLabelSettings::Full);
    horizontalLayout_34->addWidget(label_47);
    watermarkPickPathLable = new QLabel(groupBox_10);
    watermarkPickPathLable->setObjectName("watermarkPickPathLable");
    watermarkPickPathLable->setEnabled(false);
    setPolicy(watermarkPickPathLable, QSizePolicy::Fixed, QSizePolicy::Fixed);
    watermarkPickPathLable->setStyleSheet(QLatin1String(form_style::SIDE_LABEL_STYLE));
    horizontalLayout_34->addWidget(watermarkPickPathLable);
    watermarkPathLine = new QLineEdit(groupBox_10);
    watermarkPathLine->setObjectName("watermarkPathLine");
    watermarkPathLine->setEnabled(false);
    setPolicy(watermarkPathLine, QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The field is read-only, so the arrow replaces the text cursor that a QLineEdit normally
    // shows as a sign that one can type.
    watermarkPathLine->setCursor(QCursor(Qt::ArrowCursor));
    // Sets the text against the right edge of the field, next to the button that follows it in the
    // row.
    watermarkPathLine->setLayoutDirection(Qt::RightToLeft);
    watermarkPathLine->setStyleSheet(QLatin1String(WATERMARK_PATH_STYLE));
    // Blocks typing only; setText still works, so code can show a path here. This is separate from
    // the disabled state, and enabling the field does not make it editable.
    watermarkPathLine->setReadOnly(true);
    horizontalLayout_34->addWidget(watermarkPathLine);
    pickWatermarkFileButton = new QPushButton(groupBox_10);
    pickWatermarkFileButton->setObjectName("pickWatermarkFileButton");
    pickWatermarkFileButton->setEnabled(false);
    setPolicy(pickWatermarkFileButton, QSizePolicy::Fixed, QSizePolicy::Fixed);
    pickWatermarkFileButton->setMinimumSize(QSize(30, 25));
    pickWatermarkFileButton->setFont(boldRobotoFont());
    pickWatermarkFileButton->setCursor(QCursor(Qt::PointingHandCursor));
    // True adds the pale look for the disabled state, which this button has from the start. The
    // folder button on the saving page is not disabled there and passes false.
    pickWatermarkFileButton->setStyleSheet(actionButtonStyle(true));
    pickWatermarkFileButton->setIcon(resourceIcon(":/resources/svg_icons/image-circle.svg"));
    pickWatermarkFileButton->setIconSize(QSize(20, 20));
    horizontalLayout_34->addWidget(pickWatermarkFileButton);
    verticalLayout_31->addLayout(horizontalLayout_34);

    horizontalLayout_37 = new QHBoxLayout();
    horizontalLayout_37->setObjectName("horizontalLayout_37");
    label_39 = makeInfoLabel(groupBox_10, "label_39", InfoLabelSettings::Full);
    horizontalLayout_37->addWidget(label_39);
    // Makes two labels that differ only in member and name. Each pair joins a pointer to member
    // with a name, and std::pair decays the literals to const char*, so arrays of 27 and 34
    // characters still give one pair type, as the braced list requires. The order of the pairs is
    // the order in the row: caption first, then counter.
    for (auto [member, name] : {std::pair{&Ui_MainWindow::watermarkPlacesAmountLable, "watermarkPlacesAmountLable"},
                                std::pair{&Ui_MainWindow::watermarkPlacesAmountCounterLable,
                                          "watermarkPlacesAmountCounterLable"}}) {
        auto *label = new QLabel(groupBox_10);
        label->setObjectName(name);
        label->setEnabled(false);
        setPolicy(label, QSizePolicy::Fixed, QSizePolicy::Fixed);
        label->setStyleSheet(QLatin1String(form_style::SIDE_LABEL_STYLE));
        horizontalLayout_37->addWidget(label);
        // Stores the finished label in the window through the pointer to member; until this line
        // the member does not point to it.
        this->*member = label;
    }
    horizontalSpacer_26 = makeHorizontalSpacer();
    horizontalLayout_37->addItem(horizontalSpacer_26);
    verticalLayout_31->addLayout(horizontalLayout_37);

    addWatermarkMaskButton = new QPushButton(groupBox_10);
    addWatermarkMaskButton->setObjectName("addWatermarkMaskButton");
    addWatermarkMaskButton->setEnabled(false);
    setPolicy(addWatermarkMaskButton, QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The 320 pixel minimum also sets a floor for the width of the whole page contents. A narrower
    // viewport scrolls sideways instead of shrinking the button.
    addWatermarkMaskButton->setMinimumSize(QSize(320, 25));
    addWatermarkMaskButton->setFont(robotoFont(9));
    addWatermarkMaskButton->setCursor(QCursor(Qt::PointingHandCursor));
    addWatermarkMaskButton->setStyleSheet(actionButtonStyle(true));
    verticalLayout_31->addWidget(addWatermarkMaskButton);
    verticalLayout_30->addWidget(groupBox_10);

    for (const auto id : {SettingsGroupId::Rotation, SettingsGroupId::Opacity, SettingsGroupId::Size})
        verticalLayout_30->addWidget(buildSettingsGroup(*this, id, scrollAreaWidgetContents_3));
    verticalSpacer_7 = makeVerticalSpacer();
    verticalLayout_30->addItem(verticalSpacer_7);

    scrolling.finish();
}

// Nests two vertical layouts: verticalLayout_16 belongs to the page and supplies the 9 pixel
// margins, while verticalLayout_23 collects the rows and the start button. There is no scroll
// area, so the page's minimum size acts directly on the stack that holds it.
void Ui_MainWindow::setupSavingSettingsPage()
{
    savingSettingsPage = makeStackPage(photoSettingsStackedWidget);
    savingSettingsPage->setObjectName("savingSettingsPage");
    setPolicy(savingSettingsPage, QSizePolicy::Fixed, QSizePolicy::Preferred);
    savingSettingsPage->setStyleSheet(form_style::SETTINGS_PAGE_STYLE(savingSettingsPage->objectName()));
    verticalLayout_16 = new QVBoxLayout(savingSettingsPage);
    verticalLayout_16->setObjectName("verticalLayout_16");
    verticalLayout_16->setContentsMargins(9, 9, 9, 9);
    verticalLayout_23 = new QVBoxLayout();
    verticalLayout_23->setObjectName("verticalLayout_23");

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    label_43 = makeInfoLabel(savingSettingsPage, "label_43", InfoLabelSettings::Full);
    horizontalLayout_2->addWidget(label_43);
    label_4 = new QLabel(savingSettingsPage);
    label_4->setObjectName("label_4");
    setPolicy(label_4, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // This style has no disabled colour, unlike SIDE_LABEL_STYLE on the watermark page, so the
    // label would look the same if it were disabled.
    label_4->setStyleSheet(QLatin1String(form_style::VALUE_TEXT_STYLE));
    horizontalLayout_2->addWidget(label_4, 0, Qt::AlignLeft | Qt::AlignVCenter);
    SavingFolderLineEdit = new QLineEdit(savingSettingsPage);
    SavingFolderLineEdit->setObjectName("SavingFolderLineEdit");
    setPolicy(SavingFolderLineEdit, QSizePolicy::Expanding, QSizePolicy::Fixed);
    SavingFolderLineEdit->setMinimumSize(QSize(0, 0));
    SavingFolderLineEdit->setCursor(QCursor(Qt::ArrowCursor));
    SavingFolderLineEdit->setMouseTracking(false);
    SavingFolderLineEdit->setLayoutDirection(Qt::RightToLeft);
    SavingFolderLineEdit->setStyleSheet(QLatin1String(SAVING_FOLDER_STYLE));
    SavingFolderLineEdit->setEchoMode(QLineEdit::Normal);
    SavingFolderLineEdit->setReadOnly(true);
    // Only a vertical flag is given, so the field is centred in height but still fills the width
    // of its cell. Adding AlignLeft would shrink it to its size hint.
    horizontalLayout_2->addWidget(SavingFolderLineEdit, 0, Qt::AlignVCenter);
    pickSavingFolderButton = new QPushButton(savingSettingsPage);
    pickSavingFolderButton->setObjectName("pickSavingFolderButton");
    setPolicy(pickSavingFolderButton, QSizePolicy::Fixed, QSizePolicy::Fixed);
    pickSavingFolderButton->setMinimumSize(QSize(30, 25));
    pickSavingFolderButton->setFont(boldRobotoFont());
    pickSavingFolderButton->setCursor(QCursor(Qt::PointingHandCursor));
    pickSavingFolderButton->setStyleSheet(actionButtonStyle(false));
    pickSavingFolderButton->setIcon(resourceIcon(":/resources/svg_icons/folder-search.svg"));
    pickSavingFolderButton->setIconSize(QSize(20, 20));
    horizontalLayout_2->addWidget(pickSavingFolderButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout_23->addLayout(horizontalLayout_2);

    horizontalLayout_19 = new QHBoxLayout();
    horizontalLayout_19->setSpacing(6);
    horizontalLayout_19->setObjectName("horizontalLayout_19");
    label_41 = makeInfoLabel(savingSettingsPage, "label_41", InfoLabelSettings::Full);
    horizontalLayout_19->addWidget(label_41);
    label_2 = new QLabel(savingSettingsPage);
    label_2->setObjectName("label_2");
    setPolicy(label_2, QSizePolicy::Fixed, QSizePolicy::Maximum);
    label_2->setStyleSheet(QLatin1String(form_style::VALUE_TEXT_STYLE));
    horizontalLayout_19->addWidget(label_2, 0, Qt::AlignLeft | Qt::AlignVCenter);
    createCopiesPerPhotoSpinBox = new QSpinBox(savingSettingsPage);
    createCopiesPerPhotoSpinBox->setObjectName("createCopiesPerPhotoSpinBox");
    setPolicy(createCopiesPerPhotoSpinBox, QSizePolicy::Fixed, QSizePolicy::Fixed);
    createCopiesPerPhotoSpinBox->setStyleSheet(QLatin1String(COPIES_SPIN_BOX_STYLE));
    // QSpinBox starts with the range 0 to 99 and the value 0. Raising the minimum moves the value
    // to 1, so at least one copy is always requested. The maximum has to be raised as well, or
    // entries above 99 would be refused; a setValue(1500) ends up as 1000.
    createCopiesPerPhotoSpinBox->setMinimum(1);
    createCopiesPerPhotoSpinBox->setMaximum(1000);
    horizontalLayout_19->addWidget(createCopiesPerPhotoSpinBox, 0, Qt::AlignLeft | Qt::AlignVCenter);
    verticalLayout_23->addLayout(horizontalLayout_19);

    horizontalLayout_22 = new QHBoxLayout();
    horizontalLayout_22->setObjectName("horizontalLayout_22");
    label_42 = makeInfoLabel(savingSettingsPage, "label_42", InfoLabelSettings::Full);
    horizontalLayout_22->addWidget(label_42);
    saveAllPhotosInOneFolderCheckBox = new QCheckBox(savingSettingsPage);
    saveAllPhotosInOneFolderCheckBox->setObjectName("saveAllPhotosInOneFolderCheckBox");
    saveAllPhotosInOneFolderCheckBox->setCursor(QCursor(Qt::PointingHandCursor));
    saveAllPhotosInOneFolderCheckBox->setLayoutDirection(Qt::RightToLeft);
    saveAllPhotosInOneFolderCheckBox->setStyleSheet(QLatin1String(form_style::SWITCH_CHECK_BOX_STYLE));
    horizontalLayout_22->addWidget(saveAllPhotosInOneFolderCheckBox, 0, Qt::AlignVCenter);
    horizontalSpacer_22 = makeHorizontalSpacer();
    horizontalLayout_22->addItem(horizontalSpacer_22);
    verticalLayout_23->addLayout(horizontalLayout_22);

    batchUniqueizationButton = new QPushButton(savingSettingsPage);
    batchUniqueizationButton->setObjectName("batchUniqueizationButton");
    batchUniqueizationButton->setEnabled(true);
    setPolicy(batchUniqueizationButton, QSizePolicy::Preferred, QSizePolicy::Fixed);
    batchUniqueizationButton->setMinimumSize(QSize(320, 30));
    // Only the size matters next to the sheet set below: ACTION_BUTTON_STYLE names its own font
    // family, which takes precedence over the family of this font.
    batchUniqueizationButton->setFont(robotoFont(11));
    batchUniqueizationButton->setCursor(QCursor(Qt::PointingHandCursor));
    batchUniqueizationButton->setStyleSheet(actionButtonStyle(false));
    verticalLayout_23->addWidget(batchUniqueizationButton);

    // The inner layout has no parent until this call, which hands it to the page's layout. The
    // rows' widgets were created with savingSettingsPage as parent and need no reparenting.
    verticalLayout_16->addLayout(verticalLayout_23);
    verticalSpacer_6 = makeVerticalSpacer();
    verticalLayout_16->addItem(verticalSpacer_6);
}
