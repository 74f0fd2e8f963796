#include "photo_processing/file_processing.h"

#include "console_line.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// How long the stop test may go unasked while ffmpeg writes nothing.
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
    // ffmpeg reads "%d" in an image file name as a frame number: "sale%d.png" would be read from
    // sale1.png and written to sale1.png. Names with a "%" are therefore handed over as literal
    // single images; every other name keeps the plain command line.
    const auto input = [](const QString &path) {
        QStringList part;
        if (path.contains(u'%'))
            part << QStringLiteral("-f") << QStringLiteral("image2") << QStringLiteral("-pattern_type")
                 << QStringLiteral("none");
        return part << QStringLiteral("-i") << path;
    };
    QStringList arguments{QStringLiteral("-y")};
    arguments << input(input_file);
    const WatermarkSettings &watermark = settings.general.add_watermark;
    if (watermark.status)
        arguments << input(watermark.watermark_path);
    arguments << QStringLiteral("-filter_complex") << filter_complex << QStringLiteral("-map")
              << QStringLiteral("[vout]");
    if (output_file.contains(u'%'))
        arguments << QStringLiteral("-update") << QStringLiteral("1");
    arguments << output_file;
    return arguments;
}

bool create_photo(const QString &input_file, const QString &output_file, const QString &filter_complex,
                  const ProcessingSettings &settings, const StopCallback &stop_callback)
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

    const auto may_go_on = [&stop_callback] { return !stop_callback || stop_callback(); };
    LineSplitter lines;
    bool stopped = false;
    try {
        while (!stopped) {
            if (ffmpeg.waitForReadyRead(stop_poll_ms))
                stopped = !lines.feed(ffmpeg.readAllStandardError(), may_go_on);
            else if (ffmpeg.state() == QProcess::NotRunning)
                break;
            else
                stopped = !may_go_on();
        }
    } catch (const std::exception &error) {
        print_line(QStringLiteral("\nError occured: ") + QString::fromUtf8(error.what()));
        ffmpeg.waitForFinished(-1);
        output.remove_if_written();
        return false;
    }

    if (stopped) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(-1);
        print_line(QStringLiteral("\nProcess was terminated by user."));
        output.remove_if_written();
        return false;
    }

    ffmpeg.waitForFinished(-1);
    lines.feed(ffmpeg.readAllStandardError(), [] { return true; });
    lines.finish();
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        const QString status = ffmpeg.exitStatus() == QProcess::NormalExit
                                   ? QStringLiteral("exited with status %1").arg(ffmpeg.exitCode())
                                   : QStringLiteral("crashed");
        print_line(QStringLiteral("\nffmpeg %1: %2").arg(status, QString::fromUtf8(lines.last_line())));
        output.remove_if_written();
        return false;
    }
    if (!has_content(output_file)) {
        print_line(QStringLiteral("\nffmpeg wrote no output to ") + output_file);
        output.remove_if_written();
        return false;
    }
    return true;
}

bool process_file(const QString &input_file, const QString &output_file, const QString &filter_complex,
                  const ProcessingSettings &settings, const StopCallback &stop_callback)
{
    if (stop_callback && !stop_callback())
        return false;
    return create_photo(input_file, output_file, filter_complex, settings, stop_callback);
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
