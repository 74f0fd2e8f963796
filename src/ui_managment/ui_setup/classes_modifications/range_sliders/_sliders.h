#pragma once

// The typed signals here hide QAbstractSlider's integer ones on purpose: callers connect to the
// typed names, and the integer ones are never emitted.
// clazy:excludeall=overloaded-signal,overridden-signal

#include "ui_managment/ui_setup/classes_modifications/range_sliders/_generic_range_slider.h"
#include "ui_managment/ui_setup/classes_modifications/range_sliders/_generic_slider.h"

// One-handle slider over whole numbers (rounded half to even).
class QIntSlider : public _GenericSlider
{
    Q_OBJECT

public:
    explicit QIntSlider(QWidget *parent = nullptr);
    explicit QIntSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    int value() const { return _saturated_int(_GenericSlider::value()); }
    int sliderPosition() const { return _saturated_int(_GenericSlider::sliderPosition()); }
    int minimum() const { return _saturated_int(_minimum); }
    int maximum() const { return _saturated_int(_maximum); }

Q_SIGNALS:
    void valueChanged(int value);
    void sliderMoved(int position);
    void rangeChanged(int min, int max);

protected:
    double _type_cast(double val) const override;
    bool _accepts_limit(double limit) const override { return _fits_int(limit); }
    void _emitValueChanged() override;
    void _emitSliderMoved() override;
    void _emitRangeChanged() override;
};

// One-handle slider over real numbers.
class QDoubleSlider : public _GenericSlider
{
    Q_OBJECT

public:
    explicit QDoubleSlider(QWidget *parent = nullptr);
    explicit QDoubleSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

Q_SIGNALS:
    void valueChanged(double value);
    void sliderMoved(double position);
    void rangeChanged(double min, double max);

protected:
    void _emitValueChanged() override;
    void _emitSliderMoved() override;
    void _emitRangeChanged() override;
};

// Range slider over whole numbers (rounded half to even); its value is the handles' list.
class QRangeSlider : public _GenericRangeSlider
{
    Q_OBJECT

public:
    explicit QRangeSlider(QWidget *parent = nullptr);
    explicit QRangeSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    QList<int> value() const;
    int minimum() const { return _saturated_int(_minimum); }
    int maximum() const { return _saturated_int(_maximum); }

Q_SIGNALS:
    void valueChanged(const QList<int> &value);
    void rangeChanged(int min, int max);

protected:
    double _type_cast(double val) const override;
    bool _accepts_limit(double limit) const override { return _fits_int(limit); }
    void _emitValueChanged() override;
    void _emitRangeChanged() override;
};

// Range slider over real numbers.
class QDoubleRangeSlider : public QRangeSlider
{
    Q_OBJECT

public:
    explicit QDoubleRangeSlider(QWidget *parent = nullptr);
    explicit QDoubleRangeSlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    QList<double> value() const { return _value; }
    using _GenericSlider::maximum;
    using _GenericSlider::minimum;

Q_SIGNALS:
    void valueChanged(const QList<double> &value);
    void rangeChanged(double min, double max);

protected:
    double _type_cast(double val) const override { return val; }
    // Any finite real bound, not only those that fit QRangeSlider's whole numbers.
    bool _accepts_limit(double limit) const override { return _GenericSlider::_accepts_limit(limit); } // clazy:exclude=skipped-base-method
    void _emitValueChanged() override;
    void _emitRangeChanged() override;
};
