#include "photo_processing/settings_template.h"

#include "console_line.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QStringDecoder>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <string_view>

namespace {

// A pretty printer for exactly the layout the settings file uses.
class SettingsWriter
{
public:
    explicit SettingsWriter(qsizetype expected_size) { m_out.reserve(expected_size); }

    QByteArray take() { return std::move(m_out); }

    void open_object() { open('{'); }
    void close_object() { close('}'); }
    void open_array() { open('['); }
    void close_array() { close(']'); }

    // Starts a member of the current object: separator, line break, indentation, key.
    void key(std::string_view name)
    {
        element();
        m_out += '"';
        m_out.append(name.data(), static_cast<qsizetype>(name.size()));
        m_out += "\": ";
    }

    // Starts an element of the current array.
    void element()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
        line_break();
    }

    void value(bool flag) { m_out += flag ? "true" : "false"; }

    void value(int number)
    {
        char digits[16];
        const auto result = std::to_chars(digits, digits + sizeof digits, number);
        m_out.append(digits, result.ptr - digits);
    }

    void value(const QString &text)
    {
        static constexpr char hex[] = "0123456789abcdef";
        m_out += '"';
        const QByteArray bytes = text.toUtf8();
        for (const char c : bytes) {
            switch (c) {
            case '"': m_out += "\\\""; break;
            case '\\': m_out += "\\\\"; break;
            case '\n': m_out += "\\n"; break;
            case '\r': m_out += "\\r"; break;
            case '\t': m_out += "\\t"; break;
            case '\b': m_out += "\\b"; break;
            case '\f': m_out += "\\f"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    m_out += "\\u00";
                    m_out += hex[(c >> 4) & 0xf];
                    m_out += hex[c & 0xf];
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    void empty_array() { m_out += "[]"; }

    // Bytes already laid out for the current indentation.
    void raw(const char *bytes, qsizetype size) { m_out.append(bytes, size); }

    void range_members(const EffectRange &range)
    {
        key("status");
        value(range.status);
        key("max");
        value(range.max);
        key("min");
        value(range.min);
    }

    void range_group(std::string_view name, const EffectRange &range)
    {
        key(name);
        open_object();
        range_members(range);
        close_object();
    }

private:
    void open(char bracket)
    {
        m_out += bracket;
        ++m_depth;
        m_first = true;
    }

    void close(char bracket)
    {
        --m_depth;
        m_first = false;
        line_break();
        m_out += bracket;
    }

    void line_break()
    {
        m_out += "\r\n";
        m_out.append(m_depth * 4, ' ');
    }

    QByteArray m_out;
    int m_depth = 0;
    bool m_first = true;
};

void write_places(SettingsWriter &writer, const WatermarkPlaces &places)
{
    if (places.isEmpty()) {
        writer.empty_array();
        return;
    }
    writer.open_array();
    writer.element();
    // Lists reach tens of thousands of places and are rewritten before every copy, so each
    // place is laid out in one go.
    static constexpr std::string_view open_place = "[\r\n                    ";
    static constexpr std::string_view between = ",\r\n                    ";
    static constexpr std::string_view close_place = "\r\n                ]";
    static constexpr std::string_view next_place = ",\r\n                ";
    constexpr int int_digits = 11; // "-2147483648"
    char buffer[128];
    for (qsizetype i = 0; i < places.size(); ++i) {
        char *out = buffer;
        const auto put = [&out](std::string_view text) { out = std::copy(text.begin(), text.end(), out); };
        if (i > 0)
            put(next_place);
        put(open_place);
        out = std::to_chars(out, out + int_digits, places[i].x()).ptr;
        put(between);
        out = std::to_chars(out, out + int_digits, places[i].y()).ptr;
        put(close_place);
        writer.raw(buffer, out - buffer);
    }
    writer.close_array();
}

// About 90 bytes a place: four indented lines of up to 11 digits each.
constexpr qsizetype bytes_per_place = 100;
constexpr qsizetype bytes_without_places = 2048;

} // namespace

QByteArray settings_file_bytes(const ProcessingSettings &settings)
{
    const GeneralSettings &general = settings.general;
    SettingsWriter writer(bytes_without_places + bytes_per_place * general.add_watermark.coordinates.size());

    writer.open_object();
    writer.key("general");
    writer.open_object();

    writer.key("saving");
    writer.open_object();
    writer.key("saving_folder_path");
    writer.value(general.saving.saving_folder_path);
    writer.key("amount");
    writer.value(general.saving.amount);
    writer.key("save_in_one_folder");
    writer.value(general.saving.save_in_one_folder);
    writer.close_object();

    writer.range_group("brightness", general.brightness);
    writer.range_group("contrast", general.contrast);
    writer.range_group("sharpness", general.sharpness);

    writer.key("horizontal_flip");
    writer.open_object();
    writer.key("current_text");
    writer.value(general.horizontal_flip.current_text);
    writer.close_object();

    writer.key("add_grid");
    writer.open_object();
    writer.range_members({general.add_grid.status, general.add_grid.max, general.add_grid.min});
    writer.key("color");
    writer.value(general.add_grid.color);
    writer.close_object();

    writer.range_group("add_noise", general.add_noise);

    const WatermarkSettings &watermark = general.add_watermark;
    writer.key("add_watermark");
    writer.open_object();
    writer.key("status");
    writer.value(watermark.status);
    writer.key("watermark_path");
    writer.value(watermark.watermark_path);
    writer.key("coordinates");
    write_places(writer, watermark.coordinates);
    writer.range_group("rotate_watermark", watermark.rotate_watermark);
    writer.range_group("change_watermark_opacity", watermark.change_watermark_opacity);
    writer.range_group("change_watermark_size", watermark.change_watermark_size);
    writer.close_object();

    writer.close_object();
    writer.close_object();
    return writer.take();
}

bool write_settings_file(const ProcessingSettings &settings, const QString &filename, QString *error)
{
    // The file is rewritten before every copy; writing beside it and renaming keeps a crash or
    // a full disk from leaving a torn file that would reset every setting at the next start.
    QSaveFile file(filename);
    // A folder that lets us rewrite the file but not create one beside it gets the file
    // rewritten in place: better than never saving.
    file.setDirectWriteFallback(true);
    const QByteArray bytes = settings_file_bytes(settings);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

std::optional<nlohmann::ordered_json> load_settings_from_file(const QString &filename)
{
    const QFileInfo info(filename);
    if (!info.exists()) {
        print_line(QStringLiteral("File %1 was not found. Default settings will be used.").arg(filename));
        return std::nullopt;
    }
    if (info.isDir()) {
        print_line(QStringLiteral("Error reading %1: it is a folder.").arg(filename));
        return std::nullopt;
    }
    // A FIFO would block the start until someone writes to it; a device may never end.
    if (!info.isFile()) {
        print_line(QStringLiteral("Error reading %1: it is not a regular file.").arg(filename));
        return std::nullopt;
    }

    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly)) {
        print_line(QStringLiteral("Error reading %1: %2").arg(filename, file.errorString()));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        print_line(QStringLiteral("Error reading %1: %2").arg(filename, file.errorString()));
        return std::nullopt;
    }
    file.close();

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding is the check; the parser reads the bytes themselves.
    static_cast<void>(QString(utf8(bytes)));
    if (utf8.hasError()) {
        print_line(QStringLiteral("Error reading %1: the file is not UTF-8 text.").arg(filename));
        return std::nullopt;
    }

    // The parser would skip a byte-order mark silently, and it takes a NUL byte for the end of
    // the input; neither belongs in the file.
    const bool foreign_bytes = bytes.startsWith("\xEF\xBB\xBF") || bytes.contains('\0');
    auto document = nlohmann::ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (foreign_bytes || document.is_discarded()) {
        print_line(QStringLiteral("Error readuing %1. Check the file format.").arg(filename));
        return std::nullopt;
    }
    return document;
}
