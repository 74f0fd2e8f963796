#include "main_window.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>

namespace {

// Qt hides a tip on every Leave event and every change of focus or activation anywhere in the
// program, besides the user's own clicks, wheel and keys. A refusal follows a click that often
// switches the page under the pointer, or activates the window, so the tip went before it was
// read. For its first seconds a refusal tip is kept through those; the user's own acts, an
// explicit hide and the tip's own time end it as usual.
class RefusalTipKeeper : public QObject
{
public:
    static constexpr int keep_ms = 4000;

    explicit RefusalTipKeeper(QObject *parent) : QObject(parent)
    {
        setObjectName(QStringLiteral("refusal_tip_keeper"));
    }
    ~RefusalTipKeeper() override { release(); }

    // Takes over the hiding rules of the tip just shown.
    void keep()
    {
        release();
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
                _label = qobject_cast<QLabel *>(widget);
        }
        if (!_label)
            return;
        _tip = _label;
        _text = _label->text();
        // The tip's own filter on the application sees every event; this one stands in for it.
        qApp->removeEventFilter(_tip);
        qApp->installEventFilter(this);
        _until.start(keep_ms, this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Once hidden the tip is Qt's again; it is hidden before it is deleted, so the label is
        // never read while it is being destroyed.
        if (!_tip || (watched == _tip && event->type() == QEvent::Hide) || _label->text() != _text) {
            release();
            return false;
        }
        switch (event->type()) {
        case QEvent::Leave:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress: {
            QObject *tip = _tip;
            release();
            return tip->eventFilter(watched, event);
        }
        default:
            return _tip->eventFilter(watched, event);
        }
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() == _until.timerId())
            release();
    }

private:
    void release()
    {
        _until.stop();
        if (qApp)
            qApp->removeEventFilter(this);
        if (_tip && qApp)
            qApp->installEventFilter(_tip);
        _tip = nullptr;
        _label = nullptr;
    }

    QPointer<QObject> _tip;
    QLabel *_label = nullptr;
    QString _text;
    QBasicTimer _until;
};

} // namespace

void MainWindow::show_tooltip(QWidget *widget, const QString &message)
{
    QToolTip::showText(widget->mapToGlobal(QPoint(0, -widget->height())), message, widget);
    auto *keeper = findChild<RefusalTipKeeper *>(QStringLiteral("refusal_tip_keeper"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new RefusalTipKeeper(this);
    keeper->keep();
}
