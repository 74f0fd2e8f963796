#include "photo_processing/worker_class.h"

#include <QtCore/QSemaphoreReleaser>

#include <cstdio>
#include <exception>

QSemaphore semaphore(1);

namespace {

void print_error_line(const char *text)
{
    std::fprintf(stderr, "Job failed: %s\n", text);
    std::fflush(stderr);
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
            print_error_line(error.what());
            success = false;
        } catch (...) {
            print_error_line("unknown error");
            success = false;
        }
    }
    Q_EMIT finished(success);
}
