#include "photo_processing/file_processing.h"

#include "console_line.h"
#include "photo_processing/output_paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QtEndian>
#include <QtGui/QImage>
#include <QtGui/QImageReader>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <utility>

namespace {

// How long the stop test may go unasked, whatever ffmpeg writes or does not write.
constexpr int stop_poll_ms = 100;
constexpr qint64 md5_chunk_size = 4096;

std::atomic<quint64> whole_decodes{0};

QString command_text(const QString &program, const QStringList &arguments)
{
    QStringList quoted;
    quoted.reserve(arguments.size() + 1);
    quoted << u'\'' + program + u'\'';
    for (const QString &argument : arguments)
        quoted << u'\'' + argument + u'\'';
    return QStringLiteral("command: [") + quoted.join(QStringLiteral(", ")) + u']';
}

// Tells whether a file at `path` was written after the snapshot was taken.
class OutputSnapshot
{
public:
    explicit OutputSnapshot(const QString &path)
        : m_path(QFileInfo(path).filesystemAbsoluteFilePath())
        , m_before(modified())
    {
    }

    // Removes the file when this run created or rewrote it.
    void remove_if_written() const
    {
        const auto now = modified();
        if (now && now != m_before) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
        }
    }

private:
    std::optional<std::filesystem::file_time_type> modified() const
    {
        std::error_code error;
        const auto time = std::filesystem::last_write_time(m_path, error);
        return error ? std::nullopt : std::optional(time);
    }

    std::filesystem::path m_path;
    std::optional<std::filesystem::file_time_type> m_before;
};

bool has_content(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// ffmpeg's image reader takes a name holding '%' for a numbered sequence (p%d.png reads p1.png).
// Forcing the reader to take the name as it stands would also stop ffmpeg from picking the
// decoder by the content, so it is only forced where a '%' makes the difference.
void add_input(QStringList &arguments, const QString &path)
{
    if (path.contains(u'%'))
        arguments << QStringLiteral("-f") << QStringLiteral("image2") << QStringLiteral("-pattern_type")
                  << QStringLiteral("none");
    arguments << QStringLiteral("-i") << path;
}

// A diagnostic line that cannot fail the job, even when memory runs out.
void report(const QString &line) noexcept
{
    try {
        print_line(line);
    } catch (...) {
    }
}

QString error_text(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Waits for ffmpeg to end by itself. Its error stream is read and dropped meanwhile, so a
// child that keeps writing is neither blocked nor buffered without limit.
void wait_draining(QProcess &ffmpeg) noexcept
{
    try {
        while (ffmpeg.state() != QProcess::NotRunning) {
            if (ffmpeg.waitForReadyRead(stop_poll_ms))
                ffmpeg.readAllStandardError();
        }
        ffmpeg.waitForFinished(-1);
    } catch (...) {
        // Nothing more can be read; ending it is all that is left (its destructor would too).
        try {
            ffmpeg.kill();
            ffmpeg.waitForFinished(-1);
        } catch (...) {
        }
    }
}

// The line of ffmpeg's error stream that tells best what went wrong. ffmpeg names the cause
// first and then sums it up ("Error marking filters as finished", "Conversion failed!"), so the
// first line that names a cause wins, then the first that says something failed, then the last
// other diagnostic. Progress, headers, indented details and the summing-up lines never count,
// and the "[muxer @ 0x...]" prefixes are dropped.
class ErrorLine
{
public:
    void offer(const QByteArray &raw)
    {
        if (raw.isEmpty() || raw.front() == ' ' || raw.front() == '\t')
            return;
        const QByteArray line = without_context(raw.trimmed());
        note_signal(line);
        if (line.isEmpty() || passed_over(line))
            return;
        if (names_cause(line)) {
            if (m_cause.isEmpty())
                m_cause = line;
        } else if (says_failed(line)) {
            if (m_failure.isEmpty())
                m_failure = line;
        } else {
            m_other = line;
        }
    }

    QString text() const
    {
        return QString::fromUtf8(!m_cause.isEmpty() ? m_cause : !m_failure.isEmpty() ? m_failure : m_other);
    }

    // The signal that ffmpeg caught and ended on by itself (TERM, INT), with a status of its own.
    std::optional<int> received_signal() const { return m_signal; }

private:
    void note_signal(const QByteArray &line)
    {
        static constexpr QByteArrayView mark("Exiting normally, received signal ");
        if (!line.startsWith(mark))
            return;
        bool ok = false;
        const int number = line.mid(mark.size()).chopped(line.endsWith('.') ? 1 : 0).toInt(&ok);
        if (ok && number > 0)
            m_signal = number;
    }

    static QByteArray without_context(QByteArray line)
    {
        for (;;) {
            const qsizetype close = line.indexOf("] ");
            if (!line.startsWith('[') || close < 0 || !line.left(close).contains(" @ "))
                return line;
            line = line.mid(close + 2).trimmed();
        }
    }

    static bool passed_over(const QByteArray &line)
    {
        static const char *const prefixes[] = {
            // progress and headers
            "frame=", "size=", "video:", "Press [q]", "Input #", "Output #", "Stream mapping:", "ffmpeg version",
            "Consider increasing",
            // what sums up an error named before
            "Conversion failed!", "Error marking filters as finished", "Cannot determine format of input stream",
            "Error initializing complex filters", "Error initializing output stream", "Error opening output file",
            "Error opening filters", "Error reinitializing filters", "Error while filtering",
            "Error while processing the decoded data", "Error while opening encoder",
            "Failed to inject frame into filter network", "Nothing was written into output file", "Exiting normally",
            "Finishing stream",
        };
        return std::any_of(std::begin(prefixes), std::end(prefixes),
                           [&line](const char *prefix) { return line.startsWith(prefix); });
    }

    // Ends with a cause: data that cannot be read, a file that is not there or cannot be written.
    static bool names_cause(const QByteArray &line)
    {
        static const char *const causes[] = {
            "Invalid data found when processing input", "No such file or directory", "Permission denied",
            "No space left on device", "Read-only file system", "Disk quota exceeded", "File too large",
            "Is a directory", "Not a directory", "Too many open files", "Cannot allocate memory",
            "Operation not permitted",
        };
        return std::any_of(std::begin(causes), std::end(causes),
                           [&line](const char *cause) { return line.endsWith(cause); });
    }

    static bool says_failed(const QByteArray &line)
    {
        static const char *const words[] = {
            "error", "fail", "invalid", "could not", "cannot", "can't", "unable", "no such", "not found",
            "does not", "unsupported", "not supported", "matches no", "too large",
        };
        const QByteArray lower = line.toLower();
        return std::any_of(std::begin(words), std::end(words),
                           [&lower](const char *word) { return lower.contains(word); });
    }

    QByteArray m_cause;
    QByteArray m_failure;
    QByteArray m_other;
    std::optional<int> m_signal;
};

enum class RunEnd { ended, stopped };

// Reads ffmpeg's error stream until it ends or the stop test refuses. The stop test is asked
// after every line, and at least every stop_poll_ms whatever ffmpeg writes, line ends or not.
RunEnd follow_run(QProcess &ffmpeg, LineSplitter &lines, ErrorLine &error_line, const StopCallback &stop_callback)
{
    QElapsedTimer since_asked;
    since_asked.start();
    const auto may_go_on = [&] {
        since_asked.restart();
        return !stop_callback || stop_callback();
    };
    const auto on_line = [&] {
        error_line.offer(lines.last_line());
        return may_go_on();
    };
    for (;;) {
        const qint64 left = stop_poll_ms - since_asked.elapsed();
        if (ffmpeg.waitForReadyRead(int(std::max<qint64>(left, 0)))) {
            if (!lines.feed(ffmpeg.readAllStandardError(), on_line))
                return RunEnd::stopped;
        } else if (ffmpeg.state() == QProcess::NotRunning) {
            return RunEnd::ended;
        }
        if (since_asked.elapsed() >= stop_poll_ms && !may_go_on())
            return RunEnd::stopped;
    }
}

// The ffmpeg encoder of each picture format that Qt tells from a file's content.
QString encoder_for(const QByteArray &format)
{
    static const std::pair<const char *, const char *> encoders[] = {
        {"jpeg", "mjpeg"}, {"png", "png"}, {"webp", "libwebp"}, {"bmp", "bmp"}, {"gif", "gif"}, {"tiff", "tiff"},
    };
    for (const auto &[name, encoder] : encoders) {
        if (format == name)
            return QString::fromLatin1(encoder);
    }
    return {};
}

QByteArray tail_bytes(QFile &file, qint64 count)
{
    return file.size() >= count && file.seek(file.size() - count) ? file.read(count) : QByteArray();
}

// Whether the file ends where its format says it ends: a copy cut short is caught without a decode.
// Formats without such a mark pass.
bool ends_whole(const QString &path, const QByteArray &format)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (format == "jpeg")
        return tail_bytes(file, 2) == QByteArrayView("\xFF\xD9");
    if (format == "png")
        return tail_bytes(file, 12) == QByteArrayView("\0\0\0\0IEND\xAE\x42\x60\x82", 12);
    if (format == "gif")
        return tail_bytes(file, 1) == QByteArrayView(";");
    if (format == "webp" || format == "bmp") {
        // The RIFF chunk size, or the BMP file size, stated in the header.
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return false;
        const qint64 stated = format == "webp" ? qint64(qFromLittleEndian<quint32>(header.constData() + 4)) + 8
                                               : qint64(qFromLittleEndian<quint32>(header.constData() + 2));
        return file.size() >= stated;
    }
    return true;
}

// The picture format a file's first bytes name, by Qt's name for it; empty when none is known.
QByteArray format_by_magic(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray head = file.read(12);
    if (head.startsWith("\xFF\xD8\xFF"))
        return "jpeg";
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return "png";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith(QByteArrayView("II*\0", 4)) || head.startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    return {};
}

bool qt_reads(const QByteArray &format)
{
    return QImageReader::supportedImageFormats().contains(format);
}

// The format a name's extension asks for, by Qt's name for it, among those whose first bytes
// format_by_magic knows; empty for any other.
QByteArray format_by_name(const QString &extension)
{
    static const std::pair<const char *, const char *> formats[] = {
        {".png", "png"}, {".jpg", "jpeg"}, {".jpeg", "jpeg"}, {".webp", "webp"},
        {".bmp", "bmp"}, {".gif", "gif"},  {".tif", "tiff"},  {".tiff", "tiff"},
    };
    const QString lower = extension.toLower();
    for (const auto &[name, format] : formats) {
        if (lower == QLatin1String(name))
            return format;
    }
    return {};
}

// A known format, a valid size and the whole file there: cheap enough to run on every copy.
// Where this Qt build has no reader for the copy (a Qt without its WebP or JPEG plugin), the
// copy's first bytes must name the format its name asks for, and that format's end mark must be
// there. Only a copy whose name asks for a format that nothing here knows is kept unjudged. A
// copy without an extension is in the photo's format, which Qt itself read.
bool reads_as_picture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.canRead())
        return reader.size().isValid() && ends_whole(path, reader.format());
    const QString extension = split_file_name(path_file_name(path)).extension;
    const bool unnamed = extension.size() <= 1;
    const QByteArray asked = unnamed ? QByteArray() : format_by_name(extension);
    const QByteArray format = format_by_magic(path);
    if (format.isEmpty())
        return !unnamed && asked.isEmpty() && !qt_reads(extension.mid(1).toLower().toLatin1());
    if (qt_reads(format) || (!asked.isEmpty() && asked != format))
        return false;
    return ends_whole(path, format);
}

// Whether the program's own reader is sure that a file (the photo, the watermark) cannot be
// decoded, so that the file and not ffmpeg is blamed for a failed copy. A format this Qt build
// has no reader for proves nothing, nor does a picture larger than the reader takes in: only
// ffmpeg can tell about those. The header is asked first; only a file whose header reads well
// is decoded whole.
bool picture_undecodable(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        const QByteArray format = format_by_magic(path);
        return format.isEmpty() || qt_reads(format);
    }
    const QSize size = reader.size();
    const qint64 limit_bytes = qint64(QImageReader::allocationLimit()) << 20;
    if (size.isValid() && limit_bytes > 0 && qint64(size.width()) * size.height() * 4 > limit_bytes)
        return false;
    whole_decodes.fetch_add(1, std::memory_order_relaxed);
    return reader.read().isNull();
}

// What picture_undecodable found for each file as it then was. A failing batch asks about the
// same photo for every copy, and a whole decode of a large photo costs more than a failed ffmpeg
// run; a file changed since (its size or times) is judged again.
class UndecodableVerdicts
{
public:
    bool undecodable(const QString &path)
    {
        const QFileInfo info(path);
        const QString key = info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n'
                            + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n'
                            + QString::number(info.metadataChangeTime().toMSecsSinceEpoch());
        {
            const QMutexLocker lock(&m_mutex);
            const auto found = m_verdicts.constFind(key);
            if (found != m_verdicts.cend())
                return *found;
        }
        const bool verdict = picture_undecodable(path);
        const QMutexLocker lock(&m_mutex);
        // Enough for the photos of any batch that keeps failing; an old verdict costs one decode.
        if (m_verdicts.size() >= max_verdicts)
            m_verdicts.clear();
        m_verdicts.insert(key, verdict);
        return verdict;
    }

private:
    static constexpr qsizetype max_verdicts = 4096;
    QMutex m_mutex;
    QHash<QString, bool> m_verdicts;
};

UndecodableVerdicts undecodable_verdicts;

bool folder_writable(const QString &file_path)
{
    const QFileInfo folder(QFileInfo(file_path).absolutePath());
    return folder.isDir() && folder.isWritable();
}

// Whether a file is there and can be opened for reading.
bool openable(const QString &path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
}

// Why ffmpeg wrote nothing usable: what the user can mend comes before ffmpeg's own words, the
// photo before the watermark.
JobOutcome failure_of(const QString &input_file, const QString &output_file, const ProcessingSettings &settings,
                      const ErrorLine &error_line)
{
    if (!openable(input_file))
        return {JobFailure::photo_unreadable, input_file};
    if (undecodable_verdicts.undecodable(input_file))
        return {JobFailure::photo_damaged, input_file};
    const WatermarkSettings &watermark = settings.general.add_watermark;
    if (watermark.status) {
        if (!openable(watermark.watermark_path))
            return {JobFailure::watermark_unreadable, watermark.watermark_path};
        if (undecodable_verdicts.undecodable(watermark.watermark_path))
            return {JobFailure::watermark_damaged, watermark.watermark_path};
    }
    if (!folder_writable(output_file))
        return {JobFailure::folder_unwritable, QFileInfo(output_file).absolutePath()};
    return {JobFailure::ffmpeg_failed, error_line.text()};
}

// The signal that ended ffmpeg, where the platform has signals.
std::optional<int> ending_signal(const QProcess &ffmpeg)
{
#ifdef Q_OS_UNIX
    // Qt keeps the signal's number as the exit code of a child that a signal ended.
    if (ffmpeg.exitStatus() == QProcess::CrashExit && ffmpeg.exitCode() > 0)
        return ffmpeg.exitCode();
#else
    Q_UNUSED(ffmpeg);
#endif
    return std::nullopt;
}

} // namespace

QString ffmpeg_program()
{
    const QString bundled = FFMPEG_PATH.toString();
#ifdef Q_OS_WIN
    return bundled;
#else
    if (QFileInfo::exists(bundled))
        return QDir::current().absoluteFilePath(bundled);
    const QString on_path = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    return on_path.isEmpty() ? QStringLiteral("ffmpeg") : on_path;
#endif
}

QStringList ffmpeg_arguments(const QString &input_file, const QString &output_file,
                             const QString &filter_complex, const ProcessingSettings &settings)
{
    QStringList arguments{QStringLiteral("-y")};
    add_input(arguments, input_file);
    const WatermarkSettings &watermark = settings.general.add_watermark;
    if (watermark.status)
        add_input(arguments, watermark.watermark_path);
    // One picture written to exactly this name, never read as a numbered sequence.
    arguments << QStringLiteral("-filter_complex") << filter_complex << QStringLiteral("-map")
              << QStringLiteral("[vout]") << QStringLiteral("-update") << QStringLiteral("1");
    const QString extension = split_file_name(path_file_name(output_file)).extension;
    if (extension.isEmpty() || extension == u'.') {
        const QString encoder = encoder_for(QImageReader::imageFormat(input_file));
        if (!encoder.isEmpty())
            arguments << QStringLiteral("-f") << QStringLiteral("image2") << QStringLiteral("-c:v") << encoder;
    }
    arguments << output_file;
    return arguments;
}

namespace {

JobOutcome write_copy(const QString &input_file, const QString &output_file, const QString &filter_complex,
                      const ProcessingSettings &settings, const StopCallback &stop_callback, bool whole_picture)
{
    const QString program = ffmpeg_program();
    const QStringList arguments = ffmpeg_arguments(input_file, output_file, filter_complex, settings);
    print_line(command_text(program, arguments));

    const OutputSnapshot output(output_file);
    QProcess ffmpeg;
    ffmpeg.setProgram(program);
    ffmpeg.setArguments(arguments);
    // An inherited terminal would let ffmpeg read keystrokes, or stop it when we run in the background.
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.setReadChannel(QProcess::StandardError);
    ffmpeg.start(QIODevice::ReadOnly);
    if (!ffmpeg.waitForStarted(-1))
        throw FfmpegStartError(QStringLiteral("Could not start %1: %2").arg(program, ffmpeg.errorString()).toStdString());

    LineSplitter lines;
    ErrorLine error_line;
    try {
        if (follow_run(ffmpeg, lines, error_line, stop_callback) == RunEnd::stopped) {
            ffmpeg.kill();
            ffmpeg.waitForFinished(-1);
            report(QStringLiteral("\nProcess was terminated by user."));
            output.remove_if_written();
            return JobFailure::stopped;
        }

        ffmpeg.waitForFinished(-1);
        lines.feed(ffmpeg.readAllStandardError(), [&] {
            error_line.offer(lines.last_line());
            return true;
        });
        lines.finish();
        error_line.offer(lines.last_line());
        if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
            const QString status = ffmpeg.exitStatus() == QProcess::NormalExit
                                       ? QStringLiteral("exited with status %1").arg(ffmpeg.exitCode())
                                       : QStringLiteral("crashed");
            report(QStringLiteral("\nffmpeg %1: %2").arg(status, QString::fromUtf8(lines.last_line())));
            output.remove_if_written();
            if (const std::optional<int> number = ending_signal(ffmpeg))
                return {JobFailure::ffmpeg_signalled, QString::number(*number)};
            if (const std::optional<int> number = error_line.received_signal())
                return {JobFailure::ffmpeg_signalled, QString::number(*number)};
            return failure_of(input_file, output_file, settings, error_line);
        }
        if (!has_content(output_file)) {
            report(QStringLiteral("\nffmpeg wrote no output to ") + output_file);
            output.remove_if_written();
            return failure_of(input_file, output_file, settings, error_line);
        }
        if (whole_picture && !reads_as_picture(output_file)) {
            report(QStringLiteral("\nffmpeg wrote no whole picture to ") + output_file);
            output.remove_if_written();
            return JobFailure::not_a_picture;
        }
        return true;
    } catch (...) {
        // Also out of memory: the job fails, it does not end the program.
        const std::exception_ptr error = std::current_exception();
        try {
            report(QStringLiteral("\nError occured: ") + error_text(error));
        } catch (...) {
        }
        wait_draining(ffmpeg);
        output.remove_if_written();
        try {
            return {JobFailure::unexplained, error_text(error)};
        } catch (...) {
            return false;
        }
    }
}

} // namespace

bool create_photo(const QString &input_file, const QString &output_file, const QString &filter_complex,
                  const ProcessingSettings &settings, const StopCallback &stop_callback)
{
    return write_copy(input_file, output_file, filter_complex, settings, stop_callback, false).success;
}

bool process_file(const QString &input_file, const QString &output_file, const QString &filter_complex,
                  const ProcessingSettings &settings, const StopCallback &stop_callback)
{
    if (stop_callback && !stop_callback())
        return false;
    return create_photo(input_file, output_file, filter_complex, settings, stop_callback);
}

JobOutcome process_copy(const QString &input_file, const QString &output_file, const QString &filter_complex,
                        const ProcessingSettings &settings, const StopCallback &stop_callback)
{
    if (stop_callback && !stop_callback())
        return JobFailure::stopped;
    return write_copy(input_file, output_file, filter_complex, settings, stop_callback, true);
}

quint64 whole_decode_count()
{
    return whole_decodes.load(std::memory_order_relaxed);
}

std::optional<QString> calculate_md5(const QString &file_path)
{
    QFile file(file_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash md5(QCryptographicHash::Md5);
    char chunk[md5_chunk_size];
    for (;;) {
        const qint64 read = file.read(chunk, md5_chunk_size);
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        md5.addData(QByteArrayView(chunk, read));
    }
    return QString::fromLatin1(md5.result().toHex());
}
