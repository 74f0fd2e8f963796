/*
 * Runs Worker objects with small hand-made jobs, and twice with process_file, and checks what
 * comes back through finished(bool) and outcome_reported. A job runs on the worker's thread and
 * writes into locals of the test, while most reports arrive as queued calls on the test's thread.
 * Tests therefore call wait() for the thread to end and then use the QTRY macros, which turn the
 * event loop until the report is delivered. Workers also share one global semaphore, so several
 * tests start a second worker to show that the first gave its permit back.
 */
#include "photo_processing/worker_class.h"

#include "output_capture.h"
#include "test_support.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>
#include <mutex>
#include <stdexcept>

using namespace test_support;

namespace {

// The lambda captures by value because it runs on another thread after this function has returned.
// It ignores all five job arguments, including the stop test, so stopping the worker cannot
// shorten the sleep.
JobFunction job_returning(bool result, int sleep_ms = 0)
{
    return [=](const QString &, const QString &, const QString &, const ProcessingSettings &, const StopCallback &) {
        QThread::msleep(sleep_ms);
        return result;
    };
}

// Finished reports of one worker, received on the test's thread.
struct Reports
{
    // Grows by one entry per delivered signal, so a list of one element means that exactly one
    // report has arrived so far.
    QList<bool> values;
};

// Connects before starting, so even a job that ends at once cannot report unseen. The worker
// object is the receiver context and belongs to the calling thread, so the lambda runs there, and
// only while that thread's event loop turns. The lambda keeps a reference to reports, which must
// therefore outlive the worker.
std::unique_ptr<Worker> started(JobFunction job, Reports &reports, StopCallback stop = {},
                                JobArguments args = {})
{
    auto worker = std::make_unique<Worker>(std::move(job), std::move(args), std::move(stop));
    QObject::connect(worker.get(), &Worker::finished, worker.get(), [&reports](bool ok) { reports.values << ok; });
    worker->start();
    return worker;
}

} // namespace

class TestWorkerClass : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void finishedCarriesTheJobResult_data()
    {
        QTest::addColumn<bool>("result");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }

    // Worker::finished(bool) and QThread::finished() are two signals, each with its own spy. The
    // count of the first is checked again after the thread has ended, so a second report sent at
    // thread end would be noticed.
    void finishedCarriesTheJobResult()
    {
        QFETCH(bool, result);
        Worker worker(job_returning(result), {});
        QSignalSpy own(&worker, &Worker::finished);
        QSignalSpy thread_end(&worker, &QThread::finished);
        worker.start();
        QVERIFY(own.wait(5000));
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.first().first().toBool(), result);
        QTRY_COMPARE(thread_end.size(), 1);
        QVERIFY(worker.wait(5000));
        QCOMPARE(own.size(), 1);
    }

    void argumentsAndStopTestReachTheJob()
    {
        std::atomic_bool cancel{false};
        // These plain variables are written on the worker's thread and read here only after wait()
        // has returned, which puts the writes before the reads.
        QStringList seen;
        bool stop_said_go_on = false;
        const JobFunction job = [&](const QString &in, const QString &out, const QString &graph,
                                    const ProcessingSettings &settings, const StopCallback &stop) {
            seen << in << out << graph << settings.general.saving.saving_folder_path;
            stop_said_go_on = stop();
            return true;
        };
        JobArguments args{QStringLiteral("in.jpg"), QStringLiteral("out.jpg"), QStringLiteral("[0:v]null[vout]"), {}};
        args.settings.general.saving.saving_folder_path = QStringLiteral("/photos");
        // A stop test answers true for "go on", hence the negation: cancel stays false, so the job
        // must see true.
        Worker worker(job, args, [&cancel] { return !cancel.load(); });
        worker.stop(); // a worker's own flag does not reach a job with its own stop test
        worker.start();
        QVERIFY(worker.wait(5000));
        QCOMPARE(seen, (QStringList{QStringLiteral("in.jpg"), QStringLiteral("out.jpg"),
                                    QStringLiteral("[0:v]null[vout]"), QStringLiteral("/photos")}));
        QVERIFY(stop_said_go_on);
    }

    // The job polls its stop test every 5 ms until stop() clears the flag. The 5000 ms limit keeps
    // the test from hanging if the stop never arrives.
    void defaultStopTestIsTheRunningFlag()
    {
        QElapsedTimer clock;
        std::atomic_bool inside{false};
        const JobFunction job = [&clock, &inside](const QString &, const QString &, const QString &,
                                                  const ProcessingSettings &, const StopCallback &stop) {
            clock.start();
            inside = true;
            while (stop() && clock.elapsed() < 5000)
                QThread::msleep(5);
            // After a stop this gives false, which is the value the test expects. If the loop
            // ended by its time limit instead, the flag would still be set and the job would
            // report true.
            return stop();
        };
        Reports reports;
        auto worker = started(job, reports);
        // The stop must reach a job that is already polling, not one yet to start.
        QTRY_VERIFY_WITH_TIMEOUT(inside.load(), 5000);
        QVERIFY(worker->is_running());
        worker->stop();
        // The flag drops as soon as stop() returns, while the thread may still be in its last
        // sleep; only wait() tells that it has ended.
        QVERIFY(!worker->is_running());
        QVERIFY(worker->wait(5000));
        // An elapsed time below the limit shows that the stop ended the loop.
        QVERIFY(clock.elapsed() < 5000);
        QTRY_COMPARE(reports.values, QList<bool>{false});
    }

    // The counter inside holds the number of jobs now running and most keeps its peak. Jobs in
    // turn take inside from 0 to 1 and back, so most stays 1; a job entering while another is
    // inside would get 2 from the increment.
    void jobsRunOneAtATime()
    {
        std::atomic_int inside{0};
        std::atomic_int most{0};
        std::atomic_bool started_both{false};
        const JobFunction job = [&](const QString &, const QString &, const QString &, const ProcessingSettings &,
                                    const StopCallback &) {
            const int now = ++inside;
            most = std::max(most.load(), now);
            // Hold the permit until both threads have been started, so that the other meets a taken permit.
            QElapsedTimer clock;
            clock.start();
            while (!started_both.load() && clock.elapsed() < 5000)
                QThread::msleep(5);
            // No sign tells that the other thread has reached the permit: give it time to.
            QThread::msleep(60);
            --inside;
            return true;
        };
        Reports first_reports, second_reports;
        auto first = started(job, first_reports);
        auto second = started(job, second_reports);
        // Set only after both start() calls, since the job holding the permit waits for it before
        // going on.
        started_both = true;
        QVERIFY(first->wait(5000));
        QVERIFY(second->wait(5000));
        QCOMPARE(most.load(), 1);
        QTRY_COMPARE(first_reports.values, QList<bool>{true});
        QTRY_COMPARE(second_reports.values, QList<bool>{true});
    }

    void permitIsFreeWhenFinishedArrives()
    {
        Worker worker(job_returning(true), {});
        bool free_on_worker_thread = false;
        // A direct connection runs on the thread that emits, so the permit is tried at the very
        // moment of the signal. It is connected before the queued receiver below and so runs
        // first, which means the flag is written before that receiver is called. A permit taken
        // here is given back, or the next job could not run.
        connect(&worker, &Worker::finished, &worker, [&](bool) {
            free_on_worker_thread = semaphore.tryAcquire();
            if (free_on_worker_thread)
                semaphore.release();
        }, Qt::DirectConnection);

        // The next job, started from the queued receiver, runs to its end.
        Reports next_reports;
        // Declared after next_reports, so it is destroyed first and its lambda never outlives the
        // list.
        std::unique_ptr<Worker> next;
        connect(&worker, &Worker::finished, this, [&](bool) { next = started(job_returning(true), next_reports); });
        worker.start();
        QTRY_VERIFY(next);
        QVERIFY(next->wait(5000));
        QVERIFY(free_on_worker_thread);
        QTRY_COMPARE(next_reports.values, QList<bool>{true});
    }

    void failingJobReportsFalseAndFreesThePermit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("exception") << 0;
        QTest::newRow("unknown throw") << 1;
        QTest::newRow("no job function") << 2;
    }

    // Kind 2 leaves job empty, so the worker is started with nothing to call. All three kinds must
    // end alike: one line on stderr, one false report and a free permit.
    void failingJobReportsFalseAndFreesThePermit()
    {
        QFETCH(int, kind);
        JobFunction job;
        if (kind == 0)
            job = [](auto &&...) -> bool { throw std::runtime_error("boom"); };
        else if (kind == 1)
            job = [](auto &&...) -> bool { throw 42; };
        OutputCapture errors(STDERR_FILENO);
        Reports reports;
        auto worker = started(job, reports);
        QVERIFY(worker->wait(5000));
        // Read once the thread has ended, so the failure line is complete, and before the second
        // worker starts.
        const QByteArray printed = errors.text();
        QTRY_COMPARE(reports.values, QList<bool>{false});
        QCOMPARE(printed.count('\n'), 1);
        QVERIFY(printed.startsWith("Job failed: "));
        if (kind == 0)
            QCOMPARE(printed, QByteArray("Job failed: boom\n"));

        // This job can finish only if the failed one released the permit; otherwise wait() would
        // time out.
        Reports next_reports;
        auto next = started(job_returning(true), next_reports);
        QVERIFY(next->wait(5000));
        QTRY_COMPARE(next_reports.values, QList<bool>{true});
    }

    // PATH is narrowed to the temporary directory, where the test puts no ffmpeg. It is restored
    // before the first check, because a failing QVERIFY returns from the function at once and
    // would leave the changed PATH to later tests; the result of wait() is kept in ended for that
    // reason.
    void missingFfmpegEndsAsFailure()
    {
        TempWorkDir dir;
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", dir.path().toUtf8());
        OutputCapture output;
        OutputCapture errors(STDERR_FILENO);
        Reports reports;
        auto worker = started(process_file, reports, {}, {QStringLiteral("in.png"), QStringLiteral("out.png"), {}, {}});
        const bool ended = worker->wait(5000);
        qputenv("PATH", path);
        QVERIFY(ended);
        QVERIFY(output.text().startsWith("command: "));
        QVERIFY(errors.text().startsWith("Job failed: Could not start"));
        QTRY_COMPARE(reports.values, QList<bool>{false});
    }

    // The reason travels with the report to the receiver's thread, just before finished(bool).
    void outcomeCarriesTheReason_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("detail");
        QTest::newRow("written") << 0 << int(JobFailure::none) << QString();
        QTest::newRow("ffmpeg failed") << 1 << int(JobFailure::ffmpeg_failed) << "Invalid filter";
        QTest::newRow("ffmpeg cannot start") << 2 << int(JobFailure::ffmpeg_unavailable) << "Could not start ffmpeg";
        QTest::newRow("other error") << 3 << int(JobFailure::unexplained) << "boom";
        QTest::newRow("plain truth value") << 4 << int(JobFailure::unexplained) << QString();
    }

    // Cases 0 and 4 return a plain bool that converts to JobOutcome: true becomes success with no
    // failure, false becomes unexplained with an empty detail. Cases 2 and 3 throw, and the
    // exception type decides the failure while its text becomes the detail.
    void outcomeCarriesTheReason()
    {
        QFETCH(int, kind);
        QFETCH(int, failure);
        QFETCH(QString, detail);
        const JobFunction job = [kind](auto &&...) -> JobOutcome {
            switch (kind) {
            case 0: return true;
            case 1: return {JobFailure::ffmpeg_failed, QStringLiteral("Invalid filter")};
            case 2: throw FfmpegStartError("Could not start ffmpeg");
            case 3: throw std::runtime_error("boom");
            default: return false;
            }
        };
        OutputCapture errors(STDERR_FILENO);
        Worker worker(job, {});
        QList<JobOutcome> outcomes;
        QList<bool> order;
        // Each outcome adds true to order and each finished adds false, so {true, false} proves
        // the sequence. A failing QCOMPARE in here leaves only the lambda, so order would stay one
        // entry short and the wait below would fail too.
        connect(&worker, &Worker::outcome_reported, this, [&](const JobOutcome &outcome) {
            QCOMPARE(QThread::currentThread(), thread());
            outcomes << outcome;
            order << true;
        });
        connect(&worker, &Worker::finished, this, [&](bool) { order << false; });
        worker.start();
        QTRY_COMPARE(order.size(), 2);
        QCOMPARE(order, (QList<bool>{true, false}));
        QCOMPARE(int(outcomes.first().failure), failure);
        QCOMPARE(outcomes.first().success, kind == 0);
        QCOMPARE(outcomes.first().detail, detail);
    }

    void previewStopEndsFfmpeg_data()
    {
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("while ffmpeg runs") << false;
        QTest::newRow("before the start") << true;
    }

    // The fake ffmpeg creates the file "started" and then prints progress without end, so only a
    // stop can finish the job. No stop test is passed, so the worker's own flag is in use.
    void previewStopEndsFfmpeg()
    {
        QFETCH(bool, beforeStart);
        TempWorkDir dir;
        installFakeFfmpeg("touch started; while :; do echo 'frame=1' >&2; sleep 0.02; done");
        OutputCapture output;
        Reports reports;
        Worker worker(process_file, {QStringLiteral("in.png"), QStringLiteral("out.png"), QStringLiteral("[0:v]null[vout]"), {}});
        connect(&worker, &Worker::finished, this, [&reports](bool ok) { reports.values << ok; });
        if (beforeStart)
            worker.stop();
        worker.start();
        if (!beforeStart) {
            // Waiting for the file makes sure that the stop meets a running process.
            QTRY_VERIFY(QFileInfo::exists(QStringLiteral("started")));
            worker.stop();
        }
        QVERIFY(worker.wait(5000));
        QTRY_COMPARE(reports.values, QList<bool>{false});
        const QByteArray printed = output.text();
        // A stop before the start must hold through start(): no process is launched, so both the
        // termination message and the "started" file are absent. With beforeStart false, both must
        // be there.
        QCOMPARE(printed.endsWith("\n\nProcess was terminated by user.\n"), !beforeStart);
        QCOMPARE(QFileInfo::exists(QStringLiteral("started")), !beforeStart);
    }
};

QTEST_GUILESS_MAIN(TestWorkerClass)
#include "test_worker_class.moc"
