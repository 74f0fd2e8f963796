/*
 * Builds the main window's widget tree, then ties the switches to the controls they govern.
 * setupUi creates the outer frames, layouts and stacks itself, calls one routine for each
 * remaining part, and places the widget which that routine leaves in a member; a parent therefore
 * has to exist before the routine that builds on it runs. With the tree complete, the texts are
 * set, a compile-time table of links is run over the form, the opening pages are chosen and slots
 * are connected by object name.
 */
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include "resources_init.h"
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"

#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <array>

using namespace form_build;

namespace {

// One enable link: the switch's toggled(bool) drives the control's setEnabled(bool). Written
// with member pointers so that a wrong switch or control type fails to compile.
template <auto Switch, auto Control>
void enableLink(Ui_MainWindow &ui)
{
    // Both pointers are read at the time of the call, so the two widgets must already exist.
    // toggled is emitted only on a change, so making a link does not bring the control into line
    // with its switch; the starting enabled state has to be set where the control is built.
    QObject::connect(ui.*Switch, &QCheckBox::toggled, ui.*Control, &QWidget::setEnabled);
}

using U = Ui_MainWindow;

// In the order in which the links are made; a switch calls its controls in this order.
constexpr std::array kEnableLinks{
    &enableLink<&U::changePhotoBrightnessStatus, &U::label_5>,
    &enableLink<&U::changePhotoBrightnessStatus, &U::label_6>,
    &enableLink<&U::changePhotoBrightnessStatus, &U::changePhotoBrightnessRangeSlider>,
    &enableLink<&U::changePhotoContrastStatus, &U::changePhotoContrastRangeSlider>,
    &enableLink<&U::changePhotoContrastStatus, &U::label_7>,
    &enableLink<&U::changePhotoContrastStatus, &U::label_8>,
    &enableLink<&U::changePhotoSharpnessStatus, &U::changePhotoSharpnessRangeSlider>,
    &enableLink<&U::changePhotoSharpnessStatus, &U::label_9>,
    &enableLink<&U::changePhotoSharpnessStatus, &U::label_10>,
    &enableLink<&U::addGridStatus, &U::label_20>,
    &enableLink<&U::addGridStatus, &U::addGridRangeSlider>,
    &enableLink<&U::addGridStatus, &U::label_19>,
    &enableLink<&U::addNoiseStatus, &U::label_22>,
    &enableLink<&U::addNoiseStatus, &U::addNoiseRangeSlider>,
    &enableLink<&U::addNoiseStatus, &U::label_21>,
    &enableLink<&U::addWatermarkStatus, &U::pickWatermarkFileButton>,
    &enableLink<&U::addWatermarkStatus, &U::watermarkPathLine>,
    &enableLink<&U::addWatermarkStatus, &U::watermarkPickPathLable>,
    &enableLink<&U::addWatermarkStatus, &U::addWatermarkMaskButton>,
    &enableLink<&U::addWatermarkStatus, &U::watermarkPlacesAmountLable>,
    &enableLink<&U::addWatermarkStatus, &U::watermarkPlacesAmountCounterLable>,
    &enableLink<&U::addWatermarkStatus, &U::groupBox_11>,
    &enableLink<&U::addWatermarkStatus, &U::rotateWatermarkStatus>,
    &enableLink<&U::addWatermarkStatus, &U::opacityWatermarkStatus>,
    &enableLink<&U::addWatermarkStatus, &U::groupBox_12>,
    &enableLink<&U::opacityWatermarkStatus, &U::label_30>,
    &enableLink<&U::opacityWatermarkStatus, &U::label_29>,
    &enableLink<&U::opacityWatermarkStatus, &U::opacityWatermarkRangeSlider>,
    &enableLink<&U::rotateWatermarkStatus, &U::label_28>,
    &enableLink<&U::rotateWatermarkStatus, &U::label_27>,
    &enableLink<&U::rotateWatermarkStatus, &U::rotateWatermarkRangeSlider>,
    &enableLink<&U::changeSizeWatermarkStatus, &U::label_32>,
    &enableLink<&U::changeSizeWatermarkStatus, &U::changeSizeWatermarkRangeSlider>,
    &enableLink<&U::changeSizeWatermarkStatus, &U::label_31>,
    &enableLink<&U::addWatermarkStatus, &U::groupBox_13>,
    &enableLink<&U::addWatermarkStatus, &U::changeSizeWatermarkStatus>,
    &enableLink<&U::addNoiseStatus, &U::label_11>,
    &enableLink<&U::addGridStatus, &U::label>,
    &enableLink<&U::rotateWatermarkStatus, &U::label_13>,
    &enableLink<&U::opacityWatermarkStatus, &U::label_15>,
    &enableLink<&U::changeSizeWatermarkStatus, &U::label_16>,
};
// Stops the build when a row is lost or added by accident. Brightness, contrast and sharpness have
// 3 controls each, grid and noise 4 each, the three watermark variations 4 each and the watermark
// switch 12: 9 + 8 + 12 + 12 = 41.
static_assert(kEnableLinks.size() == 41);

constexpr char WINDOW_STYLE[] =
    "QToolTip {\n"
    "    border: 1px solid #121212;\n"
    "    color: #f3f3f3;\n"
    "    background-color: #2e2e2e;\n"
    "}\n";

// The selector matches the object name, so the rule stops applying if centralwidget is renamed,
// and it does not spread to child widgets.
constexpr char CENTRAL_WIDGET_STYLE[] =
    "#centralwidget {\n"
    "    border-radius: 15px;\n"
    "    background-color: rgb(18, 18, 18);\n"
    "}\n";

// Matches only the object named exactly frame; frame_6 inside it needs the separate rule below.
constexpr char WORK_FRAME_STYLE[] =
    "#frame {\n"
    "    background-color: rgb(18, 18, 18);\n"
    "    border:none;\n"
    "}\n";

constexpr char LEFT_PANEL_STYLE[] =
    "#frame_6 {\n"
    "    background: rgb(27, 27, 28);\n"
    "    color: rgba(255, 255, 255, 1);\n"
    "    border-radius: 8px;\n"
    "    border: 1px solid rgb(46, 46, 46);\n"
    "}\n";

constexpr char SETTINGS_STACK_STYLE[] =
    "#photoSettingsStackedWidget {\n"
    "    border-radius: 2px;\n"
    "}\n";

} // namespace

// Meant to run once per form object, because each call creates a new set of widgets and overwrites
// the members. The part routines do not place their top widget; the addWidget after each call
// does.
void Ui_MainWindow::setupUi(QMainWindow *MainWindow)
{
    // Icon paths begin with :/, Qt's resource prefix, so this comes before setupWindow, which
    // already asks for the window icon.
    glimmerane_init_resources();
    setupWindow(MainWindow);

    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName("centralwidget");
    centralwidget->setStyleSheet(QLatin1String(CENTRAL_WIDGET_STYLE));
    verticalLayout_21 = new QVBoxLayout(centralwidget);
    verticalLayout_21->setSpacing(6);
    verticalLayout_21->setObjectName("verticalLayout_21");
    verticalLayout_21->setContentsMargins(9, 3, 9, 9);

    // headerFrame takes centralwidget as its parent, so the central widget has to be created
    // first.
    setupTitleBar();
    verticalLayout_21->addWidget(headerFrame);

    mainStackedWidget = new QStackedWidget(centralwidget);
    mainStackedWidget->setObjectName("mainStackedWidget");
    mainStackedWidget->setStyleSheet(QString());

    allFunctionalityPage = makeStackPage(mainStackedWidget);
    allFunctionalityPage->setObjectName("allFunctionalityPage");
    allFunctionalityPage->setStyleSheet(QStringLiteral("/* the frame inside paints the page */"));
    verticalLayout_18 = new QVBoxLayout(allFunctionalityPage);
    verticalLayout_18->setSpacing(0);
    verticalLayout_18->setObjectName("verticalLayout_18");
    verticalLayout_18->setContentsMargins(0, 0, 0, 0);

    frame = new QFrame(allFunctionalityPage);
    frame->setObjectName("frame");
    frame->setAcceptDrops(false);
    frame->setAutoFillBackground(false);
    frame->setStyleSheet(QLatin1String(WORK_FRAME_STYLE));
    setStyledPanel(frame);
    horizontalLayout_3 = new QHBoxLayout(frame);
    horizontalLayout_3->setObjectName("horizontalLayout_3");
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);

    frame_6 = new QFrame(frame);
    frame_6->setObjectName("frame_6");
    setPolicy(frame_6, QSizePolicy::Preferred, QSizePolicy::Preferred);
    setStyledPanel(frame_6);
    frame_6->setStyleSheet(QLatin1String(LEFT_PANEL_STYLE));
    horizontalLayout_4 = new QHBoxLayout(frame_6);
    horizontalLayout_4->setObjectName("horizontalLayout_4");
    horizontalLayout_4->setContentsMargins(0, 9, 9, 9);

    photoSettingsPageLeftMenuLayout = new QVBoxLayout();
    photoSettingsPageLeftMenuLayout->setObjectName("photoSettingsPageLeftMenuLayout");
    photoSettingsPageLeftMenuLayout->setContentsMargins(9, 10, 0, -1);
    setupMenuColumn();
    photoSettingsPageLeftMenuLayout->addWidget(frame_7);
    verticalSpacer = makeVerticalSpacer();
    photoSettingsPageLeftMenuLayout->addItem(verticalSpacer);
    horizontalLayout_4->addLayout(photoSettingsPageLeftMenuLayout);

    photoSettingsStackedWidget = new QStackedWidget(frame_6);
    photoSettingsStackedWidget->setObjectName("photoSettingsStackedWidget");
    photoSettingsStackedWidget->setMinimumSize(QSize(400, 0));
    photoSettingsStackedWidget->setStyleSheet(QLatin1String(SETTINGS_STACK_STYLE));
    // A page's index is its place in the order of the addWidget calls: import 0, photo parameters
    // 1, photo effects 2, watermark 3, saving 4. Moving one of these pairs changes what
    // setCurrentIndex selects below.
    setupImportPage();
    photoSettingsStackedWidget->addWidget(importPage);
    setupPhotoParametersPage();
    photoSettingsStackedWidget->addWidget(photoParametrsPage);
    setupPhotoEffectsPage();
    photoSettingsStackedWidget->addWidget(photoEffectsPage);
    setupWatermarkPage();
    photoSettingsStackedWidget->addWidget(watermarkPage);
    setupSavingSettingsPage();
    photoSettingsStackedWidget->addWidget(savingSettingsPage);
    horizontalLayout_4->addWidget(photoSettingsStackedWidget);
    horizontalLayout_3->addWidget(frame_6);

    setupPreviewPanel();
    horizontalLayout_3->addWidget(frame_4);
    verticalLayout_18->addWidget(frame);
    mainStackedWidget->addWidget(allFunctionalityPage);

    setupStartPage();
    mainStackedWidget->addWidget(beginnerPage);
    verticalLayout_21->addWidget(mainStackedWidget);

    setupResultsArea();
    verticalLayout_21->addWidget(bottomFrame);

    setupReferralRow();
    verticalLayout_21->addWidget(bottomFrameAds, 0, Qt::AlignHCenter);

    MainWindow->setCentralWidget(centralwidget);

    retranslateUi(MainWindow);
    keepStackWideEnoughForPages(photoSettingsStackedWidget);
    // Every widget named in the table must exist by now. The switches also have their starting
    // state already, so those setChecked calls passed through no link.
    makeEnableLinks();

    // Chooses the pages shown at start; 0 is allFunctionalityPage, which was added before
    // beginnerPage.
    mainStackedWidget->setCurrentIndex(0);
    photoSettingsStackedWidget->setCurrentIndex(3);
    photoPreviewStackedWidget->setCurrentIndex(1);
    tabWidget->setCurrentIndex(1);

    // Connects slots of the window that are named on_object_signal to the child with that object
    // name, so it has to come after all children are named. The index changes above are over by
    // then and do not reach slots connected here.
    QMetaObject::connectSlotsByName(MainWindow);
}

// Touches only the window itself. It runs before any child exists, and children pick up its style
// sheet and locale when they are created inside it.
void Ui_MainWindow::setupWindow(QMainWindow *MainWindow)
{
    // A name given by the caller is kept.
    if (MainWindow->objectName().isEmpty())
        MainWindow->setObjectName("MainWindow");
    MainWindow->resize(1237, 688);
    setPolicy(MainWindow, QSizePolicy::Fixed, QSizePolicy::Fixed);
    MainWindow->setContextMenuPolicy(Qt::DefaultContextMenu);
    MainWindow->setWindowIcon(resourceIcon(":/resources/icons/QAV_LOGO.ico"));
    MainWindow->setWindowOpacity(1.0);
    MainWindow->setToolTipDuration(1);
    MainWindow->setAutoFillBackground(false);
    MainWindow->setStyleSheet(QLatin1String(WINDOW_STYLE));
    // Child widgets without a locale of their own take this one, so their number formatting
    // follows it and not the system setting.
    MainWindow->setLocale(QLocale(QLocale::Russian, QLocale::Ukraine));
}

// A second call would add a second set of connections, as nothing asks Qt to keep them unique.
void Ui_MainWindow::makeEnableLinks()
{
    // Links can chain. Switching the watermark on enables groupBox_11 and rotateWatermarkStatus,
    // but the rotation slider was disabled on its own and waits for the rotation switch. Switching
    // the watermark off disables the box and so everything inside it, while the rotation switch
    // stays checked and the slider comes back when the box is enabled again.
    for (const auto link : kEnableLinks)
        link(*this);
}
