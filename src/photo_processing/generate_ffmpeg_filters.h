#pragma once

#include "photo_processing/settings_template.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <utility>
#include <variant>

// The draws behind every copy. One source serves the whole process; tests put in a scripted one.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    virtual double unit() = 0;
    // Uniform over low..high, both ends included.
    virtual int integer(int low, int high) = 0;
    // Uniform over 0..count-1; count is at least 1.
    virtual qsizetype index(qsizetype count) = 0;
};

// Seeded unpredictably once; for the GUI thread only.
RandomSource &process_random_source();

// The display texts of one copy's drawn values, in insertion order.
class ChosenValues
{
public:
    using Entry = std::pair<QString, QString>;

    void insert(const QString &key, const QString &text) { m_entries.append({key, text}); }
    QString value(QStringView key) const;
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
};

struct FilterGraph
{
    QString filter_complex;
    ChosenValues chosen_values;
};

// Integers and reals print differently in the graph ("0" but "0.0"), so the kind travels with
// the value.
using GraphNumber = std::variant<int, double>;

// A uniform draw between the two ends, divided by 100, plus `adjustment`.
double generate_random_coefficient(double min_value, double max_value, int adjustment,
                                   RandomSource &random = process_random_source());

// Maps a raw sharpness fraction (-1..1) to the unsharp amount (-2..5); 0 stays the integer 0.
GraphNumber get_sharpness_coefficient(double raw_value);

// One random variant of a photo: the ffmpeg graph and the texts of what was drawn.
// Nothing when the watermark is on without places to put it on. `input_file` is not used.
std::optional<FilterGraph> set_filters(const ProcessingSettings &settings, const QString &input_file,
                                       RandomSource &random = process_random_source());
