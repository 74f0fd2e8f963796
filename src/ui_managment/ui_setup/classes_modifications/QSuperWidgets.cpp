/*
 * Provides range sliders with fixed presets, a percentage bar that animates, and a stacked widget
 * whose page changes can slide or fade, and configures such stacks from a JSON file.
 * `loadJsonStyle` parses the file, finds each named stack in the form, stores its transition
 * settings and then wires buttons to pages. A wired click reaches `setCurrentWidget`, which reads
 * those settings to choose between a slide, a fade overlay and a direct switch. A slide makes the
 * new page current only when its animations finish and `animationDoneSlot` runs; until then
 * `widgetActive` makes further slide requests drop.
 */
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"

#include "console_line.h"
#include "number_text.h"

#include <QtCore/QFile>
#include <QtCore/QMetaEnum>
#include <QtCore/QParallelAnimationGroup>
#include <QtCore/QPointer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Preset range sliders

namespace {

// Filled by position, so {1, 30, 1, 5} means a range of 1 to 30 with the handles starting at 1 and
// 5. All four fields are plain ints, so reordering them would change the presets without a compile
// error.
struct Preset
{
    int minimum;
    int maximum;
    int low;
    int high;
};

// The value comes after the range so that it is bounded by the preset's range, not the default one.
// The edge labels are hidden directly, so the edge-label mode still keeps their bounds current.
void fixPreset(QLabeledRangeSlider &slider, SliderLabel *minLabel, SliderLabel *maxLabel, const Preset &preset)
{
    slider.setRange(preset.minimum, preset.maximum);
    slider.setValue({preset.low, preset.high});
    slider.setTickPosition(QSlider::TicksBelow);
    slider.setTickInterval(5);
    minLabel->setVisible(false);
    maxLabel->setVisible(false);
}

} // namespace

QModifiedRangeSlider50_50::QModifiedRangeSlider50_50(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    // The class name carries no sign: the range here runs from -50 to 50.
    fixPreset(*this, _min_label, _max_label, {-50, 50, -10, 10});
}

QModifiedRangeSlider1_30::QModifiedRangeSlider1_30(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    fixPreset(*this, _min_label, _max_label, {1, 30, 1, 5});
}

QModifiedRangeSlider50_100::QModifiedRangeSlider50_100(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    // Here the first number is a positive lower bound, unlike in QModifiedRangeSlider50_50, whose
    // name has the same form.
    fixPreset(*this, _min_label, _max_label, {50, 100, 95, 97});
}

QModifiedRangeSlider1_50::QModifiedRangeSlider1_50(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    fixPreset(*this, _min_label, _max_label, {1, 50, 1, 5});
}

QModifiedRangeSlider_180_180::QModifiedRangeSlider_180_180(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    fixPreset(*this, _min_label, _max_label, {-180, 180, -20, 20});
}

QModifiedRangeSlider1_100::QModifiedRangeSlider1_100(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    fixPreset(*this, _min_label, _max_label, {1, 100, 15, 35});
}

QModifiedRangeSlider_100_100::QModifiedRangeSlider_100_100(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
    fixPreset(*this, _min_label, _max_label, {-100, 100, -10, 10});
}

// ---------------------------------------------------------------------------------------------
// CustomProgressBar

CustomProgressBar::CustomProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setMinimumSize(100, 30);
    // The property is found by this string at run time, so it must match the Q_PROPERTY name in
    // the header; after a rename of only one of them the code still compiles but the bar no longer
    // moves.
    animation = new QPropertyAnimation(this, "progress_value", this);
    animation->setDuration(500);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
}

// Called for each animation step. Eased steps often round to the same whole number, and the early
// return saves a repaint for those. Only `_value` changes: QProgressBar's own value and its
// valueChanged signal take no part.
void CustomProgressBar::setProgressValue(int value)
{
    if (value == _value)
        return;
    _value = value;
    update();
}

void CustomProgressBar::set_value(int value)
{
    // start() does nothing on a running animation, so it has to be stopped first to begin again
    // from time zero. Starting at `_value` keeps a redirected bar from jumping: one that has
    // reached 40 on its way to 80 and is now given 10 runs from 40 to 10.
    animation->stop();
    animation->setStartValue(_value);
    animation->setEndValue(value);
    animation->start();
}

// Replaces the base class's drawing completely, so QProgressBar's range, format and text settings
// have no effect on what is shown.
void CustomProgressBar::paintEvent(QPaintEvent *)
{
    constexpr qreal corner_radius = 6;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRect background = rect().adjusted(0, 0, -3, -3);
    painter.setBrush(QColor(26, 26, 26));
    painter.drawRoundedRect(background, corner_radius, corner_radius);

    // Integer division truncates toward zero like the exact fraction would; values far
    // beyond 100 are bounded only to keep the rectangle representable.
    const qint64 fill_width = qint64(background.width()) * _value / 100;
    // With a background 200 pixels wide, a value of 37 fills 74 pixels. A value of 150 gives 300,
    // which painting cuts off at the widget's edge, while the text still says 150%.
    const QRect fill(0, 0, int(std::clamp<qint64>(fill_width, INT_MIN / 2, INT_MAX / 2)), background.height());
    QLinearGradient gradient(0, 0, 0, background.height());
    gradient.setColorAt(0, QColor(0x4B, 0x91, 0xF7));
    gradient.setColorAt(1, QColor(0x36, 0x7A, 0xF6));
    painter.setBrush(gradient);
    painter.drawRoundedRect(fill, corner_radius, corner_radius);

    // The pen was off so that the two rounded shapes got no outline; text is drawn with the pen,
    // so it is set only now.
    painter.setPen(QColor(0xf3, 0xf3, 0xf3));
    painter.setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
    painter.drawText(background, Qt::AlignCenter, QString::fromStdString(integer_text(_value)) + u'%');
}

// ---------------------------------------------------------------------------------------------
// CustomStackedWidget

CustomStackedWidget::CustomStackedWidget(QWidget *parent)
    : QStackedWidget(parent)
{
}

// Stops at the first page. The check is made here because slideToWidgetIndex would wrap -1 round
// to the last page.
void CustomStackedWidget::slideToPreviousWidget()
{
    const int index = currentIndex();
    if (index > 0)
        slideToWidgetIndex(index - 1);
}

// Stops at the last page. In an empty stack currentIndex() and count() - 1 are both -1, so nothing
// happens.
void CustomStackedWidget::slideToNextWidget()
{
    const int index = currentIndex();
    if (index < count() - 1)
        slideToWidgetIndex(index + 1);
}

void CustomStackedWidget::slideToWidgetIndex(int index)
{
    // With no pages the modulo below would divide by zero.
    const int pages = count();
    if (pages == 0)
        return;
    // C++'s % keeps the sign of the left operand, hence the added `pages`. With 3 pages, -1 gives
    // -1, then 2, and stays 2, the last page; 3 gives 0, the first.
    if (index > pages - 1 || index < 0)
        index = ((index % pages) + pages) % pages;

    if (slideTransition)
        slideToWidget(widget(index));
    else
        setCurrentIndex(index);
}

void CustomStackedWidget::slideToWidget(QWidget *newWidget)
{
    if (widgetActive)
        return;
    // Taken before the checks, so each early exit after this point has to clear it again;
    // otherwise every later slide would be dropped.
    widgetActive = true;

    const int cur = currentIndex();
    const int nxt = indexOf(newWidget);
    // Nothing to do for the current page, and nothing to slide in for a widget that is no page.
    if (cur == nxt || nxt < 0) {
        widgetActive = false;
        return;
    }

    const QRect frame = frameRect();
    const int w = frame.width();
    const int h = frame.height();

    QWidget *outgoing = widget(cur);
    QWidget *incoming = widget(nxt);
    // A page that is not current may still have an old geometry. Setting it first makes
    // incoming->pos() below the place where the page must come to rest.
    incoming->setGeometry(frame);

    QPoint offset;
    // The offset is the way both pages travel. Going to a higher index with w = 400 it is (-400,
    // 0): the outgoing page moves from x = 0 to -400 while the incoming one starts at 0 + 400 and
    // ends at 0. A lower index mirrors this.
    if (transitionDirection == Qt::Horizontal)
        offset = cur < nxt ? QPoint(-w, 0) : QPoint(w, 0);
    else
        offset = cur < nxt ? QPoint(0, -h) : QPoint(0, h);

    const QPoint incomingPosition = incoming->pos();
    const QPoint outgoingPosition = outgoing->pos();
    // Kept for animationDoneSlot, which puts the outgoing page back here after it has been moved
    // out of view.
    _currentWidgetPosition = outgoingPosition;

    incoming->move(incomingPosition - offset);
    // The stack keeps pages other than the current one hidden, and the incoming page becomes
    // current only at the end of the slide, so it must be shown by hand.
    incoming->show();
    incoming->raise();

    auto *group = new QParallelAnimationGroup(this);
    connect(group, &QParallelAnimationGroup::finished, this, &CustomStackedWidget::animationDoneSlot);

    const auto addMove = [&](QWidget *page, QPoint from, QPoint to) {
        auto *move = new QPropertyAnimation(page, "pos");
        move->setDuration(transitionTime);
        move->setEasingCurve(transitionEasingCurve);
        move->setStartValue(from);
        move->setEndValue(to);
        // The group takes ownership of the animation, which is why `move` is created without a
        // parent.
        group->addAnimation(move);
    };
    addMove(outgoing, outgoingPosition, outgoingPosition + offset);
    addMove(incoming, incomingPosition - offset, incomingPosition);

    // animationDoneSlot reads both indexes, so they are stored before start(): with a
    // transitionTime of 0 the group can finish inside that call.
    nextWidget = nxt;
    currentWidgetIndex = cur;
    group->start(QAbstractAnimation::DeleteWhenStopped);

    // Created after the incoming page has its size, which the overlay copies. As a child of that
    // page it travels along with it, and it deletes itself, so no pointer is kept.
    if (fadeTransition)
        new FadeWidgetTransition(*this, outgoing, incoming);
}

// Ends a slide. The pages are remembered by index, so the stack's pages must not be inserted,
// removed or reordered while one runs.
void CustomStackedWidget::animationDoneSlot()
{
    setCurrentIndex(nextWidget);
    if (QWidget *outgoing = widget(currentWidgetIndex)) {
        // The slide left this page outside the frame; it is hidden before being moved back so that
        // it does not flash up over the new page.
        outgoing->hide();
        outgoing->move(_currentWidgetPosition);
    }
    // Cleared last, so a slide requested by a currentChanged handler during setCurrentIndex above
    // is still dropped.
    widgetActive = false;
}

// The base slot is not virtual, so only calls made through a CustomStackedWidget get the
// transitions; a call through a QStackedWidget pointer switches directly.
void CustomStackedWidget::setCurrentWidget(QWidget *widget)
{
    const int nextIndex = indexOf(widget);
    // A widget that is no page has nothing to show.
    if (nextIndex < 0 || currentIndex() == nextIndex)
        return;

    if (slideTransition)
        slideToWidgetIndex(nextIndex);

    if (fadeTransition) {
        // `this->` is needed because the parameter `widget` hides the member function of the same
        // name.
        new FadeWidgetTransition(*this, this->widget(currentIndex()), this->widget(nextIndex));
        // Must follow the overlay's creation: its constructor takes a picture of the page that is
        // still current, which after the switch would be the new one.
        if (!slideTransition)
            setCurrentIndex(nextIndex);
    }

    if (!slideTransition && !fadeTransition)
        setCurrentIndex(nextIndex);
}

// ---------------------------------------------------------------------------------------------
// FadeWidgetTransition

FadeWidgetTransition::FadeWidgetTransition(const CustomStackedWidget &animationSettings, QWidget *oldWidget,
                                           QWidget *newWidget)
    : QWidget(newWidget)
    , oldPixmap(newWidget->size())
    , timeline(new QTimeLine(1000, this))
{
    // Whatever the outgoing page does not cover must stay see-through, not garbage.
    oldPixmap.fill(Qt::transparent);
    // The picture is taken once, here, so the old page may be hidden or changed while the fade
    // runs. It has the new page's size, so anything of the old page beyond that is cut off.
    oldWidget->render(&oldPixmap);

    connect(timeline, &QTimeLine::valueChanged, this, &FadeWidgetTransition::animate);
    connect(timeline, &QTimeLine::finished, this, &QWidget::close);
    // Closed overlays are never shown again; each holds a page-sized pixmap.
    setAttribute(Qt::WA_DeleteOnClose);

    // Replaces the 1000 ms given at construction. Duration and curve are copied now, so later
    // changes to the stack's settings do not touch a running fade.
    timeline->setDuration(animationSettings.fadeTime);
    timeline->setEasingCurve(animationSettings.fadeEasingCurve);
    timeline->start();

    resize(newWidget->size());
    // A child widget created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    show();
}

// `value` goes from 0 to 1 along the easing curve; at 0.25 the old page is still drawn at an
// opacity of 0.75.
void FadeWidgetTransition::animate(qreal value)
{
    pixmapOpacity = 1.0 - value;
    repaint();
}

void FadeWidgetTransition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(pixmapOpacity);
    painter.drawPixmap(0, 0, oldPixmap);
}

// ---------------------------------------------------------------------------------------------
// Transition settings file

namespace {

using Json = nlohmann::ordered_json;

constexpr auto settings_file_name = "custom_qstacked_widgets.json";

// The curves a settings file may name, in the order they are tried.
constexpr std::array<std::string_view, 40> easing_names = {
    "OutQuad",   "Linear",     "InQuad",      "InOutQuad",    "OutInQuad", "InCubic",   "OutCubic",
    "InOutCubic", "OutInCubic", "InQuart",    "OutQuart",     "InOutQuart", "OutInQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InSine",      "OutSine",      "InOutSine", "OutInSine", "InExpo",
    "OutExpo",   "InOutExpo",  "OutInExpo",   "InCirc",       "OutCirc",   "InOutCirc", "OutInCirc",
    "InElastic", "OutElastic", "InOutElastic", "OutInElastic", "InBack",   "OutBack",   "InOutBack",
    "OutInBack", "InBounce",   "OutBounce",   "InOutBounce",  "OutInBounce",
};

QString text(const std::string &utf8) { return QString::fromStdString(utf8); }

// Dumped as JSON, so strings keep their quotes in messages and "5" can be told from 5.
QString shown(const Json &value) { return text(value.dump()); }

// The result points into the parsed document, so it is valid only while that document lives
// unchanged. Null means the key is absent; a JSON null gives a non-null pointer.
const Json *member(const Json &object, const char *name)
{
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// The objects of an array member, in file order; an absent member has none.
std::vector<const Json *> objectsOf(const Json &object, const char *name)
{
    std::vector<const Json *> objects;
    const Json *array = member(object, name);
    if (!array)
        return objects;
    if (!array->is_array())
        throw JsonStyleError(QStringLiteral("'%1' must be an array, not %2").arg(name, shown(*array)));
    // The whole array is checked before the caller gets anything, so one wrong entry keeps the
    // entries before it from being applied too.
    for (const Json &entry : *array) {
        if (!entry.is_object())
            throw JsonStyleError(
                QStringLiteral("Entries of '%1' must be objects, not %2").arg(name, shown(entry)));
        objects.push_back(&entry);
    }
    return objects;
}

// JSON's notion of "present and true": empty values, zero and null are false.
bool isTrue(const Json *value)
{
    if (!value)
        return false;
    switch (value->type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
        return false;
    case Json::value_t::boolean:
        return value->get<bool>();
    case Json::value_t::number_integer:
        return value->get<std::int64_t>() != 0;
    case Json::value_t::number_unsigned:
        return value->get<std::uint64_t>() != 0;
    case Json::value_t::number_float:
        return value->get<double>() != 0.0;
    case Json::value_t::string:
        // Only emptiness counts: the strings "0" and "false" are both true here.
        return !value->get_ref<const std::string &>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return !value->empty();
    case Json::value_t::binary:
        return !value->get_binary().empty();
    }
    return false;
}

// A duration in whole milliseconds, or no value unless it is above zero.
std::optional<int> positiveDuration(const Json *value)
{
    // An absent duration is not an error; the callers then leave the stack's present duration
    // alone.
    if (!value)
        return std::nullopt;
    double milliseconds = 0;
    if (value->is_boolean())
        milliseconds = value->get<bool>() ? 1 : 0;
    else if (value->is_number())
        milliseconds = value->get<double>();
    else
        throw JsonStyleError(QStringLiteral("'duration' must be a number, not %1").arg(shown(*value)));
    if (!(milliseconds > 0))
        return std::nullopt;
    // Bounded before the cast, because converting a double beyond int's range is undefined. 250.5
    // becomes 251, and 1e12 becomes INT_MAX.
    return int(std::min(std::round(milliseconds), double(INT_MAX)));
}

// A non-empty text member, or no value when it is absent or empty.
std::optional<QString> nonEmptyText(const Json &object, const char *name)
{
    const Json *value = member(object, name);
    if (!value)
        return std::nullopt;
    // A JSON null is present but is no string, so it throws instead of counting as absent.
    if (!value->is_string())
        throw JsonStyleError(QStringLiteral("'%1' must be a string, not %2").arg(name, shown(*value)));
    const QString result = text(value->get<std::string>());
    return result.isEmpty() ? std::nullopt : std::optional<QString>(result);
}

// Finds a widget by object name and type; one with the right name but another class is not
// returned. Null means none was found.
template <class T> T *formWidget(QWidget &form, const QString &name)
{
    // Without this, a search with an empty name could return some arbitrary widget that has no
    // name.
    if (name.isEmpty())
        return nullptr;
    // findChild looks only below the form, so the form itself is tested separately.
    if (auto *self = qobject_cast<T *>(&form); self && form.objectName() == name)
        return self;
    return form.findChild<T *>(name);
}

// Absent, not a string and unknown all give null, so the caller cannot tell these cases apart.
QAbstractButton *formButton(QWidget &form, const Json *name)
{
    return name && name->is_string() ? formWidget<QAbstractButton>(form, text(name->get<std::string>())) : nullptr;
}

// Looks only at the stack's own pages, not at widgets inside them, since setCurrentWidget ignores
// a widget that is no page. If names repeat, the lowest index wins.
QWidget *pageNamed(const CustomStackedWidget &stack, const QString &name)
{
    for (int i = 0; i < stack.count(); ++i)
        if (stack.widget(i)->objectName() == name)
            return stack.widget(i);
    return nullptr;
}

// A missing step button is only reported; the rest of the file still applies.
void connectStepButton(QWidget &form, CustomStackedWidget &stack, const Json &navigation, const char *name,
                       void (CustomStackedWidget::*step)())
{
    const Json *buttonName = member(navigation, name);
    if (!buttonName)
        return;
    if (QAbstractButton *button = formButton(form, buttonName)) {
        // The stack is the receiver, so the connection ends by itself when either the button or
        // the stack is destroyed.
        QObject::connect(button, &QAbstractButton::clicked, &stack, step);
    } else {
        print_line(QStringLiteral("No button found"));
    }
}

// Entries are applied in file order, so a later active one overrides an earlier one. Transitions
// are only ever switched on here: an inactive entry is skipped whole, without checking its other
// members, and does not turn off what is already on.
void applyTransitions(CustomStackedWidget &stack, const Json &entry)
{
    for (const Json *transition : objectsOf(entry, "transitionAnimation")) {
        for (const Json *fade : objectsOf(*transition, "fade")) {
            if (!isTrue(member(*fade, "active")))
                continue;
            // Set before the remaining members are read, so if one of them throws, the fade stays
            // on with the timing it has by then.
            stack.setFadeTransition(true);
            if (const auto duration = positiveDuration(member(*fade, "duration")))
                stack.setFadeSpeed(*duration);
            // The optional always holds a value when dereferenced: nonEmptyText has filtered out
            // empty names, and an unknown name throws.
            if (const auto curve = nonEmptyText(*fade, "easingCurve"))
                stack.setFadeCurve(*returnAnimationEasingCurve(*curve));
        }
        for (const Json *slide : objectsOf(*transition, "slide")) {
            if (!isTrue(member(*slide, "active")))
                continue;
            stack.setSlideTransition(true);
            if (const auto duration = positiveDuration(member(*slide, "duration")))
                stack.setTransitionSpeed(*duration);
            if (const auto curve = nonEmptyText(*slide, "easingCurve"))
                stack.setTransitionEasingCurve(*returnAnimationEasingCurve(*curve));
            if (const auto direction = nonEmptyText(*slide, "direction"))
                stack.setTransitionDirection(returnQtDirection(*direction));
        }
    }
}

// Stricter with page buttons than with step buttons: an unknown page or button in
// "navigationButtons" throws and ends the load, while connections made before it remain.
void applyNavigation(QWidget &form, CustomStackedWidget &stack, const Json &entry)
{
    for (const Json *navigation : objectsOf(entry, "navigation")) {
        connectStepButton(form, stack, *navigation, "nextPage", &CustomStackedWidget::slideToNextWidget);
        connectStepButton(form, stack, *navigation, "previousPage", &CustomStackedWidget::slideToPreviousWidget);
        for (const Json *pairs : objectsOf(*navigation, "navigationButtons")) {
            // Each key is a button name and its value a page name. The ordered JSON type keeps the
            // file's order, so the first fault in the file is the one reported. Within a pair the
            // page is looked up first, so if both names are unknown the message names the page.
            for (const auto &[buttonName, pageName] : pairs->items()) {
                if (!pageName.is_string())
                    throw JsonStyleError(QStringLiteral("Unknown widget '%1'. Please check your JSon file")
                                             .arg(shown(pageName)));
                const QString page = text(pageName.get<std::string>());
                QWidget *pageWidget = pageNamed(stack, page);
                if (!pageWidget)
                    throw JsonStyleError(QStringLiteral("Unknown widget '%1'. Please check your JSon file").arg(page));
                const QString button = text(buttonName);
                QAbstractButton *buttonWidget = formWidget<QAbstractButton>(form, button);
                if (!buttonWidget)
                    throw JsonStyleError(
                        QStringLiteral("Unknown button '%1'. Please check your JSon file").arg(button));
                navigationButtons(&stack, buttonWidget, pageWidget);
            }
        }
    }
}

} // namespace

JsonStyleError::JsonStyleError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

// Meant to run once per form, after its widgets have their object names. Connections add up: a
// second run would connect the same buttons again, and one click would then act twice.
void loadJsonStyle(QWidget &form)
{
    QFile file(QString::fromLatin1(settings_file_name));
    if (!file.open(QIODevice::ReadOnly))
        throw JsonStyleError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    // The file is written in the system's 8-bit encoding, which need not be UTF-8.
    const std::string content = QString::fromLocal8Bit(file.readAll()).toStdString();

    Json settings;
    try {
        // Parser errors are turned into JsonStyleError, so a caller has one exception type to
        // catch for faults in the file.
        settings = Json::parse(content);
    } catch (const Json::exception &error) {
        throw JsonStyleError(QString::fromUtf8(error.what()));
    }

    // A file without this section is valid and changes nothing.
    if (!settings.is_object() || !settings.contains("QStackedWidget"))
        return;

    for (const Json *entry : objectsOf(settings, "QStackedWidget")) {
        const Json *name = member(*entry, "name");
        // An entry without a usable name, or naming a stack this form does not have, is passed
        // over without an error, and its contents are not checked.
        if (!name || !name->is_string())
            continue;
        auto *stack = formWidget<CustomStackedWidget>(form, text(name->get<std::string>()));
        if (!stack)
            continue;
        // Transitions come first, so they are already in place if a fault in the navigation part
        // throws.
        applyTransitions(*stack, *entry);
        applyNavigation(form, *stack, *entry);
    }
}

void navigationButtons(CustomStackedWidget *stackedWidget, QAbstractButton *pushButton, QWidget *widgetPage)
{
    // The stack is also the connection's context object, so the lambda cannot run after the stack
    // is gone and may hold it as a plain pointer. The page can be destroyed on its own, hence the
    // QPointer, which turns null then and makes the click do nothing.
    QObject::connect(pushButton, &QAbstractButton::clicked, stackedWidget,
                     [stackedWidget, page = QPointer<QWidget>(widgetPage)] {
                         if (page)
                             stackedWidget->setCurrentWidget(page);
                     });
}

std::optional<QEasingCurve::Type> returnAnimationEasingCurve(const QString &easingCurveName)
{
    if (easingCurveName.isEmpty())
        return std::nullopt;
    const QByteArray key = easingCurveName.toUtf8();
    // The whole text: a NUL inside it must not cut it down to a known name.
    const std::string_view whole(key.constData(), size_t(key.size()));
    // The table is narrower than Qt's enum: "BezierSpline" is a valid key of QEasingCurve::Type
    // but is not listed, so it is refused. Matching is case-sensitive.
    const bool known = std::find(easing_names.begin(), easing_names.end(), whole) != easing_names.end();
    bool found = false;
    const int value = known ? QMetaEnum::fromType<QEasingCurve::Type>().keyToValue(key.constData(), &found) : -1;
    // `found` is still false both for a name outside the table, where keyToValue is not called,
    // and for one Qt does not know, so this test covers both.
    if (!found)
        throw JsonStyleError(QStringLiteral("Unknown value'") + easingCurveName
                             + QStringLiteral("' for setEasingCurve() on ") + QStringLiteral("animation"));
    return static_cast<QEasingCurve::Type>(value);
}

// The match is exact and in lower case. An empty text gets its own message, but applyTransitions
// filters that case out before calling.
Qt::Orientation returnQtDirection(const QString &direction)
{
    if (direction == u"horizontal")
        return Qt::Horizontal;
    if (direction == u"vertical")
        return Qt::Vertical;
    if (direction.isEmpty())
        throw JsonStyleError(
            QStringLiteral("Empty direction name given, please use Vertical or Horizontal direction"));
    throw JsonStyleError(QStringLiteral("Unknown direction name given (") + direction
                         + QStringLiteral("), please use Vertical or Horizontal direction"));
}
