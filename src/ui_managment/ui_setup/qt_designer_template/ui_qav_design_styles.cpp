#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_styles.h"

namespace form_style {

namespace {

QString pageBackgroundRule(const QString &objectName)
{
    return QLatin1Char('#') + objectName
           + QLatin1String(" {\n"
                           "    border-radius: 15px;\n"
                           "    background-color: rgb(46, 46, 46);\n"
                           "    border: none;\n"
                           "}\n");
}

} // namespace

QString settingsGroupStyle(bool withDisabledRule)
{
    QString sheet = QLatin1String(SETTINGS_GROUP_STYLE);
    if (withDisabledRule)
        sheet += QLatin1String(SETTINGS_GROUP_DISABLED_RULE);
    return sheet;
}

QString actionButtonStyle(bool withDisabledRule)
{
    QString sheet = QLatin1String(ACTION_BUTTON_STYLE);
    if (withDisabledRule)
        sheet += QLatin1String(ACTION_BUTTON_DISABLED_RULE);
    return sheet;
}

QString SETTINGS_PAGE_STYLE(const QString &objectName)
{
    return pageBackgroundRule(objectName);
}

QString PAGE_SCROLL_AREA_STYLE(const QString &objectName)
{
    // A page squeezed narrower than its controls (a window held below its minimum width) scrolls
    // sideways with the form's scroll bar, not the style's light one.
    return pageBackgroundRule(objectName) + QLatin1String(VERTICAL_SCROLL_BAR_RULES)
           + QLatin1String(HORIZONTAL_SCROLL_BAR_RULES);
}

QString SCROLL_CONTENTS_STYLE(const QString &objectName)
{
    return pageBackgroundRule(objectName);
}

} // namespace form_style
