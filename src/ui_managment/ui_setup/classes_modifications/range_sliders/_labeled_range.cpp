/*
 * Builds a composite slider: an inner range slider between two edge labels, with one floating
 * label for each handle. The inner slider holds the range and the values. Setters and label edits
 * go to it, and its valueChanged and rangeChanged signals come back to refresh the labels and
 * place them again. The shared code works in real numbers, while a binding object translates to
 * the typed interface of the integer or real slider. Edge labels sit in a layout that
 * setOrientation rebuilds; handle labels stay outside it and are moved by hand from the handle
 * rectangles.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_range.h"

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_misc.h"

#include <QtCore/QEvent>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QBoxLayout>

#include <algorithm>
#include <optional>
#include <type_traits>
#include <utility>

// Lets the owner's code, written for real numbers, drive an inner slider of a particular type. The
// static casts are unchecked: they hold only if the slider came from create_slider of this same
// binding and the owner really is a Composite. A new slider variant therefore needs its own pair
// of template arguments.
template <class Composite, class Inner>
class _RangeSliderBindingOf final : public _RangeSliderBinding
{
    using Value = std::decay_t<decltype(std::declval<const Inner &>().value())>;
    using Entry = typename Value::value_type;

    static Inner *inner(QRangeSlider *slider) { return static_cast<Inner *>(slider); }
    static const Inner *inner(const QRangeSlider *slider) { return static_cast<const Inner *>(slider); }
    static Composite *self(QLabeledRangeSlider *owner) { return static_cast<Composite *>(owner); }

public:
    QRangeSlider *create_slider() const override { return new Inner; }

    SliderLabel *create_label(QLabeledRangeSlider *owner, QWidget *parent, Qt::Alignment alignment,
                              SliderLabel::EditCallback connect) const override
    {
        return new SliderLabel(inner(owner->_slider), parent, alignment, std::move(connect));
    }

    // The composite is only a QLabeledRangeSlider while its base constructor runs, so the
    // subclass's signals are reached through the owner when an emission arrives.
    void publish_signals(QLabeledRangeSlider *owner) const override
    {
        Inner *slider = inner(owner->_slider);
        QObject::connect(slider, &Inner::valueChanged, owner,
                         [owner](const Value &value) { emit self(owner)->valueChanged(value); });
        QObject::connect(slider, &QAbstractSlider::sliderPressed, owner, &QLabeledRangeSlider::sliderPressed);
        QObject::connect(slider, &QAbstractSlider::sliderReleased, owner, &QLabeledRangeSlider::sliderReleased);
        QObject::connect(slider, &Inner::rangeChanged, owner,
                         [owner](auto min, auto max) { emit self(owner)->rangeChanged(min, max); });
        QObject::connect(slider, &Inner::sliderMoved, owner, &QLabeledRangeSlider::sliderMoved);
    }

    // Connected after publish_signals, so listeners of the composite hear of a change before its
    // handle labels have been refreshed.
    void follow_slider(QLabeledRangeSlider *owner) const override
    {
        Inner *slider = inner(owner->_slider);
        QObject::connect(slider, &Inner::valueChanged, owner,
                         [owner](const Value &value) { owner->_on_value_changed(reals(value)); });
        QObject::connect(slider, &Inner::rangeChanged, owner,
                         [owner](auto min, auto max) { owner->_on_range_changed(double(min), double(max)); });
    }

    void prepare_handle_label(QLabeledRangeSlider *owner, SliderLabel *label) const override
    {
        // Labels start with no decimals, which suits whole entries; only real-valued sliders copy
        // the precision of the edge labels.
        if constexpr (std::is_floating_point_v<Entry>)
            label->setDecimals(owner->_min_label->decimals());
    }

    QList<double> value(const QRangeSlider *slider) const override { return reals(inner(slider)->value()); }

    void set_value(QRangeSlider *slider, const QList<double> &value) const override { inner(slider)->setValue(value); }

    void move_handle(QRangeSlider *slider, double position, int index) const override
    {
        inner(slider)->setSliderPosition(position, index);
    }

    double minimum(const QRangeSlider *slider) const override { return double(inner(slider)->minimum()); }
    double maximum(const QRangeSlider *slider) const override { return double(inner(slider)->maximum()); }
    void set_range(QRangeSlider *slider, double min, double max) const override { inner(slider)->setRange(min, max); }
    void set_minimum(QRangeSlider *slider, double min) const override { inner(slider)->setMinimum(min); }
    void set_maximum(QRangeSlider *slider, double max) const override { inner(slider)->setMaximum(max); }

private:
    static QList<double> reals(const Value &value)
    {
        QList<double> result;
        result.reserve(value.size());
        for (const Entry &entry : value)
            result.append(double(entry));
        return result;
    }
};

namespace {

template <class Composite, class Inner>
const _RangeSliderBinding &range_binding()
{
    // One binding without state serves all sliders of the same type pair. Its static lifetime
    // keeps the reference stored by each owner valid.
    static const _RangeSliderBindingOf<Composite, Inner> binding;
    return binding;
}

// Room that the floating handle labels need beside a horizontal or vertical slider.
constexpr int horizontal_label_room = 25;
constexpr int vertical_label_room_left = 30;
constexpr int vertical_label_room_right = 20;
constexpr int horizontal_spacing = 7;
constexpr int vertical_spacing = 1;

// Successive handle labels start at least this far beyond half of their own size.
constexpr double horizontal_label_gap = 12;
constexpr double vertical_label_gap = 4;

} // namespace

QLabeledRangeSlider::QLabeledRangeSlider(QWidget *parent)
    : QLabeledRangeSlider(Qt::Horizontal, parent)
{
}

QLabeledRangeSlider::QLabeledRangeSlider(Qt::Orientation orientation, QWidget *parent)
    : QLabeledRangeSlider(range_binding<QLabeledRangeSlider, QRangeSlider>(), orientation, parent)
{
}

// The order matters. The slider comes first because labels read its bounds, and both edge labels
// must exist before a mode is set or slider signals are followed. The handle labels are created by
// the explicit _on_value_changed call, which finds none yet. Setting the orientation comes last
// and builds the layout that adopts the slider and the edge labels, all created without a parent.
QLabeledRangeSlider::QLabeledRangeSlider(const _RangeSliderBinding &binding, Qt::Orientation orientation,
                                         QWidget *parent)
    : _SliderProxy(parent)
    , _binding(binding)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    _slider = _binding.create_slider();
    _slider->installEventFilter(this);
    _binding.publish_signals(this);

    _min_label = _binding.create_label(this, nullptr, Qt::AlignLeft, [this](double value) { _min_label_edited(value); });
    _max_label = _binding.create_label(this, nullptr, Qt::AlignRight, [this](double value) { _max_label_edited(value); });
    connect(_min_label, &QAbstractSpinBox::editingFinished, this, &QLabeledRangeSlider::editingFinished);
    connect(_max_label, &QAbstractSpinBox::editingFinished, this, &QLabeledRangeSlider::editingFinished);
    setEdgeLabelMode(EdgeLabelMode::LabelIsRange);

    _binding.follow_slider(this);
    _on_value_changed(_binding.value(_slider));
    _on_range_changed(_binding.minimum(_slider), _binding.maximum(_slider));
    setOrientation(orientation);
}

void QLabeledRangeSlider::setHandleLabelPosition(LabelPosition opt)
{
    _handle_label_position = opt;
    for (SliderLabel *label : std::as_const(_handle_labels)) {
        label->setVisible(opt != LabelPosition::NoLabel);
        // A label lying on its handle would otherwise catch the press meant for the handle beneath
        // it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents, opt == LabelPosition::LabelsOnHandle);
    }
    // Rebuilds the layout in the same orientation, because the margins depend on the label
    // position.
    setOrientation(orientation());
}

void QLabeledRangeSlider::setEdgeLabelMode(EdgeLabelMode opt)
{
    _edge_label_mode = opt;
    if (opt == EdgeLabelMode::NoLabel) {
        _min_label->hide();
        _max_label->hide();
    } else {
        // During construction the edge labels have no parent yet, and showing them then would open
        // them as separate windows.
        if (isVisible()) {
            _min_label->show();
            _max_label->show();
        }
        // The mode goes before the value because it sets the limits: a value outside the previous
        // limits would be clamped.
        _min_label->setMode(opt);
        _max_label->setMode(opt);
    }
    if (opt == EdgeLabelMode::LabelIsValue) {
        _show_edge_values(_binding.value(_slider));
    } else if (opt == EdgeLabelMode::LabelIsRange) {
        _min_label->setValue(_binding.minimum(_slider));
        _max_label->setValue(_binding.maximum(_slider));
    }
    _reposition_labels();
}

void QLabeledRangeSlider::setRange(int min, int max)
{
    _on_range_changed(min, max);
}

void QLabeledRangeSlider::setOrientation(Qt::Orientation orientation)
{
    _slider->setOrientation(orientation);
    const bool inverted = _slider->invertedAppearance();
    QMargins margins;
    QBoxLayout *layout = nullptr;
    if (orientation == Qt::Vertical) {
        layout = new QVBoxLayout;
        layout->setSpacing(vertical_spacing);
        // A vertical layout fills from the top, so the normal appearance puts the maximum label
        // first; a horizontal one starts with the minimum.
        _add_labels(layout, !inverted);
        if (_handle_label_position == LabelPosition::LabelsLeft)
            margins = QMargins(vertical_label_room_left, 0, 0, 0);
        else if (_handle_label_position == LabelPosition::LabelsRight)
            margins = QMargins(0, 0, vertical_label_room_right, 0);
        layout->setAlignment(Qt::AlignCenter);
    } else {
        layout = new QHBoxLayout;
        layout->setSpacing(horizontal_spacing);
        if (_handle_label_position == LabelPosition::LabelsBelow)
            margins = QMargins(0, 0, 0, horizontal_label_room);
        else if (_handle_label_position == LabelPosition::LabelsAbove)
            margins = QMargins(0, horizontal_label_room, 0, 0);
        _add_labels(layout, inverted);
    }
    // A widget does not accept a second layout while it has one, so the old one must go first.
    // Deleting it leaves the slider and labels alive, and on the first call there is none to
    // delete.
    delete this->layout();
    setLayout(layout);
    setContentsMargins(margins);
    // The composite's own base model is kept in step for callers that hold it as a plain
    // QAbstractSlider.
    QAbstractSlider::setOrientation(orientation);
    _reposition_labels();
}

void QLabeledRangeSlider::setInvertedAppearance(bool a0)
{
    _slider->setInvertedAppearance(a0);
    // Inversion swaps the ends at which the edge labels belong, so the layout is built again.
    setOrientation(_slider->orientation());
}

QBrush QLabeledRangeSlider::_getBarColor() const
{
    return _slider->_style.brush(_slider->_styleOption());
}

void QLabeledRangeSlider::_setBarColor(const QBrush &color)
{
    _slider->_style.brush_active = color;
}

void QLabeledRangeSlider::resizeEvent(QResizeEvent *event)
{
    QAbstractSlider::resizeEvent(event);
    _reposition_labels();
}

void QLabeledRangeSlider::wheelEvent(QWheelEvent *event)
{
    // The base class would step the composite's own idle model; ignoring the event passes it on to
    // the parent.
    event->ignore();
}

bool QLabeledRangeSlider::eventFilter(QObject *watched, QEvent *event)
{
    // An operation places the labels at once, but the relayout it causes (edge labels measured
    // anew or hidden) only settles at a later turn of the event loop and moves the slider then.
    const QEvent::Type type = event->type();
    const bool slider_moved = watched == _slider && (type == QEvent::Resize || type == QEvent::Move);
    // For a watched object that is not a label the cast gives null, which the list does not
    // contain.
    const bool label_resized = type == QEvent::Resize && _handle_labels.contains(qobject_cast<SliderLabel *>(watched));
    // A label shown by the placement itself delivers its pending resize then; its size is already final.
    if ((slider_moved || label_resized) && !_placing_labels)
        _reposition_labels();
    return QAbstractSlider::eventFilter(watched, event);
}

void QLabeledRangeSlider::_add_labels(QBoxLayout *layout, bool inverted)
{
    SliderLabel *first = inverted ? _max_label : _min_label;
    SliderLabel *last = inverted ? _min_label : _max_label;
    layout->addWidget(first);
    layout->addWidget(_slider);
    layout->addWidget(last);
}

// Places each handle label relative to the centre of its handle, then pushes it along the slider
// if it comes too close to the one placed before. Nothing is done while there are no labels or
// they are switched off.
void QLabeledRangeSlider::_reposition_labels()
{
    if (_handle_labels.isEmpty() || _handle_label_position == LabelPosition::NoLabel)
        return;
    const bool horizontal = orientation() == Qt::Horizontal;
    // Clearing a label's focus can end its edit and so re-enter here, even rebuild the labels.
    const QList<SliderLabel *> labels = _handle_labels;
    const qsizetype count = labels.size();
    const bool reversed = _slider->invertedAppearance();
    // Restores the earlier state instead of clearing it, so a nested placement leaves the flag set
    // for the outer one.
    const QScopedValueRollback placing(_placing_labels, true);

    std::optional<QPoint> previous;
    for (qsizetype visit = 0; visit < count; ++visit) {
        // The list changes when _on_value_changed rebuilds it, and that call does its own
        // placement, so the rest of this pass can be dropped. The outgoing labels are deleted
        // later, which keeps the copied pointers usable up to this test.
        if (_handle_labels != labels)
            break;
        // Visits the labels in screen order, left to right or bottom to top, so that pushing
        // always goes one way. With three handles and an inverted slider the indices are 2, 1, 0.
        const int index = int(reversed ? count - 1 - visit : visit);
        SliderLabel *label = labels[index];
        const double w = label->width();
        const double h = label->height();
        double dx = -w / 2 + 2;
        double dy = -h / 2;
        // Names the offset perpendicular to the slider, the one the label position changes. A
        // label 40 wide and 20 high starts with dx -18 and dy -10. On a horizontal slider,
        // LabelsAbove makes dy -30, so its lower edge ends 10 above the handle's centre, and
        // LabelsBelow makes it 10. On a vertical slider the same two values give dx 18, to the
        // right, and -54, to the left. The label_shift constants are added afterwards.
        double &across = horizontal ? dy : dx;
        switch (_handle_label_position) {
        case LabelPosition::LabelsAbove:
            across *= horizontal ? 3 : -1;
            break;
        case LabelPosition::LabelsOnHandle:
            across += 0.5;
            break;
        case LabelPosition::LabelsBelow:
            across *= horizontal ? -1 : 3;
            break;
        case LabelPosition::NoLabel:
            break;
        }
        QPoint target = _slider->mapToParent(_slider->_handleRect(index).center());
        target += QPoint(int(dx + label_shift_x), int(dy + label_shift_y));
        if (previous) {
            // With labels 40 wide and the previous one at x 100, the next starts no further left
            // than 100 + 20 + 12 = 132. Vertically y shrinks upwards, so the limit is a maximum:
            // for height 20 and a previous y of 80 it is 80 - 10 - 4 = 66.
            if (horizontal)
                target.setX(int(std::max(double(target.x()), previous->x() + w / 2 + horizontal_label_gap)));
            else
                target.setY(int(std::min(double(target.y()), previous->y() - h / 2 - vertical_label_gap)));
        }
        // Remembers the pushed place, not the handle's own, so a crowd of handles shifts each
        // following label in turn.
        previous = target;
        label->move(target);
        label->clearFocus();
        // Labels and slider are siblings, so a label must be raised to be drawn above the slider.
        label->raise();
        label->show();
    }
    update();
}

void QLabeledRangeSlider::_on_value_changed(const QList<double> &values)
{
    if (_edge_label_mode == EdgeLabelMode::LabelIsValue)
        _show_edge_values(values);
    // Labels are reused while the number of handles stays the same. Setting their values does not
    // loop back into the slider, because a label reports only when an edit ends.
    if (values.size() != _handle_labels.size()) {
        _rebuild_handle_labels();
    } else {
        for (qsizetype i = 0; i < values.size(); ++i)
            _handle_labels[i]->setValue(values[i]);
    }
    _reposition_labels();
}

void QLabeledRangeSlider::_show_edge_values(const QList<double> &values)
{
    // A slider emptied of handles has no value to show; the labels keep the last one.
    if (values.isEmpty())
        return;
    _min_label->setValue(values.first());
    _max_label->setValue(values.last());
}

// Replaces all handle labels after a change in the number of handles. The member list is emptied
// first, so calls arriving in the meantime find no outgoing label in it. Deletion is deferred
// because the change may have started in the edit of one of these very labels, whose signal is
// still being delivered.
void QLabeledRangeSlider::_rebuild_handle_labels()
{
    const QList<SliderLabel *> old = std::exchange(_handle_labels, {});
    for (SliderLabel *label : old) {
        // A label on its way out has no edit left to report.
        const signals_blocked guard(label);
        label->setParent(nullptr);
        label->deleteLater();
    }
    const QList<double> values = _binding.value(_slider);
    for (qsizetype n = 0; n < values.size(); ++n) {
        // The callback keeps its own copy of the index, which stays right because a different
        // number of handles leads to a fresh set of labels.
        const int index = int(n);
        SliderLabel *label = _binding.create_label(
            this, this, Qt::AlignCenter, [this, index](double value) { _binding.move_handle(_slider, value, index); });
        // Precision must be set before the value, which the spin box rounds as it stores it: 1.25
        // put into a label without decimals would become 1.
        _binding.prepare_handle_label(this, label);
        connect(label, &QAbstractSpinBox::editingFinished, this, &QLabeledRangeSlider::editingFinished);
        label->installEventFilter(this);
        label->setValue(values[n]);
        label->setVisible(_handle_label_position != LabelPosition::NoLabel);
        label->setAttribute(Qt::WA_TransparentForMouseEvents,
                            _handle_label_position == LabelPosition::LabelsOnHandle);
        _handle_labels.append(label);
    }
}

// Serves both setRange and the inner slider's rangeChanged signal. The comparison ends the cycle:
// when the signal brings back the bounds the slider already has, they are not set again and only
// the labels are refreshed.
void QLabeledRangeSlider::_on_range_changed(double min, double max)
{
    if (min != _binding.minimum(_slider) || max != _binding.maximum(_slider))
        _binding.set_range(_slider, min, max);
    // The inner slider may have repaired the pair (a maximum below the minimum); show what it keeps.
    min = _binding.minimum(_slider);
    max = _binding.maximum(_slider);
    for (SliderLabel *label : std::as_const(_handle_labels))
        label->setRange(min, max);
    if (_edge_label_mode == EdgeLabelMode::LabelIsRange) {
        _min_label->setValue(min);
        _max_label->setValue(max);
    }
    _reposition_labels();
}

// In range mode the typed number becomes the slider's minimum. Otherwise it replaces the first
// entry and the whole list is handed back: with values 20 and 80, typing 30 sends 30 and 80. A
// mode combining both flags takes this second path.
void QLabeledRangeSlider::_min_label_edited(double value)
{
    if (_edge_label_mode == EdgeLabelMode::LabelIsRange) {
        _binding.set_minimum(_slider, value);
    } else {
        QList<double> values = _binding.value(_slider);
        if (values.isEmpty())
            return;
        values.first() = value;
        _binding.set_value(_slider, values);
    }
    // Placement is repeated here because an edit that leaves the slider unchanged need not bring a
    // signal that would cause it.
    _reposition_labels();
}

void QLabeledRangeSlider::_max_label_edited(double value)
{
    if (_edge_label_mode == EdgeLabelMode::LabelIsRange) {
        _binding.set_maximum(_slider, value);
    } else {
        QList<double> values = _binding.value(_slider);
        // Without handles there is no last entry to replace, so the edit is dropped before the
        // list is touched.
        if (values.isEmpty())
            return;
        values.last() = value;
        _binding.set_value(_slider, values);
    }
    _reposition_labels();
}

QLabeledDoubleRangeSlider::QLabeledDoubleRangeSlider(QWidget *parent)
    : QLabeledDoubleRangeSlider(Qt::Horizontal, parent)
{
}

QLabeledDoubleRangeSlider::QLabeledDoubleRangeSlider(Qt::Orientation orientation, QWidget *parent)
    : _SliderProxy(range_binding<QLabeledDoubleRangeSlider, QDoubleRangeSlider>(), orientation, parent)
{
    // The base constructor has already made the labels with no decimals, so the precision is
    // raised here for existing handle labels as well as the edge labels.
    setDecimals(2);
}

// Takes real bounds straight to the shared range code; the base class's integer setRange would cut
// off their fractions.
void QLabeledDoubleRangeSlider::setRange(double min, double max)
{
    _on_range_changed(min, max);
}

int QLabeledDoubleRangeSlider::decimals() const
{
    // The minimum label stands for all of them, since setDecimals gives every label the same
    // precision.
    return _min_label->decimals();
}

void QLabeledDoubleRangeSlider::setDecimals(int prec)
{
    // The edge labels also set the precision for handle labels created later, which copy it from
    // the minimum label in prepare_handle_label.
    _min_label->setDecimals(prec);
    _max_label->setDecimals(prec);
    for (SliderLabel *label : std::as_const(_handle_labels))
        label->setDecimals(prec);
}
