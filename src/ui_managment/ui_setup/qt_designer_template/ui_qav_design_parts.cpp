#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"

#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QWidget>

namespace form_build {

void setPolicy(QWidget *widget, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    QSizePolicy policy(horizontal, vertical);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    policy.setHeightForWidth(widget->sizePolicy().hasHeightForWidth());
    widget->setSizePolicy(policy);
}

QFont robotoFont(int pointSize)
{
    QFont font;
    font.setFamilies({QStringLiteral("Roboto")});
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

QIcon resourceIcon(const char *path)
{
    QIcon icon;
    icon.addFile(QString::fromUtf8(path), QSize(), QIcon::Normal, QIcon::Off);
    return icon;
}

QSpacerItem *makeHorizontalSpacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem *makeVerticalSpacer()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

void setStyledPanel(QFrame *frame)
{
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
}

QWidget *makeStackPage(QWidget *stack)
{
    auto *page = new QWidget(stack);
    page->setGeometry(0, 0, 640, 480);
    // Placed as Qt places a widget made on its own, not moved or resized by the form.
    page->setAttribute(Qt::WA_Moved, false);
    page->setAttribute(Qt::WA_Resized, false);
    return page;
}

QLabel *makeInfoLabel(QWidget *parent, const char *objectName, InfoLabelSettings settings)
{
    const bool full = settings == InfoLabelSettings::Full;
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setMinimumSize(QSize(0, 0));
    label->setMaximumSize(QSize(15, 15));
    label->setCursor(QCursor(Qt::WhatsThisCursor));
    if (full) {
        label->setTabletTracking(false);
        label->setFocusPolicy(Qt::NoFocus);
        label->setFrameShape(QFrame::NoFrame);
    }
    label->setPixmap(QPixmap(QString::fromLatin1(INFO_PICTURE)));
    label->setScaledContents(true);
    if (full)
        label->setIndent(-1);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

} // namespace form_build
