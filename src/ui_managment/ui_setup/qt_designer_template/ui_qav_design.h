/*
 * Holds the pointers through which the rest of the program reaches the main window's widgets, and
 * the steps that fill them. setupUi is the entry point and runs the private steps in a fixed
 * order; they pass widgets to each other through the members, so one step's frame becomes the next
 * step's parent. Member names matter beyond this class: the table of effect groups turns them into
 * object names, and style rules and slot connection look objects up by those names.
 */
#pragma once

// The main window's form, written by hand in the shape uic generates: one non-owning member
// per widget, layout and spacer, named like the object; Qt's parent-child tree owns them.

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// Declarations are enough for the pointers below. Code that creates one of these sliders needs the
// full type, which the group builder gets from QSuperWidgets.h.
class QModifiedRangeSlider50_50;
class QModifiedRangeSlider1_50;
class QModifiedRangeSlider_180_180;
class QModifiedRangeSlider1_100;
class QModifiedRangeSlider_100_100;
class PyCircularProgress;

// No member has an initialiser, so a pointer must not be read before setupUi has filled it.
// Deleting the form object deletes no widget, and once the window is gone the pointers dangle.
class Ui_MainWindow
{
public:
    // Window skeleton
    QWidget *centralwidget;
    // Stacks the window from top to bottom: headerFrame, mainStackedWidget, bottomFrame,
    // bottomFrameAds.
    QVBoxLayout *verticalLayout_21;

    // Title bar
    QFrame *headerFrame;
    // Holds the logo and menu button on the left, the spacer, then the three window buttons.
    QHBoxLayout *horizontalLayout_6;
    QHBoxLayout *horizontalLayout_7;
    QLabel *headerAppLogo;
    QPushButton *headerMenuButton;
    QSpacerItem *horizontalSpacer_4;
    QHBoxLayout *rightUpperButtonsResizingButtonsLayout;
    QPushButton *headerMinimizeToTaskbarButton;
    QPushButton *headerChangeWindowSize;
    QPushButton *headerExitButton;

    // Main stack and work page
    QStackedWidget *mainStackedWidget;
    // Index 0 of mainStackedWidget; beginnerPage is index 1.
    QWidget *allFunctionalityPage;
    QVBoxLayout *verticalLayout_18;
    QFrame *frame;
    QHBoxLayout *horizontalLayout_3;
    // Left panel with the menu column beside the settings stack. It is the parent of both, so it
    // is created before setupMenuColumn is called.
    QFrame *frame_6;
    QHBoxLayout *horizontalLayout_4;
    QVBoxLayout *photoSettingsPageLeftMenuLayout;
    QSpacerItem *verticalSpacer;

    // Left menu column
    QFrame *frame_7;
    QVBoxLayout *verticalLayout_26;
    QPushButton *importPageButton;
    // This label and label_14, label_26 and label_23 carry no text: they show the small arrows
    // between the menu buttons.
    QLabel *label_12;
    QPushButton *photoParametrsButton;
    QLabel *label_14;
    QPushButton *photoEffectsButton;
    QLabel *label_26;
    QPushButton *watermarkButton;
    QLabel *label_23;
    QPushButton *savingSettingsButton;

    // Settings page stack and import page
    QStackedWidget *photoSettingsStackedWidget;
    QWidget *importPage;
    QVBoxLayout *verticalLayout_28;
    QListWidget *importedPhotosListWidget;
    QHBoxLayout *horizontalLayout_12;
    QSpacerItem *horizontalSpacer_2;
    QPushButton *importPhotosButton;
    QLabel *label_44;
    QSpacerItem *horizontalSpacer;

    // Photo parameters page
    QWidget *photoParametrsPage;
    QVBoxLayout *verticalLayout_7;
    QScrollArea *scrollArea;
    QWidget *scrollAreaWidgetContents;
    QVBoxLayout *verticalLayout_2;
    QVBoxLayout *photoParametrsHorizontalLayout;
    // First of the eight effect groups, which share one layout: a header row with an info label,
    // the switch and a spacer, and below it a row with the slider between two side labels.
    QGroupBox *groupBox;
    QVBoxLayout *verticalLayout_4;
    QHBoxLayout *horizontalLayout_16;
    QLabel *label_40;
    QCheckBox *changePhotoBrightnessStatus;
    QSpacerItem *horizontalSpacer_6;
    QHBoxLayout *horizontalLayout_5;
    // Nested inside horizontalLayout_5 and holding the slider with its labels. The contrast and
    // sharpness groups have such an inner row too; the other five put their widgets straight into
    // the outer row.
    QHBoxLayout *horizontalLayout_8;
    QLabel *label_5;
    QModifiedRangeSlider50_50 *changePhotoBrightnessRangeSlider;
    QLabel *label_6;
    QGroupBox *groupBox_2;
    QVBoxLayout *verticalLayout_5;
    QHBoxLayout *horizontalLayout_18;
    QLabel *label_45;
    QCheckBox *changePhotoContrastStatus;
    QSpacerItem *horizontalSpacer_7;
    QHBoxLayout *horizontalLayout_9;
    QHBoxLayout *horizontalLayout_10;
    QLabel *label_7;
    QModifiedRangeSlider50_50 *changePhotoContrastRangeSlider;
    QLabel *label_8;
    QGroupBox *groupBox_3;
    QVBoxLayout *verticalLayout_6;
    QHBoxLayout *horizontalLayout_20;
    QLabel *label_46;
    QCheckBox *changePhotoSharpnessStatus;
    QSpacerItem *horizontalSpacer_8;
    QHBoxLayout *horizontalLayout_21;
    QHBoxLayout *horizontalLayout_11;
    QLabel *label_9;
    QModifiedRangeSlider50_50 *changePhotoSharpnessRangeSlider;
    QLabel *label_10;
    QSpacerItem *verticalSpacer_5;

    // Photo effects page
    QWidget *photoEffectsPage;
    QVBoxLayout *verticalLayout_14;
    QScrollArea *scrollArea_2;
    QWidget *scrollAreaWidgetContents_2;
    QVBoxLayout *verticalLayout_9;
    QVBoxLayout *photoEffectsHorizontalLayout;
    QGroupBox *groupBox_7;
    QVBoxLayout *verticalLayout_11;
    QHBoxLayout *horizontalLayout;
    QLabel *label_34;
    QLabel *label_3;
    QComboBox *photoHflipStatus;
    QGroupBox *groupBox_8;
    QVBoxLayout *verticalLayout_13;
    QHBoxLayout *horizontalLayout_33;
    QLabel *label_33;
    QCheckBox *addGridStatus;
    QSpacerItem *horizontalSpacer_13;
    QHBoxLayout *horizontalLayout_17;
    // Caption at the left end of the grid row, ahead of the low side label. It follows
    // addGridStatus like the slider does.
    QLabel *label;
    QLabel *label_19;
    QModifiedRangeSlider1_50 *addGridRangeSlider;
    QLabel *label_20;
    QGroupBox *groupBox_9;
    QVBoxLayout *verticalLayout_15;
    QHBoxLayout *horizontalLayout_40;
    QLabel *label_24;
    QCheckBox *addNoiseStatus;
    QSpacerItem *horizontalSpacer_16;
    QHBoxLayout *horizontalLayout_25;
    QLabel *label_11;
    QLabel *label_21;
    QModifiedRangeSlider1_50 *addNoiseRangeSlider;
    QLabel *label_22;
    QSpacerItem *verticalSpacer_4;

    // Watermark page
    QWidget *watermarkPage;
    QVBoxLayout *verticalLayout_29;
    QScrollArea *scrollArea_3;
    QWidget *scrollAreaWidgetContents_3;
    QVBoxLayout *verticalLayout_30;
    QGroupBox *groupBox_10;
    QVBoxLayout *verticalLayout_31;
    QHBoxLayout *horizontalLayout_32;
    // Main switch of the watermark page. It enables the file and mask controls, the three
    // variation groups and the switches inside those groups, but not the variation sliders, which
    // follow their own switches.
    QCheckBox *addWatermarkStatus;
    QSpacerItem *horizontalSpacer_20;
    QHBoxLayout *horizontalLayout_34;
    QLabel *label_47;
    QLabel *watermarkPickPathLable;
    QLineEdit *watermarkPathLine;
    QPushButton *pickWatermarkFileButton;
    QHBoxLayout *horizontalLayout_37;
    QLabel *label_39;
    QLabel *watermarkPlacesAmountLable;
    QLabel *watermarkPlacesAmountCounterLable;
    QSpacerItem *horizontalSpacer_26;
    QPushButton *addWatermarkMaskButton;
    // Starts disabled together with groupBox_12 and groupBox_13, until addWatermarkStatus is
    // switched on.
    QGroupBox *groupBox_11;
    QVBoxLayout *verticalLayout_32;
    QHBoxLayout *horizontalLayout_38;
    QLabel *label_36;
    // Governs the rotation caption, slider and side labels. The slider is usable only while both
    // this switch and addWatermarkStatus are on, since a disabled group box disables its children.
    QCheckBox *rotateWatermarkStatus;
    QSpacerItem *horizontalSpacer_24;
    QHBoxLayout *horizontalLayout_39;
    QLabel *label_13;
    QLabel *label_27;
    QModifiedRangeSlider_180_180 *rotateWatermarkRangeSlider;
    QLabel *label_28;
    QGroupBox *groupBox_12;
    QVBoxLayout *verticalLayout_33;
    QHBoxLayout *horizontalLayout_41;
    QLabel *label_37;
    QCheckBox *opacityWatermarkStatus;
    QSpacerItem *horizontalSpacer_25;
    QHBoxLayout *horizontalLayout_42;
    QLabel *label_15;
    QLabel *label_29;
    QModifiedRangeSlider1_100 *opacityWatermarkRangeSlider;
    QLabel *label_30;
    QGroupBox *groupBox_13;
    QVBoxLayout *verticalLayout_34;
    QHBoxLayout *horizontalLayout_43;
    QLabel *label_38;
    QCheckBox *changeSizeWatermarkStatus;
    QSpacerItem *horizontalSpacer_27;
    QHBoxLayout *horizontalLayout_44;
    QLabel *label_16;
    QLabel *label_31;
    QModifiedRangeSlider_100_100 *changeSizeWatermarkRangeSlider;
    QLabel *label_32;
    QSpacerItem *verticalSpacer_7;

    // Saving settings page
    QWidget *savingSettingsPage;
    QVBoxLayout *verticalLayout_16;
    QVBoxLayout *verticalLayout_23;
    QHBoxLayout *horizontalLayout_2;
    QLabel *label_43;
    QLabel *label_4;
    QLineEdit *SavingFolderLineEdit;
    QPushButton *pickSavingFolderButton;
    QHBoxLayout *horizontalLayout_19;
    QLabel *label_41;
    QLabel *label_2;
    QSpinBox *createCopiesPerPhotoSpinBox;
    QHBoxLayout *horizontalLayout_22;
    QLabel *label_42;
    QCheckBox *saveAllPhotosInOneFolderCheckBox;
    QSpacerItem *horizontalSpacer_22;
    QPushButton *batchUniqueizationButton;
    QSpacerItem *verticalSpacer_6;

    // Photo preview panel
    QFrame *frame_4;
    QVBoxLayout *verticalLayout_20;
    QStackedWidget *photoPreviewStackedWidget;
    QWidget *blankPhotoPreviewPageInWidget;
    QWidget *photoPreviewPageInWidget;
    QVBoxLayout *verticalLayout_17;
    QTabWidget *tabWidget;
    QWidget *previewTabPageBefore;
    QVBoxLayout *verticalLayout_3;
    QLabel *photoPreviewBefore;
    QWidget *previewTabPageAfter;
    QVBoxLayout *verticalLayout;
    QLabel *photoPreviewAfter;
    QWidget *loadingPhotoPreviewPageInWidget;
    QGridLayout *gridLayout_5;
    QFrame *frame_3;
    QGridLayout *gridLayout_3;
    PyCircularProgress *photoPreviewLoadingWidget;
    QFrame *frame_10;
    QVBoxLayout *verticalLayout_27;
    QHBoxLayout *horizontalLayout_27;
    QSpacerItem *horizontalSpacer_21;
    QPushButton *randomParametersPreviewButton;
    QHBoxLayout *horizontalLayout_29;
    QLabel *label_18;
    QSpacerItem *horizontalSpacer_23;
    QPushButton *onePhotoBackButton;
    QPushButton *onePhotoForwardButton;
    QLabel *label_25;
    QSpacerItem *horizontalSpacer_17;

    // Start page
    QWidget *beginnerPage;
    QVBoxLayout *verticalLayout_25;
    QFrame *frame_8;
    QVBoxLayout *verticalLayout_24;
    QPushButton *onBeginningImportPhotosButton;

    // Results area
    QFrame *bottomFrame;
    QVBoxLayout *verticalLayout_22;
    QTableWidget *resultingPhotosTableWidget;

    // Referral row
    QFrame *bottomFrameAds;
    QHBoxLayout *horizontalLayout_13;
    QPushButton *fakeLabel;
    QPushButton *VQEReferralPushButton;

    // Call it once, before any member is used; a second call would build a second set of widgets
    // and links.
    void setupUi(QMainWindow *MainWindow);
    // setupUi calls this after all parts are built, because it works on the finished widgets.
    void retranslateUi(QMainWindow *MainWindow);

private:
    void setupWindow(QMainWindow *MainWindow);
    // Needs centralwidget; leaves the finished bar in headerFrame for setupUi to place.
    void setupTitleBar();
    // Needs frame_6; leaves the finished column in frame_7.
    void setupMenuColumn();
    // This and the four page routines after it each leave a page in its member. setupUi adds the
    // page to photoSettingsStackedWidget right after the call, so the order of the calls decides
    // the page indexes.
    void setupImportPage();
    void setupPhotoParametersPage();
    void setupPhotoEffectsPage();
    void setupWatermarkPage();
    void setupSavingSettingsPage();
    void setupPreviewPanel();
    void setupStartPage();
    void setupResultsArea();
    void setupReferralRow();
    // Has to run after every routine above, because it dereferences the switches and controls they
    // create.
    void makeEnableLinks();
};

namespace Ui {
// Adds nothing to its base. The namespace keeps the name apart from the MainWindow class in the
// global namespace, so both can be used in one file.
class MainWindow : public Ui_MainWindow
{
};
} // namespace Ui
