#include "photo_processing/settings_template.h"

#include "console_line.h"
#include "system_cause.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#ifdef Q_OS_WIN
#include <QtCore/qt_windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using Json = nlohmann::ordered_json;

// Large enough that the system calls cost nothing beside the bytes, small enough to stay in cache.
constexpr qsizetype write_chunk_size = qsizetype(1) << 20;

// Takes the laid-out bytes a chunk at a time, with where the chunk lies in the file; false stops
// the laying out.
using ChunkSink = std::function<bool(qint64 at, QByteArrayView chunk)>;

// A pretty printer for exactly the layout the settings file uses. With a sink, the bytes go to it
// in chunks of at most write_chunk_size, so that the whole file is never held; without one they
// gather whole for take().
class SettingsWriter
{
public:
    // Gathers the whole file for take().
    explicit SettingsWriter(qsizetype expected_size) { m_out.reserve(expected_size); }
    // Hands the bytes to `sink` as they are laid out.
    explicit SettingsWriter(const ChunkSink &sink) : m_sink(&sink) { m_out.reserve(write_chunk_size); }

    QByteArray take() { return std::move(m_out); }

    // Hands over what has gathered; false when the sink refused a chunk.
    bool finish()
    {
        flush();
        return !m_stopped;
    }

    // True once the sink has refused a chunk: what follows would be dropped.
    bool stopped() const { return m_stopped; }

    // How many bytes have been laid out so far.
    qint64 laid_out() const { return m_handed + m_out.size(); }

    // Counts `size` bytes as laid out without laying them out: the sink never sees them.
    void skip(qint64 size)
    {
        flush();
        m_handed += size;
    }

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

    // Room for `size` bytes laid out for the current indentation, written in place and then
    // handed over with done().
    char *room(qsizetype size)
    {
        if (m_sink && m_out.size() + size > write_chunk_size)
            flush();
        const qsizetype start = m_out.size();
        m_out.resize(start + size);
        return m_out.data() + start;
    }

    void done(const char *end) { m_out.resize(end - m_out.constData()); }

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

    void flush()
    {
        if (!m_sink)
            return;
        // After a refusal the rest is produced and dropped: the sink has its answer already.
        for (qsizetype at = 0; !m_stopped && at < m_out.size(); at += write_chunk_size)
            m_stopped = !(*m_sink)(m_handed + at, QByteArrayView(m_out).sliced(at, std::min(write_chunk_size, m_out.size() - at)));
        m_handed += m_out.size();
        m_out.resize(0); // keeps the buffer for the next chunk
    }

    const ChunkSink *m_sink = nullptr;
    QByteArray m_out;
    qint64 m_handed = 0;
    bool m_stopped = false;
    int m_depth = 0;
    bool m_first = true;
};

// Pixel positions are small non-negative numbers, written here faster than to_chars writes them.
char *put_place_number(char *out, int number)
{
    constexpr int int_digits = 11; // "-2147483648"
    if (number < 0 || number >= 10000)
        return std::to_chars(out, out + int_digits, number).ptr;
    if (number >= 1000)
        *out++ = char('0' + number / 1000);
    if (number >= 100)
        *out++ = char('0' + number / 100 % 10);
    if (number >= 10)
        *out++ = char('0' + number / 10 % 10);
    *out++ = char('0' + number % 10);
    return out;
}

// How many characters put_place_number writes for `number`.
qsizetype place_number_size(int number)
{
    if (number >= 0 && number < 10000)
        return number >= 1000 ? 4 : number >= 100 ? 3 : number >= 10 ? 2 : 1;
    char digits[16];
    return std::to_chars(digits, digits + sizeof digits, number).ptr - digits;
}

// With `skip`, the places are only counted: the file holds them already.
void write_places(SettingsWriter &writer, const WatermarkPlaces &places, bool skip)
{
    if (places.isEmpty()) {
        writer.empty_array();
        return;
    }
    writer.open_array();
    writer.element();
    // Lists reach millions of places, so they are laid out straight into the writer's buffer,
    // a batch of places at a time.
    static constexpr std::string_view open_place = "[\r\n                    ";
    static constexpr std::string_view between = ",\r\n                    ";
    static constexpr std::string_view close_place = "\r\n                ]";
    static constexpr std::string_view next_place = ",\r\n                ";
    if (skip) {
        qint64 size = (places.size() - 1) * qint64(next_place.size())
                      + places.size() * qint64(open_place.size() + between.size() + close_place.size());
        for (const QPoint &place : places)
            size += place_number_size(place.x()) + place_number_size(place.y());
        writer.skip(size);
        writer.close_array();
        return;
    }
    constexpr int int_digits = 11; // "-2147483648"
    constexpr qsizetype max_place_size = next_place.size() + open_place.size() + between.size() + close_place.size() + 2 * int_digits;
    constexpr qsizetype batch = 2048;
    const auto put = [](char *out, std::string_view text) { return std::copy(text.begin(), text.end(), out); };
    for (qsizetype first = 0; first < places.size() && !writer.stopped(); first += batch) {
        const qsizetype last = std::min(places.size(), first + batch);
        char *out = writer.room((last - first) * max_place_size);
        for (qsizetype i = first; i < last; ++i) {
            if (i > 0)
                out = put(out, next_place);
            out = put(out, open_place);
            out = put_place_number(out, places[i].x());
            out = put(out, between);
            out = put_place_number(out, places[i].y());
            out = put(out, close_place);
        }
        writer.done(out);
    }
    writer.close_array();
}

// About 90 bytes a place: four indented lines of up to 11 digits each.
constexpr qsizetype bytes_per_place = 100;
constexpr qsizetype bytes_without_places = 2048;

// What write_settings does with the places list, when asked.
struct PlacesLayout
{
    // Counted, not laid out.
    bool skip = false;
    // Receives the size of the record's start through the list as soon as that is laid out,
    // before any later byte is handed over.
    qint64 end = -1;
};

void write_settings(SettingsWriter &writer, const ProcessingSettings &settings, PlacesLayout *places = nullptr)
{
    const GeneralSettings &general = settings.general;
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
    write_places(writer, watermark.coordinates, places && places->skip);
    if (places)
        places->end = writer.laid_out();
    writer.range_group("rotate_watermark", watermark.rotate_watermark);
    writer.range_group("change_watermark_opacity", watermark.change_watermark_opacity);
    writer.range_group("change_watermark_size", watermark.change_watermark_size);
    writer.close_object();

    writer.close_object();
    writer.close_object();
}

bool is_json_space(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Reads a list of [x, y] integer pairs as the writer lays it out, or in any other spacing. It
// accepts only what is such a list in JSON and stops right after its closing bracket; anything
// else (a real, a number beyond int, a leading zero) makes it give up, and the general parser
// then has its say.
class PlacesReader
{
public:
    PlacesReader(const char *begin, const char *end) : m_p(begin), m_end(end) {}

    const char *position() const { return m_p; }

    std::optional<WatermarkPlaces> read_list()
    {
        WatermarkPlaces places;
        // In the writer's layout a place takes more than 84 bytes: one allocation for its lists.
        places.reserve((m_end - m_p) / 84);
        if (!take('['))
            return std::nullopt;
        if (!take(']')) {
            do {
                int x = 0;
                int y = 0;
                if (!take('[') || !integer(x) || !take(',') || !integer(y) || !take(']'))
                    return std::nullopt;
                places.append(QPoint(x, y));
            } while (take(','));
            if (!take(']'))
                return std::nullopt;
        }
        // The window keeps the list for the whole session.
        if (places.capacity() > places.size() + places.size() / 4)
            places.squeeze();
        return places;
    }

private:
    void skip_space()
    {
        // The writer's indentation comes in runs of 16 and 20 blanks.
        static constexpr std::uint64_t eight_blanks = 0x2020202020202020;
        for (;;) {
            std::uint64_t next = 0;
            if (m_end - m_p >= 8 && (std::memcpy(&next, m_p, 8), next == eight_blanks))
                m_p += 8;
            else if (m_p != m_end && is_json_space(*m_p))
                ++m_p;
            else
                return;
        }
    }

    // Skips white space, then takes `c` when it comes next.
    bool take(char c)
    {
        skip_space();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool integer(int &value)
    {
        skip_space();
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative)
            ++m_p;
        const char *digits = m_p;
        std::int64_t magnitude = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9' && m_p - digits < 11) {
            magnitude = magnitude * 10 + (*m_p - '0');
            ++m_p;
        }
        const qsizetype count = m_p - digits;
        // JSON allows no leading zero; eleven digits are beyond int.
        if (count == 0 || count > 10 || (count > 1 && *digits == '0'))
            return false;
        const std::int64_t number = negative ? -magnitude : magnitude;
        if (number < INT_MIN || number > INT_MAX)
            return false;
        value = int(number);
        return true;
    }

    const char *m_p;
    const char *m_end;
};

struct PlacesSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
    WatermarkPlaces places;
};

// Finds the value of general.add_watermark.coordinates without parsing the rest of the file and
// reads it when it is a plain list of places. Gives up (nothing) when that member is missing,
// holds anything else, or when a key on its way occurs twice or is written with escapes: the
// general parser then reads the whole file. The rest of the bytes is not checked here; the parser
// checks it with the list taken out.
std::optional<PlacesSpan> find_places(const QByteArray &bytes)
{
    // Inside the root object (level 1) the key "general" leads to level 2, and so on.
    static constexpr std::string_view path[] = {{}, "general", "add_watermark", "coordinates"};
    constexpr int places_level = 4;
    struct Frame
    {
        bool object;
        int level; // 0: off the path
        bool expect_key;
    };
    std::vector<Frame> stack;
    bool seen[places_level] = {};
    int value_level = 1; // the level of the next value, when it is an object on the path
    std::optional<PlacesSpan> found;

    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    const char *p = begin;
    while (p != end) {
        const char c = *p;
        if (is_json_space(c) || c == ':') {
            ++p;
            continue;
        }
        if (value_level == places_level && c != '"') {
            PlacesReader reader(p, end);
            std::optional<WatermarkPlaces> places = reader.read_list();
            if (!places)
                return std::nullopt;
            found = PlacesSpan{p - begin, reader.position() - begin, std::move(*places)};
            p = reader.position();
            value_level = 0;
            continue;
        }
        switch (c) {
        case '{':
            stack.push_back({true, value_level < places_level ? value_level : 0, true});
            ++p;
            break;
        case '[':
            stack.push_back({false, 0, false});
            ++p;
            break;
        case '}':
        case ']':
            if (stack.empty())
                return std::nullopt;
            stack.pop_back();
            ++p;
            break;
        case ',':
            if (!stack.empty() && stack.back().object)
                stack.back().expect_key = true;
            ++p;
            break;
        case '"': {
            const char *text = ++p;
            while (p != end && *p != '"') {
                if (*p == '\\' && ++p == end) // an escape: its next byte is never the closing quote
                    break;
                ++p;
            }
            if (p == end)
                return std::nullopt;
            const std::string_view content(text, std::size_t(p - text));
            ++p;
            const bool key = !stack.empty() && stack.back().object && stack.back().expect_key;
            if (!key) {
                if (value_level == places_level)
                    return std::nullopt; // the places as a text: left to the general reading
                break;
            }
            stack.back().expect_key = false;
            const int level = stack.back().level;
            if (level == 0)
                break;
            if (content.find('\\') != std::string_view::npos)
                return std::nullopt;
            value_level = 0;
            if (content == path[level]) {
                if (seen[level])
                    return std::nullopt;
                seen[level] = true;
                value_level = level + 1;
            }
            continue; // the colon and then the value
        }
        default:
            // A number, true, false or null.
            while (p != end && !is_json_space(*p) && std::string_view(",:[]{}\"").find(*p) == std::string_view::npos)
                ++p;
            break;
        }
        value_level = 0;
    }
    return found;
}

std::optional<WatermarkPlaces> places_of(const Json &value)
{
    if (value.is_string() && value.get_ref<const std::string &>().empty())
        return WatermarkPlaces();
    if (!value.is_array())
        return std::nullopt;
    const auto fits_int = [](const Json &number) {
        if (number.is_number_unsigned())
            return number.get<Json::number_unsigned_t>() <= INT_MAX;
        if (number.is_number_integer()) {
            const auto integer = number.get<Json::number_integer_t>();
            return integer >= INT_MIN && integer <= INT_MAX;
        }
        return false;
    };
    WatermarkPlaces places;
    places.reserve(qsizetype(value.size()));
    for (const Json &place : value) {
        if (!place.is_array() || place.size() != 2 || !fits_int(place[0]) || !fits_int(place[1]))
            return std::nullopt;
        places.append(QPoint(place[0].get<int>(), place[1].get<int>()));
    }
    return places;
}

Json *object_member(Json *object, const char *name)
{
    if (!object || !object->is_object())
        return nullptr;
    const auto found = object->find(name);
    return found != object->end() && found->is_object() ? &*found : nullptr;
}

void clear_system_error()
{
#ifdef Q_OS_WIN
    ::SetLastError(ERROR_SUCCESS);
#else
    errno = 0;
#endif
}

// The code that the file call which just failed left.
int last_system_error()
{
#ifdef Q_OS_WIN
    return int(::GetLastError());
#else
    return errno;
#endif
}

enum class OldFile { opened, missing, not_a_file };

// Opens the file a save replaces, to compare the record with it and to take the part they share
// from it.
OldFile open_old_file(QFile &file, const QString &filename)
{
#ifdef Q_OS_WIN
    file.setFileName(filename);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? OldFile::opened : OldFile::missing;
#else
    // Opened without waiting and judged by the open handle: a FIFO or a device put in place since
    // the look by name is neither waited for nor read.
    const int fd = ::open(QFile::encodeName(filename).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OldFile::missing;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return OldFile::not_a_file;
    }
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return OldFile::missing;
    }
    return OldFile::opened;
#endif
}

// The cause of a failed write on `file`, read before anything else can change it.
struct Failure
{
    int code = 0;
    QString system_text;

    void after_write(const QFileDevice &file)
    {
        code = last_system_error();
        // A write that stopped part-way leaves the device without an error of its own.
        system_text = file.error() == QFileDevice::NoError && code != 0 ? qt_error_string(code) : file.errorString();
    }

    void after_call(const QFileDevice &file)
    {
        code = last_system_error();
        system_text = file.errorString();
    }
};

enum class Copy { whole, short_of_it, failed };

// Copies the first `bytes` of `from` into the new file `to`, which is left positioned after them.
// Comes up short where `from` no longer holds them (the in-place save has emptied it); a failed
// write fills `failure`. `buffer` is room for the plain copy.
Copy copy_start(QFile &from, QSaveFile &to, qint64 bytes, QByteArray &buffer, Failure &failure)
{
    qint64 copied = 0;
#ifdef Q_OS_LINUX
    // Within the kernel, without the bytes passing through here; anything unusual is left to the
    // plain copy, which tells a failed read from a failed write.
    const int in = from.handle();
    const int out = to.handle();
    if (in >= 0 && out >= 0) {
        loff_t in_at = 0;
        loff_t out_at = 0;
        while (copied < bytes) {
            const ssize_t step = ::copy_file_range(in, &in_at, out, &out_at, std::size_t(bytes - copied), 0);
            if (step < 0 && errno == EINTR)
                continue;
            if (step <= 0)
                break;
            copied += step;
        }
        if (!to.seek(copied)) {
            failure.after_call(to);
            return Copy::failed;
        }
    }
#endif
    while (copied < bytes) {
        const qint64 size = std::min<qint64>(buffer.size(), bytes - copied);
        if (!from.seek(copied) || from.read(buffer.data(), size) != size)
            return Copy::short_of_it;
        clear_system_error();
        if (to.write(buffer.constData(), size) != size) {
            failure.after_write(to);
            return Copy::failed;
        }
        copied += size;
    }
    return Copy::whole;
}

QString not_a_file_reason(const QString &filename)
{
    return QStringLiteral("«%1» — не обычный файл").arg(filename);
}

// Why a save failed, in the user's words for the usual causes; any other cause keeps the
// system's own text.
QString save_failure_reason([[maybe_unused]] const QString &filename, int code, const QString &system_text)
{
#ifndef Q_OS_WIN
    if (code == EISDIR)
        return not_a_file_reason(filename);
#endif
    return cause_text(code, system_text, CauseUse::Writing);
}

} // namespace

QByteArray settings_file_bytes(const ProcessingSettings &settings)
{
    SettingsWriter writer(bytes_without_places + bytes_per_place * settings.general.add_watermark.coordinates.size());
    write_settings(writer, settings);
    return writer.take();
}

bool write_settings_file(const ProcessingSettings &settings, const QString &filename, QString *error, KnownFile known)
{
    const auto failed = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Writing beside a FIFO or a device node reached through a link and renaming over it would
    // put a file in place of the node; a folder cannot be the file at all.
    const QFileInfo target(filename);
    if (target.exists() && !target.isFile())
        return failed(not_a_file_reason(filename));
    QFile old;
    if (target.exists() && open_old_file(old, filename) == OldFile::not_a_file)
        return failed(not_a_file_reason(filename));
    const qint64 old_size = old.isOpen() ? old.size() : 0;

    // The file is rewritten before every copy; writing beside it and renaming keeps a crash or
    // a full disk from leaving a torn file that would reset every setting at the next start.
    QSaveFile file(filename);
    // A folder that lets us rewrite the file but not create one beside it gets the file
    // rewritten in place: better than never saving.
    file.setDirectWriteFallback(true);
    Failure failure;

    // With many places a rewrite is hundreds of megabytes written and synced, so the record is
    // laid out against the old file first: a file that holds these bytes already, as the one read
    // at start does, is left as it is. From the first chunk that differs the new file is begun
    // with the part both share, copied from the old one, and the record goes on into it from
    // there, laid out once.
    enum class Step { comparing, writing, failed, again };
    Step step = Step::comparing;
    // A start of the file known to be the record's own is neither laid out nor read.
    PlacesLayout places{known == KnownFile::same_through_places};
    qint64 written = 0; // of the record, in the new file
    QByteArray buffer(old.isOpen() ? write_chunk_size : 0, Qt::Uninitialized);
    const auto begin_new_file = [&](qint64 shared) {
        clear_system_error();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            failure.after_call(file);
            step = Step::failed;
            return false;
        }
        const Copy copied = shared > 0 ? copy_start(old, file, shared, buffer, failure) : Copy::whole;
        // Closed before the commit, which may not replace a file held open elsewhere.
        old.close();
        switch (copied) {
        case Copy::whole:
            written = shared;
            // Places this pass would only count must still be laid out.
            step = places.skip && places.end < 0 ? Step::again : Step::writing;
            return step == Step::writing;
        case Copy::short_of_it:
            // What the new file holds is the record's own start; the rest is laid out once more.
            written = file.pos();
            step = Step::again;
            return false;
        case Copy::failed:
            step = Step::failed;
            return false;
        }
        return false;
    };
    // The writer hands over whole chunks: no buffer of the device's own is needed.
    const ChunkSink save = [&](qint64 at, QByteArrayView chunk) {
        if (step == Step::comparing) {
            // Whatever the writer hands over before it is past the places lies before their end.
            const qint64 known_end = places.skip ? (places.end < 0 ? LLONG_MAX : places.end) : 0;
            const qint64 unknown_at = std::clamp<qint64>(known_end - at, 0, chunk.size());
            const qint64 unknown_size = chunk.size() - unknown_at;
            if (at + chunk.size() <= old_size
                && (unknown_size == 0
                    || (old.seek(at + unknown_at) && old.read(buffer.data(), unknown_size) == unknown_size
                        && std::memcmp(buffer.constData(), chunk.data() + unknown_at, std::size_t(unknown_size)) == 0)))
                return true;
            if (!begin_new_file(at))
                return false;
        }
        const qint64 end = at + chunk.size();
        if (end <= written)
            return true;
        const QByteArrayView rest = chunk.sliced(std::max<qint64>(0, written - at));
        clear_system_error();
        if (file.write(rest.data(), rest.size()) != rest.size()) {
            failure.after_write(file);
            step = Step::failed;
            return false;
        }
        written = end;
        return true;
    };
    qint64 size = 0;
    {
        SettingsWriter writer(save);
        write_settings(writer, settings, &places);
        writer.finish();
        size = writer.laid_out();
    }
    if (step == Step::comparing) {
        if (size == old_size)
            return true;
        // The old file goes on past the record.
        begin_new_file(size);
    }
    if (step == Step::again) {
        step = Step::writing;
        SettingsWriter writer(save);
        write_settings(writer, settings);
        writer.finish();
    }
    if (step == Step::writing) {
        clear_system_error();
        if (file.commit())
            return true;
        failure.after_call(file);
    }
    return failed(save_failure_reason(filename, failure.code, failure.system_text));
}

StoredSettings::StoredSettings(nlohmann::ordered_json stored)
    : places(WatermarkPlaces())
{
    Json *watermark = object_member(object_member(&stored, "general"), "add_watermark");
    if (watermark) {
        const auto found = watermark->find("coordinates");
        if (found != watermark->end()) {
            places = places_of(*found);
            watermark->erase(found);
        }
    }
    document = std::make_shared<const Json>(std::move(stored));
}

std::optional<StoredSettings> load_settings_from_file(const QString &filename)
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

    if (!bytes.isValidUtf8()) {
        print_line(QStringLiteral("Error reading %1: the file is not UTF-8 text.").arg(filename));
        return std::nullopt;
    }

    const auto malformed = [&filename] {
        print_line(QStringLiteral("Error readuing %1. Check the file format.").arg(filename));
        return std::nullopt;
    };
    // The parser would skip a byte-order mark silently, and it takes a NUL byte for the end of
    // the input; neither belongs in the file.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.contains('\0'))
        return malformed();

    if (std::optional<PlacesSpan> span = find_places(bytes)) {
        // The rest of the file, with an empty list where the places stood, is small.
        QByteArray rest;
        rest.reserve(bytes.size() - (span->end - span->begin) + 2);
        rest.append(bytes.constData(), span->begin).append("[]").append(bytes.constData() + span->end, bytes.size() - span->end);
        auto document = Json::parse(rest.constBegin(), rest.constEnd(), nullptr, false);
        if (document.is_discarded())
            return malformed();
        StoredSettings stored(std::move(document));
        stored.places = std::move(span->places);
        return stored;
    }
    auto document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (document.is_discarded())
        return malformed();
    return StoredSettings(std::move(document));
}

void release_freed_memory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
