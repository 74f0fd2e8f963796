/*
 * Carries the processing settings between the main window's controls, the in-memory record and the
 * stored JSON document. get_current_settings reads the controls into a record and returns it only
 * once the settings file is up to date. apply_settings_to_ui goes the other way, reading the
 * document through Stored views that replace each missing or mistyped member with its default. The
 * views only point into the document, which must stay alive and unchanged while they are in use.
 */
#include "photo_processing/settings_exchange.h"

#include "photo_processing/settings_file_cache.h"

#include "console_line.h"
#include "number_text.h"
#include "ui_managment/ui_setup/classes_modifications/QSuperWidgets.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

EffectRange read_range(const QCheckBox *status, const QLabeledRangeSlider *slider)
{
    // The slider lists its low end first, while EffectRange takes status, max, min, hence index 1
    // before 0. value() gives 0 for an index the list does not have.
    const QList<int> value = slider->value();
    return {status->isChecked(), value.value(1), value.value(0)};
}

void report_wrong_type(const std::string &key)
{
    print_line(QStringLiteral("Setting %1 has the wrong type; its default is used.").arg(QString::fromStdString(key)));
}

// One stored group or value, with the dotted key that names it in messages. A member that is
// missing reads as absent; one of the wrong type is reported once and then reads as absent too,
// so every control falls back to its default.
class Stored
{
public:
    // A null value stands for an absent group; the key is kept all the same for messages further
    // down.
    Stored(const Json *value, std::string key) : _value(value), _key(std::move(key)) {}

    Stored group(const char *name) const
    {
        // An absent or mistyped group still gives a usable Stored whose reads return their
        // fallbacks, so callers can chain group() and a read without checks. A JSON null is not an
        // object and is reported as a wrong type.
        const Json *member = this->member(name);
        if (member && !member->is_object()) {
            report_wrong_type(path(name));
            member = nullptr;
        }
        return {member, path(name)};
    }

    bool flag(const char *name, bool fallback) const
    {
        // Only a real JSON boolean counts; 1 or "true" is reported and the fallback used.
        const Json *value = typed(name, &Json::is_boolean);
        return value ? value->get<bool>() : fallback;
    }

    QString text(const char *name, const QString &fallback) const
    {
        const Json *value = typed(name, &Json::is_string);
        return value ? QString::fromStdString(value->get_ref<const std::string &>()) : fallback;
    }

    // Integers, clamped to int; the controls clamp them further to their own ranges.
    int integer(const char *name, int fallback) const
    {
        // True for signed and unsigned integers alike, but not for a real such as 5.0, which is
        // reported and replaced by the fallback.
        const Json *value = typed(name, &Json::is_number_integer);
        if (!value)
            return fallback;
        // Handled apart because an unsigned value beyond the signed 64-bit range would turn
        // negative if read as signed, and clamp to the wrong end. Here 3000000000 becomes
        // 2147483647.
        if (value->is_number_unsigned())
            return int(std::min<Json::number_unsigned_t>(value->get<Json::number_unsigned_t>(), INT_MAX));
        return int(std::clamp<Json::number_integer_t>(value->get<Json::number_integer_t>(), INT_MIN, INT_MAX));
    }

    // A range bound: any number, which the range control rounds and clamps itself.
    double bound(const char *name, int fallback) const
    {
        const Json *value = typed(name, &Json::is_number);
        return value ? value->get<double>() : double(fallback);
    }

private:
    // The root has an empty key, so its children get no leading dot: first "general", then
    // "general.saving".
    std::string path(const char *name) const { return _key.empty() ? std::string(name) : _key + '.' + name; }

    const Json *member(const char *name) const
    {
        if (!_value)
            return nullptr;
        // Returns a pointer to the element itself. ordered_json keeps its members in a vector, so
        // adding or removing keys would leave such pointers dangling.
        const auto found = _value->find(name);
        return found == _value->end() ? nullptr : &*found;
    }

    // The kind test is passed as a pointer to one of Json's own is_... methods. Absence is silent;
    // only a member that is present with another type is reported.
    const Json *typed(const char *name, bool (Json::*is_kind)() const noexcept) const
    {
        const Json *value = member(name);
        if (value && !(value->*is_kind)()) {
            report_wrong_type(path(name));
            return nullptr;
        }
        return value;
    }

    const Json *_value;
    std::string _key;
};

// Status, max and min fall back separately, so one bad bound does not discard the other. Both ends
// are set in a single call, low end first, matching the order read_range expects.
void apply_range(const Stored &group, QCheckBox *status, QLabeledRangeSlider *slider, const EffectRange &fallback)
{
    status->setChecked(group.flag("status", fallback.status));
    const double max = group.bound("max", fallback.max);
    const double min = group.bound("min", fallback.min);
    slider->setValue(QList<double>{min, max});
}

// Besides null and empty containers, the values false, 0 and "" count as empty.
// apply_settings_to_ui then leaves the form alone, whereas a non-empty document of the wrong kind,
// such as [1], resets the controls to defaults.
bool is_empty(const Json &document)
{
    switch (document.type()) {
    case Json::value_t::null:
        return true;
    case Json::value_t::boolean:
        return !document.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return document.get<double>() == 0.0;
    case Json::value_t::string:
        return document.get_ref<const std::string &>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
        return document.empty();
    // The remaining kinds, such as binary data, count as content.
    default:
        return false;
    }
}

} // namespace

std::optional<ProcessingSettings> get_current_settings(const Ui_MainWindow &ui, const WatermarkPlaces &coordinates,
                                                       QString *error)
{
    ProcessingSettings settings;
    GeneralSettings &general = settings.general;
    general.saving.saving_folder_path = ui.SavingFolderLineEdit->text();
    general.saving.amount = ui.createCopiesPerPhotoSpinBox->value();
    general.saving.save_in_one_folder = ui.saveAllPhotosInOneFolderCheckBox->isChecked();
    general.brightness = read_range(ui.changePhotoBrightnessStatus, ui.changePhotoBrightnessRangeSlider);
    general.contrast = read_range(ui.changePhotoContrastStatus, ui.changePhotoContrastRangeSlider);
    general.sharpness = read_range(ui.changePhotoSharpnessStatus, ui.changePhotoSharpnessRangeSlider);
    // Stored as the displayed text. set_filters compares it with flip_always and flip_random, so
    // the entries of the combo box must match those constants exactly.
    general.horizontal_flip.current_text = ui.photoHflipStatus->currentText();
    // The grid has its own record type with a colour besides the range, so the three values are
    // copied one by one and the colour keeps its default.
    const EffectRange grid = read_range(ui.addGridStatus, ui.addGridRangeSlider);
    general.add_grid.status = grid.status;
    general.add_grid.max = grid.max;
    general.add_grid.min = grid.min;
    general.add_noise = read_range(ui.addNoiseStatus, ui.addNoiseRangeSlider);
    WatermarkSettings &watermark = general.add_watermark;
    watermark.status = ui.addWatermarkStatus->isChecked();
    watermark.watermark_path = ui.watermarkPathLine->text();
    watermark.coordinates = coordinates;
    watermark.rotate_watermark = read_range(ui.rotateWatermarkStatus, ui.rotateWatermarkRangeSlider);
    watermark.change_watermark_opacity = read_range(ui.opacityWatermarkStatus, ui.opacityWatermarkRangeSlider);
    watermark.change_watermark_size = read_range(ui.changeSizeWatermarkStatus, ui.changeSizeWatermarkRangeSlider);

    // The write is skipped when the same settings were the last ones written and the file still
    // carries that write's stamp. A failed write discards the record, so a caller can't go on with
    // settings that were not saved.
    if (!write_settings_file_if_changed(settings, QStringLiteral("settings"), error))
        return std::nullopt;
    return settings;
}

void apply_settings_to_ui(Ui_MainWindow &ui, WatermarkPlaces &coordinates, const std::optional<StoredSettings> &stored)
{
    // The optional is tested before the document is dereferenced; a filled StoredSettings must
    // therefore hold a document.
    if (!stored || is_empty(*stored->document))
        return;
    const Json *document = stored->document.get();

    // The record's own member defaults are the fallbacks of a stored document.
    const GeneralSettings defaults;
    const Stored root(document, std::string());
    if (!document->is_object())
        report_wrong_type("general");
    // For a document that is not an object the group is built as absent without a lookup. The
    // problem is thus reported once, and the reads below give defaults.
    const Stored general = document->is_object() ? root.group("general") : Stored(nullptr, "general");

    const Stored saving = general.group("saving");
    ui.SavingFolderLineEdit->setText(saving.text("saving_folder_path", defaults.saving.saving_folder_path));
    ui.createCopiesPerPhotoSpinBox->setValue(saving.integer("amount", defaults.saving.amount));
    ui.saveAllPhotosInOneFolderCheckBox->setChecked(saving.flag("save_in_one_folder", defaults.saving.save_in_one_folder));

    apply_range(general.group("brightness"), ui.changePhotoBrightnessStatus, ui.changePhotoBrightnessRangeSlider,
                defaults.brightness);
    apply_range(general.group("contrast"), ui.changePhotoContrastStatus, ui.changePhotoContrastRangeSlider,
                defaults.contrast);
    apply_range(general.group("sharpness"), ui.changePhotoSharpnessStatus, ui.changePhotoSharpnessRangeSlider,
                defaults.sharpness);

    // On a combo box that is not editable, a text matching no entry leaves the current selection
    // as it is.
    ui.photoHflipStatus->setCurrentText(
        general.group("horizontal_flip").text("current_text", defaults.horizontal_flip.current_text));

    const GridSettings &grid = defaults.add_grid;
    // The grid defaults are repacked in EffectRange order (status, max, min) to share apply_range;
    // a stored colour is not read here.
    apply_range(general.group("add_grid"), ui.addGridStatus, ui.addGridRangeSlider, {grid.status, grid.max, grid.min});
    apply_range(general.group("add_noise"), ui.addNoiseStatus, ui.addNoiseRangeSlider, defaults.add_noise);

    const WatermarkSettings &watermark_defaults = defaults.add_watermark;
    const Stored watermark = general.group("add_watermark");
    ui.addWatermarkStatus->setChecked(watermark.flag("status", watermark_defaults.status));

    const QString path = watermark.text("watermark_path", watermark_defaults.watermark_path);
    // The places are taken over only together with a watermark picture that exists on disk.
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        ui.watermarkPathLine->setText(path);
        // Places are a list of [x, y] integer pairs, read with the file; the empty text also means none.
        if (!stored->places)
            report_wrong_type("general.add_watermark.coordinates");
        // Replaces the caller's list rather than adding to it; places that could not be read count
        // as none, and the counter label follows the new size.
        coordinates = stored->places.value_or(WatermarkPlaces());
        ui.watermarkPlacesAmountCounterLable->setText(QString::fromStdString(grouped_integer_text(coordinates.size())));
    } else {
        print_line(QStringLiteral("Файл по пути %1 не существует").arg(path));
        ui.watermarkPathLine->setText(QString());
    }

    // The three watermark ranges are restored whether or not the picture was found.
    apply_range(watermark.group("rotate_watermark"), ui.rotateWatermarkStatus, ui.rotateWatermarkRangeSlider,
                watermark_defaults.rotate_watermark);
    apply_range(watermark.group("change_watermark_opacity"), ui.opacityWatermarkStatus, ui.opacityWatermarkRangeSlider,
                watermark_defaults.change_watermark_opacity);
    apply_range(watermark.group("change_watermark_size"), ui.changeSizeWatermarkStatus,
                ui.changeSizeWatermarkRangeSlider, watermark_defaults.change_watermark_size);
}
