#include "main_window.h"

#include <QtCore/QBasicTimer>
#include <QtCore/QPointer>
#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolTip>

#include <algorithm>

namespace {

// Room around the text for the tip's frame and margins, on each side.
constexpr int tip_frame_allowance = 16;

QString without_trailing_blanks(QString line)
{
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

} // namespace

QString fit_tip_text(const QString &text, const QScreen *screen)
{
    if (!screen)
        return text;
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    const QRect room = screen->availableGeometry();
    const int widest = std::max(metrics.averageCharWidth(), room.width() - 2 * tip_frame_allowance);
    const int max_lines = std::max(1, (room.height() - 2 * tip_frame_allowance) / metrics.lineSpacing());
    const QStringList paragraphs = text.split(u'\n');
    if (paragraphs.size() <= max_lines
        && std::all_of(paragraphs.cbegin(), paragraphs.cend(),
                       [&](const QString &line) { return metrics.horizontalAdvance(line) <= widest; }))
        return text;

    // As wide as Qt itself wraps a long tip, never wider than the screen; a run without a blank
    // (a path, an encoded name) is broken where the line ends.
    const int width = std::min(widest, 80 * metrics.averageCharWidth());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    for (const QString &paragraph : paragraphs) {
        if (paragraph.isEmpty()) {
            lines.append(QString());
        } else {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid() && lines.size() <= max_lines;
                 line = layout.createLine()) {
                line.setLineWidth(width);
                lines.append(without_trailing_blanks(paragraph.mid(line.textStart(), line.textLength())));
            }
            layout.endLayout();
        }
        if (lines.size() > max_lines)
            break;
    }
    if (lines.size() > max_lines) {
        lines.resize(max_lines);
        QString &last = lines.last();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + u'…') > width)
            last.chop(last.size() > 1 && last.back().isLowSurrogate() ? 2 : 1);
        last += u'…';
    }
    return lines.join(u'\n');
}

QString plain_tip_text(const QString &text, const QScreen *screen)
{
    const QString fitted = fit_tip_text(text, screen);
    return Qt::mightBeRichText(fitted) ? Qt::convertFromPlainText(fitted, Qt::WhiteSpaceNormal) : fitted;
}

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
    void keep(QLabel *label)
    {
        release();
        _label = label;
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

QPoint refusal_tip_position(const QRect &control, QSize tip, const QRect &room)
{
    const int above = control.top() - std::max(control.height(), tip.height());
    const int below = control.bottom() + 1;
    int y = above;
    if (above < room.top()) {
        if (below + tip.height() <= room.bottom() + 1)
            y = below;
        else if (control.top() - room.top() >= room.bottom() - control.bottom())
            y = room.top();
        else
            y = std::max(room.top(), room.bottom() + 1 - tip.height());
    }
    const int x = std::max(room.left(), std::min(control.left(), room.right() + 1 - tip.width()));
    return {x, y};
}

namespace {

QLabel *shown_tip_label()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible())
            return qobject_cast<QLabel *>(widget);
    }
    return nullptr;
}

} // namespace

void MainWindow::show_tooltip(QWidget *widget, const QString &message)
{
    const QRect control(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QScreen *screen = QGuiApplication::screenAt(control.center());
    if (!screen)
        screen = widget->screen();
    QToolTip::showText(widget->mapToGlobal(QPoint(0, -widget->height())), plain_tip_text(message, screen), widget);
    QLabel *label = shown_tip_label();
    if (!label)
        return;
    // Qt puts a tip below the point it is given by the pointer's height, which would lay it over
    // the control's top: a press there, meant for the control, would only close the tip. Its size
    // is known only once Qt has laid it out.
    label->move(refusal_tip_position(control, label->frameGeometry().size(), screen->availableGeometry()));
    auto *keeper = findChild<RefusalTipKeeper *>(QStringLiteral("refusal_tip_keeper"), Qt::FindDirectChildrenOnly);
    if (!keeper)
        keeper = new RefusalTipKeeper(this);
    keeper->keep(label);
}
