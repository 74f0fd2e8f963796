#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design_parts.h"

#include <QtCore/QEvent>
#include <QtGui/QCursor>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLayoutItem>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidget>

#include <algorithm>

namespace form_build {

namespace {

int smartMinimumWidth(const QWidget *widget)
{
    return std::max(widget->minimumSizeHint().width(), widget->minimumWidth());
}

// The width at which a page shows its controls whole: a scrolling page without its horizontal
// scroll bar, with room kept for the vertical one.
int neededWidth(const QWidget *page)
{
    const auto *area = page->findChild<const QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
    if (!area || !area->widget())
        return smartMinimumWidth(page);
    int width = smartMinimumWidth(area->widget()) + 2 * area->frameWidth()
                + area->verticalScrollBar()->sizeHint().width();
    if (const QLayout *layout = page->layout())
        width += layout->contentsMargins().left() + layout->contentsMargins().right();
    return width;
}

class StackWidthKeeper : public QObject
{
public:
    explicit StackWidthKeeper(QStackedWidget *stack) : QObject(stack), _stack(stack), _least(stack->minimumWidth())
    {
        stack->installEventFilter(this);
    }

    // Sizes asked for while the pages were built, before their looks and texts were known, are
    // still kept by their layouts, and a page that has never been shown passes no change up.
    void measureAfresh()
    {
        for (int i = 0; i < _stack->count(); ++i) {
            QWidget *page = _stack->widget(i);
            page->ensurePolished();
            for (QLayout *layout : page->findChildren<QLayout *>())
                layout->invalidate();
        }
        fit();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A shown page's size hints have changed.
        if (watched == _stack && event->type() == QEvent::LayoutRequest)
            fit();
        return false;
    }

private:
    void fit()
    {
        int width = _least;
        for (int i = 0; i < _stack->count(); ++i)
            width = std::max(width, neededWidth(_stack->widget(i)));
        if (width != _stack->minimumWidth())
            _stack->setMinimumWidth(width);
    }

    QStackedWidget *_stack;
    const int _least;
};

} // namespace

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

void keepStackWideEnoughForPages(QStackedWidget *stack)
{
    (new StackWidthKeeper(stack))->measureAfresh();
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
