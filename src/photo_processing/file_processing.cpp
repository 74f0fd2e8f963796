#include "photo_processing/file_processing.h"

#include "console_line.h"
#include "photo_processing/output_paths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QtEndian>
#include <QtGui/QImageReader>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// How long the stop test may go unasked, whatever ffmpeg writes or does not write.
constexpr int stop_poll_ms = 100;
constexpr qint64 md5_chunk_size = 4096;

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

// The last line of ffmpeg's error stream that can tell what went wrong: progress, statistics,
// indented details and the closing "Conversion failed!" are passed over, and the "[muxer @ 0x...]"
// prefix is dropped.
class ErrorLine
{
public:
    void offer(const QByteArray &raw)
    {
        if (raw.isEmpty() || raw.front() == ' ' || raw.front() == '\t')
            return;
        const QByteArray line = raw.trimmed();
        for (const char *noise : {"frame=", "size=", "video:", "Conversion failed!", "Press [q]"}) {
            if (line.startsWith(noise))
                return;
        }
        if (!line.isEmpty())
            m_line = line;
    }

    QString text() const
    {
        QByteArray line = m_line;
        const qsizetype close = line.indexOf("] ");
        if (line.startsWith('[') && close > 0 && line.left(close).contains(" @ "))
            line = line.mid(close + 2);
        return QString::fromUtf8(line);
    }

private:
    QByteArray m_line;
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

// A known format, a valid size and the whole file there: cheap enough to run on every copy.
bool reads_as_picture(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !reader.size().isValid())
        return false;
    return ends_whole(path, reader.format());
}

bool folder_writable(const QString &file_path)
{
    const QFileInfo folder(QFileInfo(file_path).absolutePath());
    return folder.isDir() && folder.isWritable();
}

// Why ffmpeg wrote nothing usable: what the user can mend comes before ffmpeg's own words.
JobOutcome failure_of(const QString &input_file, const QString &output_file, const ErrorLine &error_line)
{
    if (!QFileInfo(input_file).isReadable())
        return {JobFailure::photo_unreadable, input_file};
    if (!folder_writable(output_file))
        return {JobFailure::folder_unwritable, QFileInfo(output_file).absolutePath()};
    return {JobFailure::ffmpeg_failed, error_line.text()};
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
            return failure_of(input_file, output_file, error_line);
        }
        if (!has_content(output_file)) {
            report(QStringLiteral("\nffmpeg wrote no output to ") + output_file);
            output.remove_if_written();
            return failure_of(input_file, output_file, error_line);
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
