/*
 * Checks the FFmpeg filter graph that set_filters builds from photo processing settings, together
 * with the nine texts that report the chosen values. A table row switches some effects on over an
 * all-off baseline and hands its random draws to ScriptedRandom in advance, so the exact output
 * can be written down. A row passes when the draws asked for match the script with nothing left
 * over and both outputs agree to the character. Separate tests cover the order of draws across
 * kinds, the empty result, the sharpness mapping, and the ranges and spread of the source used
 * when none is passed in.
 */
#include "photo_processing/generate_ffmpeg_filters.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>

#include <algorithm>
#include <functional>

namespace {

// Plays back a fixed script of draws and notes any draw the script did not foresee.
class ScriptedRandom final : public RandomSource
{
public:
    // Each kind of draw has its own queue, consumed from the front. A script therefore fixes the
    // order within one kind, while the order between kinds shows only in log.
    QList<double> units;
    QList<int> integers;
    QList<qsizetype> indices;
    // Problems are collected here because the QtTest check macros leave the function with a bare
    // return, which these value-returning overrides cannot use. The test compares the list with an
    // empty one after the call.
    QStringList problems;
    QString log; // one letter per draw: u(nit), i(nteger), c(hoice)

    double unit() override
    {
        // The letter goes in before the queue is looked at, so a draw that finds no value still
        // shows up in log.
        log += u'u';
        if (units.isEmpty()) {
            problems << QStringLiteral("unexpected unit draw");
            // A fallback value lets set_filters run to its end, so a missing number becomes an
            // entry in problems instead of a takeFirst on an empty list.
            return 0;
        }
        return units.takeFirst();
    }

    int integer(int low, int high) override
    {
        log += u'i';
        // The noise seed is the one integer the scripts supply, and its range is 1 to 999999 with
        // both ends included. Any other range is noted even when a scripted value is available.
        if (low != 1 || high != 999999)
            problems << QStringLiteral("integer draw over %1..%2").arg(low).arg(high);
        if (integers.isEmpty()) {
            problems << QStringLiteral("unexpected integer draw");
            return low;
        }
        return integers.takeFirst();
    }

    qsizetype index(qsizetype count) override
    {
        log += u'c';
        if (indices.isEmpty()) {
            problems << QStringLiteral("unexpected index draw");
            return 0;
        }
        const qsizetype chosen = indices.takeFirst();
        // Valid positions run from 0 to count - 1. With the three places of watermark_at, 2 passes
        // and 3 is noted.
        if (chosen >= count)
            problems << QStringLiteral("index %1 of %2").arg(chosen).arg(count);
        return chosen;
    }

    // Complements problems: that list shows draws beyond the script, this shows scripted values
    // that were not asked for.
    bool used_up() const { return units.isEmpty() && integers.isEmpty() && indices.isEmpty(); }
};

// Switches the effects off but leaves their ranges, the grid colour and the watermark's own
// rotation, opacity and size settings at their defaults. A test that sets only a status therefore
// runs with those defaults.
ProcessingSettings all_off()
{
    ProcessingSettings settings;
    GeneralSettings &g = settings.general;
    g.brightness.status = g.contrast.status = g.sharpness.status = false;
    g.add_grid.status = g.add_noise.status = g.add_watermark.status = false;
    g.horizontal_flip.current_text = flip_never.toString();
    return settings;
}

void watermark_at(GeneralSettings &g, QPoint place)
{
    g.add_watermark.status = true;
    g.add_watermark.watermark_path = QStringLiteral("mark.png");
    // The wanted place sits at index 1 between two different ones, so a row must script the index
    // 1, and a wrong pick changes the coordinates in the overlay text.
    g.add_watermark.coordinates = {QPoint(1, 1), place, QPoint(2, 2)};
}

// The order matters as well as the names: the keys are compared as a list, and the chosen texts of
// each row are matched to them by position.
const QStringList chosen_keys = {
    QStringLiteral("random_brightness"),  QStringLiteral("random_contrast"),     QStringLiteral("random_sharpness"),
    QStringLiteral("random_horizontal_flip"), QStringLiteral("random_grid_color"), QStringLiteral("random_grid_width"),
    QStringLiteral("random_grid_height"), QStringLiteral("random_grid_opacity"), QStringLiteral("random_noise"),
};

const QString plain_tail = QStringLiteral("[vout]");
// With a watermark the photo chain ends in a named label instead of [vout], and a second chain
// starts from input 1, the watermark image.
const QString watermark_head = QStringLiteral("[photo_with_effects];[1:v]format=rgba");
// Closes the watermark chain and lays it over the photo. Subtracting half the overlay size makes
// the place 120,45 the centre of the watermark, not its top left corner.
const QString overlay_120_45 = QStringLiteral(
    "[watermark_with_opacity];[photo_with_effects][watermark_with_opacity]overlay=120-overlay_w/2:45-overlay_h/2:shortest=1[vout]");

struct GraphCase
{
    // Also a lookup key: drawsInterleaveInGraphOrder finds its row by name, so renaming "every
    // draw in order" means changing that test too.
    const char *name;
    std::function<void(GeneralSettings &)> setup;
    // A unit u picks second + (first - second) * u from a range written {true, first, second}. For
    // {true, 10, -10} and 0.3 that is -10 + 20 * 0.3 = -4, giving the text "-4.0%" and the
    // contrast 1 - 0.04 = 0.96. A range with equal ends still uses up one draw.
    QList<double> units;
    QList<int> integers;
    QList<qsizetype> indices;
    QString graph;
    QStringList chosen; // the nine texts in key order
};

// A dash stands for an effect that was not applied, which includes a random flip that came out
// negative. Watermark settings have no entry among the nine texts.
QStringList dashes() { return QStringList(9, QStringLiteral("-")); }

// Takes the list by value so the caller's base stays unchanged. The positions follow chosen_keys,
// and the texts are read as UTF-8 because the flip text is Cyrillic.
QStringList with(QStringList texts, std::initializer_list<std::pair<int, const char *>> changes)
{
    for (const auto &[i, text] : changes)
        texts[i] = QString::fromUtf8(text);
    return texts;
}

// Built once on first use and returned by reference, so a test row needs to carry only an index
// into it.
const QList<GraphCase> &graph_cases()
{
    // Two rows need their arithmetic. The random flip maps u to 1 + 99u and flips up to and
    // including 50: 49/99 gives 50 and flips, 0.5 gives 50.5 and does not. The grid width is 1 +
    // 199u, so 0.5 gives 100.5, kept whole in the graph but shown as "100px" because a tie goes to
    // the even digit; the height 50.75 is shown as "51px". An untouched contrast prints as the
    // integer 1, while a drawn zero change prints as 1.0.
    static const QList<GraphCase> cases = {
        {"everything off", [](GeneralSettings &) {}, {}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0[vout]"), dashes()},
        {"only the watermark", [](GeneralSettings &g) { watermark_at(g, {120, 45}); }, {}, {}, {1},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0") + watermark_head + overlay_120_45, dashes()},
        {"contrast zero range", [](GeneralSettings &g) { g.contrast = {true, 0, 0}; }, {0.7}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1.0,unsharp=13:13:0[vout]"), with(dashes(), {{1, "+0.0%"}})},
        {"contrast drawn", [](GeneralSettings &g) { g.contrast = {true, 10, -10}; }, {0.3}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=0.96,unsharp=13:13:0[vout]"), with(dashes(), {{1, "-4.0%"}})},
        {"brightness fixed negative", [](GeneralSettings &g) { g.brightness = {true, -10, -10}; }, {0.2}, {}, {},
         QStringLiteral("[0:v]eq=brightness=-0.1:contrast=1,unsharp=13:13:0[vout]"), with(dashes(), {{0, "-10.0%"}})},
        {"brightness exponent form", [](GeneralSettings &g) { g.brightness = {true, 1, 0}; }, {0.0005}, {}, {},
         QStringLiteral("[0:v]eq=brightness=5e-06:contrast=1,unsharp=13:13:0[vout]"), with(dashes(), {{0, "+0.0%"}})},
        {"brightness negative rounds to zero", [](GeneralSettings &g) { g.brightness = {true, 0, -1}; }, {0.96}, {}, {},
         QStringLiteral("[0:v]eq=brightness=-0.00040000000000000034:contrast=1,unsharp=13:13:0[vout]"),
         with(dashes(), {{0, "-0.0%"}})},
        {"reversed range", [](GeneralSettings &g) { g.brightness = {true, 10, 20}; }, {0.5}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0.15:contrast=1,unsharp=13:13:0[vout]"), with(dashes(), {{0, "+15.0%"}})},
        {"sharpness zero range", [](GeneralSettings &g) { g.sharpness = {true, 0, 0}; }, {0.4}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0[vout]"), with(dashes(), {{2, "+0.0%"}})},
        {"sharpness positive", [](GeneralSettings &g) { g.sharpness = {true, 10, 10}; }, {0.4}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0.5[vout]"), with(dashes(), {{2, "+10.0%"}})},
        {"sharpness negative keeps its digits", [](GeneralSettings &g) { g.sharpness = {true, -10, -10}; }, {0.4}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:-0.19999999999999996[vout]"),
         with(dashes(), {{2, "-10.0%"}})},
        {"flip always draws nothing", [](GeneralSettings &g) { g.horizontal_flip.current_text = flip_always.toString(); },
         {}, {}, {}, QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0,hflip[vout]"),
         with(dashes(), {{3, "Всегда"}})},
        {"random flip at most 50", [](GeneralSettings &g) { g.horizontal_flip.current_text = flip_random.toString(); },
         {49.0 / 99}, {}, {}, QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0,hflip[vout]"),
         with(dashes(), {{3, "+"}})},
        {"random flip above 50", [](GeneralSettings &g) { g.horizontal_flip.current_text = flip_random.toString(); },
         {0.5}, {}, {}, QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0[vout]"), dashes()},
        {"unknown flip text", [](GeneralSettings &g) { g.horizontal_flip.current_text = QStringLiteral("всегда"); },
         {}, {}, {}, QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0[vout]"), dashes()},
        {"grid", [](GeneralSettings &g) { g.add_grid = {true, 50, 1, QStringLiteral("black")}; }, {0.5, 0.25, 0.5}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0,drawgrid=width=100.5:height=50.75"
                        ":thickness=1:color=black@0.255[vout]"),
         with(dashes(), {{4, "black"}, {5, "100px"}, {6, "51px"}, {7, "25.5%"}})},
        {"grid fixed opacity", [](GeneralSettings &g) { g.add_grid = {true, 50, 50, QStringLiteral("black")}; },
         {0, 0.99999, 0.3}, {}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0,drawgrid=width=1.0:height=199.99801000000002"
                        ":thickness=1:color=black@0.5[vout]"),
         with(dashes(), {{4, "black"}, {5, "1px"}, {6, "200px"}, {7, "50.0%"}})},
        {"noise", [](GeneralSettings &g) { g.add_noise = {true, 5, 5}; }, {0.3}, {4242}, {},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0,noise=alls=5.0:allf=t:all_seed=4242[vout]"),
         with(dashes(), {{8, "5.0%"}})},
        {"watermark pieces in graph order", [](GeneralSettings &g) {
             watermark_at(g, {120, 45});
             // Draws come as rotation, opacity, size, but the graph lists scale, rotate, lut. So
             // 0.5 gives 90 degrees, or 1.5707963267948966 radians, 0.25 gives the alpha factor
             // 0.25, and 0.75 gives the scale 1 + 0.75 = 1.75.
             g.add_watermark.rotate_watermark = {true, 180, 0};
             g.add_watermark.change_watermark_opacity = {true, 100, 0};
             g.add_watermark.change_watermark_size = {true, 100, 0};
         },
         {0.5, 0.25, 0.75}, {}, {1},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0") + watermark_head
             + QStringLiteral(",scale=iw*1.75:ih*1.75,rotate=1.5707963267948966:c=none:ow=rotw(1.5707963267948966)"
                              ":oh=roth(1.5707963267948966),lut=a=val*0.25")
             + overlay_120_45,
         dashes()},
        {"watermark shrunk to nothing", [](GeneralSettings &g) {
             watermark_at(g, {120, 45});
             // A change of -100 percent gives the factor 1 - 1 = 0, which is still written out as
             // 0.0.
             g.add_watermark.change_watermark_size = {true, -100, -100};
         },
         {0.6}, {}, {1},
         QStringLiteral("[0:v]eq=brightness=0:contrast=1,unsharp=13:13:0") + watermark_head
             + QStringLiteral(",scale=iw*0.0:ih*0.0") + overlay_120_45,
         dashes()},
        {"every draw in order", [](GeneralSettings &g) {
             g.brightness = {true, 10, -10};
             g.contrast = {true, 10, -10};
             // The fourth number from -50 to 50 is not needed here: the third unit, 0.9, gives -50
             // + 100 * 0.9 = 40 percent, and a positive sharpness is multiplied by 5, so 0.4
             // becomes 2.0.
             g.sharpness = {true, 50, -50};
             g.horizontal_flip.current_text = flip_random.toString();
             g.add_grid = {true, 50, 1, QStringLiteral("black")};
             // The eighth unit, 0.5, gives 1 + 49 * 0.5 = 25.5. The seed 77 is drawn straight
             // after it, before the watermark place.
             g.add_noise = {true, 50, 1};
             watermark_at(g, {120, 45});
             g.add_watermark.rotate_watermark = {true, 180, 0};
             g.add_watermark.change_watermark_opacity = {true, 100, 0};
             g.add_watermark.change_watermark_size = {true, 100, 0};
         },
         {0.75, 0.3, 0.9, 0.1, 0.5, 0.25, 0.5, 0.5, 0.5, 0.25, 0.75}, {77}, {1},
         QStringLiteral("[0:v]eq=brightness=0.05:contrast=0.96,unsharp=13:13:2.0,hflip"
                        ",drawgrid=width=100.5:height=50.75:thickness=1:color=black@0.255"
                        ",noise=alls=25.5:allf=t:all_seed=77")
             + watermark_head
             + QStringLiteral(",scale=iw*1.75:ih*1.75,rotate=1.5707963267948966:c=none:ow=rotw(1.5707963267948966)"
                              ":oh=roth(1.5707963267948966),lut=a=val*0.25")
             + overlay_120_45,
         {QStringLiteral("+5.0%"), QStringLiteral("-4.0%"), QStringLiteral("+40.0%"), QStringLiteral("+"),
          QStringLiteral("black"), QStringLiteral("100px"), QStringLiteral("51px"), QStringLiteral("25.5%"),
          QStringLiteral("25.5%")}},
    };
    return cases;
}

} // namespace

class TestGenerateFfmpegFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void graphTexts_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < graph_cases().size(); ++i)
            QTest::newRow(graph_cases()[i].name) << i;
    }

    void graphTexts()
    {
        // QFETCH must name the same type as the column added in the data slot.
        QFETCH(int, index);
        const GraphCase &c = graph_cases()[index];
        ProcessingSettings settings = all_off();
        c.setup(settings.general);
        ScriptedRandom random;
        random.units = c.units;
        random.integers = c.integers;
        random.indices = c.indices;

        const auto result = set_filters(settings, QStringLiteral("photo.jpg"), random);
        // Must come before result is dereferenced; on failure the macro leaves the test.
        QVERIFY(result);
        // The draws are checked before the texts, because a script that is out of step would also
        // spoil the graph and hide the cause.
        QCOMPARE(random.problems, QStringList());
        QVERIFY2(random.used_up(), "a scripted draw was not made");
        QCOMPARE(result->filter_complex, c.graph);
        QCOMPARE(result->chosen_values.keys(), chosen_keys);
        QStringList texts;
        for (const auto &[key, text] : result->chosen_values)
            texts << text;
        QCOMPARE(texts, c.chosen);
    }

    // One source serves every draw, so the seed and the place must come at their own steps.
    void drawsInterleaveInGraphOrder()
    {
        const auto &cases = graph_cases();
        const auto every = std::find_if(cases.begin(), cases.end(),
                                        [](const GraphCase &c) { return qstrcmp(c.name, "every draw in order") == 0; });
        // Stops the test before an end iterator is dereferenced if the row has been renamed.
        QVERIFY(every != cases.end());
        ProcessingSettings settings = all_off();
        every->setup(settings.general);
        ScriptedRandom random;
        random.units = every->units;
        random.integers = every->integers;
        random.indices = every->indices;
        QVERIFY(set_filters(settings, QString(), random));
        // brightness, contrast, sharpness, flip, grid x3, noise, seed, place, rotation, opacity, size
        QCOMPARE(random.log, QStringLiteral("uuuuuuuuicuuu"));
    }

    // With the watermark on and no places supplied, set_filters must return an empty result. The
    // empty problems list shows that it did so without asking for an index.
    void watermarkWithoutPlacesFails()
    {
        ProcessingSettings settings = all_off();
        settings.general.add_watermark.status = true;
        ScriptedRandom random;
        QVERIFY(!set_filters(settings, QString(), random));
        QCOMPARE(random.problems, QStringList());
    }

    void sharpnessMapping_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<bool>("isInteger");
        QTest::addColumn<double>("amount");
        // Zero must come back as the int alternative, so that the graph reads "0" and not "0.0".
        QTest::newRow("zero") << 0.0 << true << 0.0;
        QTest::newRow("positive") << 0.3 << false << 1.5;
        QTest::newRow("top") << 1.0 << false << 5.0;
        // Negative input is scaled by about 2 and positive input by 5. QCOMPARE on doubles allows
        // a tiny relative difference, so the last digits are held by the graph row "sharpness
        // negative keeps its digits".
        QTest::newRow("negative tenth") << -0.1 << false << -0.19999999999999996;
        QTest::newRow("negative three tenths") << -0.3 << false << -0.6000000000000001;
        QTest::newRow("bottom") << -1.0 << false << -2.0;
    }

    void sharpnessMapping()
    {
        QFETCH(double, raw);
        QFETCH(bool, isInteger);
        QFETCH(double, amount);
        const GraphNumber result = get_sharpness_coefficient(raw);
        QCOMPARE(std::holds_alternative<int>(result), isInteger);
        QCOMPARE(std::visit([](auto v) { return double(v); }, result), amount);
    }

    // The process-wide source: draws stay in their ranges and the random flip hits 49 of 99.
    void processSourceDraws()
    {
        ProcessingSettings settings = all_off();
        settings.general.horizontal_flip.current_text = flip_random.toString();
        // The ends are given in ascending order here, and the drawn value must still lie between
        // 10 and 20.
        settings.general.brightness = {true, 10, 20};
        settings.general.add_grid.status = true;
        settings.general.add_noise = {true, 3, 3};
        const int calls = 20000;
        int flips = 0;
        QSet<QString> graphs;
        const QRegularExpression seed_pattern(QStringLiteral("all_seed=(\\d+)\\["));
        for (int i = 0; i < calls; ++i) {
            const auto result = set_filters(settings, QString());
            QVERIFY(result);
            graphs.insert(result->filter_complex);
            const ChosenValues &chosen = result->chosen_values;
            flips += chosen.value(u"random_horizontal_flip") == u"+";
            const double brightness = chosen.value(u"random_brightness").chopped(1).toDouble();
            QVERIFY2(brightness >= 10 && brightness <= 20, qPrintable(chosen.value(u"random_brightness")));
            // Drops "px". Rounding to whole pixels can reach 200, so the upper end is included.
            const int width = chosen.value(u"random_grid_width").chopped(2).toInt();
            QVERIFY(width >= 1 && width <= 200);
            // The pattern expects the seed directly before the closing label, where noise is the
            // last filter. Without a match the result is 0, below the permitted 1.
            const int seed = seed_pattern.match(result->filter_complex).captured(1).toInt();
            QVERIFY(seed >= 1 && seed <= 999999);
        }
        // 49/99 of 20000 is 9899 with a standard deviation near 71.
        QVERIFY2(qAbs(flips - 9899) < 400, qPrintable(QString::number(flips)));
        // Repeats are rare while brightness, grid and seed vary together, so a source that
        // restarted on each call would fail here.
        QVERIFY(graphs.size() > calls * 9 / 10);
    }
};

// Runs without a GUI application. The moc output is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestGenerateFfmpegFilters)
#include "test_generate_ffmpeg_filters.moc"
