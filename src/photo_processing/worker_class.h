#pragma once

#include "photo_processing/file_processing.h"
#include "photo_processing/settings_template.h"

#include <QtCore/QSemaphore>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <functional>

// One permit for the whole process: only one job runs at a time, whoever started it.
extern QSemaphore semaphore;

// What a job needs besides its stop test.
struct JobArguments
{
    QString input_file;
    QString output_file;
    QString filter_complex;
    ProcessingSettings settings;
};

// The shape of process_file and process_copy. It may throw; the worker turns that into a failure.
using JobFunction = std::function<JobOutcome(const QString &input_file, const QString &output_file,
                                       const QString &filter_complex, const ProcessingSettings &settings,
                                       const StopCallback &stop_callback)>;

// Runs one job on a thread of its own once the permit is free, and reports with finished(bool).
// Without a stop test of its own the job stops when stop() is called.
class Worker : public QThread
{
    Q_OBJECT

public:
    Worker(JobFunction func, JobArguments args, StopCallback stop_callback = {});
    // A running thread must not be destroyed under its job.
    ~Worker() override;

    void stop() { _is_running.store(false); }
    bool is_running() const { return _is_running.load(); }

Q_SIGNALS:
    // Hides QThread::finished() for connections made through Worker; emitted once per run,
    // after the permit has been released. The job's callers connect to this very name.
    void finished(bool success); // clazy:exclude=overloaded-signal
    void progress(int value);
    // The same end with its reason, emitted just before finished(bool); a failure to start ffmpeg
    // reads as ffmpeg_unavailable.
    void outcome_reported(const JobOutcome &outcome);

protected:
    void run() override;

private:
    JobFunction _func;
    JobArguments _args;
    StopCallback _stop_callback;
    std::atomic_bool _is_running{true};
};
