// The title bar and the left menu column of the main window's form.

#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_styles.h"

#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace form_build;

namespace {

// The rule names the class, so it reaches the logo label too, which is a frame as well.
constexpr char HEADER_FRAME_STYLE[] =
    "QFrame {\n"
    "    background-color: #1b1b1c;\n"
    "    background-color: transparent;\n"
    "    border-radius: 8px;\n"
    "}\n";

// Selects by object name, so unlike the header rule above it stays with this one frame and leaves
// the buttons and arrows inside alone.
constexpr char MENU_COLUMN_STYLE[] =
    "#frame_7 {\n"
    "    background-color: rgb(27, 27, 28);\n"
    "    border:none;\n"
    "}\n";

// Returns a button that belongs to parent but is in no layout yet. The fixed policy keeps it at
// its preferred size, and the minimum stops a small icon from making it less than 35 by 25.
QPushButton *makeWindowButton(QWidget *parent, const char *objectName, const char *style, const char *iconPath)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    setPolicy(button, QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setMinimumSize(QSize(35, 25));
    button->setStyleSheet(QLatin1String(style));
    button->setIcon(resourceIcon(iconPath));
    return button;
}

// NotSet skips the setChecked call and leaves Qt's default, which is unchecked, so it looks the
// same as No at start.
enum class StartsChecked { Yes, No, NotSet };

// Makes one checkable menu button. Without an icon path the button stays plain; in the menu table
// only savingSettingsButton passes one.
QPushButton *makePageButton(QWidget *parent, const char *objectName, StartsChecked checked,
                            const char *iconPath = nullptr)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    setPolicy(button, QSizePolicy::Preferred, QSizePolicy::Fixed);
    button->setCursor(QCursor(Qt::PointingHandCursor));
    button->setStyleSheet(QLatin1String(form_style::MENU_BUTTON_STYLE));
    if (iconPath) {
        button->setIcon(resourceIcon(iconPath));
        button->setIconSize(QSize(10, 10));
    }
    // Has to come before setChecked, which Qt ignores on a button that is not checkable.
    button->setCheckable(true);
    if (checked != StartsChecked::NotSet)
        button->setChecked(checked == StartsChecked::Yes);
    return button;
}

// Makes the small arrow shown between two menu buttons.
QLabel *makeSeparator(QWidget *parent, const char *objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setMinimumSize(QSize(0, 0));
    label->setMaximumSize(QSize(10, 10));
    label->setPixmap(QPixmap(QStringLiteral(":/resources/svg_icons/down-arrow.svg")));
    // Stretches the picture to the label, which is at most 10 by 10; otherwise a larger picture
    // would be cut off.
    label->setScaledContents(true);
    return label;
}

} // namespace

// Needs centralwidget as the parent and leaves headerFrame for setupUi to add to the window's
// layout. The bar is one row of three pieces: logo with menu button, spacer, window buttons.
void Ui_MainWindow::setupTitleBar()
{
    headerFrame = new QFrame(centralwidget);
    headerFrame->setObjectName("headerFrame");
    setPolicy(headerFrame, QSizePolicy::Minimum, QSizePolicy::Fixed);
    headerFrame->setLayoutDirection(Qt::LeftToRight);
    headerFrame->setStyleSheet(QLatin1String(HEADER_FRAME_STYLE));
    setStyledPanel(headerFrame);
    horizontalLayout_6 = new QHBoxLayout(headerFrame);
    horizontalLayout_6->setSpacing(6);
    horizontalLayout_6->setObjectName("horizontalLayout_6");
    horizontalLayout_6->setContentsMargins(9, 3, 3, 3);

    // Created without a parent; adding it to horizontalLayout_6 below gives it one. The wider
    // spacing of 15 applies only between the logo and the menu button.
    horizontalLayout_7 = new QHBoxLayout();
    horizontalLayout_7->setSpacing(15);
    horizontalLayout_7->setObjectName("horizontalLayout_7");
    headerAppLogo = new QLabel(headerFrame);
    headerAppLogo->setObjectName("headerAppLogo");
    setPolicy(headerAppLogo, QSizePolicy::Maximum, QSizePolicy::Maximum);
    // The logo is scaled to the label, so this also limits how large the picture is drawn.
    headerAppLogo->setMaximumSize(QSize(47, 36));
    headerAppLogo->setTextFormat(Qt::RichText);
    headerAppLogo->setPixmap(QPixmap(QStringLiteral(":/resources/design_materials/qav-transparent-logo.png")));
    headerAppLogo->setScaledContents(true);
    headerAppLogo->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    headerAppLogo->setWordWrap(false);
    horizontalLayout_7->addWidget(headerAppLogo);

    headerMenuButton = new QPushButton(headerFrame);
    headerMenuButton->setObjectName("headerMenuButton");
    setPolicy(headerMenuButton, QSizePolicy::Preferred, QSizePolicy::Fixed);
    headerMenuButton->setFont(robotoFont());
    headerMenuButton->setCursor(QCursor(Qt::PointingHandCursor));
    // A right click on the button emits customContextMenuRequested instead of going to the
    // button's own context menu handler, so code outside the form can show the menu.
    headerMenuButton->setContextMenuPolicy(Qt::CustomContextMenu);
    headerMenuButton->setStyleSheet(QLatin1String(form_style::MENU_BUTTON_STYLE));
    horizontalLayout_7->addWidget(headerMenuButton);
    horizontalLayout_6->addLayout(horizontalLayout_7);

    // Sits between the two button groups and takes up the free width there.
    horizontalSpacer_4 = makeHorizontalSpacer();
    horizontalLayout_6->addItem(horizontalSpacer_4);

    rightUpperButtonsResizingButtonsLayout = new QHBoxLayout();
    rightUpperButtonsResizingButtonsLayout->setObjectName("rightUpperButtonsResizingButtonsLayout");
    // The order of these three blocks is the order on screen: minimize, change size, exit.
    headerMinimizeToTaskbarButton = makeWindowButton(headerFrame, "headerMinimizeToTaskbarButton",
                                                     form_style::TITLE_BAR_BUTTON_STYLE,
                                                     ":/resources/svg_icons/minimize-window.svg");
    rightUpperButtonsResizingButtonsLayout->addWidget(headerMinimizeToTaskbarButton);
    headerChangeWindowSize = makeWindowButton(headerFrame, "headerChangeWindowSize", form_style::TITLE_BAR_BUTTON_STYLE,
                                              ":/resources/svg_icons/maximize.svg");
    rightUpperButtonsResizingButtonsLayout->addWidget(headerChangeWindowSize);
    // Differs from its neighbours in the style as well as the icon.
    headerExitButton = makeWindowButton(headerFrame, "headerExitButton", form_style::TITLE_BAR_CLOSE_BUTTON_STYLE,
                                        ":/resources/svg_icons/cross.svg");
    rightUpperButtonsResizingButtonsLayout->addWidget(headerExitButton);
    horizontalLayout_6->addLayout(rightUpperButtonsResizingButtonsLayout);
}

// Needs frame_6 as the parent. Leaves the finished column in frame_7, which setupUi places above a
// spacer in the left panel.
void Ui_MainWindow::setupMenuColumn()
{
    frame_7 = new QFrame(frame_6);
    frame_7->setObjectName("frame_7");
    frame_7->setStyleSheet(QLatin1String(MENU_COLUMN_STYLE));
    setStyledPanel(frame_7);
    verticalLayout_26 = new QVBoxLayout(frame_7);
    verticalLayout_26->setSpacing(3);
    verticalLayout_26->setObjectName("verticalLayout_26");
    verticalLayout_26->setContentsMargins(0, 0, 0, 0);

    // One row for each menu button. Member pointers let the loop fill named form members, and the
    // names are repeated as text because they become the object names.
    struct MenuEntry
    {
        QPushButton *Ui_MainWindow::*button;
        const char *buttonName;
        StartsChecked checked;
        const char *iconPath;
        QLabel *Ui_MainWindow::*separator;  // centred under its button; none follows the last
        const char *separatorName;
    };
    using U = Ui_MainWindow;
    // Top to bottom order of the menu, the same order in which setupUi adds the settings pages.
    // Nothing here ties a button to its page, so a change of order has to be made in both places.
    const MenuEntry entries[] = {
        {&U::importPageButton, "importPageButton", StartsChecked::Yes, nullptr, &U::label_12, "label_12"},
        {&U::photoParametrsButton, "photoParametrsButton", StartsChecked::No, nullptr, &U::label_14, "label_14"},
        {&U::photoEffectsButton, "photoEffectsButton", StartsChecked::NotSet, nullptr, &U::label_26, "label_26"},
        {&U::watermarkButton, "watermarkButton", StartsChecked::NotSet, nullptr, &U::label_23, "label_23"},
        {&U::savingSettingsButton, "savingSettingsButton", StartsChecked::No,
         ":/resources/svg_icons/finish-line-103.svg", nullptr, nullptr},
    };
    for (const MenuEntry &entry : entries) {
        QPushButton *button = makePageButton(frame_7, entry.buttonName, entry.checked, entry.iconPath);
        // Stored in the form because code outside this function reaches the button through its
        // member; frame_7 owns it.
        this->*entry.button = button;
        verticalLayout_26->addWidget(button);
        // Null in the last row, so five buttons get four arrows.
        if (entry.separator) {
            QLabel *separator = makeSeparator(frame_7, entry.separatorName);
            this->*entry.separator = separator;
            // The alignment centres the small label; without it the layout would give the label
            // the whole width of its cell.
            verticalLayout_26->addWidget(separator, 0, Qt::AlignHCenter);
        }
    }
}
