/*
 * Runs a batch of photo copies one job at a time and shows its progress in the results table. A
 * start turns the imported photos into a queue of copies; the head of the queue is prepared, gets
 * a table row and goes to a worker thread, whose queued report fills in that row and pulls the
 * next copy. The batch ends when the count of completed copies reaches the total, when the queue
 * runs dry on copies that could not be prepared, or on a cancel. The window's flags, counters and
 * generation number tie these steps together, so a start must reset them before the first job is
 * taken.
 */
#include "main_window.h"

#include "analytics/analytics_core.h"
#include "console_line.h"
#include "photo_processing/file_processing.h"
#include "photo_processing/output_paths.h"
#include "photo_processing/settings_exchange.h"
#include "system_cause.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <exception>

namespace {

// The result or the error of a copy goes into this column; the digest goes into the last column,
// whatever its index.
constexpr int status_column = 1;

// Looks the text up in the "MainWindow" translation context; without a translation Qt returns the
// source text itself.
QString text(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

// The table owns the new item and deletes the one it replaces, so the returned pointer holds only
// until the cell is set again.
QTableWidgetItem *set_centred(QTableWidget *table, int row, int column, const QString &value)
{
    auto *item = new QTableWidgetItem(value);
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, column, item);
    return item;
}

// A failed row reads "Ошибка"; its status cell tells why. The reason may quote ffmpeg or a file
// name, so it is never shown as markup, and a long one is laid out to fit the screen.
void set_failed(QTableWidget *table, int row, const QString &reason)
{
    QTableWidgetItem *item = set_centred(table, row, status_column, text("Ошибка"));
    item->setToolTip(plain_tip_text(reason, table->screen()));
}

QString missing_file_advice()
{
    return text("проверьте, что файл на месте и доступен");
}

QString damaged_file_advice()
{
    return text("файл повреждён или не является изображением");
}

// Turns a failure code into the sentence for the status cell's tooltip. Codes that leave the
// switch by a break share the general ffmpeg sentence at the end, as does ffmpeg_failed when it
// brings no detail.
QString failure_reason(const JobOutcome &outcome)
{
    switch (outcome.failure) {
    case JobFailure::photo_unreadable:
        return text("Не удаётся прочитать исходное фото: ") + missing_file_advice();
    case JobFailure::photo_damaged:
        return text("Не удаётся прочитать исходное фото: ") + damaged_file_advice();
    case JobFailure::watermark_unreadable:
        return text("Не удаётся прочитать файл водяного знака: ") + missing_file_advice();
    case JobFailure::watermark_damaged:
        return text("Не удаётся прочитать файл водяного знака: ") + damaged_file_advice();
    case JobFailure::ffmpeg_unavailable:
        return text("ffmpeg не найден или не запускается");
    case JobFailure::folder_unwritable:
        return text("Не удаётся записать в папку сохранения: выберите другую папку или проверьте права на неё");
    case JobFailure::ffmpeg_failed:
        if (!outcome.detail.isEmpty())
            return text("Ошибка ffmpeg: ") + with_russian_cause(outcome.detail);
        break;
    case JobFailure::ffmpeg_signalled:
        return text("ffmpeg завершился по сигналу ") + outcome.detail;
    case JobFailure::not_a_picture:
        return text("ffmpeg записал файл, который не читается как изображение; файл удалён");
    case JobFailure::stopped:
        return text("Обработка была остановлена");
    case JobFailure::none:
    case JobFailure::unexplained:
        break;
    }
    return text("ffmpeg завершился с ошибкой");
}

} // namespace

// One button both starts and stops a batch, so a running batch is tested first. The other checks
// run before any state changes, which lets them return without undoing anything.
void MainWindow::toggle_batch_uniqueization()
{
    if (batchUniqueizationProcessing) {
        cancel_batch_processing();
        return;
    }
    // No batch is running at this point, so a set flag means that other work holds ffmpeg.
    if (ffmpegIsBusy) {
        show_tooltip(ui->randomParametersPreviewButton,
                     text("Пожалуйста, подождите пока завершится обработка других изображений, или остановите ее"));
        return;
    }
    if (ui->importedPhotosListWidget->count() == 0) {
        page_manager->show_import_page();
        show_tooltip(ui->importPhotosButton, text("Пожалуйста, загрузите хотя бы одно изображение"));
        return;
    }
    if (ui->SavingFolderLineEdit->text().trimmed().isEmpty()) {
        page_manager->show_saving_parametrs_page();
        show_tooltip(ui->pickSavingFolderButton, text("Пожалуйста, укажите папку для сохранения изображений"));
        return;
    }
    send_analytics_event(QStringLiteral("batch_photo_uniqueization_started"));
    start_batch_uniqueization();
}

void MainWindow::start_batch_uniqueization()
{
    if (ui->bottomFrame->isHidden())
        show_table_with_resize();
    // Both flags are set before the settings are checked; the early exits below go through
    // cancel_batch_processing, which takes them back and restores the button text.
    batchUniqueizationProcessing = true;
    ffmpegIsBusy = true;
    ui->batchUniqueizationButton->setText(text("Остановить"));
    cancel_requested = false;
    // From here on, reports that carry an earlier number are ignored.
    ++batch_generation;
    batch_output_paths.clear();
    batch_created_folders.clear();
    file_queue.clear();
    ui->resultingPhotosTableWidget->clearContents();
    // Rows are numbered from 0 again, and a job's report finds its row by that number.
    ui->resultingPhotosTableWidget->setRowCount(0);

    QStringList input_files;
    for (int row = 0; row < ui->importedPhotosListWidget->count(); ++row)
        input_files << ui->importedPhotosListWidget->item(row)->data(Qt::UserRole).toString();

    std::optional<ProcessingSettings> settings;
    QString error;
    try {
        settings = get_current_settings(*ui, coordinates, &error);
    } catch (const std::exception &failure) {
        error = QString::fromUtf8(failure.what());
    }
    // A returned error and a thrown exception both end here, since either leaves the settings
    // empty.
    if (!settings) {
        print_line(QStringLiteral("Could not save the settings: ") + error);
        show_tooltip(ui->batchUniqueizationButton, text("Не удалось сохранить настройки: ") + error);
        cancel_batch_processing();
        return;
    }

    const WatermarkSettings &watermark = settings->general.add_watermark;
    if (watermark.status && watermark.watermark_path.isEmpty()) {
        page_manager->show_watermark_page();
        show_tooltip(ui->pickWatermarkFileButton, text("Пожалуйста, выберите файл водяного знака"));
        cancel_batch_processing();
        return;
    }
    if (watermark.status && watermark.coordinates.isEmpty()) {
        page_manager->show_watermark_page();
        show_tooltip(ui->addWatermarkMaskButton, text("Пожалуйста, добавьте места размещения для водяного знака"));
        cancel_batch_processing();
        return;
    }

    // Three photos with an amount of 4 give 12 copies. An amount of 0 gives an empty queue, and
    // process_next_file then finalizes at once.
    const int amount = settings->general.saving.amount;
    total_workers = int(input_files.size()) * amount;
    completed_workers = 0;
    // Two batches started within one second would otherwise share a folder and overwrite copies.
    output_dir = unused_folder_path(join_path(settings->general.saving.saving_folder_path,
                                              batch_folder_name(QDateTime::currentDateTime())));
    // The copies of one photo stay together: photos A and B with an amount of 2 are queued as A0,
    // A1, B0, B1.
    file_queue.reserve(total_workers);
    for (const QString &input_file : input_files)
        for (int copy = 0; copy < amount; ++copy)
            file_queue.append({input_file, copy});
    process_next_file();
}

// Prepares copies until one is handed to a worker, then returns; on_worker_finished calls it again
// for the next. The checkbox and the settings are read anew for each copy, so a change made during
// the batch applies to the copies still queued.
void MainWindow::process_next_file()
{
    QTableWidget *table = ui->resultingPhotosTableWidget;
    // A copy that cannot be prepared gets an error row and the loop goes on with the next one,
    // so that a long run of failures neither recurses nor leaves the batch without a job.
    while (!file_queue.isEmpty()) {
        const BatchJob job = file_queue.takeFirst();
        const bool one_folder = ui->saveAllPhotosInOneFolderCheckBox->isChecked();
        // With separate folders, copy 1 of every photo goes to "pack1" under the batch folder, so
        // a pack holds one copy of each photo.
        const QString copy_folder =
            one_folder ? output_dir : join_path(output_dir, QStringLiteral("pack") + QString::number(job.copy_index));
        const QString output_file = unused_file_path(
            copy_folder, copy_file_name(path_file_name(job.photo_path), job.copy_index, one_folder), batch_output_paths);
        // The path is reserved before the file exists; a later copy of the same name would
        // otherwise find it free.
        batch_output_paths.insert(output_file);

        // What went wrong, for the standard output and for the user.
        QString failure;
        QString reason;
        // Filled in the last condition of the chain below; once that chain ends without a failure,
        // both the graph and the settings hold a value.
        std::optional<FilterGraph> graph;
        std::optional<ProcessingSettings> settings;
        try {
            QString error;
            settings = get_current_settings(*ui, coordinates, &error);
            if (!settings) {
                failure = QStringLiteral("the settings could not be saved: ") + error;
                reason = text("Не удалось сохранить настройки: ") + error;
            } else if (!make_batch_folder(copy_folder, batch_created_folders)) {
                failure = QStringLiteral("the folder could not be created: ") + copy_folder;
                reason = failure_reason(JobFailure::folder_unwritable);
            } else if (!(graph = set_filters(*settings, job.photo_path))) {
                failure = QStringLiteral("the watermark is on but no place is painted");
                reason = text("Пожалуйста, добавьте места размещения для водяного знака");
            }
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
            reason = failure_reason(JobFailure::unexplained);
        }

        // One row is appended on either path: by this condition when the preparation went well,
        // even if it returns false, or by the branch below with empty values when it failed. The
        // row just added is therefore the last one.
        if (failure.isEmpty() && !add_row_to_table(job.photo_path, output_file, graph->chosen_values)) {
            failure = QStringLiteral("the photo could not be read: ") + job.photo_path;
            reason = failure_reason(JobFailure::photo_unreadable);
        } else if (!failure.isEmpty()) {
            add_row_to_table(job.photo_path, output_file, ChosenValues());
        }
        if (!failure.isEmpty()) {
            print_line(QStringLiteral("Copy %1 not made: %2").arg(output_file, failure));
            set_failed(table, table->rowCount() - 1, reason);
            // A copy without a job sends no report, so it is counted here; otherwise the total
            // would not be reached.
            ++completed_workers;
            continue;
        }

        const int row_index = table->rowCount() - 1;
        // The callback returns true while the job may go on. It reads the window's flag from the
        // job, which is why that flag is atomic and the window's destructor waits for running
        // jobs.
        auto worker = std::make_shared<Worker>(
            process_copy, JobArguments{job.photo_path, output_file, graph->filter_complex, *settings},
            [this] { return !cancel_requested.load(); });
        // Captured by value, so the report keeps the number of the batch that started it.
        const quint64 generation = batch_generation;
        // The report that carries the job's reason; it comes at the same moment as finished(bool).
        connect(
            worker.get(), &Worker::outcome_reported, this,
            [this, generation, row_index, output_file](const JobOutcome &outcome) {
                // The late report of a cancelled batch must not touch the batch that replaced it.
                if (generation == batch_generation)
                    on_worker_finished(row_index, output_file, outcome);
            },
            Qt::QueuedConnection);
        // The list keeps the worker alive after the local pointer goes, so it is added before the
        // thread starts.
        workers.append(worker);
        worker->start();
        return;
    }
    // Reached when no job was started, so no report will come to end the batch. With 3 copies of
    // which the last cannot be prepared, the second report sees 2 of 3 and calls this method,
    // which counts the third and finalizes here.
    finalize_batch_uniqueization();
}

void MainWindow::on_worker_finished(int row_index, const QString &output_file, const JobOutcome &outcome)
{
    // Drops workers whose thread has ended. The one reporting may still be winding down; it then
    // stays in the list until a later report or a cancel.
    workers.removeIf([](const std::shared_ptr<Worker> &worker) { return !worker->isRunning(); });
    ++completed_workers;

    QTableWidget *table = ui->resultingPhotosTableWidget;
    // A cancel outweighs the job's own outcome: even a copy that was written reads as interrupted.
    const bool cancelled = cancel_requested.load();
    if (cancelled) {
        set_centred(table, row_index, status_column, text("Прервано"));
    } else if (outcome.success) {
        set_centred(table, row_index, status_column, text("Готово!"));
        // If the copy cannot be read for its digest, the row stays marked as done and the digest
        // cell is left as it was.
        if (const std::optional<QString> digest = calculate_md5(output_file))
            set_centred(table, row_index, table->columnCount() - 1, *digest);
    } else {
        set_failed(table, row_index, failure_reason(outcome));
    }

    if (completed_workers >= total_workers || cancelled)
        Q_EMIT all_workers_finished();
    else
        process_next_file();
}

// Stops the batch and blocks until its threads have ended. It also serves as the way back from a
// start that failed its checks, when no worker of the new batch exists yet. Copies still queued
// stay in file_queue, but a report handled after the cancel does not take them, and the next start
// clears them.
void MainWindow::cancel_batch_processing()
{
    cancel_requested = true;
    // All workers are told to stop before any is waited for, so they wind down together.
    for (const std::shared_ptr<Worker> &worker : std::as_const(workers))
        worker->stop();
    for (const std::shared_ptr<Worker> &worker : std::as_const(workers))
        worker->wait();
    workers.clear();
    // The stopped job has removed its partial copy by now.
    remove_empty_batch_folders(batch_created_folders);
    batchUniqueizationProcessing = false;
    if (!randomParametersPreviewProcessing)
        ffmpegIsBusy = false;
    ui->batchUniqueizationButton->setText(text("Запуск"));
    send_analytics_event(QStringLiteral("batch_photo_uniqueization_canceled"));
    print_line(QStringLiteral("Batch processing was terminated."));
}

// Runs through all_workers_finished after the last report, or directly from process_next_file. It
// can also follow a cancel, when the stopped job's queued report arrives before a new batch
// starts; the resets then simply repeat.
void MainWindow::finalize_batch_uniqueization()
{
    remove_empty_batch_folders(batch_created_folders);
    batchUniqueizationProcessing = false;
    // The late report of a cancelled batch may come while a preview runs; the preview keeps the lock.
    if (!randomParametersPreviewProcessing)
        ffmpegIsBusy = false;
    ui->batchUniqueizationButton->setText(text("Запуск"));
    send_analytics_event(QStringLiteral("batch_photo_uniqueization_finished"));
}
