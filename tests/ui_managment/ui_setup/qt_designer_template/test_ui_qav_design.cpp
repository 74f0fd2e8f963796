// The main window's form: its tree, its states and links, its texts and its looks.

#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/classes_modifications/py_circular_progress.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QDir>
#include <QtCore/QMutex>
#include <QtGui/QTextDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolTip>

#include <memory>

namespace {

// The window as the main window controller prepares it before building the form.
struct Form
{
    // The window owns the widgets that setupUi creates; the ui struct beside it holds pointers to
    // them. Those pointers are good as long as this Form lives.
    QMainWindow window;
    Ui_MainWindow ui;

    explicit Form(const QString &windowName = QString())
    {
        // The name has to be set before setupUi, which names the window MainWindow only when it
        // has no name yet. windowKeepsItsOwnName checks both cases.
        window.setObjectName(windowName);
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        ui.setupUi(&window);
    }

    template <class T = QWidget>
    T *find(const QString &name) const
    {
        // Searches all levels below the window but not the window itself, and gives null when no
        // child has both this name and this type. Asking for QObject finds layouts as well as
        // widgets.
        return window.findChild<T *>(name);
    }

    // Every named widget with its own enabled state (set by setEnabled, whatever its parents show).
    QHash<QString, bool> ownStates() const
    {
        QHash<QString, bool> states;
        // Skips widgets without a name and Qt's internal ones, whose names start with qt_. The
        // name is the key, so two snapshots of one form can be compared entry by entry.
        for (QWidget *widget : window.findChildren<QWidget *>())
            if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
                states.insert(widget->objectName(), !widget->testAttribute(Qt::WA_ForceDisabled));
        return states;
    }

    // Makes each page current once so that it gets laid out, then puts the stack back where it
    // was. The event loop must run after each switch, because layout work is posted as events. A
    // failed exposure check ends this helper, not the calling test.
    void showEveryPage()
    {
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QTabWidget keeps its pages in a QStackedWidget of its own, so this search reaches the
        // two preview tabs as well.
        for (auto *stack : window.findChildren<QStackedWidget *>()) {
            const int current = stack->currentIndex();
            for (int i = 0; i < stack->count(); ++i) {
                stack->setCurrentIndex(i);
                QCoreApplication::processEvents();
            }
            stack->setCurrentIndex(current);
        }
        // Polishing applies the style sheets. The palette checks read colours that are not there
        // until this has happened.
        for (QWidget *widget : window.findChildren<QWidget *>())
            widget->ensurePolished();
        QCoreApplication::processEvents();
    }
};

// Shared between recordWarnings and the test that installs it. A message handler is a plain
// function without an object to keep state in, hence the globals.
QStringList gWarnings;
// Must hold the handler that was replaced before a message arrives, since recordWarnings calls it
// without a null check.
QtMessageHandler gPreviousHandler = nullptr;

// Collects warnings and anything more severe, and passes each message on to the former handler so
// that the usual test output keeps its lines.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        gWarnings << message;
    gPreviousHandler(type, context, message);
}

// Compares channel by channel and ignores alpha. With tolerance 2, a channel of 243 accepts 241 to
// 245, and one channel outside its range is enough to fail.
bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    return qAbs(qRed(pixel) - colour.red()) <= tolerance && qAbs(qGreen(pixel) - colour.green()) <= tolerance
           && qAbs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The window's pixels as drawn, one image pixel for each window pixel.
QImage drawnWindow(QMainWindow &window)
{
    // On a screen with a device pixel ratio of 2, a 1237 x 688 window is grabbed as 2474 x 1376
    // pixels. Resetting the ratio and scaling back lets callers look up pixels with window
    // coordinates. The fixed RGB32 format drops the alpha channel.
    QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    return image.scaled(window.size());
}

// Installs a style for the application while it lives; the sheets are drawn on top of it.
class AppStyle
{
public:
    // The initializer reads the current style's name before the body replaces that style. The name
    // is kept rather than the pointer because setStyle takes ownership and deletes the style it
    // replaces.
    explicit AppStyle(const QString &name) : m_previous(QApplication::style()->name())
    {
        QApplication::setStyle(QStyleFactory::create(name));
    }
    // Creates the earlier style anew from its name, so a test that returns early on a failed check
    // still hands the old style to the next one.
    ~AppStyle() { QApplication::setStyle(QStyleFactory::create(m_previous)); }
    // A copy would restore the style a second time when it is destroyed, so copying is ruled out.
    AppStyle(const AppStyle &) = delete;
    AppStyle &operator=(const AppStyle &) = delete;

private:
    QString m_previous;
};

// Reads the same flag as ownStates, for one widget. It differs from isEnabled(), which is also
// false when a parent is disabled.
bool ownEnabled(const QWidget *widget)
{
    return !widget->testAttribute(Qt::WA_ForceDisabled);
}

// Gives the text a reader would see: tags are gone and entities are decoded, so &quot; comes out
// as a quotation mark.
QString plainText(const QString &richText)
{
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

} // namespace

// Tests fall into two groups. Those that read names, texts and colours share the form from
// pristine(); those that toggle, resize or fill widgets build a Form of their own. The data slots
// only name widgets and expected values, and the matching test finds the widgets by name.
class FormTest : public QObject
{
    Q_OBJECT

private slots:
    void buildsWithoutAnyQtWarning();
    void windowKeepsItsOwnName();
    void windowProperties();
    void namesClassesAndParents_data();
    void namesClassesAndParents();
    void everySpacerIsOneOfTheTwoKinds();
    void initialOwnStates_data();
    void initialOwnStates();
    void switchGovernsExactlyItsControls_data();
    void switchGovernsExactlyItsControls();
    void watermarkVariationGroupShowsFourStates_data();
    void watermarkVariationGroupShowsFourStates();
    void initialPagesAndCheckedMenuButton();
    void resultsTableSettings();
    void photoListAndCopiesSpinBox();
    void texts_data();
    void texts();
    void tooltipsAreRichText();
    void emptyTextsKeepPicturesAndIcons();
    void sizeLimitsHoldOnTheShownWindow();
    void looksAfterPolish_data();
    void looksAfterPolish();
    void tooltipTakesTheWindowLook();
    void squeezedPageScrollsWithTheFormsScrollBar();
    void stackMakesRoomForAShownPageThatGrew();
    void drawnAlikeUnderEveryStyle_data();
    void drawnAlikeUnderEveryStyle();
    void grabForReview();

private:
    // One shown form for the checks that only read; checks that change states build their own.
    Form &pristine()
    {
        // Built on first use, so a run of a single test that does not need it pays nothing.
        // Showing the pages here once lets its users rely on a polished, laid out form. A test
        // that switches a page must switch it back.
        if (!m_pristine) {
            m_pristine = std::make_unique<Form>();
            m_pristine->showEveryPage();
        }
        return *m_pristine;
    }

    std::unique_ptr<Form> m_pristine;
};

void FormTest::buildsWithoutAnyQtWarning()
{
    // The list is global, so leftovers from an earlier use are dropped before the handler goes in.
    gWarnings.clear();
    gPreviousHandler = qInstallMessageHandler(recordWarnings);
    {
        // Polishing parses every style sheet; rendering loads every picture and icon. The
        // window stays hidden: the offscreen platform warns about showing frameless windows.
        Form form;
        for (QWidget *widget : form.window.findChildren<QWidget *>())
            widget->ensurePolished();
        // Turning on the watermark first and then the rotation enables their controls, so the
        // enabled looks are drawn too. As built, those controls are disabled.
        form.ui.addWatermarkStatus->setChecked(true);
        form.ui.rotateWatermarkStatus->setChecked(true);
        // grab() renders a page even when it is not the current one and the window is hidden, so
        // pictures on the other pages get drawn as well.
        for (QStackedWidget *stack : form.window.findChildren<QStackedWidget *>())
            for (int i = 0; i < stack->count(); ++i)
                (void)stack->widget(i)->grab();
        (void)form.window.grab();
    }
    // Restored before the check, because a failing QVERIFY2 returns at once and would leave the
    // recorder installed. The form is already destroyed here, so warnings from its destruction
    // count too.
    qInstallMessageHandler(gPreviousHandler);
    QVERIFY2(gWarnings.isEmpty(), qPrintable(gWarnings.join(QLatin1Char('\n'))));
}

void FormTest::windowKeepsItsOwnName()
{
    // Without a name, the form supplies MainWindow; with one, the caller's name stays.
    QCOMPARE(Form().window.objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(Form(QStringLiteral("Main")).window.objectName(), QStringLiteral("Main"));
}

void FormTest::windowProperties()
{
    Form form;
    QCOMPARE(form.window.size(), QSize(1237, 688));
    QCOMPARE(form.window.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Qt takes this duration in milliseconds.
    QCOMPARE(form.window.toolTipDuration(), 1);
    QCOMPARE(form.window.centralWidget(), form.ui.centralwidget);
    QCOMPARE(form.window.windowIcon().availableSizes().size(), 10);
    // Widgets without a locale of their own inherit the window's.
    QCOMPARE(form.ui.createCopiesPerPhotoSpinBox->locale(), QLocale(QLocale::Russian, QLocale::Ukraine));

    // indexOf gives -1 for a widget that is not in the layout, so these lines check membership as
    // well as the order from top to bottom.
    QCOMPARE(form.ui.verticalLayout_21->indexOf(form.ui.headerFrame), 0);
    QCOMPARE(form.ui.verticalLayout_21->indexOf(form.ui.mainStackedWidget), 1);
    QCOMPARE(form.ui.verticalLayout_21->indexOf(form.ui.bottomFrame), 2);
    QCOMPARE(form.ui.verticalLayout_21->indexOf(form.ui.bottomFrameAds), 3);
    // An aligned item is not stretched to the layout's width. sizeLimitsHoldOnTheShownWindow
    // relies on this when it expects the row centred at its size hint.
    QCOMPARE(form.ui.verticalLayout_21->itemAt(3)->alignment(), Qt::AlignHCenter);
    QCOMPARE(form.ui.horizontalLayout_3->indexOf(form.ui.frame_6), 0);
    QCOMPARE(form.ui.horizontalLayout_3->indexOf(form.ui.frame_4), 1);
}

// One argument yields the row's name, the object name to look up and a lambda that reads the
// struct member. FORM_ROW(headerFrame, ...) looks for "headerFrame" and returns ui.headerFrame. A
// macro is needed because a string cannot select a struct member.
#define FORM_ROW(member, className, parentName)                                                                      \
    QTest::newRow(#member) << QStringLiteral(#member) << QStringLiteral(className) << QStringLiteral(parentName)     \
                           << std::function<QObject *(const Ui_MainWindow &)>(                                      \
                                  [](const Ui_MainWindow &ui) -> QObject * { return ui.member; })

void FormTest::namesClassesAndParents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");
    // The function returns a QObject pointer, so widgets and layouts fit in the same column.
    QTest::addColumn<std::function<QObject *(const Ui_MainWindow &)>>("member");

    FORM_ROW(centralwidget, "QWidget", "MainWindow");
    FORM_ROW(headerFrame, "QFrame", "centralwidget");
    FORM_ROW(headerAppLogo, "QLabel", "headerFrame");
    FORM_ROW(headerMenuButton, "QPushButton", "headerFrame");
    FORM_ROW(headerMinimizeToTaskbarButton, "QPushButton", "headerFrame");
    FORM_ROW(headerChangeWindowSize, "QPushButton", "headerFrame");
    FORM_ROW(headerExitButton, "QPushButton", "headerFrame");
    FORM_ROW(mainStackedWidget, "QStackedWidget", "centralwidget");
    FORM_ROW(allFunctionalityPage, "QWidget", "mainStackedWidget");
    FORM_ROW(beginnerPage, "QWidget", "mainStackedWidget");
    FORM_ROW(frame_6, "QFrame", "frame");
    FORM_ROW(frame_7, "QFrame", "frame_6");
    FORM_ROW(importPageButton, "QPushButton", "frame_7");
    FORM_ROW(photoParametrsButton, "QPushButton", "frame_7");
    FORM_ROW(photoEffectsButton, "QPushButton", "frame_7");
    FORM_ROW(watermarkButton, "QPushButton", "frame_7");
    FORM_ROW(savingSettingsButton, "QPushButton", "frame_7");
    FORM_ROW(photoSettingsStackedWidget, "QStackedWidget", "frame_6");
    FORM_ROW(importPage, "QWidget", "photoSettingsStackedWidget");
    FORM_ROW(importedPhotosListWidget, "QListWidget", "importPage");
    FORM_ROW(importPhotosButton, "QPushButton", "importPage");
    FORM_ROW(photoParametrsPage, "QWidget", "photoSettingsStackedWidget");
    // A layout nested in another has the outer layout as its QObject parent, so a layout name
    // stands in the parent column. The class is QVBoxLayout, whatever the member's name suggests.
    FORM_ROW(photoParametrsHorizontalLayout, "QVBoxLayout", "verticalLayout_2");
    FORM_ROW(groupBox, "QGroupBox", "scrollAreaWidgetContents");
    FORM_ROW(horizontalLayout_8, "QHBoxLayout", "horizontalLayout_5");
    FORM_ROW(changePhotoBrightnessStatus, "QCheckBox", "groupBox");
    // The class column holds what the meta-object reports, so it pins the exact slider type, not
    // just some base class of it.
    FORM_ROW(changePhotoBrightnessRangeSlider, "QModifiedRangeSlider50_50", "groupBox");
    FORM_ROW(changePhotoContrastStatus, "QCheckBox", "groupBox_2");
    FORM_ROW(changePhotoContrastRangeSlider, "QModifiedRangeSlider50_50", "groupBox_2");
    FORM_ROW(changePhotoSharpnessStatus, "QCheckBox", "groupBox_3");
    FORM_ROW(changePhotoSharpnessRangeSlider, "QModifiedRangeSlider50_50", "groupBox_3");
    FORM_ROW(photoEffectsPage, "QWidget", "photoSettingsStackedWidget");
    FORM_ROW(photoEffectsHorizontalLayout, "QVBoxLayout", "verticalLayout_9");
    FORM_ROW(photoHflipStatus, "QComboBox", "groupBox_7");
    FORM_ROW(addGridStatus, "QCheckBox", "groupBox_8");
    FORM_ROW(addGridRangeSlider, "QModifiedRangeSlider1_50", "groupBox_8");
    FORM_ROW(label, "QLabel", "groupBox_8");
    FORM_ROW(addNoiseStatus, "QCheckBox", "groupBox_9");
    FORM_ROW(addNoiseRangeSlider, "QModifiedRangeSlider1_50", "groupBox_9");
    FORM_ROW(watermarkPage, "QWidget", "photoSettingsStackedWidget");
    FORM_ROW(groupBox_10, "QGroupBox", "scrollAreaWidgetContents_3");
    FORM_ROW(addWatermarkStatus, "QCheckBox", "groupBox_10");
    FORM_ROW(watermarkPickPathLable, "QLabel", "groupBox_10");
    FORM_ROW(watermarkPathLine, "QLineEdit", "groupBox_10");
    FORM_ROW(pickWatermarkFileButton, "QPushButton", "groupBox_10");
    FORM_ROW(watermarkPlacesAmountLable, "QLabel", "groupBox_10");
    FORM_ROW(watermarkPlacesAmountCounterLable, "QLabel", "groupBox_10");
    FORM_ROW(addWatermarkMaskButton, "QPushButton", "groupBox_10");
    FORM_ROW(groupBox_11, "QGroupBox", "scrollAreaWidgetContents_3");
    FORM_ROW(rotateWatermarkStatus, "QCheckBox", "groupBox_11");
    FORM_ROW(rotateWatermarkRangeSlider, "QModifiedRangeSlider_180_180", "groupBox_11");
    FORM_ROW(opacityWatermarkStatus, "QCheckBox", "groupBox_12");
    FORM_ROW(opacityWatermarkRangeSlider, "QModifiedRangeSlider1_100", "groupBox_12");
    FORM_ROW(changeSizeWatermarkStatus, "QCheckBox", "groupBox_13");
    FORM_ROW(changeSizeWatermarkRangeSlider, "QModifiedRangeSlider_100_100", "groupBox_13");
    FORM_ROW(savingSettingsPage, "QWidget", "photoSettingsStackedWidget");
    FORM_ROW(SavingFolderLineEdit, "QLineEdit", "savingSettingsPage");
    FORM_ROW(pickSavingFolderButton, "QPushButton", "savingSettingsPage");
    FORM_ROW(createCopiesPerPhotoSpinBox, "QSpinBox", "savingSettingsPage");
    FORM_ROW(saveAllPhotosInOneFolderCheckBox, "QCheckBox", "savingSettingsPage");
    FORM_ROW(batchUniqueizationButton, "QPushButton", "savingSettingsPage");
    FORM_ROW(frame_4, "QFrame", "frame");
    FORM_ROW(photoPreviewStackedWidget, "QStackedWidget", "frame_4");
    FORM_ROW(tabWidget, "QTabWidget", "photoPreviewPageInWidget");
    FORM_ROW(photoPreviewBefore, "QLabel", "previewTabPageBefore");
    FORM_ROW(photoPreviewAfter, "QLabel", "previewTabPageAfter");
    FORM_ROW(photoPreviewLoadingWidget, "PyCircularProgress", "frame_3");
    FORM_ROW(gridLayout_3, "QGridLayout", "frame_3");
    FORM_ROW(randomParametersPreviewButton, "QPushButton", "frame_10");
    FORM_ROW(onePhotoBackButton, "QPushButton", "frame_10");
    FORM_ROW(onePhotoForwardButton, "QPushButton", "frame_10");
    FORM_ROW(onBeginningImportPhotosButton, "QPushButton", "frame_8");
    FORM_ROW(bottomFrame, "QFrame", "centralwidget");
    FORM_ROW(resultingPhotosTableWidget, "QTableWidget", "bottomFrame");
    FORM_ROW(bottomFrameAds, "QFrame", "centralwidget");
    FORM_ROW(fakeLabel, "QPushButton", "bottomFrameAds");
    FORM_ROW(VQEReferralPushButton, "QPushButton", "bottomFrameAds");
}

#undef FORM_ROW

void FormTest::namesClassesAndParents()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    QFETCH(std::function<QObject *(const Ui_MainWindow &)>, member);

    Form &form = pristine();
    // Looks up a QObject because some rows name layouts, which a search for widgets would miss.
    QObject *object = form.find<QObject>(name);
    QVERIFY2(object, qPrintable(name));
    // Name and struct member must lead to the same object. A member pointing at a different widget
    // of the same class would pass the class check but fail here.
    QCOMPARE(member(form.ui), object);
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    // Checked before the parent's name is read, as an object without a parent would give null
    // here.
    QVERIFY(object->parent());
    QCOMPARE(object->parent()->objectName(), parentName);
}

void FormTest::everySpacerIsOneOfTheTwoKinds()
{
    Form form;
    int spacers = 0;
    for (QLayout *layout : form.window.findChildren<QLayout *>()) {
        if (layout->objectName().isEmpty())
            continue;  // a layout inside one of Qt's own widgets
        for (int i = 0; i < layout->count(); ++i) {
            QSpacerItem *spacer = layout->itemAt(i)->spacerItem();
            if (!spacer)
                continue;
            ++spacers;
            // Two shapes are accepted: 40 x 20 that expands sideways, and 20 x 40 that expands
            // downwards. The direction that does not expand must have the Minimum policy.
            const QSizePolicy policy = spacer->sizePolicy();
            const bool horizontal = spacer->sizeHint() == QSize(40, 20)
                                    && policy.horizontalPolicy() == QSizePolicy::Expanding
                                    && policy.verticalPolicy() == QSizePolicy::Minimum;
            const bool vertical = spacer->sizeHint() == QSize(20, 40)
                                  && policy.horizontalPolicy() == QSizePolicy::Minimum
                                  && policy.verticalPolicy() == QSizePolicy::Expanding;
            QVERIFY2(horizontal || vertical, qPrintable(layout->objectName()));
        }
    }
    // Guards against a pass where the loops found no spacer to check.
    QVERIFY(spacers > 0);
    // Spacer members sit in the layouts they are named for.
    QVERIFY(form.ui.photoParametrsHorizontalLayout->indexOf(form.ui.verticalSpacer_5) >= 0);
    // A spacer has no object name to search for, so its place is checked by asking the layout for
    // the index of the struct's pointer.
    QVERIFY(form.ui.verticalLayout_9->indexOf(form.ui.verticalSpacer_4) >= 0);
    QVERIFY(form.ui.verticalLayout_30->indexOf(form.ui.verticalSpacer_7) >= 0);
    QVERIFY(form.ui.horizontalLayout_16->indexOf(form.ui.horizontalSpacer_6) >= 0);
}

void FormTest::initialOwnStates_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("enabled");

    // label_13, label_15 and label_16 belong here although they look disabled at first: their own
    // flag is on, and it is the disabled group box around them that greys them out.
    QTest::newRow("enabled")
        << QStringList{"changePhotoBrightnessStatus", "changePhotoContrastStatus", "changePhotoSharpnessStatus",
                       "addGridStatus", "addNoiseStatus", "addWatermarkStatus", "label_5", "label_6",
                       "changePhotoBrightnessRangeSlider", "changePhotoContrastRangeSlider", "label_7", "label_8",
                       "changePhotoSharpnessRangeSlider", "label_9", "label_10", "groupBox_10", "importPhotosButton",
                       "batchUniqueizationButton", "randomParametersPreviewButton", "label_13", "label_15",
                       "label_16", "label_36", "label_37", "label_38", "label_47", "label_39", "label_3",
                       "photoHflipStatus"}
        << true;
    // For controls that sit inside a disabled group box, isEnabled() would be false anyway. The
    // own flag shows that they were switched off themselves.
    QTest::newRow("disabled")
        << QStringList{"label", "label_19", "addGridRangeSlider", "label_20", "label_11", "label_21",
                       "addNoiseRangeSlider", "label_22", "watermarkPickPathLable", "watermarkPathLine",
                       "pickWatermarkFileButton", "watermarkPlacesAmountLable", "watermarkPlacesAmountCounterLable",
                       "addWatermarkMaskButton", "groupBox_11", "groupBox_12", "groupBox_13", "rotateWatermarkStatus",
                       "opacityWatermarkStatus", "changeSizeWatermarkStatus", "label_27", "rotateWatermarkRangeSlider",
                       "label_28", "label_29", "opacityWatermarkRangeSlider", "label_30", "label_31",
                       "changeSizeWatermarkRangeSlider", "label_32"}
        << false;
}

void FormTest::initialOwnStates()
{
    QFETCH(QStringList, names);
    QFETCH(bool, enabled);

    Form form;
    for (const QString &name : names) {
        QWidget *widget = form.find(name);
        QVERIFY2(widget, qPrintable(name));
        // Uses the widget's own flag; isEnabled() would mix in the state of its parents.
        QVERIFY2(ownEnabled(widget) == enabled, qPrintable(name));
    }
    // Goes through all check boxes rather than just these three, so a box that starts out checked
    // by mistake is found too.
    const QStringList checked{"changePhotoBrightnessStatus", "changePhotoContrastStatus",
                              "changePhotoSharpnessStatus"};
    for (auto *box : form.window.findChildren<QCheckBox *>())
        QVERIFY2(box->isChecked() == checked.contains(box->objectName()), qPrintable(box->objectName()));
    QVERIFY(form.ui.watermarkPathLine->isReadOnly());
    QVERIFY(form.ui.SavingFolderLineEdit->isReadOnly());
}

void FormTest::switchGovernsExactlyItsControls_data()
{
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QStringList>("governed");

    QTest::newRow("brightness") << "changePhotoBrightnessStatus"
                                << QStringList{"label_5", "label_6", "changePhotoBrightnessRangeSlider"};
    QTest::newRow("contrast") << "changePhotoContrastStatus"
                              << QStringList{"changePhotoContrastRangeSlider", "label_7", "label_8"};
    QTest::newRow("sharpness") << "changePhotoSharpnessStatus"
                               << QStringList{"changePhotoSharpnessRangeSlider", "label_9", "label_10"};
    QTest::newRow("grid") << "addGridStatus" << QStringList{"label_20", "addGridRangeSlider", "label_19", "label"};
    QTest::newRow("noise") << "addNoiseStatus"
                           << QStringList{"label_22", "addNoiseRangeSlider", "label_21", "label_11"};
    // The watermark switch governs the three groups and their switches, but not the sliders and
    // end labels inside them. Those belong to the variation switches.
    QTest::newRow("watermark") << "addWatermarkStatus"
                               << QStringList{"pickWatermarkFileButton", "watermarkPathLine", "watermarkPickPathLable",
                                              "addWatermarkMaskButton", "watermarkPlacesAmountLable",
                                              "watermarkPlacesAmountCounterLable", "groupBox_11",
                                              "rotateWatermarkStatus", "opacityWatermarkStatus", "groupBox_12",
                                              "groupBox_13", "changeSizeWatermarkStatus"};
    // label_13 starts with its own flag on, unlike the other three. It first changes when this
    // switch is toggled, which is why the caption can show before the row does.
    QTest::newRow("rotation") << "rotateWatermarkStatus"
                              << QStringList{"label_28", "label_27", "rotateWatermarkRangeSlider", "label_13"};
    QTest::newRow("opacity") << "opacityWatermarkStatus"
                             << QStringList{"label_30", "label_29", "opacityWatermarkRangeSlider", "label_15"};
    QTest::newRow("size") << "changeSizeWatermarkStatus"
                          << QStringList{"label_32", "changeSizeWatermarkRangeSlider", "label_31", "label_16"};
}

void FormTest::switchGovernsExactlyItsControls()
{
    QFETCH(QString, switchName);
    QFETCH(QStringList, governed);

    Form form;
    auto *effectSwitch = form.find<QCheckBox>(switchName);
    QVERIFY(effectSwitch);
    // Later comparisons go back to this first snapshot, not to the previous step, so a change that
    // creeps in at either step is noticed.
    const QHash<QString, bool> before = form.ownStates();
    // The lambda is called on the spot, which lets the finished hash be const.
    const QHash<QString, bool> checkedBefore = [&] {
        QHash<QString, bool> states;
        for (auto *box : form.window.findChildren<QCheckBox *>())
            states.insert(box->objectName(), box->isChecked());
        return states;
    }();

    // Setting the state it already has sends nothing.
    effectSwitch->setChecked(effectSwitch->isChecked());
    // toggled is sent only on a real change. If it were sent here, controls whose initial flag
    // differs from the switch, such as label_13, would change.
    QCOMPARE(form.ownStates(), before);

    // Both values are worked out before the loop starts, so the switch is flipped and then
    // returned to its first state. Brightness starts checked and runs off, on; the grid starts
    // unchecked and runs on, off.
    for (const bool state : {!effectSwitch->isChecked(), effectSwitch->isChecked()}) {
        effectSwitch->setChecked(state);
        const QHash<QString, bool> after = form.ownStates();
        // Covers the whole form: governed widgets must equal the switch in both directions, and
        // the rest must keep their first state. A link to a wrong widget therefore fails as surely
        // as a missing one.
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (governed.contains(it.key()))
                QVERIFY2(it.value() == state, qPrintable(it.key()));
            else
                QVERIFY2(it.value() == before.value(it.key()), qPrintable(it.key()));
        }
        // A link changes enabled states only, never whether another switch is checked.
        for (auto *box : form.window.findChildren<QCheckBox *>())
            if (box != effectSwitch)
                QCOMPARE(box->isChecked(), checkedBefore.value(box->objectName()));
    }
}

void FormTest::watermarkVariationGroupShowsFourStates_data()
{
    QTest::addColumn<QString>("groupName");
    QTest::addColumn<QString>("switchName");
    QTest::addColumn<QString>("infoName");
    QTest::addColumn<QString>("captionName");
    QTest::addColumn<QStringList>("rowNames");

    // The caption has a column of its own because it does not behave like the row: it shows as
    // soon as the watermark is on, until its switch has been turned off once.
    QTest::newRow("rotation") << "groupBox_11" << "rotateWatermarkStatus" << "label_36" << "label_13"
                              << QStringList{"label_27", "rotateWatermarkRangeSlider", "label_28"};
    QTest::newRow("opacity") << "groupBox_12" << "opacityWatermarkStatus" << "label_37" << "label_15"
                             << QStringList{"label_29", "opacityWatermarkRangeSlider", "label_30"};
    QTest::newRow("size") << "groupBox_13" << "changeSizeWatermarkStatus" << "label_38" << "label_16"
                          << QStringList{"label_31", "changeSizeWatermarkRangeSlider", "label_32"};
}

void FormTest::watermarkVariationGroupShowsFourStates()
{
    QFETCH(QString, groupName);
    QFETCH(QString, switchName);
    QFETCH(QString, infoName);
    QFETCH(QString, captionName);
    QFETCH(QStringList, rowNames);

    Form form;
    // What the user sees depends on two things: a control's own flag, set by its variation switch,
    // and the group box above it, enabled by this master switch.
    QCheckBox *master = form.ui.addWatermarkStatus;
    auto *variation = form.find<QCheckBox>(switchName);
    // The group box, its switch and its info label follow the master switch alone, so they are
    // checked together.
    const QList<QWidget *> head{form.find(groupName), variation, form.find(infoName)};
    QWidget *caption = form.find(captionName);
    QList<QWidget *> row;
    for (const QString &name : rowNames)
        row << form.find(name);

    // Uses isEnabled(), which includes the parents, as it is the visible state that counts here.
    // The step text goes into the failure message, because a failed check returns from this lambda
    // and the steps after it still run.
    const auto expectShown = [&](bool headShown, bool captionShown, bool rowShown, const char *step) {
        for (QWidget *widget : head)
            QVERIFY2(widget->isEnabled() == headShown, qPrintable(widget->objectName() + " " + step));
        QVERIFY2(caption->isEnabled() == captionShown, step);
        for (QWidget *widget : row)
            QVERIFY2(widget->isEnabled() == rowShown, qPrintable(widget->objectName() + " " + step));
    };

    expectShown(false, false, false, "as built");
    // The caption's own flag was on from the start, so enabling the group reveals it at once. The
    // row's flags are still off.
    master->setChecked(true);
    expectShown(true, true, false, "watermark on, variation never toggled");
    QVERIFY(!variation->isChecked());
    variation->setChecked(true);
    expectShown(true, true, true, "variation on");
    // Switching the watermark off hides the controls through their parent and leaves the variation
    // checked, with its row's flags on. That is why the next step shows the row again without
    // another toggle.
    master->setChecked(false);
    expectShown(false, false, false, "watermark off again");
    QVERIFY(variation->isChecked());
    master->setChecked(true);
    expectShown(true, true, true, "watermark back on");
    // The same switch positions as in the second step, watermark on and variation off, but a
    // different picture: the toggle has now cleared the caption's own flag as well.
    variation->setChecked(false);
    expectShown(true, false, false, "variation off after on");

    // Set by code while the watermark is off, the row shows once the watermark is on.
    master->setChecked(false);
    // setChecked works on a disabled box too. The row's flags change now and become visible when
    // the group is enabled.
    variation->setChecked(true);
    expectShown(false, false, false, "variation set while hidden");
    master->setChecked(true);
    expectShown(true, true, true, "revealed");
}

void FormTest::initialPagesAndCheckedMenuButton()
{
    Form form;
    // Returns the page names in index order, so comparing lists checks the number of pages, their
    // identity and their order in one go.
    const auto pageNames = [](const QStackedWidget *stack) {
        QStringList names;
        for (int i = 0; i < stack->count(); ++i)
            names << stack->widget(i)->objectName();
        return names;
    };
    QCOMPARE(pageNames(form.ui.mainStackedWidget), (QStringList{"allFunctionalityPage", "beginnerPage"}));
    QCOMPARE(pageNames(form.ui.photoSettingsStackedWidget),
             (QStringList{"importPage", "photoParametrsPage", "photoEffectsPage", "watermarkPage",
                          "savingSettingsPage"}));
    QCOMPARE(pageNames(form.ui.photoPreviewStackedWidget),
             (QStringList{"blankPhotoPreviewPageInWidget", "photoPreviewPageInWidget",
                          "loadingPhotoPreviewPageInWidget"}));
    QCOMPARE(form.ui.tabWidget->count(), 2);
    QCOMPARE(form.ui.tabWidget->widget(0), form.ui.previewTabPageBefore);
    QCOMPARE(form.ui.tabWidget->widget(1), form.ui.previewTabPageAfter);
    QCOMPARE(form.ui.tabWidget->tabPosition(), QTabWidget::South);

    // Current page and checked menu button are separate settings in the built form: the settings
    // stack is on watermarkPage, index 3, while importPageButton is the checked button.
    QCOMPARE(form.ui.mainStackedWidget->currentWidget(), form.ui.allFunctionalityPage);
    QCOMPARE(form.ui.photoSettingsStackedWidget->currentWidget(), form.ui.watermarkPage);
    QCOMPARE(form.ui.photoPreviewStackedWidget->currentWidget(), form.ui.photoPreviewPageInWidget);
    QCOMPARE(form.ui.tabWidget->currentWidget(), form.ui.previewTabPageAfter);

    const QList<QPushButton *> menu{form.ui.importPageButton, form.ui.photoParametrsButton,
                                    form.ui.photoEffectsButton, form.ui.watermarkButton,
                                    form.ui.savingSettingsButton};
    for (QPushButton *button : menu) {
        QVERIFY(button->isCheckable());
        QCOMPARE(button->isChecked(), button == form.ui.importPageButton);
        // With neither auto-exclusion nor a button group, Qt does not uncheck the other menu
        // buttons when one is checked. Code that changes the page has to keep the buttons in step.
        QVERIFY(!button->autoExclusive());
        QVERIFY(!button->group());
    }
    QVERIFY(!form.ui.headerMenuButton->isCheckable());
    QCOMPARE(form.ui.savingSettingsButton->iconSize(), QSize(10, 10));
    QVERIFY(!form.ui.savingSettingsButton->icon().isNull());
}

void FormTest::resultsTableSettings()
{
    Form form;
    QTableWidget *table = form.ui.resultingPhotosTableWidget;
    QCOMPARE(table->columnCount(), 13);
    QCOMPARE(table->rowCount(), 0);
    const QStringList headers{"Название",        "Прогресс",           "Яркость",
                              "Контрастность",   "Резкость",           "Отзеркалено",
                              "Цвет сетки",      "Высота сетки",       "Ширина сетки",
                              "Непрозрачность сетки", "Интенсивность шума", "Хеш-сумма оригинала",
                              "Хеш-сумма нового фото"};
    for (int column = 0; column < 13; ++column) {
        // Columns without a header item give null, so the pointer is tested before its text is
        // read.
        QVERIFY(table->horizontalHeaderItem(column));
        QCOMPARE(table->horizontalHeaderItem(column)->text(), headers[column]);
    }
    // Asks for the column just past the last one, 0 to 12 being valid, and expects nothing there.
    QVERIFY(!table->horizontalHeaderItem(13));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->textElideMode(), Qt::ElideMiddle);
    QCOMPARE(table->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QCOMPARE(table->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
    QVERIFY(!table->wordWrap());
    QVERIFY(!table->isCornerButtonEnabled());
    QVERIFY(!table->showDropIndicator());
    QCOMPARE(table->horizontalHeader()->defaultSectionSize(), 150);
    QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 150);
    QVERIFY(!table->horizontalHeader()->stretchLastSection());
    QVERIFY(!table->horizontalHeader()->isSortIndicatorShown());
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->minimumHeight(), 150);
    QCOMPARE(table->font().pointSize(), 9);

    // A row added later can be neither edited nor selected with the mouse.
    table->setRowCount(1);
    // The table takes ownership of the item.
    table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("a")));
    // The table has to be shown and laid out, otherwise the cell has no dependable position to
    // click on.
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // visualItemRect answers in viewport coordinates, so the clicks go to the viewport and not to
    // the table around it.
    const QPoint cell = table->visualItemRect(table->item(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    // F2 is the usual edit key for item views. With the click and the double click, this tries
    // selection and editing from mouse and keyboard.
    QTest::keyClick(table, Qt::Key_F2);
    QVERIFY(table->selectedItems().isEmpty());
    // An open cell editor would be a QLineEdit somewhere below the table.
    QVERIFY(table->findChildren<QLineEdit *>().isEmpty());
}

void FormTest::photoListAndCopiesSpinBox()
{
    Form form;
    QListWidget *list = form.ui.importedPhotosListWidget;
    QCOMPARE(list->count(), 0);
    QCOMPARE(list->selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(list->dragDropMode(), QAbstractItemView::NoDragDrop);
    QVERIFY(!list->showDropIndicator());
    QCOMPARE(list->iconSize(), QSize(100, 100));
    QCOMPARE(list->textElideMode(), Qt::ElideRight);

    QSpinBox *copies = form.ui.createCopiesPerPhotoSpinBox;
    QCOMPARE(copies->minimum(), 1);
    QCOMPARE(copies->maximum(), 1000);
    QCOMPARE(copies->value(), 1);
    // Values outside the range are clamped to the nearest limit, not refused: 5000 becomes 1000,
    // and 0 becomes 1.
    copies->setValue(5000);
    QCOMPARE(copies->value(), 1000);
    copies->setValue(0);
    QCOMPARE(copies->value(), 1);

    QCOMPARE(form.ui.photoHflipStatus->count(), 3);
    QCOMPARE(form.ui.photoHflipStatus->currentIndex(), 0);
    QVERIFY(!form.ui.photoHflipStatus->isEditable());
}

void FormTest::texts_data()
{
    QTest::addColumn<QString>("name");
    // Naming the property in the data lets one test read titles, texts and tips from widgets of
    // different classes.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    QTest::newRow("window title") << "MainWindow" << QByteArray("windowTitle") << "Glimmerane";
    QTest::newRow("menu") << "headerMenuButton" << QByteArray("text") << "Меню";
    // Blanks at the start, in the middle and at the end are part of the texts. These rows catch a
    // change that trims or collapses them.
    QTest::newRow("saving button, leading blank") << "savingSettingsButton" << QByteArray("text") << " Сохранение";
    QTest::newRow("brightness, two blanks") << "changePhotoBrightnessStatus" << QByteArray("text")
                                            << "Изменить  яркость";
    QTest::newRow("contrast, two blanks") << "changePhotoContrastStatus" << QByteArray("text")
                                          << "Изменить  контрастность";
    QTest::newRow("sharpness title") << "groupBox_3" << QByteArray("title") << "Резкость";
    QTest::newRow("low end") << "label_5" << QByteArray("text") << "-50%";
    QTest::newRow("grid caption, trailing blank") << "label" << QByteArray("text") << "Прозрачность сетки: ";
    QTest::newRow("noise caption, trailing blank") << "label_11" << QByteArray("text") << "Интенсивность шума: ";
    QTest::newRow("opacity caption") << "label_15" << QByteArray("text") << "Прозрачность : ";
    QTest::newRow("rotation low") << "label_27" << QByteArray("text") << "-180°";
    QTest::newRow("rotation high") << "label_28" << QByteArray("text") << "+180°";
    QTest::newRow("places counter") << "watermarkPlacesAmountCounterLable" << QByteArray("text") << "0";
    QTest::newRow("watermark path") << "watermarkPathLine" << QByteArray("text") << "";
    QTest::newRow("batch") << "batchUniqueizationButton" << QByteArray("text") << "Запуск";
    QTest::newRow("start page") << "onBeginningImportPhotosButton" << QByteArray("text") << "Загрузить изображение";
    QTest::newRow("referral text") << "fakeLabel" << QByteArray("text") << "Работаешь с видео? Попробуй наше";
    QTest::newRow("referral link") << "VQEReferralPushButton" << QByteArray("text")
                                   << "приложение для уникализации видео";
    QTest::newRow("no tooltip on arrows") << "onePhotoBackButton" << QByteArray("toolTip") << "";
    QTest::newRow("preview status tip") << "randomParametersPreviewButton" << QByteArray("statusTip") << "";
}

void FormTest::texts()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    Form &form = pristine();
    // findChild does not look at the window itself, so its row needs this special case.
    QObject *object = name == QLatin1String("MainWindow") ? &form.window : form.find<QObject>(name);
    QVERIFY(object);
    QCOMPARE(object->property(property.constData()).toString(), expected);
}

void FormTest::tooltipsAreRichText()
{
    Form form;
    const QStringList holders{"label_44", "label_40", "label_45", "label_46", "label_34", "label_33",
                              "label_24", "label_47", "label_39", "addWatermarkMaskButton", "label_36",
                              "label_37", "label_38", "label_43", "label_41", "label_42", "label_18", "label_25"};
    // Opening and closing tags are both checked, so a tip that was cut short or had text added
    // after it is noticed.
    for (const QString &name : holders) {
        const QString tip = form.find(name)->toolTip();
        QVERIFY2(tip.startsWith(QLatin1String("<html><head/><body>")), qPrintable(name));
        QVERIFY2(tip.endsWith(QLatin1String("</body></html>")), qPrintable(name));
        // Labels with automatic text format use this test to choose between HTML and plain text. A
        // tip that failed it would show its tags to the user.
        QVERIFY2(Qt::mightBeRichText(tip), qPrintable(name));
    }
    // Entities stay written as entities and show as quotes; style quotes belong to the text.
    QVERIFY(form.ui.label_34->toolTip().contains(QStringLiteral("&quot;Случайно&quot;")));
    // Read together with the line above: the raw text still has the entity, and the rendered text
    // has the quotation mark.
    QVERIFY(plainText(form.ui.label_34->toolTip()).contains(QStringLiteral("\"Случайно\"")));
    QVERIFY(form.ui.label_40->toolTip().contains(QStringLiteral("<span style=\" font-weight:700;\">яркость</span>")));
    QVERIFY(form.ui.label_37->toolTip().contains(QStringLiteral("<span style=\" font-weight:700;\"> прозрачность</span>")));
    QVERIFY(plainText(form.ui.label_44->toolTip()).contains(QStringLiteral("Удаление:")));

    const QStringList mirror{"Нет", "Случайно", "Всегда"};
    for (int i = 0; i < mirror.size(); ++i)
        QCOMPARE(form.ui.photoHflipStatus->itemText(i), mirror[i]);
    // The tab is looked up through its page, so this checks that the caption belongs to the right
    // page rather than to a position.
    QCOMPARE(form.ui.tabWidget->tabText(form.ui.tabWidget->indexOf(form.ui.previewTabPageBefore)), "До");
    QCOMPARE(form.ui.tabWidget->tabText(form.ui.tabWidget->indexOf(form.ui.previewTabPageAfter)), "После");
}

void FormTest::emptyTextsKeepPicturesAndIcons()
{
    Form form;
    const QStringList pictures{"headerAppLogo", "label_12", "label_14", "label_26", "label_23", "label_44",
                               "label_40",      "label_45", "label_46", "label_34", "label_33", "label_24",
                               "label_47",      "label_39", "label_36", "label_37", "label_38", "label_43",
                               "label_41",      "label_42", "label_18", "label_25"};
    // These labels carry no text, just a picture. Scaled contents fit it to the label, which
    // matters because the SVG files are declared far larger than the labels, many at 800 x 800.
    for (const QString &name : pictures) {
        auto *label = form.find<QLabel>(name);
        QVERIFY2(label->text().isEmpty(), qPrintable(name));
        QVERIFY2(!label->pixmap().isNull(), qPrintable(name));
        QVERIFY2(label->hasScaledContents(), qPrintable(name));
    }
    const QStringList iconButtons{"headerMinimizeToTaskbarButton", "headerChangeWindowSize", "headerExitButton",
                                  "pickWatermarkFileButton",       "pickSavingFolderButton", "randomParametersPreviewButton",
                                  "onePhotoBackButton",            "onePhotoForwardButton"};
    for (const QString &name : iconButtons) {
        auto *button = form.find<QPushButton>(name);
        QVERIFY2(button->text().isEmpty(), qPrintable(name));
        QVERIFY2(!button->icon().isNull(), qPrintable(name));
    }
    // These two buttons have an icon beside their text, so the empty text check above does not
    // apply to them.
    for (const char *name : {"importPhotosButton", "onBeginningImportPhotosButton"})
        QVERIFY2(!form.find<QPushButton>(name)->icon().isNull(), name);
}

void FormTest::sizeLimitsHoldOnTheShownWindow()
{
    // A row of the limits table; the name is a string literal and needs no ownership.
    struct Limit
    {
        const char *name;
        QSize minimum;
        QSize maximum;
    };
    // QWIDGETSIZE_MAX is the maximum Qt gives a widget by default, so this value means that no
    // upper limit was set.
    const QSize unbounded(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QList<Limit> limits{
        {"headerAppLogo", QSize(0, 0), QSize(47, 36)},
        {"headerMinimizeToTaskbarButton", QSize(35, 25), unbounded},
        {"headerChangeWindowSize", QSize(35, 25), unbounded},
        {"headerExitButton", QSize(35, 25), unbounded},
        {"label_12", QSize(0, 0), QSize(10, 10)},
        {"importPhotosButton", QSize(180, 25), unbounded},
        {"photoHflipStatus", QSize(90, 20), unbounded},
        {"pickWatermarkFileButton", QSize(30, 25), unbounded},
        {"addWatermarkMaskButton", QSize(320, 25), unbounded},
        {"pickSavingFolderButton", QSize(30, 25), unbounded},
        {"batchUniqueizationButton", QSize(320, 30), unbounded},
        {"frame_3", QSize(200, 200), unbounded},
        {"randomParametersPreviewButton", QSize(100, 0), unbounded},
        {"onePhotoBackButton", QSize(30, 30), unbounded},
        {"onePhotoForwardButton", QSize(30, 30), unbounded},
        {"onBeginningImportPhotosButton", QSize(200, 35), unbounded},
        {"resultingPhotosTableWidget", QSize(0, 150), unbounded},
    };

    Form form;
    form.showEveryPage();
    // Info labels are recognised by their question mark cursor instead of a list of names. The
    // count of 17 makes sure that none has lost the cursor and slipped out of the checks below.
    QList<QWidget *> infoLabels;
    for (auto *label : form.window.findChildren<QLabel *>())
        if (label->cursor().shape() == Qt::WhatsThisCursor)
            infoLabels << label;
    QCOMPARE(infoLabels.size(), 17);

    // The limits themselves are checked for each row, shown or not. The real size is compared only
    // for visible widgets, as one on a hidden page may not have been laid out for the current
    // window.
    const auto checkVisible = [&] {
        for (const Limit &limit : limits) {
            QWidget *widget = form.find(limit.name);
            QVERIFY2(widget, limit.name);
            QCOMPARE(widget->minimumSize(), limit.minimum);
            QCOMPARE(widget->maximumSize(), limit.maximum);
            if (!widget->isVisible())
                continue;
            QVERIFY2(widget->width() >= limit.minimum.width() && widget->height() >= limit.minimum.height(),
                     limit.name);
            QVERIFY2(widget->width() <= limit.maximum.width() && widget->height() <= limit.maximum.height(),
                     limit.name);
        }
        // An info label may be smaller than 15 x 15, but not larger.
        for (QWidget *label : infoLabels)
            if (label->isVisible())
                QVERIFY2(label->width() <= 15 && label->height() <= 15, qPrintable(label->objectName()));
        // The settings stack: never narrower than 400, and wider where its widest page needs it.
        QStackedWidget *stack = form.ui.photoSettingsStackedWidget;
        // The minimum width may rise above 400, as stackMakesRoomForAShownPageThatGrew shows, so
        // this checks a lower bound and not an exact value.
        QVERIFY(stack->minimumWidth() >= 400);
        QCOMPARE(stack->minimumHeight(), 0);
        QCOMPARE(stack->maximumSize(), unbounded);
        QVERIFY(stack->width() >= stack->minimumWidth());
    };

    for (QStackedWidget *stack : {form.ui.photoSettingsStackedWidget, form.ui.mainStackedWidget,
                                  form.ui.photoPreviewStackedWidget}) {
        // The limits are checked again on each page, because switching pages changes which widgets
        // are visible and how the space is shared out.
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
            checkVisible();
        }
        // Leaves the stack on its first page before the next stack is walked.
        stack->setCurrentIndex(0);
    }

    // The title bar keeps its height and the stack its width when the window grows.
    form.ui.mainStackedWidget->setCurrentIndex(0);
    form.ui.photoSettingsStackedWidget->setCurrentIndex(0);
    QCoreApplication::processEvents();
    // Measured after the stacks are back on their first pages and the events have run, so the
    // later comparison sees just the effect of the resize.
    const int headerHeight = form.ui.headerFrame->height();
    form.window.resize(1600, 1000);
    QCoreApplication::processEvents();
    QCOMPARE(form.ui.headerFrame->height(), headerHeight);
    QPushButton *importButton = form.ui.importPhotosButton;
    // expandedTo takes the larger value for width and height separately. The button must stay at
    // its natural size, with its minimum respected, and not stretch in the larger window.
    QCOMPARE(importButton->size(), importButton->sizeHint().expandedTo(importButton->minimumSize()));
    // The referral row stays centred at the width of its contents.
    const QRect ads = form.ui.bottomFrameAds->geometry();
    // Halving an odd width loses half a pixel, so one pixel of difference is allowed.
    QVERIFY(qAbs(ads.center().x() - form.ui.centralwidget->width() / 2) <= 1);
    QCOMPARE(ads.size(), form.ui.bottomFrameAds->sizeHint());
}

void FormTest::looksAfterPolish_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");

    // The palette enums travel through the data table as plain ints, and looksAfterPolish casts
    // them back.
    const int active = QPalette::Active, disabled = QPalette::Disabled;
    QTest::newRow("side label") << "label_5" << active << int(QPalette::WindowText) << QColor(223, 223, 223);
    // The disabled colour sits in a palette group of its own, so it is read from there whatever
    // state the widget is in.
    QTest::newRow("side label disabled") << "label_19" << disabled << int(QPalette::WindowText)
                                         << QColor(120, 120, 120);
    QTest::newRow("switch") << "addGridStatus" << active << int(QPalette::WindowText) << QColor(223, 223, 223);
    QTest::newRow("switch disabled") << "rotateWatermarkStatus" << disabled << int(QPalette::WindowText)
                                     << QColor(120, 120, 120);
    QTest::newRow("caption") << "label_4" << active << int(QPalette::WindowText) << QColor(0xDF, 0xDF, 0xDF);
    QTest::newRow("folder field") << "SavingFolderLineEdit" << active << int(QPalette::Text)
                                  << QColor(0xDF, 0xDF, 0xDF);
    QTest::newRow("referral text") << "fakeLabel" << active << int(QPalette::ButtonText)
                                   << QColor(0xDF, 0xDF, 0xDF);
    // The link is a push button, so its colour is found under ButtonText and not under WindowText
    // as for labels.
    QTest::newRow("referral link") << "VQEReferralPushButton" << active << int(QPalette::ButtonText)
                                   << QColor(72, 142, 247);
    QTest::newRow("spin box text") << "createCopiesPerPhotoSpinBox" << active << int(QPalette::Text)
                                   << QColor(56, 56, 56);
    QTest::newRow("table text") << "resultingPhotosTableWidget" << active << int(QPalette::Text)
                                << QColor(0xf3, 0xf3, 0xf3);
}

void FormTest::looksAfterPolish()
{
    QFETCH(QString, name);
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, colour);

    Form &form = pristine();
    QWidget *widget = form.find(name);
    QVERIFY(widget);
    // When a widget is polished, Qt copies the text colour from its style sheet into the palette.
    // That allows a check by value here, without looking at pixels.
    QCOMPARE(widget->palette().color(QPalette::ColorGroup(group), QPalette::ColorRole(role)), colour);
}

void FormTest::tooltipTakesTheWindowLook()
{
    Form &form = pristine();
    // The label's page must be current so that the label is visible and its global position is the
    // real one.
    form.ui.photoSettingsStackedWidget->setCurrentWidget(form.ui.photoParametrsPage);
    QCoreApplication::processEvents();
    QLabel *info = form.ui.label_40;
    // Passing the label as the owner is what lets the tip take its look from the label's style
    // sheets.
    QToolTip::showText(info->mapToGlobal(QPoint(2, 2)), info->toolTip(), info);
    QWidget *tip = nullptr;
    // QToolTip offers no access to the widget it shows, so the visible tip is found among the top
    // level widgets by its class name.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            tip = widget;
    QVERIFY(tip);
    QCOMPARE(tip->palette().color(QPalette::WindowText), QColor(0xf3, 0xf3, 0xf3));
    QCOMPARE(tip->palette().color(QPalette::Window), QColor(0x2e, 0x2e, 0x2e));
    QToolTip::hideText();
    // Returns the shared form to watermarkPage, index 3, which is the page it was built with.
    form.ui.photoSettingsStackedWidget->setCurrentIndex(3);
}

void FormTest::squeezedPageScrollsWithTheFormsScrollBar()
{
    Form form;
    // The page is made current before the window is shown, so its scroll area gets laid out on
    // exposure.
    form.ui.photoSettingsStackedWidget->setCurrentWidget(form.ui.photoEffectsPage);
    // Narrower than the mirror row needs, as a window held below its minimum width would make it.
    form.ui.scrollArea_2->setFixedWidth(300);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QScrollBar *bar = form.ui.scrollArea_2->horizontalScrollBar();
    // The bar appears when the layout has settled, so this runs the event loop and retries instead
    // of looking once.
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->height(), 8);

    // The same normalising as in drawnWindow, here for the bar alone, so that its own coordinates
    // address the pixels.
    QImage drawn = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
    drawn.setDevicePixelRatio(1);
    drawn = drawn.scaled(bar->size());
    // The bar's own function for filling a style option is protected, so the values that decide
    // the handle's place are copied over by hand. Leaving out the range or the page step would put
    // the computed handle in the wrong place.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRgb middle = drawn.pixel(handle.center());
    // Asks for a clearly blue handle, blue above 200 and red below 110, rather than one exact
    // colour.
    QVERIFY2(qBlue(middle) > 200 && qRed(middle) < 110, qPrintable(QColor(middle).name()));
    // The arrow area at the left end is the light end of the form's bar.
    QVERIFY(near(drawn.pixel(10, 4), QColor(0xf3, 0xf3, 0xf3), 2));
}

// A page's contents that grow while another page is shown pass no change up; the stack measures
// the page again when it is shown and makes room for it rather than let it scroll sideways.
void FormTest::stackMakesRoomForAShownPageThatGrew()
{
    Form form;
    QStackedWidget *stack = form.ui.photoSettingsStackedWidget;
    QScrollArea *area = form.ui.scrollArea_3;
    stack->setCurrentWidget(form.ui.watermarkPage);
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    QCoreApplication::processEvents();
    // The viewport width the page had before its text grew, kept for comparison.
    const int given = area->viewport()->width();
    // The page has to be hidden while its text changes. A visible page would report the growth
    // itself, and the measuring on show would go untested.
    stack->setCurrentWidget(form.ui.importPage);
    QCoreApplication::processEvents();

    QLabel *caption = form.ui.watermarkPickPathLable;
    caption->setText(caption->text() + QStringLiteral(" (and a much longer wording of it)"));
    stack->setCurrentWidget(form.ui.watermarkPage);
    const QWidget *contents = area->widget();
    // A widget's minimum can come from its contents or from an explicit setting, and the larger
    // one counts.
    const int needed = qMax(contents->minimumSizeHint().width(), contents->minimumWidth());
    // Makes sure the longer text really needs at least 41 pixels more than there were. Otherwise
    // the check below could pass without the stack doing anything.
    QVERIFY2(needed > given + 40, qPrintable(QStringLiteral("%1 px needed, %2 given").arg(needed).arg(given)));
    // The new width arrives through posted layout events, so the condition is retried. Room enough
    // and no horizontal scroll bar must hold at the same time.
    QTRY_VERIFY2(area->viewport()->width() >= needed && !area->horizontalScrollBar()->isVisible(),
                 qPrintable(QStringLiteral("%1 px needed, %2 given").arg(needed).arg(area->viewport()->width())));
    // The room must come from a raised minimum width; a layout that happened to be wide enough
    // would not do.
    QVERIFY(stack->minimumWidth() >= needed);
}

void FormTest::drawnAlikeUnderEveryStyle_data()
{
    QTest::addColumn<QString>("style");
    // The rows are the styles Qt offers on the machine that runs the test, so their number differs
    // between platforms.
    for (const QString &style : QStyleFactory::keys())
        QTest::newRow(qPrintable(style)) << style;
}

// The sheets draw the paging arrows flat on the panel and the results area without a frame of
// the style's own, whatever the style under them draws for a plain button or frame.
void FormTest::drawnAlikeUnderEveryStyle()
{
    QFETCH(QString, style);
    // Declared before the form, so the style is in place when the widgets are built and is
    // replaced again only after the form is gone.
    const AppStyle installed(style);
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    const QImage drawn = drawnWindow(form.window);
    const QColor panel(27, 27, 28);

    for (QPushButton *button : {form.ui.onePhotoBackButton, form.ui.onePhotoForwardButton}) {
        // Maps the button's corner to window coordinates, since the picture covers the whole
        // window.
        const QRect area(button->mapTo(&form.window, QPoint(0, 0)), button->size());
        QVERIFY(area.width() >= 30 && area.height() >= 30);
        // The arrow is drawn in the middle; around it the panel shows through.
        const QRect margin = area.adjusted(1, 1, -2, -2);
        // Takes the four corners and the four edge middles of the margin. In a 30 x 30 button at
        // the origin these lie at 1, 14 and 27, close to the edge, where a style would draw its
        // button frame.
        for (const QPoint &at : {margin.topLeft(), margin.topRight(), margin.bottomLeft(), margin.bottomRight(),
                                 QPoint(margin.center().x(), margin.top()),
                                 QPoint(margin.center().x(), margin.bottom()),
                                 QPoint(margin.left(), margin.center().y()),
                                 QPoint(margin.right(), margin.center().y())})
            QVERIFY2(near(drawn.pixel(at), panel, 3),
                     qPrintable(QStringLiteral("%1 at (%2, %3): %4")
                                    .arg(button->objectName())
                                    .arg(at.x())
                                    .arg(at.y())
                                    .arg(QColor(drawn.pixel(at)).name())));
    }

    // The results area: the table's own dark border and background, no light line around them.
    const QRect results(form.ui.bottomFrame->mapTo(&form.window, QPoint(0, 0)), form.ui.bottomFrame->size());
    QVERIFY(results.height() >= 150);
    // Grey below 80 counts as dark. The panel colour (27, 27, 28) gives 27, while a light line of
    // 0xf3 gives 243, so the threshold leaves room for blending on either side.
    const auto dark = [&drawn](int x, int y) { return qGray(drawn.pixel(x, y)) < 80; };
    // Checks three nested one pixel rings, at 0, 1 and 2 pixels inside the border, so a light line
    // is found even if a style draws it slightly inward.
    for (int inset = 0; inset < 3; ++inset) {
        const QRect ring = results.adjusted(inset, inset, -inset, -inset);
        // Stays 10 pixels away from the corners and samples each seventh pixel, which is enough to
        // meet a line running along the edge.
        for (int x = ring.left() + 10; x < ring.right() - 10; x += 7) {
            QVERIFY2(dark(x, ring.top()), qPrintable(QStringLiteral("top edge at x %1").arg(x)));
            QVERIFY2(dark(x, ring.bottom()), qPrintable(QStringLiteral("bottom edge at x %1").arg(x)));
        }
        for (int y = ring.top() + 10; y < ring.bottom() - 10; y += 7) {
            QVERIFY2(dark(ring.left(), y), qPrintable(QStringLiteral("left edge at y %1").arg(y)));
            QVERIFY2(dark(ring.right(), y), qPrintable(QStringLiteral("right edge at y %1").arg(y)));
        }
    }
}

void FormTest::grabForReview()
{
    Form form;
    form.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.window));
    // The picture goes next to the test program, so a later run replaces it. The test itself
    // checks just that saving worked; its content is for a person to look at.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("form.png"));
    QVERIFY(form.window.grab().save(path));
}

// Creates the QApplication that widgets need and runs the slots in the order they are declared.
// The moc include after it is needed because a class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(FormTest)
#include "test_ui_qav_design.moc"
