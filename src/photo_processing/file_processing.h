#pragma once

#include "photo_processing/settings_template.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

// True while the job may go on. Called on the job's thread.
using StopCallback = std::function<bool()>;

// Splits a byte stream into lines ended by LF, CR or CRLF, also where a read ends between
// the CR and the LF. A line longer than max_line_bytes keeps its start, up to a whole UTF-8
// character, and ends with "…" in place of the rest, so a child that writes without line ends
// cannot fill the memory and a cut line never reads as whole.
class LineSplitter
{
public:
    static constexpr qsizetype max_line_bytes = 4096;

    // Calls on_line() for every line that `chunk` completes; stops early, returning false, as
    // soon as on_line() returns false. The bytes after the last line end wait for the next chunk.
    template<typename OnLine>
    bool feed(const QByteArray &chunk, OnLine &&on_line)
    {
        const char *next = chunk.constBegin();
        const char *const end = chunk.constEnd();
        while (next != end) {
            if (std::exchange(m_after_cr, false) && *next == '\n') {
                ++next;
                continue;
            }
            const char *const line_end = std::find_if(next, end, [](char c) { return c == '\n' || c == '\r'; });
            const qsizetype room = max_line_bytes - m_current.size();
            m_cut = m_cut || line_end - next > room;
            m_current.append(next, std::min<qsizetype>(room, line_end - next));
            if (line_end == end)
                break;
            m_after_cr = *line_end == '\r';
            next = line_end + 1;
            end_line();
            if (!on_line())
                return false;
        }
        return true;
    }

    // The stream has ended: an unfinished rest becomes the last line.
    void finish()
    {
        if (!m_current.isEmpty())
            end_line();
    }

    // The raw bytes of the line completed last.
    QByteArray last_line() const { return m_last_line; }

private:
    void end_line()
    {
        if (std::exchange(m_cut, false)) {
            // A character the cut went through is dropped whole.
            qsizetype lead = m_current.size() - 1;
            while (lead >= 0 && (uchar(m_current[lead]) & 0xC0) == 0x80)
                --lead;
            if (lead >= 0) {
                const uchar first = uchar(m_current[lead]);
                const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
                if (m_current.size() - lead < length)
                    m_current.truncate(lead);
            }
            m_current.append("\xE2\x80\xA6");
        }
        m_last_line = std::exchange(m_current, {});
    }

    QByteArray m_current;
    QByteArray m_last_line;
    bool m_after_cr = false;
    bool m_cut = false;
};

// Why a job wrote no copy.
enum class JobFailure {
    none,
    stopped,
    photo_unreadable,     // missing, or cannot be opened
    photo_damaged,        // there and readable, but no picture the program can decode
    watermark_unreadable,
    watermark_damaged,
    ffmpeg_unavailable,
    folder_unwritable,
    ffmpeg_failed,
    ffmpeg_signalled,
    not_a_picture,
    unexplained,
};

// A job's result and, when it failed, why. `detail` holds ffmpeg's most telling error line, the
// number of the signal that ended ffmpeg, or the text of an error that ffmpeg did not report itself.
struct JobOutcome
{
    // A job that only tells success from failure gives its truth value.
    JobOutcome(bool succeeded = false) // NOLINT(google-explicit-constructor)
        : success(succeeded)
        , failure(succeeded ? JobFailure::none : JobFailure::unexplained)
    {
    }
    JobOutcome(JobFailure why, QString text = {}) // NOLINT(google-explicit-constructor)
        : success(why == JobFailure::none)
        , failure(why)
        , detail(std::move(text))
    {
    }

    bool success;
    JobFailure failure;
    QString detail;
};

// ffmpeg could not be started at all.
class FfmpegStartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The bundled ffmpeg, relative to the working directory.
#ifdef Q_OS_WIN
inline constexpr QStringView FFMPEG_PATH = u"extensions\\ffmpeg.exe";
#else
inline constexpr QStringView FFMPEG_PATH = u"extensions/ffmpeg";
#endif

// The ffmpeg program a job starts: the bundled one; elsewhere than on Windows, where ffmpeg is
// a system package, the one on PATH when nothing is bundled.
QString ffmpeg_program();

// The arguments after the program: the watermark image is the second input when the watermark is on.
// An output name without an extension, from which ffmpeg could not choose a format, is written
// in the format of the photo's content.
QStringList ffmpeg_arguments(const QString &input_file, const QString &output_file,
                             const QString &filter_complex, const ProcessingSettings &settings);

// Writes one copy with ffmpeg. False when stopped (before or during the run), when ffmpeg fails
// or writes no output; a partial output of this run is then removed. Throws FfmpegStartError
// when ffmpeg cannot be started; nothing else leaves it once ffmpeg runs.
bool create_photo(const QString &input_file, const QString &output_file, const QString &filter_complex,
                  const ProcessingSettings &settings, const StopCallback &stop_callback = {});

// The job function of a Worker: as create_photo, but a stop requested before the start returns
// false at once without starting ffmpeg.
bool process_file(const QString &input_file, const QString &output_file, const QString &filter_complex,
                  const ProcessingSettings &settings, const StopCallback &stop_callback = {});

// The job function of a batch copy: as process_file, and the copy counts as written only when it
// reads as a whole picture (checked without decoding it); otherwise it is removed. Says why no
// copy was written. Throws FfmpegStartError as create_photo does.
JobOutcome process_copy(const QString &input_file, const QString &output_file, const QString &filter_complex,
                        const ProcessingSettings &settings, const StopCallback &stop_callback = {});

// How many pictures the checks behind a failed copy have decoded whole since the start. A
// failing batch must not decode its photo again for every copy; tests and benchmarks read this.
quint64 whole_decode_count();

// The MD5 digest as 32 lower-case hex digits, or nothing when the file cannot be read.
std::optional<QString> calculate_md5(const QString &file_path);
