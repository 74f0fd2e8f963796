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
    wait();
}

void Worker::run()
{
    bool success = false;
    semaphore.acquire();
    {
        const QSemaphoreReleaser release(semaphore);
        try {
            const StopCallback stop_callback = _stop_callback ? _stop_callback : [this] { return is_running(); };
            success = _func(_args.input_file, _args.output_file, _args.filter_complex, _args.settings, stop_callback);
        } catch (const std::exception &error) {
            print_job_failure(QString::fromUtf8(error.what()));
            success = false;
        } catch (...) {
            print_job_failure(QStringLiteral("unknown error"));
            success = false;
        }
    }
    Q_EMIT finished(success);
}
