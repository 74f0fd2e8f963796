/*
 * Runs photo jobs against shell scripts posing as ffmpeg, and against the real program where it is
 * installed, and checks the command line, the outcome, the printed text and the files left behind.
 * A typical test makes a TempWorkDir, installs a script, runs the job under an OutputCapture and
 * ends the capture before it compares anything. Relative names such as out.png and pid are meant
 * for that working folder, which the test and the script share. The program also has a second
 * role: started with a marker and two paths, it makes one copy without image plugins and returns
 * the JobFailure as its exit code to the test that started it.
 */
#include "photo_processing/file_processing.h"
#include "photo_processing/generate_ffmpeg_filters.h"

#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <csignal>
#include <sys/resource.h>
#include <stdexcept>

using namespace test_support;

namespace {

// In the scripted tests the filter graph is handed over separately as text, so these settings
// matter there for the absence of a second input.
ProcessingSettings no_watermark()
{
    return ProcessingSettings();
}

// The path is passed on as it stands and need not exist: argumentsReachFfmpegUnchanged uses a bare
// name that no file has.
ProcessingSettings with_watermark(const QString &path, QPoint place = {8, 8})
{
    ProcessingSettings settings;
    settings.general.add_watermark.status = true;
    settings.general.add_watermark.watermark_path = path;
    settings.general.add_watermark.coordinates = {place};
    return settings;
}

// Runs create_photo with a fake ffmpeg and keeps what it printed.
struct Run
{
    bool result = false;
    // The command line comes first, then the report of a failure; tests of the message cut the
    // first line off.
    QByteArray printed;
};

// The input in.png is never created by the callers, which works because their scripts do not read
// it. The flag picks process_file in place of create_photo; both get the same arguments.
Run run_job(const QString &output, const StopCallback &stop = {}, bool through_process_file = false)
{
    Run run;
    // Started before the job, because the command line is printed by this process itself. text()
    // ends the capture, and if the job throws, the destructor restores the output.
    OutputCapture capture;
    run.result = through_process_file
                     ? process_file(QStringLiteral("in.png"), output, QStringLiteral("[0:v]null[vout]"), no_watermark(), stop)
                     : create_photo(QStringLiteral("in.png"), output, QStringLiteral("[0:v]null[vout]"), no_watermark(), stop);
    run.printed = capture.text();
    return run;
}

// The process's peak resident memory so far.
long peak_memory_kib()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux counts this in KiB. The figure never falls, so a test takes the difference of two
    // readings, and memory that fits under an earlier peak does not show in it.
    return usage.ru_maxrss;
}

bool process_alive(const QByteArray &pid)
{
    // Signal 0 delivers nothing and only asks whether the process exists. Without the test for
    // empty text a missing pid would read as 0, and kill(0, 0) asks about the caller's own process
    // group, which is there. A child that has ended but was not waited for still counts as alive.
    return !pid.isEmpty() && ::kill(pid.trimmed().toInt(), 0) == 0;
}

QString write_watermark(const QString &path)
{
    QImage mark(12, 12, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared first; the corners outside the ellipse
    // stay transparent and give the watermark a real alpha channel.
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setBrush(Qt::white);
    painter.drawEllipse(1, 1, 10, 10);
    // The painter has to let go of the image before it is saved.
    painter.end();
    return mark.save(path) ? path : QString();
}

// Every draw lands on one end of its range: u = 0 gives the low end, u near 1 the high end.
class EndOfRange final : public RandomSource
{
public:
    explicit EndOfRange(bool high) : m_high(high) {}
    // Kept just below 1, the open end of the range.
    double unit() override { return m_high ? 0.9999999999 : 0.0; }
    // Both ends belong to the range: integer(1, 50) gives 1 or 50.
    int integer(int low, int high) override { return m_high ? high : low; }
    // For two entries this gives 0 or 1. The count must be at least 1, since 0 would give -1 at
    // the high end.
    qsizetype index(qsizetype count) override { return m_high ? count - 1 : 0; }

private:
    bool m_high;
};

// The argument that makes this program the child of copyIsJudgedWithoutImagePlugins.
constexpr char JUDGE_WITHOUT_PLUGINS[] = "--judge-without-image-plugins";
// Shares the child's exit code with the JobFailure values, so it must not equal any of them.
constexpr int PLUGINS_STILL_THERE = 100;

} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data fills the rows for the slot
// of the same name. A failing QVERIFY or QCOMPARE returns from its slot at once, so clean-up has
// to rest on destructors such as those of TempWorkDir and OutputCapture, or be done before the
// first check.
class TestFileProcessing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The names hold what a shell or a pattern reader would change: spaces, letters outside ASCII,
    // a dollar variable and percent signs. The percent rows cover the photo and the watermark
    // apart, because each input gets its own options.
    void argumentsReachFfmpegUnchanged_data()
    {
        QTest::addColumn<bool>("watermark");
        QTest::addColumn<QString>("photoName");
        QTest::addColumn<QString>("markName");
        QTest::newRow("one input") << false << QStringLiteral("фото 1.png") << QString();
        QTest::newRow("watermark as second input") << true << QStringLiteral("фото 1.png") << QStringLiteral("знак $HOME.png");
        QTest::newRow("photo with a percent sign") << false << QStringLiteral("p%d.png") << QString();
        QTest::newRow("watermark with a percent sign") << true << QStringLiteral("фото 1.png") << QStringLiteral("100% w.png");
    }

    void argumentsReachFfmpegUnchanged()
    {
        QFETCH(bool, watermark);
        QFETCH(QString, photoName);
        QFETCH(QString, markName);
        TempWorkDir dir;
        // The first line of the script writes one argument per line. The second takes the last
        // argument, the output path: with ten arguments eval runs out=${10}. Something must be
        // written there, or the job would count as failed.
        const QString ffmpeg = installFakeFfmpeg("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
                                                 "eval \"out=\\${$#}\"; echo data > \"$out\"");
        const QString input = dir.filePath(QStringLiteral("my photos/") + photoName);
        const QString output = dir.filePath(QStringLiteral("out 'x'.png"));
        // If a shell ever saw this text, the semicolon and the backquotes would run commands; the
        // check below expects them unchanged.
        const QString graph = QStringLiteral("[0:v]eq=brightness=0:contrast=1[vout]; echo `id`");
        const ProcessingSettings settings = watermark ? with_watermark(markName) : no_watermark();

        OutputCapture capture;
        QVERIFY(create_photo(input, output, graph, settings));
        const QString printed = QString::fromUtf8(capture.text());

        // A name holding '%' is read as it stands, not as a numbered sequence.
        const auto input_options = [](const QString &path) {
            // ffmpeg applies options to the file named next, so these come before the -i of the
            // input they belong to, and an input without a percent sign gets none.
            QStringList options;
            if (path.contains(u'%'))
                options << QStringLiteral("-f") << QStringLiteral("image2") << QStringLiteral("-pattern_type")
                        << QStringLiteral("none");
            return options << QStringLiteral("-i") << path;
        };
        // -y lets ffmpeg overwrite without asking, which matters as nobody can answer it.
        QStringList expected{QStringLiteral("-y")};
        expected << input_options(input);
        if (watermark)
            expected << input_options(markName);
        // -update 1 makes the image writer take the output name as one file. The output must stay
        // the last argument, on which the scripts rely.
        expected << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map") << QStringLiteral("[vout]")
                 << QStringLiteral("-update") << QStringLiteral("1") << output;
        // No argument holds a line feed, so splitting gives them back one by one. Skipping empty
        // parts drops the piece after the last line feed.
        QCOMPARE(QString::fromUtf8(dir.readFile(QStringLiteral("args.txt"))).split(u'\n', Qt::SkipEmptyParts), expected);

        // The printed list starts with the program itself. Each entry gets single quotes around it
        // and nothing inside is escaped, so out 'x'.png is printed with its own quotes as they
        // are.
        QStringList quoted{u'\'' + ffmpeg + u'\''};
        for (const QString &argument : expected)
            quoted << u'\'' + argument + u'\'';
        QCOMPARE(printed, QStringLiteral("command: [") + quoted.join(QStringLiteral(", ")) + QStringLiteral("]\n"));
    }

    // outputKept is apart from the result because several rows write out.png and then fail: such a
    // partial file has to be gone. The two rows without output exit with 0 and still count as
    // failures.
    void outcomeFollowsExitStatusAndOutput_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("outputKept");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << QByteArray("echo frame >&2; echo data > out.png") << true << true << QString();
        QTest::newRow("error status") << QByteArray("echo data > out.png; echo 'Invalid filter' >&2; exit 1")
                                      << false << false << QStringLiteral("\nffmpeg exited with status 1: Invalid filter\n");
        QTest::newRow("no output") << QByteArray("echo 'nothing written' >&2") << false << false
                                   << QStringLiteral("\nffmpeg wrote no output to out.png\n");
        QTest::newRow("empty output") << QByteArray(": > out.png") << false << false
                                      << QStringLiteral("\nffmpeg wrote no output to out.png\n");
        // The shell kills itself, so there is no exit status to report; the unfinished line it
        // printed before is still quoted in the message.
        QTest::newRow("crash") << QByteArray("echo data > out.png; printf 'half' >&2; kill -9 $$") << false << false
                               << QStringLiteral("\nffmpeg crashed: half\n");
        // The script's printf turns \377 and \376 into bytes that never occur in UTF-8. On success
        // they are ignored, on failure the byte shows as the replacement character.
        QTest::newRow("invalid UTF-8 on success") << QByteArray("printf 'bad \\377\\376\\n' >&2; echo data > out.png")
                                                  << true << true << QString();
        QTest::newRow("invalid UTF-8 on failure") << QByteArray("printf 'bad \\377\\n' >&2; exit 2") << false << false
                                                  << QStringLiteral("\nffmpeg exited with status 2: bad \uFFFD\n");
    }

    void outcomeFollowsExitStatusAndOutput()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, result);
        QFETCH(bool, outputKept);
        QFETCH(QString, message);
        TempWorkDir dir;
        installFakeFfmpeg(script);
        const Run run = run_job(QStringLiteral("out.png"));
        QCOMPARE(run.result, result);
        QCOMPARE(QFileInfo::exists(QStringLiteral("out.png")), outputKept);
        const QString printed = QString::fromUtf8(run.printed);
        // Cuts off the command line, which is printed first. With no line feed at all indexOf
        // gives -1 and the whole text is compared.
        QCOMPARE(printed.mid(printed.indexOf(u'\n') + 1), message);
    }

    // What a batch copy reports: a written copy must read as a whole picture, and a failure says why.
    void copyOutcomeSaysWhy_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("detail");
        // This prefix leaves the last argument, the copy's path, in "$out". In the scripts "$3" is
        // the photo, because the arguments start with -y, -i and the photo.
        const QByteArray out = "for a in \"$@\"; do out=$a; done\n";
        const int none = int(JobFailure::none);
        const int not_a_picture = int(JobFailure::not_a_picture);
        QTest::newRow("whole JPEG") << "in.jpg" << "out.jpg" << out + "cp \"$3\" \"$out\"" << none << QString();
        QTest::newRow("whole PNG") << "in.png" << "out.png" << out + "cp \"$3\" \"$out\"" << none << QString();
        QTest::newRow("whole WebP") << "in.webp" << "out.webp" << out + "cp \"$3\" \"$out\"" << none << QString();
        QTest::newRow("garbage") << "in.jpg" << "out.jpg" << out + "yes no-picture | head -c 20000 > \"$out\""
                                 << not_a_picture << QString();
        // The cut rows keep the first 1000 or 3000 bytes of the photo. The test checks that the
        // photo is larger than 3000 bytes, so something is really missing.
        QTest::newRow("JPEG cut short") << "in.jpg" << "out.jpg" << out + "head -c 1000 \"$3\" > \"$out\""
                                        << not_a_picture << QString();
        QTest::newRow("PNG cut short") << "in.png" << "out.png" << out + "head -c 3000 \"$3\" > \"$out\""
                                       << not_a_picture << QString();
        QTest::newRow("WebP cut short") << "in.webp" << "out.webp" << out + "head -c 1000 \"$3\" > \"$out\""
                                        << not_a_picture << QString();
        // The wanted line stands between stream headers and a progress line built with carriage
        // returns. Its bracketed prefix holds an address that changes from run to run and is not
        // part of the detail.
        QTest::newRow("ffmpeg's error line")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo 'Input #0, image2' >&2; echo '  Stream #0:0: Video: mjpeg' >&2\n"
                          "echo '[image2 @ 0x55d4305a68c0] Could not frob: broken input' >&2\n"
                          "printf 'frame=    1 fps=0.0\\rframe=    1 Lsize=N/A\\r' >&2\n"
                          "echo 'video:2kB audio:0kB muxing overhead: unknown' >&2; echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "Could not frob: broken input";
        // The line that names the cause comes before ffmpeg sums it up.
        QTest::newRow("cause before the summing-up")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo '[mjpeg @ 0x55d4305a68c0] No JPEG data found in image' >&2\n"
                          "echo 'Input #0, image2, from in.jpg:' >&2\n"
                          "echo 'Error while decoding stream #0:0: Invalid data found when processing input' >&2\n"
                          "echo 'Cannot determine format of input stream 0:0 after EOF' >&2\n"
                          "echo 'Error marking filters as finished' >&2; echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "Error while decoding stream #0:0: Invalid data found when processing input";
        QTest::newRow("a write that failed")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo \"Output #0, image2, to 'out.jpg':\" >&2\n"
                          "echo 'av_interleaved_write_frame(): No space left on device' >&2\n"
                          "printf 'frame=    1 fps=0.0 Lsize=N/A\\r' >&2; echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "av_interleaved_write_frame(): No space left on device";
        // Here the cause comes first and two general lines follow it; the detail is the first line
        // without its prefix.
        QTest::newRow("a graph it rejects")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo \"[AVFilterGraph @ 0x560f05769e80] No such filter: 'frob'\" >&2\n"
                          "echo 'Error initializing complex filters.' >&2; echo 'Invalid argument' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "No such filter: 'frob'";
        QTest::newRow("a warning before the failure")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo '[swscaler @ 0x5] [swscaler @ 0x6] deprecated pixel format used, make sure you did set "
                          "range correctly' >&2\n"
                          "echo '[image2 @ 0x7] Could not open file : out.jpg' >&2\n"
                          "echo 'av_interleaved_write_frame(): Input/output error' >&2; echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "Could not open file : out.jpg";
        // With no line that names a cause the detail is expected to be empty, and the failure is
        // still ffmpeg_failed.
        QTest::newRow("nothing but headers and the summing-up")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo 'Input #0, image2, from in.jpg:' >&2; echo 'Error marking filters as finished' >&2\n"
                          "echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "";
        // Each of the three rules of the choice decides one of these.
        QTest::newRow("a failure line before a cause line")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo 'Error opening input file in.jpg.' >&2\n"
                          "echo '[in#0 @ 0x5] in.jpg: Invalid data found when processing input' >&2\n"
                          "echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "in.jpg: Invalid data found when processing input";
        // Both lines name a cause; the earlier one is taken.
        QTest::newRow("two cause lines")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo '[image2 @ 0x5] out.jpg: Permission denied' >&2\n"
                          "echo 'av_interleaved_write_frame(): No space left on device' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "out.jpg: Permission denied";
        QTest::newRow("two prefixes on the chosen line")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo '[vost#0:0 @ 0x5] [mjpeg @ 0x6] Could not frob: broken input' >&2\n"
                          "echo 'Conversion failed!' >&2; exit 1")
            << int(JobFailure::ffmpeg_failed) << "Could not frob: broken input";
        // "Could not frob " is 15 bytes long, so max_line_bytes - 15 letters fill the kept line,
        // and the ellipsis marks the cut. The printed line has 5015 bytes, so the row needs
        // max_line_bytes to be below that.
        QTest::newRow("a line longer than a line is kept")
            << "in.jpg" << "out.jpg"
            << QByteArray("printf 'Could not frob %s\\n' \"$(head -c 5000 /dev/zero | tr '\\0' x)\" >&2; exit 1")
            << int(JobFailure::ffmpeg_failed)
            << QStringLiteral("Could not frob ") + QString(LineSplitter::max_line_bytes - 15, u'x') + u'…';
        // ffmpeg catches TERM and INT, says so and ends with a status of its own.
        QTest::newRow("stopped by TERM")
            << "in.jpg" << "out.jpg"
            << QByteArray("echo \"Output #0, image2, to 'out.jpg':\" >&2\n"
                          "echo 'Exiting normally, received signal 15.' >&2; exit 255")
            << int(JobFailure::ffmpeg_signalled) << "15";
        QTest::newRow("stopped by INT")
            << "in.jpg" << "out.jpg" << QByteArray("echo 'Exiting normally, received signal 2.' >&2; exit 255")
            << int(JobFailure::ffmpeg_signalled) << "2";
        // Here the number comes from how the process ended, not from a line it printed; the header
        // line must not be taken for a cause.
        QTest::newRow("killed by a signal after a header")
            << "in.jpg" << "out.jpg" << QByteArray("echo \"Output #0, image2, to 'out.jpg':\" >&2; kill -9 $$")
            << int(JobFailure::ffmpeg_signalled) << "9";
        // An empty photo name means that no photo is written; the job is then given in.jpg, which
        // does not exist.
        QTest::newRow("photo gone") << "" << "out.jpg" << QByteArray("echo 'in.jpg: No such file or directory' >&2; exit 1")
                                    << int(JobFailure::photo_unreadable) << QString();
        // blocker is an ordinary file, so no folder of that name can be made and the path below it
        // cannot be written.
        QTest::newRow("folder not writable") << "in.jpg" << "blocker/out.jpg" << QByteArray("echo 'Could not open' >&2; exit 1")
                                             << int(JobFailure::folder_unwritable) << QString();
    }

    // Runs one process_copy for each row and compares the failure, the detail and whether a file
    // is left. A stop callback returning true means "go on", so no row ends by a stop.
    void copyOutcomeSaysWhy()
    {
        QFETCH(QString, photo);
        QFETCH(QString, copy);
        QFETCH(QByteArray, script);
        QFETCH(int, failure);
        QFETCH(QString, detail);
        TempWorkDir dir;
        const QString input = dir.filePath(photo.isEmpty() ? QStringLiteral("in.jpg") : photo);
        if (!photo.isEmpty()) {
            // Noise, so that every format needs more bytes than the cut keeps.
            QImage noise(160, 120, QImage::Format_RGB32);
            // The unsigned sum wraps at 32 bits, which is well defined, and the fixed start gives
            // the same picture in each run. From 1 the first step gives 1015568748, and shifted by
            // 8 bits the pixel is 3967065. The shift drops the low bits, which repeat soonest in
            // such a generator.
            quint32 seed = 1;
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
            QVERIFY(noise.save(input));
            // Guards the cut rows: a photo of 3000 bytes or fewer would pass through the longest
            // cut whole.
            QVERIFY(QFileInfo(input).size() > 3000);
        }
        dir.writeFile(QStringLiteral("blocker"), "a file where a folder should be");
        installFakeFfmpeg(script);
        const QString output = dir.filePath(copy);
        OutputCapture capture;
        const JobOutcome outcome = process_copy(input, output, QStringLiteral("[0:v]null[vout]"), no_watermark(), [] { return true; });
        capture.stop();
        QCOMPARE(int(outcome.failure), failure);
        QCOMPARE(outcome.success, failure == int(JobFailure::none));
        // A detail is compared where the row names one, and for ffmpeg_failed even when it is
        // empty, since an empty detail is what the row of headers expects. For the other failures
        // an empty column leaves the detail unchecked.
        if (!detail.isEmpty() || failure == int(JobFailure::ffmpeg_failed))
            QCOMPARE(outcome.detail, detail);
        // A copy that failed must leave no file behind, even where the script wrote one.
        QCOMPARE(QFileInfo::exists(output), outcome.success);
    }

    // The callback refuses from its first call, so ffmpeg must not be started at all; the script
    // would leave the file named started.
    void stoppedCopySaysSo()
    {
        TempWorkDir dir;
        installFakeFfmpeg("touch started");
        QCOMPARE(int(process_copy(QStringLiteral("in.png"), QStringLiteral("out.png"), QString(), no_watermark(),
                                  [] { return false; }).failure),
                 int(JobFailure::stopped));
        QVERIFY(!QFileInfo::exists(QStringLiteral("started")));
    }

    // When ffmpeg fails, a photo or a watermark that the program's own reader cannot decode is
    // blamed, and one that is gone is told apart from one that is damaged; a file that it decodes,
    // or cannot judge, leaves the word to ffmpeg.
    void undecodablePhotoIsBlamed_data()
    {
        QTest::addColumn<QString>("file");   // which file is spoilt
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("failure");
        const int photo_damaged = int(JobFailure::photo_damaged);
        const int watermark_damaged = int(JobFailure::watermark_damaged);
        QTest::newRow("text named .jpg") << "photo" << "text" << photo_damaged;
        QTest::newRow("JPEG cut to 300 bytes") << "photo" << "cut" << photo_damaged;
        QTest::newRow("empty file") << "photo" << "empty" << photo_damaged;
        QTest::newRow("photo gone") << "photo" << "gone" << int(JobFailure::photo_unreadable);
        QTest::newRow("whole JPEG") << "photo" << "whole" << int(JobFailure::ffmpeg_failed);
        // The file is a sound PNG that the reader refuses for its size alone, so it must not be
        // called damaged.
        QTest::newRow("larger than the reader takes in") << "photo" << "huge" << int(JobFailure::ffmpeg_failed);
        QTest::newRow("watermark of text") << "watermark" << "text" << watermark_damaged;
        QTest::newRow("watermark cut to 300 bytes") << "watermark" << "cut" << watermark_damaged;
        QTest::newRow("empty watermark") << "watermark" << "empty" << watermark_damaged;
        QTest::newRow("watermark gone") << "watermark" << "gone" << int(JobFailure::watermark_unreadable);
        QTest::newRow("whole watermark") << "watermark" << "whole" << int(JobFailure::ffmpeg_failed);
        // With both files spoilt the photo is the one blamed.
        QTest::newRow("photo and watermark damaged") << "both" << "text" << photo_damaged;
    }

    void undecodablePhotoIsBlamed()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(int, failure);
        TempWorkDir dir;
        const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
        const QString mark = dir.filePath(QStringLiteral("mark.jpg"));
        for (const QString &name : {photo, mark}) {
            QVERIFY(makeTestImage(64, 48).save(name, "JPEG"));
            // Traced for file "watermark": the photo gives true != false and is skipped, the mark
            // gives false != false and is spoilt. "both" never skips. A row of kind "whole"
            // reaches the branches below and matches none, so its file stays sound.
            if (file != u"both" && (name == photo) != (file == u"photo"))
                continue;
            QFile spoilt(name);
            if (kind == u"text") {
                QVERIFY(spoilt.open(QIODevice::WriteOnly) && spoilt.write("not a photo at all\n") > 0);
                spoilt.close();
            } else if (kind == u"cut") {
                // Called on a closed file, resize works by name and keeps the first 300 bytes, so
                // the JPEG still starts like one.
                QVERIFY(spoilt.resize(300));
            } else if (kind == u"empty") {
                QVERIFY(spoilt.resize(0));
            } else if (kind == u"gone") {
                QVERIFY(spoilt.remove());
            } else if (kind == u"huge") {
                // Small on disk, but 17000 x 17000 pixels once decoded.
                QImage huge(17000, 17000, QImage::Format_Mono);
                // One bit a pixel keeps this image near 36 MB in memory, while at four bytes a
                // pixel it would take 1,156,000,000. A single colour makes the file small, and the
                // fill is needed because a new image is undefined.
                huge.fill(0);
                QVERIFY(huge.save(name, "PNG"));
            }
        }
        // The same error text in every row: a difference in the outcome can come only from the
        // program's own look at the two files.
        installFakeFfmpeg("echo 'Error while decoding stream #0:0: Invalid data found when processing input' >&2\n"
                          "echo 'Conversion failed!' >&2; exit 1");
        OutputCapture capture;
        // Rows about the photo alone run without a watermark. "both" has to pass one, or there
        // would be no choice between the two to test.
        const JobOutcome outcome =
            process_copy(photo, dir.filePath(QStringLiteral("out.jpg")), QStringLiteral("[0:v]null[vout]"),
                         file == u"photo" ? no_watermark() : with_watermark(mark), [] { return true; });
        capture.stop();
        QCOMPARE(int(outcome.failure), failure);
        // With both files sound, ffmpeg's own line has to come through as the detail.
        if (failure == int(JobFailure::ffmpeg_failed))
            QCOMPARE(outcome.detail, QStringLiteral("Error while decoding stream #0:0: Invalid data found when processing input"));
    }

    // A batch that keeps failing asks about the same photo for every copy: it is decoded whole
    // once, and again only once it has changed. A photo whose header tells is never decoded.
    void failingCopiesDecodeThePhotoOnce_data()
    {
        QTest::addColumn<bool>("headerTells");
        QTest::newRow("a whole photo") << false;
        QTest::newRow("a photo of text") << true;
    }

    void failingCopiesDecodeThePhotoOnce()
    {
        QFETCH(bool, headerTells);
        TempWorkDir dir;
        const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
        // For the text photo the width serves as the number of bytes. Going from 64 to 80 later
        // changes the file's size as well as its content.
        const auto write_photo = [&](int width) {
            return headerTells ? !dir.writeFile(QStringLiteral("photo.jpg"), QByteArray(width, 't')).isEmpty()
                               : makeTestImage(width, 48).save(photo, "JPEG");
        };
        QVERIFY(write_photo(64));
        installFakeFfmpeg("echo 'Conversion failed!' >&2; exit 1");
        // The counter runs on for the whole process, so the number of decodes is the difference
        // around the loop. The copies are made one after another with the same photo path and no
        // pause between them.
        const auto failing_copies = [&](int count) {
            const quint64 before = whole_decode_count();
            OutputCapture capture;
            for (int copy = 0; copy < count; ++copy)
                process_copy(photo, dir.filePath(QStringLiteral("out.jpg")), QStringLiteral("[0:v]null[vout]"),
                             no_watermark(), [] { return true; });
            return whole_decode_count() - before;
        };
        // For a whole photo four failing copies cost one decode, and after the rewrite three more
        // cost one again. For the text photo both figures are 0.
        const quint64 once = headerTells ? 0 : 1;
        QCOMPARE(failing_copies(4), once);
        QVERIFY(write_photo(80));
        QCOMPARE(failing_copies(3), once);
    }

    // A Qt build without an image plugin cannot read that format: the copy is judged by its end
    // mark alone, and one that nothing here can judge is kept. Checked in a child process whose
    // image plugins are out of reach.
    void copyIsJudgedWithoutImagePlugins_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<int>("failure");
        const QByteArray out = "for a in \"$@\"; do out=$a; done\n";
        const int none = int(JobFailure::none);
        const int not_a_picture = int(JobFailure::not_a_picture);
        // An empty script stands for the real ffmpeg, the only row that needs it.
        QTest::newRow("WebP written by ffmpeg") << "in.png" << "out.webp" << QByteArray() << none;
        QTest::newRow("WebP cut short") << "in.webp" << "out.webp" << out + "head -c 1000 \"$3\" > \"$out\"" << not_a_picture;
        QTest::newRow("whole JPEG") << "in.jpg" << "out.jpg" << out + "cp \"$3\" \"$out\"" << none;
        QTest::newRow("JPEG cut short") << "in.jpg" << "out.jpg" << out + "head -c 1000 \"$3\" > \"$out\"" << not_a_picture;
        const QByteArray garbage = out + "yes no-picture | head -c 20000 > \"$out\"";
        // The garbage is 20000 bytes of plain text, so it is refused for its content and not for
        // being short.
        QTest::newRow("garbage named .webp") << "in.jpg" << "out.webp" << garbage << not_a_picture;
        QTest::newRow("garbage named .jpg") << "in.png" << "out.jpg" << garbage << not_a_picture;
        QTest::newRow("garbage named .JPEG") << "in.png" << "out.JPEG" << garbage << not_a_picture;
        // The bytes are a whole JPEG; they are refused because the name promises another format.
        QTest::newRow("JPEG bytes named .webp") << "in.jpg" << "out.webp" << out + "cp \"$3\" \"$out\"" << not_a_picture;
        // No rule covers this suffix and no plugin reads it, so even garbage is kept: the check
        // refuses only what it can judge.
        QTest::newRow("garbage named for a format unknown to the check")
            << "in.jpg" << "out.jxl" << garbage << none;
        QTest::newRow("garbage named for a format Qt reads itself")
            << "in.png" << "out.png" << garbage << not_a_picture;
    }

    void copyIsJudgedWithoutImagePlugins()
    {
        QFETCH(QString, source);
        QFETCH(QString, copy);
        QFETCH(QByteArray, script);
        QFETCH(int, failure);
        // Only the row with an empty script depends on an installed ffmpeg, so the others run
        // everywhere.
        if (script.isEmpty() && realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        TempWorkDir dir;
        // Noise, so that every format needs more bytes than the cut keeps.
        QImage noise(160, 120, QImage::Format_RGB32);
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y)
            for (int x = 0; x < noise.width(); ++x)
                noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
        // Saved by the parent, which still has its image plugins; the child could not write a WebP
        // or a JPEG itself.
        QVERIFY(noise.save(dir.filePath(source)));
        if (!script.isEmpty())
            installFakeFfmpeg(script);

        // A separate process, because image plugins once loaded stay loaded, and taking the paths
        // away here would reach into the other tests.
        QProcess child;
        child.setWorkingDirectory(dir.path());
        // The child's error stream goes straight to this test's own, while its standard output is
        // kept to explain a wrong exit code.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QLatin1String(JUDGE_WITHOUT_PLUGINS), dir.filePath(source), dir.filePath(copy)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray printed = child.readAllStandardOutput();
        // Checked before the code, since an exit code means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // Told apart from a wrong verdict: this code says that the child was not set up as the
        // test needs it, so its judgement would prove nothing.
        QVERIFY2(child.exitCode() != PLUGINS_STILL_THERE, "the child still reads WebP");
        QVERIFY2(child.exitCode() == failure, printed.constData());
        QCOMPARE(QFileInfo::exists(dir.filePath(copy)), failure == int(JobFailure::none));
        // The parent can read WebP and confirms that the real ffmpeg wrote one, so the row did not
        // pass on some other content.
        if (script.isEmpty())
            QCOMPARE(QImageReader::imageFormat(dir.filePath(copy)), QByteArray("webp"));
    }

    // ffmpeg picks the output format from the name's extension; without one, the photo's own format is named.
    void outputWithoutExtensionTakesThePhotosFormat_data()
    {
        QTest::addColumn<QString>("photo");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("no extension, PNG content") << "noext" << "out/noext" << "png";
        QTest::newRow("trailing dot, JPEG content") << "trailing.jpg." << "out/trailing.jpg_0." << "mjpeg";
        QTest::newRow("dot name, PNG under .jpg") << ".jpg" << "out/.jpg_0" << "png";
        QTest::newRow("WebP without extension") << "w" << "out/w (2)" << "libwebp";
        QTest::newRow("extension given") << "trailing.jpg." << "out/copy.png" << "";
        QTest::newRow("content not a picture") << "garbage" << "out/garbage" << "";
    }

    void outputWithoutExtensionTakesThePhotosFormat()
    {
        QFETCH(QString, photo);
        QFETCH(QString, copy);
        QFETCH(QString, encoder);
        TempWorkDir dir;
        const QString input = dir.filePath(photo);
        // The photo's content follows the encoder the row expects, not the photo's name: ".jpg"
        // holds a PNG and is to give png. An empty encoder gives JPEG content, so the row with an
        // extension shows that the content is not consulted there.
        const char *format = encoder == u"png" || photo == u".jpg" ? "PNG" : encoder == u"libwebp" ? "WEBP" : "JPEG";
        if (photo == u"garbage")
            dir.writeFile(photo, "not a picture");
        else
            QVERIFY(makeTestImage(16, 16).save(input, format));
        QStringList expected{QStringLiteral("-y"), QStringLiteral("-i"), input, QStringLiteral("-filter_complex"),
                             QStringLiteral("g"), QStringLiteral("-map"), QStringLiteral("[vout]"), QStringLiteral("-update"),
                             QStringLiteral("1")};
        // Both parts are named: image2 as the container, which ffmpeg would otherwise derive from
        // the extension, and the encoder.
        if (!encoder.isEmpty())
            expected << QStringLiteral("-f") << QStringLiteral("image2") << QStringLiteral("-c:v") << encoder;
        expected << dir.filePath(copy);
        // Only the argument list is built, no program runs, so the out folder need not exist.
        QCOMPARE(ffmpeg_arguments(input, dir.filePath(copy), QStringLiteral("g"), no_watermark()), expected);
    }

    // The counterpart of the rows in which a partial file is removed: this script fails without
    // touching out.png, so what lies there is an earlier copy and has to survive the failure.
    void failedRunKeepsAFileItDidNotWrite()
    {
        TempWorkDir dir;
        dir.writeFile(QStringLiteral("out.png"), "earlier copy");
        installFakeFfmpeg("exit 1");
        QVERIFY(!run_job(QStringLiteral("out.png")).result);
        QCOMPARE(dir.readFile(QStringLiteral("out.png")), QByteArray("earlier copy"));
    }

    void stopBeforeStartRunsNothing()
    {
        TempWorkDir dir;
        installFakeFfmpeg("touch started");
        // Goes through process_file, and the empty output below shows that not even the command
        // line is printed when the stop comes first.
        const Run run = run_job(QStringLiteral("out.png"), [] { return false; }, true);
        QVERIFY(!run.result);
        QCOMPARE(run.printed, QByteArray());
        QVERIFY(!QFileInfo::exists(QStringLiteral("started")));
    }

    // A stop is noticed at ffmpeg's next line, and within a poll interval whatever ffmpeg writes.
    void stopKillsTheRun_data()
    {
        QTest::addColumn<QByteArray>("script");
        // $$ is the shell's own pid. The scripts that end in exec keep that pid for the program
        // they turn into, so the pid file names the process that has to be gone afterwards.
        QTest::newRow("chatty") << QByteArray("echo $$ > pid; echo data > out.png\n"
                                              "while :; do echo 'frame=1' >&2; sleep 0.02; done");
        QTest::newRow("silent") << QByteArray("echo $$ > pid; echo data > out.png; exec sleep 30");
        // 160 dots with pauses of 0.05 s take 8 s and never end a line, so a job that asked about
        // the stop at line ends alone would sit through all of them.
        QTest::newRow("dots without line ends") << QByteArray("echo $$ > pid; echo data > out.png; i=0\n"
                                                              "while [ $i -lt 160 ]; do printf . >&2; sleep 0.05; i=$((i+1)); done");
        QTest::newRow("endless zero bytes") << QByteArray("echo $$ > pid; echo data > out.png; exec cat /dev/zero >&2");
    }

    void stopKillsTheRun()
    {
        QFETCH(QByteArray, script);
        TempWorkDir dir;
        installFakeFfmpeg(script);
        QElapsedTimer clock;
        clock.start();
        // -1 means "not yet" for both times, which keeps them apart from a true reading of 0.
        qint64 running_at = -1;
        qint64 refused_at = -1;
        // The stop comes 300 ms after ffmpeg is seen running (it has written its pid), however
        // long its start took.
        const StopCallback stop = [&clock, &running_at, &refused_at] {
            // The callback passes through three stages: no pid file yet, running for less than 300
            // ms, and refused. If the pid is first seen at 40 ms, the first call at or after 340
            // ms refuses, and the time of that call is kept while later calls refuse again.
            if (running_at < 0) {
                if (!QFileInfo::exists(QStringLiteral("pid")))
                    return true;
                running_at = clock.elapsed();
            }
            if (clock.elapsed() - running_at < 300)
                return true;
            if (refused_at < 0)
                refused_at = clock.elapsed();
            return false;
        };
        const Run run = run_job(QStringLiteral("out.png"), stop, true);
        const qint64 ended_at = clock.elapsed();
        QVERIFY(!run.result);
        QVERIFY(running_at >= 0);
        // Hang guards only, far above a poll interval; the silent and the dotting ffmpeg would
        // otherwise run 30 s and 8 s. How soon the stop lands is a figure of the benchmark.
        QVERIFY2(refused_at >= 0 && refused_at - running_at < 300 + 5000, qPrintable(QString::number(refused_at - running_at)));
        // Covers the killing, the wait for the process and the clean-up, since run_job returns
        // after all of them.
        QVERIFY2(ended_at - refused_at < 5000, qPrintable(QString::number(ended_at - refused_at)));
        QVERIFY(run.printed.endsWith("\n\nProcess was terminated by user.\n"));
        // This also needs the job to have waited for the process, because a dead child that nobody
        // collected would still answer to signal 0.
        QVERIFY(!process_alive(dir.readFile(QStringLiteral("pid"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("out.png")));
    }

    // ffmpeg may write without end; what the job keeps of it stays small.
    void floodingFfmpegIsHeldInBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("failingStopTest");
        QTest::addColumn<QByteArray>("messageEnd");
        // The file ended is touched after the flood, so it shows that the stream was read to its
        // end although the stop test threw; with nobody reading, the script would block on a full
        // pipe.
        QTest::newRow("lines after a failing stop test")
            << QByteArray("echo data > out.png; head -c 100000000 /dev/zero | tr '\\0' '\\n' >&2; touch ended") << true
            << QByteArray("\n\nError occured: flag gone\n");
        // The message keeps max_line_bytes letters, and the three bytes after them are the
        // ellipsis in UTF-8.
        QTest::newRow("one endless line") << QByteArray("head -c 100000000 /dev/zero | tr '\\0' x >&2; exit 1") << false
                                          << QByteArray(LineSplitter::max_line_bytes, 'x') + "\xE2\x80\xA6\n";
    }

    void floodingFfmpegIsHeldInBoundedMemory()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, failingStopTest);
        QFETCH(QByteArray, messageEnd);
        TempWorkDir dir;
        installFakeFfmpeg(script);
        // Read right before the run, so memory used by earlier tests is not charged to this one.
        const long peak_before = peak_memory_kib();
        const StopCallback stop = failingStopTest ? StopCallback([]() -> bool { throw std::runtime_error("flag gone"); })
                                                  : StopCallback();
        const Run run = run_job(QStringLiteral("out.png"), stop);
        // The bound below is 48 MiB, about half of the roughly 95 MiB that the script writes, so a
        // job that kept the whole flood would exceed it.
        const long growth_kib = peak_memory_kib() - peak_before;
        QVERIFY(!run.result);
        QVERIFY(run.printed.endsWith(messageEnd));
        QCOMPARE(QFileInfo::exists(QStringLiteral("ended")), failingStopTest);
#ifndef __SANITIZE_ADDRESS__
        // AddressSanitizer keeps freed blocks in quarantine, so the peak says nothing there.
        QVERIFY2(growth_kib < 48 * 1024, qPrintable(QString::number(growth_kib)));
#else
        Q_UNUSED(growth_kib);
#endif
    }

    // An exception from the stop callback is not a stop: ffmpeg runs on to its end, which the file
    // ended shows after the 0.2 s pause, and then the job fails with the exception's text and
    // removes the copy.
    void failingStopTestEndsTheJobAfterFfmpeg()
    {
        TempWorkDir dir;
        installFakeFfmpeg("echo data > out.png; echo frame >&2; sleep 0.2; touch ended");
        const Run run = run_job(QStringLiteral("out.png"), []() -> bool { throw std::runtime_error("flag gone"); });
        QVERIFY(!run.result);
        QVERIFY(run.printed.endsWith("\n\nError occured: flag gone\n"));
        QVERIFY(QFileInfo::exists(QStringLiteral("ended")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("out.png")));
    }

    void closedErrorStreamIsWaitedForWithoutSpinning()
    {
        TempWorkDir dir;
        // exec 2>&- closes the error stream while the script lives on for half a second. Waiting
        // for data on a stream that has ended returns at once, so a loop resting on that wait
        // alone would spin.
        installFakeFfmpeg("echo data > out.png; exec 2>&-; sleep 0.5");
        int calls = 0;
        // The callback goes on for ever and just counts. At most 50 calls in 500 ms means one in
        // 10 ms on average, where a spinning loop would make far more.
        QVERIFY(run_job(QStringLiteral("out.png"), [&calls] { return ++calls > 0; }).result);
        QVERIFY2(calls <= 50, qPrintable(QString::number(calls)));
        QVERIFY(QFileInfo::exists(QStringLiteral("out.png")));
    }

    void standardInputIsTheNullDevice()
    {
        TempWorkDir dir;
        // readlink inherits the script's standard input, so the link it prints tells what the job
        // gave to ffmpeg. The real program reads keys from there and could take input meant for
        // others.
        installFakeFfmpeg("readlink /proc/self/fd/0 > stdin.txt; echo data > out.png");
        QVERIFY(run_job(QStringLiteral("out.png")).result);
        QCOMPARE(dir.readFile(QStringLiteral("stdin.txt")), QByteArray("/dev/null\n"));
    }

    void missingFfmpegFailsToStart_data()
    {
        QTest::addColumn<bool>("presentButNotExecutable");
        QTest::newRow("nowhere") << false;
        QTest::newRow("not executable") << true;
    }

    void missingFfmpegFailsToStart()
    {
        QFETCH(bool, presentButNotExecutable);
        TempWorkDir dir;
        if (presentButNotExecutable)
            dir.writeFile(QStringLiteral("extensions/ffmpeg"), "#!/bin/sh\n");
        // PATH is narrowed to the working folder, which has no ffmpeg directly in it, so an
        // installed one cannot step in. It is this process's own variable and has to be put back
        // for later tests.
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8());
        OutputCapture capture;
        bool threw = false;
        // Caught by hand and not checked here, since a failing check would return with PATH still
        // changed.
        try {
            create_photo(QStringLiteral("in.png"), QStringLiteral("out.png"), QString(), no_watermark());
        } catch (const FfmpegStartError &) {
            threw = true;
        }
        const QByteArray printed = capture.text();
        qputenv("PATH", path);
        QVERIFY(threw);
        // The command is printed before the start is tried, so a failed start still shows what was
        // to run.
        QVERIFY(printed.startsWith("command: ["));
    }

    void programIsBundledFirstThenPath()
    {
        TempWorkDir dir;
        // Asked before a fake is installed: the answer is the installed program, or the bare name
        // when there is none.
        QCOMPARE(ffmpeg_program(), realFfmpeg().isEmpty() ? QStringLiteral("ffmpeg") : realFfmpeg());
        const QString bundled = installFakeFfmpeg("exit 0");
        QCOMPARE(ffmpeg_program(), bundled);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("line feeds") << L{"a\nb\n"} << L{"a", "b"};
        QTest::newRow("carriage returns") << L{"frame=1\rframe=2\r"} << L{"frame=1", "frame=2"};
        QTest::newRow("pairs") << L{"a\r\nb\r\n"} << L{"a", "b"};
        // The carriage return already ends "a"; the line feed that opens the next chunk belongs to
        // it and must not give an empty line, so the splitter has to remember the pair across
        // calls.
        QTest::newRow("pair split between reads") << L{"a\r", "\nb\n"} << L{"a", "b"};
        QTest::newRow("line split between reads") << L{"fra", "me\n"} << L{"frame"};
        // Read as a line feed, a lone carriage return and a pair: three ends, three empty lines.
        QTest::newRow("empty lines") << L{"\n\r\r\n"} << L{"", "", ""};
        // feed() reports finished lines alone, so "rest" is missing from the expected list.
        QTest::newRow("unfinished rest") << L{"a\nrest"} << L{"a"};
        const QByteArray start(LineSplitter::max_line_bytes, 'a');
        const QByteArray mark("\xE2\x80\xA6");   // "…"
        // The limit is passed in the second chunk and a third brings three more lengths. All of
        // the excess is dropped up to the line feed, and the line after it is whole again.
        QTest::newRow("overlong line keeps its start and says it was cut")
            << L{start.left(100), start.mid(100) + "bbbb", QByteArray(3 * LineSplitter::max_line_bytes, 'c'), "\nnext\n"}
            << L{start + mark, "next"};
        // Exactly max_line_bytes is not yet too long, so no mark is added.
        QTest::newRow("line of the longest length kept whole") << L{start + "\nnext\n"} << L{start, "next"};
        // The two bytes D0 B6 are one letter and the limit falls between them. Keeping the first
        // would leave broken UTF-8, so the line ends one byte short of the limit, before the mark.
        QTest::newRow("a cut through a character drops the character")
            << L{start.left(LineSplitter::max_line_bytes - 1) + "\xD0\xB6tail\n"}
            << L{start.left(LineSplitter::max_line_bytes - 1) + mark};
    }

    void lineEnds()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QByteArray>, lines);
        LineSplitter splitter;
        QList<QByteArray> seen;
        // The line is read inside the callback, while it is the last one; returning true asks for
        // the next.
        for (const QByteArray &chunk : chunks)
            QVERIFY(splitter.feed(chunk, [&] { seen << splitter.last_line(); return true; }));
        QCOMPARE(seen, lines);
    }

    void splitterStopsAtTheFirstRefusal()
    {
        LineSplitter splitter;
        int calls = 0;
        // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and refuses. feed() then
        // returns false and "c" is never looked at.
        QVERIFY(!splitter.feed("a\nb\nc\n", [&] { return ++calls < 2; }));
        QCOMPARE(calls, 2);
        // Finishing after a refusal must not bring up the unread text: the last line is still "b".
        splitter.finish();
        QCOMPARE(splitter.last_line(), QByteArray("b"));
    }

    void realFfmpegWritesDecodableCopies_data()
    {
        QTest::addColumn<bool>("watermark");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("jpeg, every effect") << false << QStringLiteral(".jpg");
        QTest::newRow("png with watermark") << true << QStringLiteral(".png");
    }

    // Goes the whole way with the installed program: settings to graph by set_filters, graph to
    // copy by process_file, and the copy read back. The photo's name has a space and letters
    // outside ASCII, so such a path is tried on the real ffmpeg too.
    void realFfmpegWritesDecodableCopies()
    {
        QFETCH(bool, watermark);
        QFETCH(QString, suffix);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        TempWorkDir dir;
        const QString input = writeTestImage(dir.filePath(QStringLiteral("фото 1") + suffix), 96, 64);
        QVERIFY(!input.isEmpty());
        ProcessingSettings settings = watermark
                                          ? with_watermark(write_watermark(dir.filePath(QStringLiteral("mark.png"))), {20, 30})
                                          : no_watermark();
        GeneralSettings &g = settings.general;
        // Flipping is set to "always" so that this effect does not hang on a random draw.
        g.horizontal_flip.current_text = flip_always.toString();
        g.add_grid.status = g.add_noise.status = true;
        if (watermark) {
            g.add_watermark.rotate_watermark.status = true;
            g.add_watermark.change_watermark_opacity.status = true;
            g.add_watermark.change_watermark_size.status = true;
        }
        const auto graph = set_filters(settings, input);
        // set_filters may give no graph; the check comes before graph is dereferenced below.
        QVERIFY(graph);
        const QString output = dir.filePath(QStringLiteral("copy") + suffix);
        OutputCapture capture;
        QVERIFY(process_file(input, output, graph->filter_complex, settings, [] { return true; }));
        capture.stop();
        const QImage copy(output);
        // None of the effects may change the picture's size.
        QCOMPARE(copy.size(), QSize(96, 64));
        QVERIFY(calculate_md5(output) != calculate_md5(input));
    }

    // ffmpeg accepts every graph the controls can lead to, at both ends of every range.
    void realFfmpegAcceptsEveryRangeEnd_data()
    {
        QTest::addColumn<QString>("effect");
        QTest::addColumn<bool>("high");
        // "effects" is every effect of the photo itself; each watermark piece changes the graph's shape.
        for (const char *effect : {"effects", "rotation", "opacity", "size", "everything"})
            for (const bool high : {false, true})
                QTest::addRow("%s %s", effect, high ? "max" : "min") << QString::fromLatin1(effect) << high;
    }

    void realFfmpegAcceptsEveryRangeEnd()
    {
        QFETCH(QString, effect);
        QFETCH(bool, high);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        TempWorkDir dir;
        const QString input = writeTestImage(dir.filePath(QStringLiteral("in.jpg")), 96, 64);
        QVERIFY(!input.isEmpty());

        const bool all = effect == u"everything";
        const bool effects = all || effect == u"effects";
        ProcessingSettings settings;
        GeneralSettings &g = settings.general;
        // The braces hold the switch, then the upper and the lower end of the range. With
        // EndOfRange the draw lands on one of the two, so a row always tests the same graph.
        g.brightness = {effects, 50, -50};
        g.contrast = {effects, 50, -50};
        g.sharpness = {effects, 50, -50};
        g.horizontal_flip.current_text = (effects ? flip_always : flip_never).toString();
        g.add_grid = {effects, 50, 1, QStringLiteral("black")};
        g.add_noise = {effects, 50, 1};
        WatermarkSettings &w = g.add_watermark;
        w.rotate_watermark = {all || effect == u"rotation", 180, -180};
        w.change_watermark_opacity = {all || effect == u"opacity", 100, 1};
        w.change_watermark_size = {all || effect == u"size", 100, -100};
        // The watermark goes on when any of its pieces is wanted. The "effects" rows leave it off
        // and so test the graph with a single input.
        w.status = all || w.rotate_watermark.status || w.change_watermark_opacity.status
                   || w.change_watermark_size.status;
        if (w.status) {
            w.watermark_path = write_watermark(dir.filePath(QStringLiteral("mark.png")));
            // Two places in opposite corners: (95, 63) is the last pixel of a 96 x 64 photo, so
            // the mark hangs over the edge there.
            w.coordinates = {QPoint(0, 0), QPoint(95, 63)};
        }

        // Handed to set_filters in place of chance; the object has to live until that call
        // returns.
        EndOfRange ends(high);
        const auto graph = set_filters(settings, input, ends);
        QVERIFY(graph);
        const QString output = dir.filePath(QStringLiteral("copy.jpg"));
        OutputCapture capture;
        const bool ok = create_photo(input, output, graph->filter_complex, settings);
        const QByteArray printed = capture.text();
        QVERIFY2(ok, printed.constData());
        QCOMPARE(QImage(output).size(), QSize(96, 64));
    }

    // Names that ffmpeg's image reader and writer would take as numbered sequences name one file each.
    void realFfmpegTouchesOnlyTheNamedFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("stem");
        for (const char *suffix : {".png", ".jpg", ".webp"})
            QTest::addRow("%%d%s", suffix) << QString::fromLatin1(suffix) << QStringLiteral("%d");
        QTest::newRow("%03d.png") << QStringLiteral(".png") << QStringLiteral("%03d");
        QTest::newRow("percent without a number") << QStringLiteral(".png") << QStringLiteral("100% ");
    }

    void realFfmpegTouchesOnlyTheNamedFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, stem);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        TempWorkDir dir;
        // Writes a 64 x 64 picture of one colour and returns its path, or an empty string when
        // saving fails, which the checks below catch.
        const auto solid = [&dir, &suffix](const QString &name, QColor colour) {
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(colour);
            return image.save(dir.filePath(name + suffix)) ? dir.filePath(name + suffix) : QString();
        };
        // What the sequence reading of each name would pick instead: index 1 of the pattern.
        const auto first_of = [&stem](const QString &prefix) {
            // The prefix "p" gives p001 for the stem %03d and p1 for the others.
            return prefix + (stem == u"%03d" ? QStringLiteral("001") : QStringLiteral("1"));
        };
        const QString photo = solid(QStringLiteral("p") + stem, Qt::red);
        const QString mark = solid(QStringLiteral("w") + stem, Qt::green);
        QVERIFY(!photo.isEmpty() && !mark.isEmpty());
        // Blue decoys lie where a numbered sequence would look first. Reading one by mistake would
        // put blue into the copy, which the colour checks below rule out.
        QVERIFY(!solid(first_of(QStringLiteral("p")), Qt::blue).isEmpty());
        QVERIFY(!solid(first_of(QStringLiteral("w")), Qt::blue).isEmpty());
        const QString earlier_copy = dir.writeFile(first_of(QStringLiteral("o")) + suffix, "earlier copy");
        // The time is kept besides the content, so that even a rewrite with the same bytes could
        // be noticed.
        const QDateTime earlier_time = QFileInfo(earlier_copy).lastModified();
        const QString output = dir.filePath(QStringLiteral("o") + stem + suffix);

        OutputCapture capture;
        // hstack sets the two inputs side by side, photo left and watermark right, so one copy of
        // 128 x 64 shows which file was read for each.
        const bool ok = create_photo(photo, output, QStringLiteral("[0:v][1:v]hstack[vout]"),
                                     with_watermark(mark));
        const QByteArray printed = capture.text();
        capture.stop();
        QVERIFY2(ok, printed.constData());

        const QImage copy(output);
        QCOMPARE(copy.size(), QSize(128, 64));
        const QColor left = copy.pixelColor(16, 32);
        // Column 112 is 48 pixels into the right half and column 16 lies well inside the left one,
        // both away from the seam. The bounds of 200 and 60 leave room for lossy JPEG and WebP
        // colours.
        const QColor right = copy.pixelColor(112, 32);
        QVERIFY2(left.red() > 200 && left.green() < 60 && left.blue() < 60, qPrintable(left.name()));
        QVERIFY2(right.green() > 200 && right.red() < 60 && right.blue() < 60, qPrintable(right.name()));
        QCOMPARE(dir.readFile(first_of(QStringLiteral("o")) + suffix), QByteArray("earlier copy"));
        QCOMPARE(QFileInfo(earlier_copy).lastModified(), earlier_time);
        // Exactly these six files may be there. Folders are left out of the listing, so a folder
        // made by the fixture would not disturb the comparison.
        QStringList expected{QFileInfo(photo).fileName(), QFileInfo(mark).fileName(), QFileInfo(output).fileName(),
                             first_of(QStringLiteral("p")) + suffix, first_of(QStringLiteral("w")) + suffix,
                             first_of(QStringLiteral("o")) + suffix};
        expected.sort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    }

    // ffmpeg picks the decoder from the content, so a photo saved under the wrong suffix still converts.
    void realFfmpegReadsAPhotoUnderAnotherSuffix()
    {
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        TempWorkDir dir;
        const QString photo = dir.filePath(QStringLiteral("really a png.jpg"));
        // The format is named explicitly, so PNG bytes end up under a .jpg name.
        QVERIFY(makeTestImage(64, 64).save(photo, "PNG"));
        const QString output = dir.filePath(QStringLiteral("copy.png"));
        OutputCapture capture;
        const bool ok = create_photo(photo, output, QStringLiteral("[0:v]null[vout]"), no_watermark());
        const QByteArray printed = capture.text();
        capture.stop();
        QVERIFY2(ok, printed.constData());
        QCOMPARE(QImage(output).size(), QSize(64, 64));
    }

    // One row fails in the graph and the other at the input; both must end in a reported exit
    // status and without a copy.
    void realFfmpegFailureIsReported_data()
    {
        QTest::addColumn<QString>("graph");
        QTest::addColumn<bool>("inputExists");
        QTest::newRow("rejected graph") << QStringLiteral("[0:v]no_such_filter[vout]") << true;
        QTest::newRow("missing photo") << QStringLiteral("[0:v]null[vout]") << false;
    }

    void realFfmpegFailureIsReported()
    {
        QFETCH(QString, graph);
        QFETCH(bool, inputExists);
        if (realFfmpeg().isEmpty())
            QSKIP("ffmpeg is not installed");
        TempWorkDir dir;
        const QString input = dir.filePath(QStringLiteral("in.png"));
        if (inputExists)
            QVERIFY(!writeTestImage(input, 64, 64).isEmpty());
        OutputCapture capture;
        QVERIFY(!create_photo(input, dir.filePath(QStringLiteral("out.png")), graph, no_watermark()));
        // The wording after the status belongs to ffmpeg and may differ between its versions, so
        // only the program's own part is compared.
        QVERIFY(capture.text().contains("\nffmpeg exited with status"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out.png"))));
    }

    void md5Digests_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("digest");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        QTest::newRow("abc") << QByteArray("abc") << QStringLiteral("900150983cd24fb0d6963f7d28e17f72");
        // Sizes on, one past and at three times 4096 bytes, so that a digest built from blocks of
        // that length would show a slip at a block's edge. The expected value is computed by Qt in
        // one go.
        for (const int size : {4096, 4097, 3 * 4096}) {
            const QByteArray content(size, 'x');
            QTest::addRow("%d bytes", size)
                << content << QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
        }
    }

    void md5Digests()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, digest);
        TempWorkDir dir;
        QCOMPARE(calculate_md5(dir.writeFile(QStringLiteral("f.bin"), content)), std::optional(digest));
    }

    void md5OfUnreadableFileIsNoDigest()
    {
        TempWorkDir dir;
        QCOMPARE(calculate_md5(dir.filePath(QStringLiteral("missing"))), std::nullopt);
        // A folder exists but has no content to read, and it must give no digest either, not the
        // digest of empty content.
        QCOMPARE(calculate_md5(dir.path()), std::nullopt);
    }
};

// The child of copyIsJudgedWithoutImagePlugins: no image plugin can be found, then one copy is made
// and checked; the exit code is its JobFailure.
int judge_without_plugins(const QString &photo, const QString &copy)
{
    // Has to come before anything touches an image, because Qt loads the image plugins on first
    // use and then keeps them.
    QCoreApplication::setLibraryPaths({});
    // Asked to make sure the emptied paths took effect; if WebP is still readable, the verdict
    // would prove nothing and the parent is told so.
    if (QImageReader::supportedImageFormats().contains("webp"))
        return PLUGINS_STILL_THERE;
    const JobOutcome outcome = process_copy(photo, copy, QStringLiteral("[0:v]null[vout]"), no_watermark(), [] { return true; });
    // The parent compares the exit code with the row's value, so success must be 0 or any other
    // small number that fits an exit status.
    return int(outcome.failure);
}

int main(int argc, char *argv[])
{
    // A core application is enough, since pictures are read and painted in memory; no display is
    // needed.
    QCoreApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Handled before qExec, which would take the marker for an option of its own. Four arguments
    // are the program, the marker, the photo and the copy.
    if (argc == 4 && qstrcmp(argv[1], JUDGE_WITHOUT_PLUGINS) == 0)
        return judge_without_plugins(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestFileProcessing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_processing.moc"
