/*
 * Builds the watermark editor's widget tree on a host widget: a picture placeholder, an
 * instruction line, and a bottom row with mouse hints, a brush slider and a confirm button. Small
 * helpers create the labels with the host as parent, and setupUi puts them into the layouts, sets
 * the texts through retranslateUi and finally connects slots by name. Object names matter
 * throughout, since style rules select by them, so a name is set before its style. The placeholder
 * only holds the place where WatermarkPopup later puts its painting canvas.
 */
#include "ui_managment/ui_setup/qt_designer_template/ui_watermark.h"

#include "resources_init.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtCore/QMetaObject>
#include <QtGui/QPixmap>

namespace {

// The rule selects by object name, so it colours the host only while that is called "Form".
// setupUi gives this name to a host without one; a host that already has another name keeps it,
// and this rule then does not match.
const char *const kFormStyleSheet = "#Form{\n"
                                    "\tborder-radius: 15px;\n"
                                    "\tbackground-color: rgb(18, 18, 18)\n"
                                    "}";

// sub-page is the part of the groove before the handle, which gives the blue filled stretch. The
// handle is 9px high on a 5px groove, and the margin of -2px lets it stick out on both sides: 5 +
// 2 + 2 = 9.
const char *const kBrushSliderStyleSheet = "QSlider::groove:horizontal {\n"
                                           "    height: 5px;\n"
                                           "    background: #555;\n"
                                           "    border-radius: 15px;\n"
                                           "}\n"
                                           "\n"
                                           "QSlider::sub-page:horizontal {\n"
                                           "    height: 5px;\n"
                                           "    background: rgb(52, 103, 169);\n"
                                           "    border-radius: 10px;\n"
                                           "}\n"
                                           "\n"
                                           "QSlider::handle:horizontal {\n"
                                           "    width: 9px;\n"
                                           "    height: 9px;\n"
                                           "    border-radius: 4px;\n"
                                           "    background: #f3f3f3;\n"
                                           "    margin: -2px 0;\n"
                                           "}";

const char *const kConfirmButtonStyleSheet =
    "QPushButton {\n"
    "\tfont-family: 'Roboto', sans-serif;\n"
    "\tborder-radius: 6px;\n"
    "\tborder: none;\n"
    "\tcolor: #fff;\n"
    "\tbackground: qlineargradient(spread:pad, x1:0, y1:0, x2:0, y2:1, stop:0 #4B91F7, stop:1 #367AF6);\n"
    "}\n"
    "\n"
    "QPushButton::hover {\n"
    "\tbackground: rgb(56, 160, 255);\n"
    "}";

// The light text colour of one label, selected by its object name.
QString light_text_style(const QString &object_name)
{
    // For "RMCDescriptionLabel" this yields a rule starting with "#RMCDescriptionLabel{". The name
    // has to be set on the label before, because an empty name would leave a lone "#" that selects
    // nothing.
    return QStringLiteral("#%1{\ncolor:#f3f3f3\n}").arg(object_name);
}

QSizePolicy fixed_stretch_policy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(false);
    return policy;
}

// The host becomes the parent and so the owner; callers keep the plain pointer and never delete
// it.
QLabel *make_label(QWidget *host, const char *name)
{
    auto *label = new QLabel(host);
    label->setObjectName(QString::fromUtf8(name));
    return label;
}

// A label that shows one picture scaled into at most `max_side` square.
QLabel *make_picture_label(QWidget *host, const char *name, const char *resource, int max_side,
                           bool maximum_policy)
{
    QLabel *label = make_label(host, name);
    if (maximum_policy)
        label->setSizePolicy(fixed_stretch_policy(QSizePolicy::Maximum, QSizePolicy::Maximum));
    // The size limit and the scaled contents work together: the pixmap is stretched to whatever
    // size the label gets, and the limit keeps that size from exceeding max_side in either
    // direction.
    label->setMaximumSize(QSize(max_side, max_side));
    label->setPixmap(QPixmap(QString::fromUtf8(resource)));
    label->setScaledContents(true);
    return label;
}

QLabel *make_hint_label(QWidget *host, const char *name)
{
    QLabel *label = make_label(host, name);
    label->setStyleSheet(light_text_style(label->objectName()));
    return label;
}

} // namespace

void Ui_Form::setupUi(QWidget *Form)
{
    // Comes before the first ":/resources" path is used, since a pixmap made from a resource that
    // is not registered is null and its label would stay blank.
    glimmerane_init_resources();

    if (Form->objectName().isEmpty())
        Form->setObjectName(QString::fromUtf8("Form"));
    Form->resize(748, 557);
    Form->setStyleSheet(QString::fromUtf8(kFormStyleSheet));
    Form->setLocale(QLocale(QLocale::Russian, QLocale::Ukraine));

    verticalLayout_2 = new QVBoxLayout(Form);
    verticalLayout_2->setObjectName(QString::fromUtf8("verticalLayout_2"));

    pictureLabel = make_label(Form, "pictureLabel");
    pictureLabel->setSizePolicy(fixed_stretch_policy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    verticalLayout_2->addWidget(pictureLabel, 0, Qt::AlignHCenter);

    textInstructionsLabel = make_label(Form, "textInstructionsLabel");
    textInstructionsLabel->setSizePolicy(fixed_stretch_policy(QSizePolicy::Preferred, QSizePolicy::Maximum));
    textInstructionsLabel->setStyleSheet(light_text_style(textInstructionsLabel->objectName()));
    textInstructionsLabel->setScaledContents(false);
    textInstructionsLabel->setWordWrap(false);
    verticalLayout_2->addWidget(textInstructionsLabel, 0, Qt::AlignHCenter);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QString::fromUtf8("horizontalLayout"));
    // A margin of -1 leaves that side at its default; only the bottom margin is fixed, at 0.
    horizontalLayout->setContentsMargins(-1, -1, -1, 0);
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);

    LMCIco = make_picture_label(Form, "LMCIco", ":/resources/svg_icons/mouse-left-button.svg", 20, false);
    horizontalLayout->addWidget(LMCIco, 0, Qt::AlignHCenter);

    LMCDescriptionLabel = make_hint_label(Form, "LMCDescriptionLabel");
    horizontalLayout->addWidget(LMCDescriptionLabel, 0, Qt::AlignHCenter);

    RMCIco = make_picture_label(Form, "RMCIco", ":/resources/svg_icons/right-click-of-the-mouse.svg", 20, false);
    horizontalLayout->addWidget(RMCIco, 0, Qt::AlignHCenter);

    RMCDescriptionLabel = make_hint_label(Form, "RMCDescriptionLabel");
    horizontalLayout->addWidget(RMCDescriptionLabel, 0, Qt::AlignHCenter);

    // The same circle is shown at up to 10 pixels before the slider and up to 20 after it, which
    // marks the small and the large end of the brush range.
    smallBrushLabel = make_picture_label(Form, "smallBrushLabel", ":/resources/svg_icons/circle.svg", 10, true);
    smallBrushLabel->setWordWrap(false);
    horizontalLayout->addWidget(smallBrushLabel, 0, Qt::AlignHCenter);

    brushSizeSlider = new QSlider(Form);
    brushSizeSlider->setObjectName(QString::fromUtf8("brushSizeSlider"));
    brushSizeSlider->setSizePolicy(fixed_stretch_policy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    brushSizeSlider->setStyleSheet(QString::fromUtf8(kBrushSliderStyleSheet));
    // No maximum is set, so the slider keeps Qt's default of 99 and the brush runs from 10 to 99,
    // starting at 50.
    brushSizeSlider->setMinimum(10);
    brushSizeSlider->setValue(50);
    brushSizeSlider->setOrientation(Qt::Horizontal);
    brushSizeSlider->setTickPosition(QSlider::NoTicks);
    horizontalLayout->addWidget(brushSizeSlider, 0, Qt::AlignHCenter);

    bigBrushLabel = make_picture_label(Form, "bigBrushLabel", ":/resources/svg_icons/circle.svg", 20, true);
    horizontalLayout->addWidget(bigBrushLabel, 0, Qt::AlignHCenter);

    addCoordinatesButton = new QPushButton(Form);
    addCoordinatesButton->setObjectName(QString::fromUtf8("addCoordinatesButton"));
    addCoordinatesButton->setSizePolicy(fixed_stretch_policy(QSizePolicy::Maximum, QSizePolicy::Fixed));
    addCoordinatesButton->setMinimumSize(QSize(100, 25));
    addCoordinatesButton->setStyleSheet(QString::fromUtf8(kConfirmButtonStyleSheet));
    horizontalLayout->addWidget(addCoordinatesButton, 0, Qt::AlignHCenter);

    // Together with the first spacer this one takes up the spare width on both sides and keeps the
    // row's controls in the middle.
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_2);

    // The row was created without a parent; adding it here hands it to the outer layout.
    verticalLayout_2->addLayout(horizontalLayout);

    // Has to follow the creation of the widgets, because it writes to their pointers without
    // testing them.
    retranslateUi(Form);

    // Connects slots of the host named on_<object name>_<signal>, so it must run after the
    // children have been named.
    QMetaObject::connectSlotsByName(Form);
}

// Needs the placeholder to be alive. WatermarkPopup deletes pictureLabel and sets the field to
// null once setupUi has returned, so for that host this method has its one valid call inside
// setupUi.
void Ui_Form::retranslateUi(QWidget *Form)
{
    // Just an initial title: WatermarkPopup sets its own right after setupUi.
    Form->setWindowTitle(QCoreApplication::translate("Form", "Form", nullptr));
    pictureLabel->setText(QString());
    textInstructionsLabel->setText(QCoreApplication::translate(
        "Form",
        "<html><head/><body><p><span style=\" font-weight:700;\">Пожалуйста закрасьте область где можно ставить "
        "водяные знаки и нажмите &quot;ОК&quot;</span></p></body></html>",
        nullptr));
    LMCIco->setText(QString());
    LMCDescriptionLabel->setText(QCoreApplication::translate("Form", "Выделить область для водяного знака", nullptr));
    RMCIco->setText(QString());
    RMCDescriptionLabel->setText(QCoreApplication::translate("Form", "Отменить последнее выделение", nullptr));
    smallBrushLabel->setText(QString());
    bigBrushLabel->setText(QString());
    addCoordinatesButton->setText(QCoreApplication::translate("Form", "ОК", nullptr));
}
