/*
 * Checks the exchange between the settings document and the form in both directions:
 * apply_settings_to_ui sets the controls and the list of places from JSON, and
 * get_current_settings reads them back and writes the file `settings`. Several tests send a
 * document through the form and compare the written bytes with those of an expected record, so
 * that one comparison covers all keys. Printed lines are compared as well, since they tell a
 * rejected value from a missing one. The list of places lives outside the form and is handed to
 * both functions. Each run gets a fresh temporary directory with a real watermark image, because a
 * path without a file is treated differently.
 */
#include "photo_processing/settings_exchange.h"

#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <nlohmann/json.hpp>

using namespace test_support;
using Json = nlohmann::ordered_json;

namespace {

// The form on a bare window, as the main window builds it.
struct Form
{
    // The widgets become children of window and ui only points to them, so ui is usable just as
    // long as its Form lives.
    Form() { ui.setupUi(&window); }
    QMainWindow window;
    Ui_MainWindow ui;
};

// The two spaces in a row are the gap where the path would stand: this is the message for a
// watermark path left empty.
const QString NO_FILE_LINE = QStringLiteral("Файл по пути  не существует");

// A record with no value at its default, so that every key shows whether it came through.
ProcessingSettings everyKeyChanged(const QString &watermarkPath)
{
    ProcessingSettings s;
    GeneralSettings &g = s.general;
    // Backslashes, quotes and non-Latin letters have to survive JSON escaping and come back
    // unchanged.
    g.saving = {QStringLiteral("C:\\Фото \"итог\""), 12, true};
    // These groups are written status, max, min, while the range sliders give the lower bound
    // first: {false, 33, -44} appears on the slider as {-44, 33}.
    g.brightness = {false, 33, -44};
    g.contrast = {false, 5, -6};
    g.sharpness = {false, 50, -50};
    g.horizontal_flip.current_text = QStringLiteral("Всегда");
    g.add_grid.status = true;
    g.add_grid.max = 40;
    g.add_grid.min = 2;
    g.add_noise = {true, 30, 3};
    g.add_watermark.status = true;
    // The path has to name an existing image, or applying the record drops the places along with
    // it.
    g.add_watermark.watermark_path = watermarkPath;
    g.add_watermark.coordinates = {QPoint(1, 2), QPoint(300, 400)};
    g.add_watermark.rotate_watermark = {true, 170, -90};
    g.add_watermark.change_watermark_opacity = {true, 99, 2};
    g.add_watermark.change_watermark_size = {true, 60, -70};
    return s;
}

// Throws on malformed text, which fails the test that passed it. The ordered Json type keeps the
// keys in the order of the file.
Json parse(const QByteArray &bytes)
{
    return Json::parse(bytes.constBegin(), bytes.constEnd());
}

} // namespace

class TestSettingsExchange : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that init and cleanup can replace the directory between runs of one test
    // object.
    std::unique_ptr<TempWorkDir> m_dir;
    QString m_watermark;

    // Applies `document` and returns the lines printed.
    QStringList apply(Form &form, WatermarkPlaces &places, const std::optional<Json> &document)
    {
        // Capturing has to start before the call, as the printed lines are the only report of a
        // fallback that the tests look at.
        OutputCapture out;
        apply_settings_to_ui(form.ui, places, document);
        return out.lines();
    }

    // Makes get_current_settings write the file and reads it back from the temporary directory,
    // which therefore has to be the working directory. A failed write gives an empty array, so a
    // file left by an earlier call can't pass for a new one.
    QByteArray currentFile(Form &form, const WatermarkPlaces &places)
    {
        if (!get_current_settings(form.ui, places))
            return {};
        return m_dir->readFile(QStringLiteral("settings"));
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so no row sees the settings file of
    // another.
    void init()
    {
        m_dir = std::make_unique<TempWorkDir>();
        m_watermark = writeTestImage(m_dir->filePath(QStringLiteral("mark.png")), 4, 4);
    }

    // Runs after failed tests too, and lets go of the old directory before init makes the next.
    void cleanup() { m_dir.reset(); }

    void everyKeyRoundTripsToTheSameBytes()
    {
        const ProcessingSettings stored = everyKeyChanged(m_watermark);
        const QByteArray bytes = settings_file_bytes(stored);
        Form form;
        WatermarkPlaces places;
        // An empty list of lines means that no key fell back and the watermark file was found.
        QCOMPARE(apply(form, places, parse(bytes)), QStringList());
        QCOMPARE(form.ui.SavingFolderLineEdit->text(), stored.general.saving.saving_folder_path);
        QCOMPARE(form.ui.createCopiesPerPhotoSpinBox->value(), 12);
        QCOMPARE(form.ui.changePhotoBrightnessRangeSlider->value(), QList<int>({-44, 33}));
        QCOMPARE(form.ui.photoHflipStatus->currentText(), QStringLiteral("Всегда"));
        QCOMPARE(form.ui.rotateWatermarkRangeSlider->value(), QList<int>({-90, 170}));
        QCOMPARE(form.ui.watermarkPathLine->text(), m_watermark);
        QCOMPARE(places, stored.general.add_watermark.coordinates);
        QCOMPARE(form.ui.watermarkPlacesAmountCounterLable->text(), QStringLiteral("2"));
        // The enable links follow the boxes set through their setters.
        QVERIFY(form.ui.pickWatermarkFileButton->isEnabled());
        // The stored brightness status is false, so its slider has to be disabled.
        QVERIFY(!form.ui.changePhotoBrightnessRangeSlider->isEnabled());

        QCOMPARE(currentFile(form, places), bytes);
        // Building again with unchanged controls gives the same file.
        QCOMPARE(currentFile(form, places), bytes);
        // Reading changes no control.
        QCOMPARE(form.ui.createCopiesPerPhotoSpinBox->value(), 12);
    }

    void missingKeysTakeTheirDefaults_data()
    {
        QTest::addColumn<QByteArray>("document");
        // A document that holds something but lacks `general` still resets the form, unlike an
        // empty one, which leaves it alone.
        QTest::newRow("no general") << QByteArray(R"({"other": 1})");
        QTest::newRow("empty groups") << QByteArray(R"({"general": {"saving": {}, "brightness": {}, "add_watermark": {"rotate_watermark": {}}}})");
        // Unknown keys are passed over without a line of their own.
        QTest::newRow("unknown members") << QByteArray(R"({"general": {"extra": true, "add_grid": {"color": "red"}}})");
    }

    void missingKeysTakeTheirDefaults()
    {
        QFETCH(QByteArray, document);
        Form form;
        // Away from the defaults first, so every default has to be applied.
        WatermarkPlaces places;
        apply(form, places, parse(settings_file_bytes(everyKeyChanged(m_watermark))));
        // The coordinates in the written file come from this list, and the default record compared
        // below has none.
        places.clear();
        // A missing key is not reported. The one line comes from the default watermark path, which
        // names no file.
        QCOMPARE(apply(form, places, parse(document)), QStringList{NO_FILE_LINE});
        // The stored default of 15 differs from the 20 the form starts with, so this shows that
        // the default was really applied.
        QCOMPARE(form.ui.rotateWatermarkRangeSlider->value(), QList<int>({-15, 15}));
        QCOMPARE(form.ui.opacityWatermarkRangeSlider->value(), QList<int>({15, 35}));
        QCOMPARE(form.ui.photoHflipStatus->currentText(), QStringLiteral("Нет"));
        QCOMPARE(currentFile(form, places), settings_file_bytes(ProcessingSettings{}));
    }

    void emptyDocumentsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("document");
        // Null, zero, false and empty text or containers all count as no settings, whatever their
        // JSON type.
        for (const char *empty : {"null", "{}", "[]", "\"\"", "0", "false", "0.0"})
            QTest::newRow(empty) << QByteArray(empty);
        QTest::newRow("no document") << QByteArray();
    }

    void emptyDocumentsChangeNothing()
    {
        QFETCH(QByteArray, document);
        Form form;
        WatermarkPlaces places;
        // Empty bytes are no JSON and parsing them would throw, so that row is turned into a
        // missing document instead.
        const std::optional<Json> parsed = document.isEmpty() ? std::nullopt : std::optional<Json>(parse(document));
        QCOMPARE(apply(form, places, parsed), QStringList());
        // The form's own pair, not the stored default.
        QCOMPARE(form.ui.rotateWatermarkRangeSlider->value(), QList<int>({-20, 20}));
        QCOMPARE(form.ui.watermarkPlacesAmountCounterLable->text(), QStringLiteral("0"));
    }

    void wrongTypesFallBackKeyByKey_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("watermarkStays");
        // `key` is the full dotted name expected in the message. `stays` marks rows whose
        // watermark path is valid, so that only the places fall back.
        const auto row = [](const char *name, const char *document, const char *key, bool stays = false) {
            QTest::newRow(name) << QByteArray(document) << QString::fromLatin1(key) << stays;
        };
        // A document that isn't empty but is no object either is reported under `general`, the
        // outermost key.
        row("top level array", R"([1, 2])", "general");
        row("top level text", R"("settings")", "general");
        row("top level number", R"(7)", "general");
        row("general not an object", R"({"general": [1]})", "general");
        row("group not an object", R"({"general": {"brightness": "on"}})", "general.brightness");
        row("sub-group not an object", R"({"general": {"add_watermark": {"rotate_watermark": 5}}})",
            "general.add_watermark.rotate_watermark");
        row("text for a number", R"({"general": {"saving": {"amount": "5"}}})", "general.saving.amount");
        // The amount takes whole numbers only, while slider bounds also accept reals, as
        // controlsClampAndKeepTheOrder shows.
        row("real for the amount", R"({"general": {"saving": {"amount": 5.5}}})", "general.saving.amount");
        row("text for a bound", R"({"general": {"contrast": {"max": "9"}}})", "general.contrast.max");
        row("number for a flag", R"({"general": {"contrast": {"status": 0}}})", "general.contrast.status");
        row("number for a text", R"({"general": {"horizontal_flip": {"current_text": 1}}})",
            "general.horizontal_flip.current_text");
        row("number for the path", R"({"general": {"add_watermark": {"watermark_path": 3}}})",
            "general.add_watermark.watermark_path");
        // "@" stands for the watermark path: Qt Test calls this slot before init, so the image of
        // the run doesn't exist yet.
        row("places an object", R"({"general": {"add_watermark": {"watermark_path": "@", "coordinates": {"x": 1}}}})",
            "general.add_watermark.coordinates", true);
        row("place of three", R"({"general": {"add_watermark": {"watermark_path": "@", "coordinates": [[1, 2, 3]]}}})",
            "general.add_watermark.coordinates", true);
        // One bad place discards the whole list, including the valid [1, 2] before it.
        row("place of reals", R"({"general": {"add_watermark": {"watermark_path": "@", "coordinates": [[1, 2], [1.5, 2]]}}})",
            "general.add_watermark.coordinates", true);
        // 4294967296 is 2^32, too large for int; it has to be rejected, not cut down to its low 32
        // bits, which are 0.
        row("place too large", R"({"general": {"add_watermark": {"watermark_path": "@", "coordinates": [[4294967296, 2]]}}})",
            "general.add_watermark.coordinates", true);
        row("places a text", R"({"general": {"add_watermark": {"watermark_path": "@", "coordinates": "1,2"}}})",
            "general.add_watermark.coordinates", true);
    }

    void wrongTypesFallBackKeyByKey()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, key);
        QFETCH(bool, watermarkStays);
        // The path goes into the JSON text unescaped, so it must contain no quote or backslash.
        document.replace("\"@\"", "\"" + m_watermark.toUtf8() + "\"");
        Form form;
        // Starting with a place in the list shows whether the fallback really empties it.
        WatermarkPlaces places{QPoint(9, 9)};
        const QStringList lines = apply(form, places, parse(document));
        // Exactly one line may name a wrong type, so neither the parent group nor the neighbouring
        // keys are reported.
        QCOMPARE(lines.filter(QStringLiteral("wrong type")),
                 QStringList{QStringLiteral("Setting %1 has the wrong type; its default is used.").arg(key)});

        ProcessingSettings expected;
        if (watermarkStays) {
            expected.general.add_watermark.watermark_path = m_watermark;
            QVERIFY(places.isEmpty());
            QCOMPARE(form.ui.watermarkPlacesAmountCounterLable->text(), QStringLiteral("0"));
        } else {
            // Here the watermark path is at its default too, which adds the message about the
            // file.
            QVERIFY(lines.contains(NO_FILE_LINE));
            places.clear();
        }
        QCOMPARE(currentFile(form, places), settings_file_bytes(expected));
    }

    void placesOfAMissingWatermarkAreDropped()
    {
        Form form;
        WatermarkPlaces places;
        const QByteArray document =
            R"({"general": {"add_watermark": {"watermark_path": "gone.png", "coordinates": [[1, 2]]}}})";
        // Text put in beforehand shows that the missing file clears the line and doesn't merely
        // leave it empty.
        form.ui.watermarkPathLine->setText(QStringLiteral("before"));
        QCOMPARE(apply(form, places, parse(document)), QStringList{QStringLiteral("Файл по пути gone.png не существует")});
        QCOMPARE(form.ui.watermarkPathLine->text(), QString());
        QVERIFY(places.isEmpty());
        QCOMPARE(form.ui.watermarkPlacesAmountCounterLable->text(), QStringLiteral("0"));
        QVERIFY(currentFile(form, places).contains("\"coordinates\": [],"));
    }

    void emptyTextMeansNoPlaces()
    {
        Form form;
        WatermarkPlaces places{QPoint(5, 5)};
        const QByteArray document = R"({"general": {"add_watermark": {"watermark_path": "@", "coordinates": ""}}})";
        // Empty text is accepted as an empty list and prints nothing, whereas the text "1,2"
        // counts as a wrong type.
        QCOMPARE(apply(form, places, parse(QByteArray(document).replace("@", m_watermark.toUtf8()))), QStringList());
        QVERIFY(places.isEmpty());
        QCOMPARE(form.ui.watermarkPlacesAmountCounterLable->text(), QStringLiteral("0"));
    }

    void controlsClampAndKeepTheOrder()
    {
        Form form;
        WatermarkPlaces places;
        const QByteArray document = R"({"general": {"saving": {"amount": 5000},
            "brightness": {"min": -80, "max": 70}, "contrast": {"min": 20, "max": -20},
            "sharpness": {"min": -3.5, "max": 2.5}, "horizontal_flip": {"current_text": "Иногда"}}})";
        apply(form, places, parse(document));
        // Right type but out of range: the control limits the value, so 5000 becomes 1000 and -80
        // to 70 becomes -50 to 50, with no fallback to the default.
        QCOMPARE(form.ui.createCopiesPerPhotoSpinBox->value(), 1000);
        QCOMPARE(form.ui.changePhotoBrightnessRangeSlider->value(), QList<int>({-50, 50}));
        // A minimum above the maximum is kept as it stands; the slider doesn't swap the two.
        QCOMPARE(form.ui.changePhotoContrastRangeSlider->value(), QList<int>({20, -20}));
        // Halves go neither away from zero, which would turn 2.5 into 3, nor toward it, which
        // would turn -3.5 into -3.
        QCOMPARE(form.ui.changePhotoSharpnessRangeSlider->value(), QList<int>({-4, 2}));
        // A text that is not among the choices ends as the default choice.
        QCOMPARE(form.ui.photoHflipStatus->currentText(), QStringLiteral("Нет"));
        const Json written = parse(currentFile(form, places));
        QCOMPARE(written["general"]["contrast"]["min"].get<int>(), 20);
        QCOMPARE(written["general"]["contrast"]["max"].get<int>(), -20);
    }

    void failedWriteIsReported()
    {
        Form form;
        // A folder under the file's name makes the write fail.
        QVERIFY(QDir().mkdir(QStringLiteral("settings")));
        QString error;
        QVERIFY(!get_current_settings(form.ui, {}, &error));
        QVERIFY(!error.isEmpty());
        // The error argument may be left out, and the failure then shows in the result alone.
        QVERIFY(!get_current_settings(form.ui, {}));
    }
};

// The form consists of widgets, which need a QApplication; the guiless main of the other tests
// would not do.
QTEST_MAIN(TestSettingsExchange)
#include "test_settings_exchange.moc"
