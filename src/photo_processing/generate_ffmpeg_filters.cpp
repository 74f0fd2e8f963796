/*
 * Turns the photo settings into one randomized ffmpeg filter graph, together with the texts that
 * tell the user what was drawn. set_filters appends one filter after another to a comma-separated
 * chain and records each outcome in ChosenValues, with a dash for an effect that was not applied.
 * The randomness comes through a RandomSource, by default the process-wide one, whose state moves
 * on with each draw. The number helpers keep integers and reals apart, so a GraphNumber prints
 * according to the kind it holds.
 */
#include "photo_processing/generate_ffmpeg_filters.h"

#include "number_text.h"

#include <QtCore/QRandomGenerator>

#include <numbers>

namespace {

class QtRandomSource final : public RandomSource
{
public:
    double unit() override { return m_generator.generateDouble(); }
    // bounded() excludes its upper end, hence the + 1; widening to 64 bits first keeps that sum
    // from overflowing when high is INT_MAX.
    int integer(int low, int high) override { return static_cast<int>(m_generator.bounded(qint64(low), qint64(high) + 1)); }
    qsizetype index(qsizetype count) override { return static_cast<qsizetype>(m_generator.bounded(quint64(count))); }

private:
    QRandomGenerator64 m_generator = QRandomGenerator64::securelySeeded();
};

double uniform(RandomSource &random, double low, double high)
{
    return low + (high - low) * random.unit();
}

QString plain(int value)
{
    return QString::fromLatin1(integer_text(value));
}

QString plain(double value)
{
    return QString::fromLatin1(shortest_real_text(value));
}

QString plain(const GraphNumber &value)
{
    // The generic lambda lets overload resolution pick the int or the double version, so both must
    // be declared above this one.
    return std::visit([](auto number) { return plain(number); }, value);
}

QString signed_percent(double value)
{
    return QString::fromLatin1(signed_fixed_text(value, 1)) + u'%';
}

QString percent(double value)
{
    return QString::fromLatin1(fixed_text(value, 1)) + u'%';
}

QString pixels(double value)
{
    return QString::fromLatin1(fixed_text(value, 0)) + QStringLiteral("px");
}

constexpr QLatin1String off("-");

constexpr double degrees_to_radians = std::numbers::pi / 180;
constexpr double grid_cell_min = 1;
constexpr double grid_cell_max = 200;
constexpr int noise_seed_max = 999999;

} // namespace

RandomSource &process_random_source()
{
    // Built and seeded on the first call, then shared by later ones; the draws themselves take no
    // lock.
    static QtRandomSource source;
    return source;
}

QString ChosenValues::value(QStringView key) const
{
    // insert() does not look for duplicates, so the first entry of a repeated key wins here. An
    // unknown key gives a null string.
    for (const Entry &entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return {};
}

QStringList ChosenValues::keys() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.first);
    return result;
}

double generate_random_coefficient(double min_value, double max_value, int adjustment, RandomSource &random)
{
    // With the range -10..10 and a unit draw of 0.75 the percentage is 5, giving 0.05 with
    // adjustment 0 (brightness) or 1.05 with adjustment 1 (contrast).
    return uniform(random, min_value, max_value) / 100 + adjustment;
}

GraphNumber get_sharpness_coefficient(double raw_value)
{
    if (raw_value == 0)
        return 0;
    // Evaluated in this order so that the last digits match what users have seen before.
    const bool positive = raw_value > 0;
    // Each sign has its own straight line: 0..1 maps to 0..5 and -1..0 maps to -2..0. So 0.5
    // becomes 2.5, while -0.5 becomes -2 + 0.5 * 2 = -1. Nothing is clamped; a raw value outside
    // -1..1 runs on along the same line.
    const double input_min = positive ? 0 : -1;
    const double input_max = positive ? 1 : 0;
    const double output_min = positive ? 0 : -2;
    const double output_max = positive ? 5 : 0;
    return output_min + ((raw_value - input_min) * (output_max - output_min)) / (input_max - input_min);
}

// Draws happen in a fixed order: brightness, contrast, sharpness, flip, grid width, height and
// opacity, noise strength and seed, then watermark place, rotation, opacity and size. A disabled
// effect draws nothing, so a scripted source must supply values for the enabled ones only, in this
// order.
std::optional<FilterGraph> set_filters(const ProcessingSettings &settings, const QString &input_file,
                                       RandomSource &random)
{
    Q_UNUSED(input_file);
    const GeneralSettings &general = settings.general;
    FilterGraph result;
    ChosenValues &chosen = result.chosen_values;

    // The integer is the neutral value for a disabled effect; an enabled one stores a double even
    // when it draws zero.
    GraphNumber brightness_coefficient = 0;
    if (general.brightness.status) {
        const double coefficient = generate_random_coefficient(general.brightness.min, general.brightness.max, 0, random);
        brightness_coefficient = coefficient;
        chosen.insert(QStringLiteral("random_brightness"), signed_percent(coefficient * 100));
    } else {
        chosen.insert(QStringLiteral("random_brightness"), off);
    }

    GraphNumber contrast_coefficient = 1;
    if (general.contrast.status) {
        const double coefficient = generate_random_coefficient(general.contrast.min, general.contrast.max, 1, random);
        contrast_coefficient = coefficient;
        // The neutral 1 is taken off again for display: a coefficient of 1.05 is shown as a 5
        // percent change.
        chosen.insert(QStringLiteral("random_contrast"), signed_percent((coefficient - 1) * 100));
    } else {
        chosen.insert(QStringLiteral("random_contrast"), off);
    }
    // eq is written even when both effects are off. It opens the chain, which is why every later
    // filter can start with a comma.
    QString filters = QStringLiteral("eq=brightness=") + plain(brightness_coefficient)
                      + QStringLiteral(":contrast=") + plain(contrast_coefficient);

    GraphNumber sharpness_coefficient = 0;
    if (general.sharpness.status) {
        const double raw = generate_random_coefficient(general.sharpness.min, general.sharpness.max, 0, random);
        sharpness_coefficient = get_sharpness_coefficient(raw);
        // Shows the drawn fraction, not the mapped amount: a raw 0.5 is displayed as 50 percent
        // while the graph receives 2.5.
        chosen.insert(QStringLiteral("random_sharpness"), signed_percent(raw * 100));
    } else {
        chosen.insert(QStringLiteral("random_sharpness"), off);
    }
    filters += QStringLiteral(",unsharp=13:13:") + plain(sharpness_coefficient);

    const QString &flip = general.horizontal_flip.current_text;
    // The draw sits behind the && and is made only in random mode. A text that matches neither
    // constant means no flip.
    if (flip == flip_always) {
        filters += QStringLiteral(",hflip");
        chosen.insert(QStringLiteral("random_horizontal_flip"), flip_always.toString());
    } else if (flip == flip_random && uniform(random, 1, 100) <= 50) {
        filters += QStringLiteral(",hflip");
        chosen.insert(QStringLiteral("random_horizontal_flip"), QStringLiteral("+"));
    } else {
        chosen.insert(QStringLiteral("random_horizontal_flip"), off);
    }

    const GridSettings &grid = general.add_grid;
    if (grid.status) {
        // Cell width and height are drawn separately within fixed bounds; the settings' min and
        // max govern the opacity alone.
        const double width = uniform(random, grid_cell_min, grid_cell_max);
        const double height = uniform(random, grid_cell_min, grid_cell_max);
        const double opacity = uniform(random, grid.min, grid.max) / 100;
        filters += QStringLiteral(",drawgrid=width=") + plain(width) + QStringLiteral(":height=") + plain(height)
                   + QStringLiteral(":thickness=1:color=") + grid.color + u'@' + plain(opacity);
        chosen.insert(QStringLiteral("random_grid_color"), grid.color);
        chosen.insert(QStringLiteral("random_grid_width"), pixels(width));
        chosen.insert(QStringLiteral("random_grid_height"), pixels(height));
        chosen.insert(QStringLiteral("random_grid_opacity"), percent(opacity * 100));
    } else {
        // The keys are inserted even when the grid is off, in the same order as above, so the list
        // of keys does not depend on the settings.
        for (const char *key : {"random_grid_color", "random_grid_width", "random_grid_height", "random_grid_opacity"})
            chosen.insert(QLatin1String(key), off);
    }

    if (general.add_noise.status) {
        const double strength = uniform(random, general.add_noise.min, general.add_noise.max);
        // A separate seed lets two copies with equal strength still get different grain. It goes
        // into the graph but not into the displayed values.
        const int seed = random.integer(1, noise_seed_max);
        filters += QStringLiteral(",noise=alls=") + plain(strength) + QStringLiteral(":allf=t:all_seed=") + plain(seed);
        chosen.insert(QStringLiteral("random_noise"), percent(strength));
    } else {
        chosen.insert(QStringLiteral("random_noise"), off);
    }

    const WatermarkSettings &watermark = general.add_watermark;
    if (!watermark.status) {
        result.filter_complex = QStringLiteral("[0:v]") + filters + QStringLiteral("[vout]");
        return result;
    }
    // Must come before the draw below, because index() needs a count of at least 1.
    if (watermark.coordinates.isEmpty())
        return std::nullopt;

    const QPoint place = watermark.coordinates.at(random.index(watermark.coordinates.size()));

    QString rotation_query;
    if (watermark.rotate_watermark.status) {
        const EffectRange &range = watermark.rotate_watermark;
        // The angle is turned into text once and used three times, so the output size from rotw
        // and roth belongs to exactly the rotation applied.
        const QString r = plain(uniform(random, range.min, range.max) * degrees_to_radians);
        rotation_query = QStringLiteral(",rotate=") + r + QStringLiteral(":c=none:ow=rotw(") + r
                         + QStringLiteral("):oh=roth(") + r + u')';
    }
    QString opacity_query;
    if (watermark.change_watermark_opacity.status) {
        const EffectRange &range = watermark.change_watermark_opacity;
        opacity_query = QStringLiteral(",lut=a=val*") + plain(uniform(random, range.min, range.max) / 100);
    }
    QString size_query;
    if (watermark.change_watermark_size.status) {
        const EffectRange &range = watermark.change_watermark_size;
        // The range is a change in percent: -20 gives a factor of 0.8 and 50 gives 1.5. The same
        // factor on both sides keeps the proportions.
        const QString size = plain(uniform(random, range.min, range.max) / 100 + 1);
        size_query = QStringLiteral(",scale=iw*") + size + QStringLiteral(":ih*") + size;
    }

    // format=rgba comes first so that the watermark has an alpha channel for the rotation's empty
    // corners and the opacity step. Subtracting half the overlay size centres it on the place: x =
    // 100 with a 40 pixel wide overlay puts its left edge at 80. The flip is already done by then,
    // so the watermark is not mirrored.
    result.filter_complex = QStringLiteral("[0:v]") + filters
                            + QStringLiteral("[photo_with_effects];[1:v]format=rgba") + size_query + rotation_query
                            + opacity_query
                            + QStringLiteral("[watermark_with_opacity];[photo_with_effects][watermark_with_opacity]overlay=")
                            + plain(place.x()) + QStringLiteral("-overlay_w/2:") + plain(place.y())
                            + QStringLiteral("-overlay_h/2:shortest=1[vout]");
    return result;
}
