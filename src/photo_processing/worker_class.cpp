/*
 * Runs a job on its own thread while a process-wide permit keeps jobs from overlapping. run()
 * waits for the permit, calls the job and turns an exception into a failed outcome. The permit is
 * back before the signals go out, so a directly connected slot can wait for another job.
 */
#include "photo_processing/worker_class.h"

#include "console_line.h"

#include <QtCore/QSemaphoreReleaser>

#include <exception>

QSemaphore semaphore(1);

namespace {

void print_job_failure(const QString &reason)
{
    print_error_line(QStringLiteral("Job failed: ") + reason);
}

} // namespace

Worker::Worker(JobFunction func, JobArguments args, StopCallback stop_callback)
    : _func(std::move(func))
    , _args(std::move(args))
    , _stop_callback(std::move(stop_callback))
{
}

Worker::~Worker()
{
    // Waits without calling stop(), so a job nobody stopped holds the destroying thread until it
    // ends.
    wait();
}

void Worker::run()
{
    JobOutcome outcome;
    semaphore.acquire();
    {
        const QSemaphoreReleaser release(semaphore);
        try {
            // The fallback reads the flag afresh on each call, so a stop() made while waiting for
            // the permit still counts.
            const StopCallback stop_callback = _stop_callback ? _stop_callback : [this] { return is_running(); };
            outcome = _func(_args.input_file, _args.output_file, _args.filter_complex, _args.settings, stop_callback);
        } catch (const FfmpegStartError &error) {
            print_job_failure(QString::fromUtf8(error.what()));
            outcome = JobOutcome(JobFailure::ffmpeg_unavailable, QString::fromUtf8(error.what()));
        } catch (const std::exception &error) {
            print_job_failure(QString::fromUtf8(error.what()));
            outcome = JobOutcome(JobFailure::unexplained, QString::fromUtf8(error.what()));
        } catch (...) {
            print_job_failure(QStringLiteral("unknown error"));
            outcome = JobOutcome(JobFailure::unexplained);
        }
    }
    Q_EMIT outcome_reported(outcome);
    Q_EMIT finished(outcome.success);
}
