/*
 * Joins an inner slider and an editable number label into one widget, with the inner slider
 * holding the value. A number from the label goes through _setValue to the inner slider, whose
 * value signal then comes back through the binding, updates the label and leaves as the
 * composite's own typed signal. The shared code works in double, and the binding converts to and
 * from the concrete slider's number type. The slider has to exist before the label, and both
 * before the signals are connected and the layout is built.
 */
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_labeled_single.h"

#include "number_text.h"

#include <QtGui/QWheelEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStyle>

#include <stdexcept>
#include <type_traits>

// The static casts below hold only because each composite is built with the binding that also made
// its slider; pairing a composite with another binding would make them undefined. Number is
// whatever the inner slider's value() returns, so one template serves integer and real sliders.
template <class Composite, class Inner>
class _SingleSliderBindingOf final : public _SingleSliderBinding
{
    using Number = std::decay_t<decltype(std::declval<const Inner &>().value())>;

    static Inner *inner(QSlider *slider) { return static_cast<Inner *>(slider); }
    static const Inner *inner(const QSlider *slider) { return static_cast<const Inner *>(slider); }
    static Composite *self(QLabeledSlider *owner) { return static_cast<Composite *>(owner); }

public:
    QSlider *create_slider(QLabeledSlider *owner) const override { return new Inner(owner); }

    SliderLabel *create_label(QLabeledSlider *owner) const override
    {
        // Reads owner->_slider, so create_slider must have run and its result been stored first.
        return new SliderLabel(inner(owner->_slider), owner, Qt::AlignCenter,
                               [owner](double value) { owner->_setValue(value); });
    }

    // The composite is only a QLabeledSlider while its base constructor runs, so the
    // subclass's signals are reached through the owner when an emission arrives.
    void connect_slider(QLabeledSlider *owner) const override
    {
        // The owner is the context of every connection, so Qt drops them when it is destroyed.
        // Value and range changes pass through the owner's handlers, which bring the label up to
        // date, while moves, presses and actions go straight out.
        Inner *slider = inner(owner->_slider);
        QObject::connect(slider, &QAbstractSlider::actionTriggered, owner, &QAbstractSlider::actionTriggered);
        QObject::connect(slider, &Inner::rangeChanged, owner,
                         [owner](auto min, auto max) { owner->_on_slider_range_changed(double(min), double(max)); });
        QObject::connect(slider, &Inner::sliderMoved, owner,
                         [owner](auto position) { emit self(owner)->sliderMoved(position); });
        QObject::connect(slider, &QAbstractSlider::sliderPressed, owner, &QAbstractSlider::sliderPressed);
        QObject::connect(slider, &QAbstractSlider::sliderReleased, owner, &QAbstractSlider::sliderReleased);
        QObject::connect(slider, &Inner::valueChanged, owner,
                         [owner](auto value) { owner->_on_slider_value_changed(double(value)); });
    }

    double value(const QSlider *slider) const override { return double(inner(slider)->value()); }
    double minimum(const QSlider *slider) const override { return double(inner(slider)->minimum()); }
    double maximum(const QSlider *slider) const override { return double(inner(slider)->maximum()); }

    // An integer slider takes the label's number truncated toward zero.
    void set_value(QSlider *slider, double value) const override { inner(slider)->setValue(static_cast<Number>(value)); }

    std::string number_text(double value) const override
    {
        // The double came from an integer slider's own int, so the cast back loses nothing.
        if constexpr (std::is_integral_v<Number>)
            return integer_text(static_cast<long long>(value));
        else
            return shortest_real_text(value);
    }

    void emit_value_changed(QLabeledSlider *owner, double value) const override
    {
        // The cast through self picks the signal declared by Composite: a real slider emits
        // valueChanged(double), not the integer signal its base class declares.
        emit self(owner)->valueChanged(static_cast<Number>(value));
    }

    void emit_range_changed(QLabeledSlider *owner, double min, double max) const override
    {
        emit self(owner)->rangeChanged(static_cast<Number>(min), static_cast<Number>(max));
    }
};

namespace {

template <class Composite, class Inner>
const _SingleSliderBinding &single_binding()
{
    // Composites keep only a reference to their binding, so it must outlive them. One static
    // object per type pair does that, and it can be shared because it has no state.
    static const _SingleSliderBindingOf<Composite, Inner> binding;
    return binding;
}

const char *const edge_mode_refusal = "mode must be one of 'EdgeLabelMode.NoLabel' or 'EdgeLabelMode.LabelIsValue' "
                                      "or'EdgeLabelMode.LabelIsValue | EdgeLabelMode.LabelIsRange'.";

// A horizontal slider keeps a little room at its right end when it has no label.
constexpr int unlabeled_right_margin = 5;

} // namespace

QLabeledSlider::QLabeledSlider(QWidget *parent)
    : QLabeledSlider(Qt::Horizontal, parent)
{
}

QLabeledSlider::QLabeledSlider(Qt::Orientation orientation, QWidget *parent)
    : QLabeledSlider(single_binding<QLabeledSlider, QSlider>(), orientation, parent)
{
}

QLabeledSlider::QLabeledSlider(const _SingleSliderBinding &binding, Qt::Orientation orientation, QWidget *parent)
    : _SliderProxy(parent)
    , _binding(binding)
{
    setFocusPolicy(Qt::FocusPolicy(style()->styleHint(QStyle::SH_Button_FocusPolicy)));
    // Each step uses the one before: the label is made from the stored slider, the connections
    // need the slider, and setOrientation puts both widgets into the first layout.
    _slider = _binding.create_slider(this);
    _label = _binding.create_label(this);
    _edge_label_mode = EdgeLabelMode::LabelIsValue;
    _binding.connect_slider(this);
    connect(_label, &QAbstractSpinBox::editingFinished, this, &QLabeledSlider::editingFinished);
    setOrientation(orientation);
}

void QLabeledSlider::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

void QLabeledSlider::setOrientation(Qt::Orientation orientation)
{
    _slider->setOrientation(orientation);
    QBoxLayout *layout = nullptr;
    if (orientation == Qt::Vertical) {
        layout = new QVBoxLayout;
        layout->addWidget(_slider, 0, Qt::AlignHCenter);
        layout->addWidget(_label, 0, Qt::AlignHCenter);
        _label->setAlignment(Qt::AlignCenter);
        layout->setSpacing(1);
        layout->setContentsMargins(0, 0, 0, 0);
    } else {
        layout = new QHBoxLayout;
        layout->addWidget(_slider);
        layout->addWidget(_label);
        _label->setAlignment(Qt::AlignRight);
        layout->setSpacing(6);
        // Matches the margin setEdgeLabelMode sets, so mode and orientation can be changed in
        // either order with the same result.
        const int right = _edge_label_mode == EdgeLabelMode::NoLabel ? unlabeled_right_margin : 0;
        layout->setContentsMargins(0, 0, right, 0);
    }
    // A widget that already has a layout refuses another, so the old one must go first. Deleting a
    // layout leaves its widgets alive, and on the first call there is none, which delete accepts.
    delete this->layout();
    setLayout(layout);
}

void QLabeledSlider::setEdgeLabelMode(EdgeLabelMode opt)
{
    // Tests for equality, not for the flag, so LabelIsRange combined with LabelIsValue passes.
    if (opt == EdgeLabelMode::LabelIsRange)
        throw std::invalid_argument(edge_mode_refusal);
    _edge_label_mode = opt;
    if (opt == EdgeLabelMode::NoLabel) {
        _label->hide();
        const int right = _slider->orientation() == Qt::Horizontal ? unlabeled_right_margin : 0;
        layout()->setContentsMargins(0, 0, right, 0);
    }
    if (has_flag(opt, EdgeLabelMode::LabelIsValue)) {
        if (isVisible())
            _label->show();
        _label->setMode(opt);
        _label->setValue(_binding.value(_slider));
        layout()->setContentsMargins(0, 0, 0, 0);
    }
    // The bounds have not changed, but the range handler is what writes the maximum after the
    // value when the new mode includes LabelIsRange. It also emits the composite's range signal
    // with the current bounds.
    _on_slider_range_changed(_binding.minimum(_slider), _binding.maximum(_slider));
}

void QLabeledSlider::_on_slider_range_changed(double min, double max)
{
    // With a maximum of 100 on an integer slider, the label's number is followed by " / 100".
    if (has_flag(_edge_label_mode, EdgeLabelMode::LabelIsRange))
        _label->setSuffix(QStringLiteral(" / ") + QString::fromStdString(_binding.number_text(max)));
    _binding.emit_range_changed(this, min, max);
}

void QLabeledSlider::_on_slider_value_changed(double value)
{
    // The label changes before the signal goes out, so a receiver that reads the label finds the
    // new number.
    _label->setValue(value);
    _binding.emit_value_changed(this, value);
}

void QLabeledSlider::_setValue(double value)
{
    // Only the slider is set here; the label and the composite's signal follow from the slider's
    // valueChanged. On an integer slider 7.9 arrives as 7.
    _binding.set_value(_slider, value);
}

QLabeledDoubleSlider::QLabeledDoubleSlider(QWidget *parent)
    : QLabeledDoubleSlider(Qt::Horizontal, parent)
{
}

QLabeledDoubleSlider::QLabeledDoubleSlider(Qt::Orientation orientation, QWidget *parent)
    : _SliderProxy(single_binding<QLabeledDoubleSlider, QDoubleSlider>(), orientation, parent)
{
    // The base constructor has already made the label, so its precision can be set here.
    setDecimals(2);
}

int QLabeledDoubleSlider::decimals() const
{
    return _label->decimals();
}

void QLabeledDoubleSlider::setDecimals(int prec)
{
    // Precision is kept by the label alone; the slider's value is not rounded here.
    _label->setDecimals(prec);
}
