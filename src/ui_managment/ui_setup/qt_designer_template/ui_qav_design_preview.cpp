// The right panel with the photo preview, the start page, the results table and the referral row.

#include "ui_managment/ui_setup/classes_modifications/py_circular_progress.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_styles.h"

#include <QtGui/QCursor>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>

using namespace form_build;

namespace {

// The id selector keeps this border and radius on the one frame whose object name is "frame_4";
// frames nested inside the panel do not pick them up. Renaming the object in setupPreviewPanel
// without changing this rule would drop the panel's look.
constexpr char PREVIEW_PANEL_STYLE[] =
    "#frame_4 {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    border-radius: 8px;\n"
    "    border: 1px solid rgb(46, 46, 46);\n"
    "}\n";

// Without a selector, so every widget inside the stack lets the panel colour through.
constexpr char PREVIEW_STACK_STYLE[] =
    "background: #2E2E2E;\n"
    "background: transparent;\n";

// The tab rules draw left, right and bottom edges but no top one, because the tab bar sits below
// the page (South) and the pane's own border closes the top. Moving the tabs to another side means
// changing which edge is left out. A selected tab differs only in its text colour.
constexpr char PREVIEW_TABS_STYLE[] =
    "QTabWidget::pane {\n"
    "    border: none;\n"
    "    border: 1px solid rgb(46, 46, 46);\n"
    "    background: transparent;\n"
    "}\n"
    "QTabBar::tab {\n"
    "    background: transparent;\n"
    "    border-left: 1px solid rgb(46, 46, 46);\n"
    "    border-right: 1px solid rgb(46, 46, 46);\n"
    "    border-bottom: 1px solid rgb(46, 46, 46);\n"
    "    min-width: 50px;\n"
    "    min-height: 20px;\n"
    "    color: #f3f3f3;\n"
    "}\n"
    "QTabBar::tab:selected {\n"
    "    min-width: 50px;\n"
    "    min-height: 20px;\n"
    "    border-left: 1px solid rgb(46, 46, 46);\n"
    "    border-right: 1px solid rgb(46, 46, 46);\n"
    "    border-bottom: 1px solid rgb(46, 46, 46);\n"
    "    color: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "}\n"
    "QTabBar::tab:disabled {\n"
    "    background: rgba(70, 70, 70, 0.5);\n"
    "    color: gray;\n"
    "    border-left: 1px solid rgb(46, 46, 46);\n"
    "    border-right: 1px solid rgb(46, 46, 46);\n"
    "    border-bottom: 1px solid rgb(46, 46, 46);\n"
    "    min-width: 50px;\n"
    "    min-height: 20px;\n"
    "}\n";

// Has no selector, so it reaches the widgets inside the loading frame as well as the frame. It
// also wins over the StyledPanel shape that setStyledPanel gives the same frame.
constexpr char LOADING_FRAME_STYLE[] = "border:none;";

// Tied by id to "frame_10", so the buttons and info labels in the row keep their own looks. The
// background is the same colour as the panel behind it, so the row shows no edge.
constexpr char PREVIEW_ROW_STYLE[] =
    "#frame_10 {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    border:none;\n"
    "}\n";

// Without a border of its own, a style such as Fusion draws its button bevel under the
// transparent background.
constexpr char PAGING_BUTTON_STYLE[] =
    "QPushButton {\n"
    "    background-color: transparent;\n"
    "    border: none;\n"
    "}\n"
    "QPushButton:hover {\n"
    "    background: rgb(87, 87, 87);\n"
    "    border-radius: 3px;\n"
    "}\n";

// A type selector: it matches the start panel and would also match anything derived from QFrame
// placed inside it, a QLabel for instance, giving it a border and rounded corners. The import
// button is not a QFrame and is left alone.
constexpr char START_PANEL_STYLE[] =
    "QFrame {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    border-radius: 15px;\n"
    "    border: 1px solid rgb(46, 46, 46);\n"
    "}\n";

// Covers only the table body, headers and corner; setupResultsArea appends the scroll bar rules to
// it. The ":horizontal" and ":vertical" section rules are more specific than the plain section
// rule, so a horizontal heading ends up with just a right edge although the general rule draws a
// full border.
constexpr char RESULTS_TABLE_RULES[] =
    "QTableWidget {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    padding: 5px;\n"
    "    border-radius: 8px;\n"
    "    color: #f3f3f3;\n"
    "    border: 1px solid rgb(46, 46, 46);\n"
    "}\n"
    "QTableWidget::item {\n"
    "    border-color: none;\n"
    "    padding-left: 5px;\n"
    "    padding-right: 5px;\n"
    "    gridline-color: #333;\n"
    "    border-bottom: 1px solid #333;\n"
    "}\n"
    "QHeaderView::section {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    color: #f3f3f3;\n"
    "    max-width: 30px;\n"
    "    border: 1px solid #555;\n"
    "    border-bottom: 1px solid #555;\n"
    "    border-right: 1px solid #555;\n"
    "    border-style: solid;\n"
    "}\n"
    "QTableWidget::horizontalHeader {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    color: rgb(255, 255, 255);\n"
    "}\n"
    "QTableWidget QTableCornerButton::section {\n"
    "    border: none;\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    padding: 1px;\n"
    "    border-top-left-radius: 8px;\n"
    "}\n"
    "QHeaderView::section:horizontal {\n"
    "    border: none;\n"
    "    border-right: 1px solid rgb(46, 46, 46);\n"
    "}\n"
    "QHeaderView::section:vertical {\n"
    "    border: 1px solid #444;\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    padding-left: 1px;\n"
    "    padding-right: 1px;\n"
    "    border-bottom: 1px solid #555;\n"
    "    margin-bottom: 1px;\n"
    "}\n";

// Sets both the column count and the range of the loop that creates the heading items, so the
// indexes run from 0 to 12 and each column has an item.
constexpr int RESULTS_COLUMN_COUNT = 13;

// The table draws its own border; the frame around it would get the style's light panel edge.
constexpr char RESULTS_FRAME_STYLE[] =
    "#bottomFrame {\n"
    "    border: none;\n"
    "}\n";

// Applies to the row frame and, lacking a selector, to its children too. The two button styles
// below repeat these lines and add a text colour, since a widget's own sheet takes precedence over
// its parent's.
constexpr char REFERRAL_ROW_STYLE[] =
    "background-color: transparent;\n"
    "padding: 0px;\n"
    "margin: 0px;\n"
    "border: 0px;\n";

// With background, padding and border gone, a push button wearing this reads as plain text.
constexpr char REFERRAL_TEXT_STYLE[] =
    "background-color: transparent;\n"
    "color: #DFDFDF;\n"
    "padding: 0px;\n"
    "margin: 0px;\n"
    "border: 0px;\n";

// Gives only the link colour; the underline comes from the font set in makeReferralButton, not
// from this sheet.
constexpr char REFERRAL_LINK_STYLE[] =
    "background-color: transparent;\n"
    "color: rgb(72, 142, 247);\n"
    "padding: 0px;\n"
    "margin: 0px;\n"
    "border: 0px;\n";

// Makes a vertical layout without spacing or margins, so the content reaches the owner's edges.
// Passing the owner to the constructor installs the layout on it at once, so the owner must not
// have a layout yet.
QVBoxLayout *tightColumn(QWidget *owner, const char *objectName)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setSpacing(0);
    layout->setObjectName(objectName);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// A tab of the before/after view: a fixed page holding one centred, unscaled picture label.
QWidget *makePreviewTab(const char *pageName, QVBoxLayout *&layout, const char *layoutName, QLabel *&picture,
                        const char *pictureName, bool pictureSheet)
{
    // Created without a parent: QTabWidget::addTab takes the page over, so the caller has to add
    // the returned page to a tab widget. The layout and the label go out through the reference
    // parameters, which lets the caller fill the form's own members directly.
    auto *page = new QWidget();
    page->setObjectName(pageName);
    setPolicy(page, QSizePolicy::Fixed, QSizePolicy::Fixed);
    page->setStyleSheet(QString());
    layout = tightColumn(page, layoutName);
    picture = new QLabel(page);
    picture->setObjectName(pictureName);
    // Ignored makes the layout disregard the label's size hints, which follow the picture. With
    // any other policy here, loading a large photo would raise the minimum size of the page and
    // push the window wider.
    setPolicy(picture, QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (pictureSheet)
        picture->setStyleSheet(QString());
    // The picture is drawn at its own size, so it has to be scaled before it is set: one larger
    // than the label is cropped, and a smaller one sits in the middle.
    picture->setScaledContents(false);
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    return page;
}

// Builds one of the two arrow buttons. It belongs to the parent straight away, but the caller
// still has to put it into a layout.
QPushButton *makePagingButton(QWidget *parent, const char *objectName, const char *iconPath)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    setPolicy(button, QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Leaves room around the 20 px icon: (30 - 20) / 2 = 5 px on each side. That margin is also
    // where the rounded hover background shows.
    button->setMinimumSize(QSize(30, 30));
    button->setCursor(QCursor(Qt::PointingHandCursor));
    button->setStyleSheet(QLatin1String(PAGING_BUTTON_STYLE));
    button->setIcon(resourceIcon(iconPath));
    button->setIconSize(QSize(20, 20));
    return button;
}

// Builds both halves of the referral row. They share policy, focus and menu settings and differ in
// underline, cursor and style sheet, so a change made here affects the plain text as well as the
// link.
QPushButton *makeReferralButton(QWidget *parent, const char *objectName, bool underline, Qt::CursorShape cursor,
                                const char *style)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    setPolicy(button, QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Only the underline is set on this font. Family and size stay unset and are therefore still
    // inherited from the parent or the application.
    QFont font;
    font.setUnderline(underline);
    button->setFont(font);
    button->setCursor(QCursor(cursor));
    button->setFocusPolicy(Qt::StrongFocus);
    // The button has no context menu of its own; a right click is left to the parent widget.
    button->setContextMenuPolicy(Qt::NoContextMenu);
    // Fixes the direction for the button even if the application runs right to left.
    button->setLayoutDirection(Qt::LeftToRight);
    button->setStyleSheet(QLatin1String(style));
    return button;
}

} // namespace

// Fills the panel from top to bottom: first the stack with its blank, preview and loading pages,
// then the row of buttons. The frame that becomes the parent must already exist. The panel is only
// made its child here, so the caller has to place it in a layout.
void Ui_MainWindow::setupPreviewPanel()
{
    frame_4 = new QFrame(frame);
    frame_4->setObjectName("frame_4");
    setPolicy(frame_4, QSizePolicy::Expanding, QSizePolicy::Preferred);
    setStyledPanel(frame_4);
    frame_4->setStyleSheet(QLatin1String(PREVIEW_PANEL_STYLE));
    verticalLayout_20 = new QVBoxLayout(frame_4);
    verticalLayout_20->setSpacing(3);
    verticalLayout_20->setObjectName("verticalLayout_20");
    // The bottom margin is 3 px against 9 px on the other sides, which brings the button row close
    // to the lower edge.
    verticalLayout_20->setContentsMargins(9, 9, 9, 3);

    photoPreviewStackedWidget = new QStackedWidget(frame_4);
    photoPreviewStackedWidget->setObjectName("photoPreviewStackedWidget");
    setPolicy(photoPreviewStackedWidget, QSizePolicy::Preferred, QSizePolicy::Preferred);
    photoPreviewStackedWidget->setStyleSheet(QLatin1String(PREVIEW_STACK_STYLE));

    // The order of the addWidget calls fixes the page indexes: blank is 0, preview 1, loading 2. A
    // stack shows the first page it is given, so the blank page is current after setup. Inserting
    // a page before these would shift the indexes.
    blankPhotoPreviewPageInWidget = makeStackPage(photoPreviewStackedWidget);
    blankPhotoPreviewPageInWidget->setObjectName("blankPhotoPreviewPageInWidget");
    photoPreviewStackedWidget->addWidget(blankPhotoPreviewPageInWidget);

    photoPreviewPageInWidget = makeStackPage(photoPreviewStackedWidget);
    photoPreviewPageInWidget->setObjectName("photoPreviewPageInWidget");
    setPolicy(photoPreviewPageInWidget, QSizePolicy::Preferred, QSizePolicy::Preferred);
    verticalLayout_17 = tightColumn(photoPreviewPageInWidget, "verticalLayout_17");
    tabWidget = new QTabWidget(photoPreviewPageInWidget);
    tabWidget->setObjectName("tabWidget");
    setPolicy(tabWidget, QSizePolicy::Preferred, QSizePolicy::Preferred);
    tabWidget->setStyleSheet(QLatin1String(PREVIEW_TABS_STYLE));
    tabWidget->setTabPosition(QTabWidget::South);
    tabWidget->setTabShape(QTabWidget::Rounded);
    // Added first, so "before" is tab 0 and the one selected at the start; "after" is tab 1.
    previewTabPageBefore = makePreviewTab("previewTabPageBefore", verticalLayout_3, "verticalLayout_3",
                                          photoPreviewBefore, "photoPreviewBefore", true);
    tabWidget->addTab(previewTabPageBefore, QString());
    previewTabPageAfter = makePreviewTab("previewTabPageAfter", verticalLayout, "verticalLayout", photoPreviewAfter,
                                         "photoPreviewAfter", false);
    tabWidget->addTab(previewTabPageAfter, QString());
    verticalLayout_17->addWidget(tabWidget);
    photoPreviewStackedWidget->addWidget(photoPreviewPageInWidget);

    loadingPhotoPreviewPageInWidget = makeStackPage(photoPreviewStackedWidget);
    loadingPhotoPreviewPageInWidget->setObjectName("loadingPhotoPreviewPageInWidget");
    setPolicy(loadingPhotoPreviewPageInWidget, QSizePolicy::Expanding, QSizePolicy::Expanding);
    loadingPhotoPreviewPageInWidget->setStyleSheet(QString());
    gridLayout_5 = new QGridLayout(loadingPhotoPreviewPageInWidget);
    gridLayout_5->setObjectName("gridLayout_5");
    gridLayout_5->setContentsMargins(0, 0, 0, 0);
    frame_3 = new QFrame(loadingPhotoPreviewPageInWidget);
    frame_3->setObjectName("frame_3");
    // Maximum stops the frame growing past its size hint, and the minimum set next keeps it from
    // shrinking below 200 x 200. The spare space of the page then falls around it and the frame
    // stays centred: with a hint of 200 or less, a page 600 px wide leaves 200 px on either side.
    setPolicy(frame_3, QSizePolicy::Maximum, QSizePolicy::Maximum);
    frame_3->setMinimumSize(QSize(200, 200));
    frame_3->setStyleSheet(QLatin1String(LOADING_FRAME_STYLE));
    setStyledPanel(frame_3);
    gridLayout_3 = new QGridLayout(frame_3);
    gridLayout_3->setSpacing(0);
    gridLayout_3->setObjectName("gridLayout_3");
    gridLayout_3->setContentsMargins(0, 0, 0, 0);
    // Made without a parent: the grid hands it to frame_3.
    photoPreviewLoadingWidget = new PyCircularProgress();
    photoPreviewLoadingWidget->setObjectName("photoPreviewLoadingWidget");
    // Expanding lets the indicator fill the frame; its size is therefore governed by the limits on
    // frame_3.
    setPolicy(photoPreviewLoadingWidget, QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout_3->addWidget(photoPreviewLoadingWidget, 0, 0, 1, 1);
    gridLayout_5->addWidget(frame_3, 0, 0, 1, 1);
    photoPreviewStackedWidget->addWidget(loadingPhotoPreviewPageInWidget);
    verticalLayout_20->addWidget(photoPreviewStackedWidget);

    frame_10 = new QFrame(frame_4);
    frame_10->setObjectName("frame_10");
    frame_10->setStyleSheet(QLatin1String(PREVIEW_ROW_STYLE));
    setStyledPanel(frame_10);
    verticalLayout_27 = new QVBoxLayout(frame_10);
    verticalLayout_27->setSpacing(3);
    verticalLayout_27->setObjectName("verticalLayout_27");
    verticalLayout_27->setContentsMargins(0, 0, 0, 0);
    // Made without a parent, because addLayout hands it to the column further down. The widgets
    // are created as children of frame_10 directly, and that is the widget the layout ends up
    // managing.
    horizontalLayout_27 = new QHBoxLayout();
    horizontalLayout_27->setSpacing(3);
    horizontalLayout_27->setObjectName("horizontalLayout_27");
    // This spacer and the one that closes the row take up spare width at both ends, keeping the
    // controls between them away from the panel's edges.
    horizontalSpacer_21 = makeHorizontalSpacer();
    horizontalLayout_27->addItem(horizontalSpacer_21);

    randomParametersPreviewButton = new QPushButton(frame_10);
    randomParametersPreviewButton->setObjectName("randomParametersPreviewButton");
    randomParametersPreviewButton->setEnabled(true);
    setPolicy(randomParametersPreviewButton, QSizePolicy::Fixed, QSizePolicy::Fixed);
    randomParametersPreviewButton->setMinimumSize(QSize(100, 0));
    randomParametersPreviewButton->setCursor(QCursor(Qt::PointingHandCursor));
    randomParametersPreviewButton->setStyleSheet(form_style::actionButtonStyle(false));
    randomParametersPreviewButton->setIcon(resourceIcon(":/resources/svg_icons/perspective-dice-six-faces-random.svg"));
    randomParametersPreviewButton->setIconSize(QSize(25, 25));
    horizontalLayout_27->addWidget(randomParametersPreviewButton);

    // A nested row with a stretching spacer between its info label and the arrows, so extra width
    // opens a gap there while the two arrows stay together.
    horizontalLayout_29 = new QHBoxLayout();
    horizontalLayout_29->setSpacing(3);
    horizontalLayout_29->setObjectName("horizontalLayout_29");
    label_18 = makeInfoLabel(frame_10, "label_18", InfoLabelSettings::Full);
    horizontalLayout_29->addWidget(label_18);
    horizontalSpacer_23 = makeHorizontalSpacer();
    horizontalLayout_29->addItem(horizontalSpacer_23);
    onePhotoBackButton = makePagingButton(frame_10, "onePhotoBackButton", ":/resources/svg_icons/arrow-left.svg");
    horizontalLayout_29->addWidget(onePhotoBackButton);
    onePhotoForwardButton =
        makePagingButton(frame_10, "onePhotoForwardButton", ":/resources/svg_icons/arrow-right.svg");
    horizontalLayout_29->addWidget(onePhotoForwardButton);
    horizontalLayout_27->addLayout(horizontalLayout_29);

    label_25 = makeInfoLabel(frame_10, "label_25", InfoLabelSettings::Short);
    horizontalLayout_27->addWidget(label_25);
    horizontalSpacer_17 = makeHorizontalSpacer();
    horizontalLayout_27->addItem(horizontalSpacer_17);
    verticalLayout_27->addLayout(horizontalLayout_27);
    // AlignBottom holds the row at its hinted height at the bottom of its cell. No horizontal flag
    // is given, so the row still spans the panel's width; adding one would shrink it to its hint
    // and leave the spacers nothing to share.
    verticalLayout_20->addWidget(frame_10, 0, Qt::AlignBottom);
}

// Builds the page with the single import button. mainStackedWidget must exist first, as it becomes
// the parent. Being a child does not make it a page: it still has to be added to the stack by the
// caller.
void Ui_MainWindow::setupStartPage()
{
    beginnerPage = makeStackPage(mainStackedWidget);
    beginnerPage->setObjectName("beginnerPage");
    beginnerPage->setStyleSheet(QStringLiteral("/* the panel inside paints the page */"));
    verticalLayout_25 = tightColumn(beginnerPage, "verticalLayout_25");

    frame_8 = new QFrame(beginnerPage);
    frame_8->setObjectName("frame_8");
    frame_8->setStyleSheet(QLatin1String(START_PANEL_STYLE));
    setStyledPanel(frame_8);
    verticalLayout_24 = new QVBoxLayout(frame_8);
    verticalLayout_24->setObjectName("verticalLayout_24");
    verticalLayout_24->setContentsMargins(0, 0, 0, 0);

    onBeginningImportPhotosButton = new QPushButton(frame_8);
    onBeginningImportPhotosButton->setObjectName("onBeginningImportPhotosButton");
    setPolicy(onBeginningImportPhotosButton, QSizePolicy::Fixed, QSizePolicy::Fixed);
    onBeginningImportPhotosButton->setMinimumSize(QSize(200, 35));
    onBeginningImportPhotosButton->setFont(robotoFont(11));
    onBeginningImportPhotosButton->setCursor(QCursor(Qt::PointingHandCursor));
    onBeginningImportPhotosButton->setAcceptDrops(false);
    onBeginningImportPhotosButton->setStyleSheet(form_style::actionButtonStyle(false));
    onBeginningImportPhotosButton->setIcon(resourceIcon(":/resources/svg_icons/plus-circle.svg"));
    // The alignment flags keep the button at its own size, at least 200 x 35, in the middle of the
    // panel however large the panel grows.
    verticalLayout_24->addWidget(onBeginningImportPhotosButton, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    verticalLayout_25->addWidget(frame_8);
}

// Builds the results table inside a frame on the central widget, which must exist already. The
// caller has to place the frame in a layout.
void Ui_MainWindow::setupResultsArea()
{
    bottomFrame = new QFrame(centralwidget);
    bottomFrame->setObjectName("bottomFrame");
    setStyledPanel(bottomFrame);
    bottomFrame->setStyleSheet(QLatin1String(RESULTS_FRAME_STYLE));
    verticalLayout_22 = tightColumn(bottomFrame, "verticalLayout_22");

    resultingPhotosTableWidget = new QTableWidget(bottomFrame);
    // A new table has 0 columns, so the count is raised to 13 here. This must come before the
    // headings: an item set for a column outside the count is not stored.
    if (resultingPhotosTableWidget->columnCount() < RESULTS_COLUMN_COUNT)
        resultingPhotosTableWidget->setColumnCount(RESULTS_COLUMN_COUNT);
    // The table takes ownership of these items. Until one is set, horizontalHeaderItem returns
    // null for that column, so code that writes the headings through it depends on this loop.
    for (int column = 0; column < RESULTS_COLUMN_COUNT; ++column)
        resultingPhotosTableWidget->setHorizontalHeaderItem(column, new QTableWidgetItem());
    resultingPhotosTableWidget->setObjectName("resultingPhotosTableWidget");
    // Vertically the table may shrink to the 150 px minimum set next but not grow past its size
    // hint, which leaves further height to its neighbours.
    setPolicy(resultingPhotosTableWidget, QSizePolicy::Expanding, QSizePolicy::Maximum);
    resultingPhotosTableWidget->setMinimumSize(QSize(0, 150));
    QFont tableFont;
    tableFont.setPointSize(9);
    resultingPhotosTableWidget->setFont(tableFont);
    resultingPhotosTableWidget->setLayoutDirection(Qt::LeftToRight);
    // The parts are joined into one string because each setStyleSheet call replaces the sheet
    // before it. Where two rules are equally specific the later one wins, so the scroll bar rules
    // stay last.
    resultingPhotosTableWidget->setStyleSheet(QLatin1String(RESULTS_TABLE_RULES)
                                              + QLatin1String(form_style::HORIZONTAL_SCROLL_BAR_RULES)
                                              + QLatin1String(form_style::RESULTS_TABLE_VERTICAL_SCROLL_BAR_RULES));
    resultingPhotosTableWidget->setFrameShape(QFrame::NoFrame);
    // Stops the user from opening an editor in a cell; code can still change the items.
    resultingPhotosTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves the focus out of the table instead of from cell to cell.
    resultingPhotosTableWidget->setTabKeyNavigation(false);
    resultingPhotosTableWidget->setProperty("showDropIndicator", QVariant(false));
    resultingPhotosTableWidget->setDragDropOverwriteMode(false);
    resultingPhotosTableWidget->setAlternatingRowColors(false);
    resultingPhotosTableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    // Has no visible effect while the mode above is NoSelection; it would make whole rows
    // selectable if another mode were set.
    resultingPhotosTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Text that is too long loses its middle, so its beginning and end both stay readable. With
    // word wrap off below, it is kept to one line.
    resultingPhotosTableWidget->setTextElideMode(Qt::ElideMiddle);
    resultingPhotosTableWidget->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    resultingPhotosTableWidget->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    resultingPhotosTableWidget->setShowGrid(true);
    resultingPhotosTableWidget->setGridStyle(Qt::SolidLine);
    resultingPhotosTableWidget->setWordWrap(false);
    resultingPhotosTableWidget->setCornerButtonEnabled(false);

    QHeaderView *columns = resultingPhotosTableWidget->horizontalHeader();
    columns->setVisible(true);
    columns->setCascadingSectionResizes(false);
    // The minimum equals the starting width, so a column can be widened but not narrowed. The 13
    // columns start at 13 x 150 = 1950 px in total; a narrower table scrolls sideways, and a wider
    // one leaves a gap on the right because the last section does not stretch.
    columns->setMinimumSectionSize(150);
    columns->setDefaultSectionSize(150);
    columns->setHighlightSections(true);
    columns->setProperty("showSortIndicator", QVariant(false));
    columns->setStretchLastSection(false);
    QHeaderView *rows = resultingPhotosTableWidget->verticalHeader();
    // Hidden, yet still in charge of the row heights, so changes to them go through this header.
    rows->setVisible(false);
    rows->setHighlightSections(false);

    verticalLayout_22->addWidget(resultingPhotosTableWidget);
}

// Sets a text and a link side by side on the central widget, which must exist first. The caller
// has to place the row in a layout.
void Ui_MainWindow::setupReferralRow()
{
    bottomFrameAds = new QFrame(centralwidget);
    bottomFrameAds->setObjectName("bottomFrameAds");
    // Fixed holds the row to the size its two buttons ask for: widths of 100 and 80 px, say, with
    // the 3 px spacing come to 183 px. Longer texts make the row wider.
    setPolicy(bottomFrameAds, QSizePolicy::Fixed, QSizePolicy::Fixed);
    bottomFrameAds->setStyleSheet(QLatin1String(REFERRAL_ROW_STYLE));
    setStyledPanel(bottomFrameAds);
    horizontalLayout_13 = new QHBoxLayout(bottomFrameAds);
    horizontalLayout_13->setSpacing(3);
    horizontalLayout_13->setObjectName("horizontalLayout_13");
    horizontalLayout_13->setContentsMargins(0, 0, 0, 0);

    // A push button posing as text through its arrow cursor and colours. It can still be clicked
    // and take the focus, and it shares its padding and border settings with the link beside it.
    fakeLabel = makeReferralButton(bottomFrameAds, "fakeLabel", false, Qt::ArrowCursor, REFERRAL_TEXT_STYLE);
    horizontalLayout_13->addWidget(fakeLabel);
    VQEReferralPushButton = makeReferralButton(bottomFrameAds, "VQEReferralPushButton", true, Qt::PointingHandCursor,
                                               REFERRAL_LINK_STYLE);
    horizontalLayout_13->addWidget(VQEReferralPushButton);
}
