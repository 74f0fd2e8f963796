// The eight effect groups of the settings pages, built by one routine from one table.

#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_styles.h"

#include <QtGui/QCursor>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>

#include <array>
#include <type_traits>

namespace form_build {

namespace {

// A form member together with the object name it stands for.
template <class T>
struct Field
{
    // A pointer to member, not to a widget: it says which slot of a form to fill and needs a form
    // object to be used. Null marks a part that the group does not have.
    T *Ui_MainWindow::*member = nullptr;
    const char *name = nullptr;
};

// Takes the type, the member pointer and the text from one name, so they cannot drift apart.
// FORM_FIELD(label_5) gives a Field for QLabel with &Ui_MainWindow::label_5 and "label_5".
#define FORM_FIELD(memberName) \
    Field<std::remove_pointer_t<decltype(Ui_MainWindow::memberName)>> { &Ui_MainWindow::memberName, #memberName }

// Creates the object, names it and stores it in the form in one step. The arguments go to the
// constructor: widgets get their parent this way, while nested rows pass none and get a parent
// when they are added to another layout.
template <class T, class... Args>
T *create(Ui_MainWindow &ui, const Field<T> &field, Args... args)
{
    T *object = new T(args...);
    object->setObjectName(field.name);
    ui.*field.member = object;
    return object;
}

// Each preset slider has its own class; the table keeps one creator per slider member.
struct SliderField
{
    // Hides the slider's class behind one signature, so that sliders of five different types fit
    // in the same table column.
    QWidget *(*create)(Ui_MainWindow &ui, QWidget *groupBox);
    const char *name;
};

// One instance is made for each slider member, and the class is worked out from the member's type.
// The object name is not set here; buildSettingsGroup does that.
template <auto Member>
QWidget *createSlider(Ui_MainWindow &ui, QWidget *groupBox)
{
    using Slider = std::remove_pointer_t<std::remove_reference_t<decltype(ui.*Member)>>;
    // Gives a clear error for a member that is no widget. The check also needs the full slider
    // class, not just a forward declaration.
    static_assert(std::is_base_of_v<QWidget, Slider>);
    auto *slider = new Slider(groupBox);
    ui.*Member = slider;
    return slider;
}

#define FORM_SLIDER(memberName) SliderField { &createSlider<&Ui_MainWindow::memberName>, #memberName }

// DisabledUnchecked is for the watermark variations, whose switches cannot be clicked until the
// watermark switch enables them.
enum class SwitchStart { Checked, Unchecked, DisabledUnchecked };
// Covers the slider and its two side labels. Default makes no setEnabled call, so the widgets
// simply follow their parent.
enum class RowStart { ExplicitlyEnabled, Default, Disabled };

// Rows of the table are filled by position, so a field that is added, removed or moved here needs
// the same change in all eight rows.
struct SettingsGroup
{
    SettingsGroupId id;
    Field<QGroupBox> groupBox;
    bool startsDisabled;       // the watermark variations wait for the watermark switch
    bool ownSizePolicy;        // Preferred / Maximum on the photo parameters page only
    Field<QVBoxLayout> groupLayout;
    Field<QHBoxLayout> headerRow;
    Field<QLabel> infoLabel;
    InfoLabelSettings infoLabelSettings;
    Field<QCheckBox> effectSwitch;
    SwitchStart switchStart;
    // A bare member pointer without a name, because a spacer item is not a QObject and has no
    // object name.
    QSpacerItem *Ui_MainWindow::*headerSpacer;
    Field<QHBoxLayout> sliderRow;
    Field<QHBoxLayout> innerRow;  // member null where the row holds its widgets directly
    Field<QLabel> caption;        // member null where the group has no caption
    // True for Grid and Noise: their group box starts enabled, so the caption would look active if
    // it were not disabled itself.
    bool captionDisabled;
    Field<QLabel> lowLabel;
    SliderField slider;
    Field<QLabel> highLabel;
    RowStart rowStart;
};

// The row number is the numeric value of the id, which lets buildSettingsGroup index the table
// directly. switchStart and rowStart have to agree in each row, because the links act only on
// later changes: a checked switch goes with an enabled row, an unchecked one with Disabled.
constexpr std::array<SettingsGroup, 8> kSettingsGroups{{
    {SettingsGroupId::Brightness, FORM_FIELD(groupBox), false, true, FORM_FIELD(verticalLayout_4),
     FORM_FIELD(horizontalLayout_16), FORM_FIELD(label_40), InfoLabelSettings::Full,
     FORM_FIELD(changePhotoBrightnessStatus), SwitchStart::Checked, &Ui_MainWindow::horizontalSpacer_6,
     FORM_FIELD(horizontalLayout_5), FORM_FIELD(horizontalLayout_8), {}, false, FORM_FIELD(label_5),
     FORM_SLIDER(changePhotoBrightnessRangeSlider), FORM_FIELD(label_6), RowStart::ExplicitlyEnabled},
    {SettingsGroupId::Contrast, FORM_FIELD(groupBox_2), false, true, FORM_FIELD(verticalLayout_5),
     FORM_FIELD(horizontalLayout_18), FORM_FIELD(label_45), InfoLabelSettings::Full,
     FORM_FIELD(changePhotoContrastStatus), SwitchStart::Checked, &Ui_MainWindow::horizontalSpacer_7,
     FORM_FIELD(horizontalLayout_9), FORM_FIELD(horizontalLayout_10), {}, false, FORM_FIELD(label_7),
     FORM_SLIDER(changePhotoContrastRangeSlider), FORM_FIELD(label_8), RowStart::Default},
    {SettingsGroupId::Sharpness, FORM_FIELD(groupBox_3), false, true, FORM_FIELD(verticalLayout_6),
     FORM_FIELD(horizontalLayout_20), FORM_FIELD(label_46), InfoLabelSettings::Full,
     FORM_FIELD(changePhotoSharpnessStatus), SwitchStart::Checked, &Ui_MainWindow::horizontalSpacer_8,
     FORM_FIELD(horizontalLayout_21), FORM_FIELD(horizontalLayout_11), {}, false, FORM_FIELD(label_9),
     FORM_SLIDER(changePhotoSharpnessRangeSlider), FORM_FIELD(label_10), RowStart::Default},
    {SettingsGroupId::Grid, FORM_FIELD(groupBox_8), false, false, FORM_FIELD(verticalLayout_13),
     FORM_FIELD(horizontalLayout_33), FORM_FIELD(label_33), InfoLabelSettings::Short, FORM_FIELD(addGridStatus),
     SwitchStart::Unchecked, &Ui_MainWindow::horizontalSpacer_13, FORM_FIELD(horizontalLayout_17), {},
     FORM_FIELD(label), true, FORM_FIELD(label_19), FORM_SLIDER(addGridRangeSlider), FORM_FIELD(label_20),
     RowStart::Disabled},
    {SettingsGroupId::Noise, FORM_FIELD(groupBox_9), false, false, FORM_FIELD(verticalLayout_15),
     FORM_FIELD(horizontalLayout_40), FORM_FIELD(label_24), InfoLabelSettings::Short, FORM_FIELD(addNoiseStatus),
     SwitchStart::Unchecked, &Ui_MainWindow::horizontalSpacer_16, FORM_FIELD(horizontalLayout_25), {},
     FORM_FIELD(label_11), true, FORM_FIELD(label_21), FORM_SLIDER(addNoiseRangeSlider), FORM_FIELD(label_22),
     RowStart::Disabled},
    {SettingsGroupId::Rotation, FORM_FIELD(groupBox_11), true, false, FORM_FIELD(verticalLayout_32),
     FORM_FIELD(horizontalLayout_38), FORM_FIELD(label_36), InfoLabelSettings::Full,
     FORM_FIELD(rotateWatermarkStatus), SwitchStart::DisabledUnchecked, &Ui_MainWindow::horizontalSpacer_24,
     FORM_FIELD(horizontalLayout_39), {}, FORM_FIELD(label_13), false, FORM_FIELD(label_27),
     FORM_SLIDER(rotateWatermarkRangeSlider), FORM_FIELD(label_28), RowStart::Disabled},
    {SettingsGroupId::Opacity, FORM_FIELD(groupBox_12), true, false, FORM_FIELD(verticalLayout_33),
     FORM_FIELD(horizontalLayout_41), FORM_FIELD(label_37), InfoLabelSettings::Full,
     FORM_FIELD(opacityWatermarkStatus), SwitchStart::DisabledUnchecked, &Ui_MainWindow::horizontalSpacer_25,
     FORM_FIELD(horizontalLayout_42), {}, FORM_FIELD(label_15), false, FORM_FIELD(label_29),
     FORM_SLIDER(opacityWatermarkRangeSlider), FORM_FIELD(label_30), RowStart::Disabled},
    {SettingsGroupId::Size, FORM_FIELD(groupBox_13), true, false, FORM_FIELD(verticalLayout_34),
     FORM_FIELD(horizontalLayout_43), FORM_FIELD(label_38), InfoLabelSettings::Full,
     FORM_FIELD(changeSizeWatermarkStatus), SwitchStart::DisabledUnchecked, &Ui_MainWindow::horizontalSpacer_27,
     FORM_FIELD(horizontalLayout_44), {}, FORM_FIELD(label_16), false, FORM_FIELD(label_31),
     FORM_SLIDER(changeSizeWatermarkRangeSlider), FORM_FIELD(label_32), RowStart::Disabled},
}};

#undef FORM_FIELD
#undef FORM_SLIDER

// Compares each row's id with its position. With Contrast and Sharpness swapped, row 1 would hold
// id 2 and the result would be false. A missing last row is caught too: it would be filled with
// zeros, and id 0 is not 7.
constexpr bool tableFollowsIds()
{
    for (size_t i = 0; i < kSettingsGroups.size(); ++i)
        if (static_cast<size_t>(kSettingsGroups[i].id) != i)
            return false;
    return true;
}

// Makes the label at either end of the slider. Disabled leads to setEnabled(false),
// ExplicitlyEnabled to setEnabled(true).
QLabel *makeSideLabel(Ui_MainWindow &ui, const Field<QLabel> &field, QGroupBox *groupBox, RowStart start)
{
    QLabel *label = create(ui, field, groupBox);
    if (start != RowStart::Default)
        label->setEnabled(start == RowStart::ExplicitlyEnabled);
    label->setStyleSheet(QLatin1String(form_style::SIDE_LABEL_STYLE));
    return label;
}

} // namespace

// Builds a whole group from its table row and returns the box without placing it; the caller adds
// it to a layout, and parent owns it. The id must be one of the eight in the table, as it is used
// as an index without a range check. Building the same id twice on one form would overwrite the
// members of the first group.
QGroupBox *buildSettingsGroup(Ui_MainWindow &ui, SettingsGroupId id, QWidget *parent)
{
    // Checked during compilation, so a table out of order never reaches the lookup below.
    static_assert(tableFollowsIds());
    const SettingsGroup &group = kSettingsGroups[static_cast<size_t>(id)];

    QGroupBox *groupBox = create(ui, group.groupBox, parent);
    if (group.startsDisabled)
        groupBox->setEnabled(false);
    if (group.ownSizePolicy)
        setPolicy(groupBox, QSizePolicy::Preferred, QSizePolicy::Maximum);
    groupBox->setStyleSheet(form_style::settingsGroupStyle(group.startsDisabled));

    // Passing groupBox installs this as the box's layout. The two rows are created without a
    // parent and join it through addLayout.
    QVBoxLayout *groupLayout = create(ui, group.groupLayout, groupBox);
    QHBoxLayout *headerRow = create(ui, group.headerRow);
    QLabel *infoLabel = makeInfoLabel(groupBox, group.infoLabel.name, group.infoLabelSettings);
    // makeInfoLabel creates and names the label itself, so its member is filled by hand instead of
    // through create.
    ui.*group.infoLabel.member = infoLabel;
    headerRow->addWidget(infoLabel);

    QCheckBox *effectSwitch = create(ui, group.effectSwitch, groupBox);
    if (group.switchStart == SwitchStart::DisabledUnchecked)
        effectSwitch->setEnabled(false);
    setPolicy(effectSwitch, QSizePolicy::Fixed, QSizePolicy::Fixed);
    effectSwitch->setCursor(QCursor(Qt::PointingHandCursor));
    effectSwitch->setAcceptDrops(false);
    // Puts the indicator to the right of the switch's text.
    effectSwitch->setLayoutDirection(Qt::RightToLeft);
    effectSwitch->setStyleSheet(QLatin1String(form_style::SWITCH_CHECK_BOX_STYLE));
    // The enable links are made later in setupUi, so this does not enable or disable the slider
    // row; rowStart takes care of that.
    effectSwitch->setChecked(group.switchStart == SwitchStart::Checked);
    headerRow->addWidget(effectSwitch);

    QSpacerItem *spacer = makeHorizontalSpacer();
    ui.*group.headerSpacer = spacer;
    headerRow->addItem(spacer);
    groupLayout->addLayout(headerRow);

    QHBoxLayout *sliderRow = create(ui, group.sliderRow);
    // Brightness, for example, fills horizontalLayout_8, which goes into horizontalLayout_5 at the
    // end. Grid has no inner row, so both pointers mean horizontalLayout_17.
    QHBoxLayout *rowWidgets = group.innerRow.member ? create(ui, group.innerRow) : sliderRow;
    if (group.caption.member) {
        QLabel *caption = create(ui, group.caption, groupBox);
        if (group.captionDisabled)
            caption->setEnabled(false);
        caption->setStyleSheet(QLatin1String(form_style::SIDE_LABEL_STYLE));
        rowWidgets->addWidget(caption);
    }
    rowWidgets->addWidget(makeSideLabel(ui, group.lowLabel, groupBox, group.rowStart));

    // Only the base class is known from here on, so everything set below has to be available on
    // QWidget.
    QWidget *slider = group.slider.create(ui, groupBox);
    slider->setObjectName(group.slider.name);
    // Same rule as in makeSideLabel, so the slider and its labels start in the same state.
    if (group.rowStart != RowStart::Default)
        slider->setEnabled(group.rowStart == RowStart::ExplicitlyEnabled);
    setPolicy(slider, QSizePolicy::Expanding, QSizePolicy::Preferred);
    slider->setCursor(QCursor(Qt::PointingHandCursor));
    slider->setStyleSheet(QLatin1String(form_style::VALUE_TEXT_STYLE));
    rowWidgets->addWidget(slider);

    rowWidgets->addWidget(makeSideLabel(ui, group.highLabel, groupBox, group.rowStart));
    // Without an inner row the two are the same layout, which must not be added to itself.
    if (rowWidgets != sliderRow)
        sliderRow->addLayout(rowWidgets);
    groupLayout->addLayout(sliderRow);
    return groupBox;
}

} // namespace form_build
