#include "main_window.h"

#include "analytics/analytics_core.h"
#include "console_line.h"
#include "photo_processing/file_processing.h"
#include "photo_processing/output_paths.h"
#include "photo_processing/settings_exchange.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>

#include <exception>

namespace {

constexpr int status_column = 1;

QString text(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

void set_centred(QTableWidget *table, int row, int column, const QString &value)
{
    auto *item = new QTableWidgetItem(value);
    item->setTextAlignment(Qt::AlignCenter);
    table->setItem(row, column, item);
}

} // namespace

void MainWindow::toggle_batch_uniqueization()
{
    if (batchUniqueizationProcessing) {
        cancel_batch_processing();
        return;
    }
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
    batchUniqueizationProcessing = true;
    ffmpegIsBusy = true;
    ui->batchUniqueizationButton->setText(text("Остановить"));
    cancel_requested = false;
    ++batch_generation;
    batch_output_paths.clear();
    file_queue.clear();
    ui->resultingPhotosTableWidget->clearContents();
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

    const int amount = settings->general.saving.amount;
    total_workers = int(input_files.size()) * amount;
    completed_workers = 0;
    // Two batches started within one second would otherwise share a folder and overwrite copies.
    output_dir = unused_folder_path(join_path(settings->general.saving.saving_folder_path,
                                              batch_folder_name(QDateTime::currentDateTime())));
    file_queue.reserve(total_workers);
    for (const QString &input_file : input_files)
        for (int copy = 0; copy < amount; ++copy)
            file_queue.append({input_file, copy});
    process_next_file();
}

void MainWindow::process_next_file()
{
    QTableWidget *table = ui->resultingPhotosTableWidget;
    // A copy that cannot be prepared gets an error row and the loop goes on with the next one,
    // so that a long run of failures neither recurses nor leaves the batch without a job.
    while (!file_queue.isEmpty()) {
        const BatchJob job = file_queue.takeFirst();
        const bool one_folder = ui->saveAllPhotosInOneFolderCheckBox->isChecked();
        const QString copy_folder =
            one_folder ? output_dir : join_path(output_dir, QStringLiteral("pack") + QString::number(job.copy_index));
        const QString output_file = unused_file_path(
            copy_folder, copy_file_name(path_file_name(job.photo_path), job.copy_index, one_folder), batch_output_paths);
        batch_output_paths.insert(output_file);

        QString failure;
        std::optional<FilterGraph> graph;
        std::optional<ProcessingSettings> settings;
        try {
            QString error;
            settings = get_current_settings(*ui, coordinates, &error);
            if (!settings)
                failure = QStringLiteral("the settings could not be saved: ") + error;
            else if (!QDir().mkpath(copy_folder))
                failure = QStringLiteral("the folder could not be created: ") + copy_folder;
            else if (!(graph = set_filters(*settings, job.photo_path)))
                failure = QStringLiteral("the watermark is on but no place is painted");
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }

        if (failure.isEmpty() && !add_row_to_table(job.photo_path, output_file, graph->chosen_values))
            failure = QStringLiteral("the photo could not be read: ") + job.photo_path;
        else if (!failure.isEmpty())
            add_row_to_table(job.photo_path, output_file, ChosenValues());
        if (!failure.isEmpty()) {
            print_line(QStringLiteral("Copy %1 not made: %2").arg(output_file, failure));
            set_centred(table, table->rowCount() - 1, status_column, text("Ошибка"));
            ++completed_workers;
            continue;
        }

        const int row_index = table->rowCount() - 1;
        auto worker = std::make_shared<Worker>(
            process_file, JobArguments{job.photo_path, output_file, graph->filter_complex, *settings},
            [this] { return !cancel_requested.load(); });
        const quint64 generation = batch_generation;
        connect(
            worker.get(), &Worker::finished, this,
            [this, generation, row_index, output_file](bool success) {
                // The late report of a cancelled batch must not touch the batch that replaced it.
                if (generation == batch_generation)
                    on_worker_finished(row_index, output_file, success);
            },
            Qt::QueuedConnection);
        workers.append(worker);
        worker->start();
        return;
    }
    finalize_batch_uniqueization();
}

void MainWindow::on_worker_finished(int row_index, const QString &output_file, bool success)
{
    workers.removeIf([](const std::shared_ptr<Worker> &worker) { return !worker->isRunning(); });
    ++completed_workers;

    QTableWidget *table = ui->resultingPhotosTableWidget;
    const bool cancelled = cancel_requested.load();
    set_centred(table, row_index, status_column,
                cancelled ? text("Прервано") : success ? text("Готово!") : text("Ошибка"));
    if (!cancelled && success) {
        if (const std::optional<QString> digest = calculate_md5(output_file))
            set_centred(table, row_index, table->columnCount() - 1, *digest);
    }

    if (completed_workers >= total_workers || cancelled)
        Q_EMIT all_workers_finished();
    else
        process_next_file();
}

void MainWindow::cancel_batch_processing()
{
    cancel_requested = true;
    for (const std::shared_ptr<Worker> &worker : std::as_const(workers))
        worker->stop();
    for (const std::shared_ptr<Worker> &worker : std::as_const(workers))
        worker->wait();
    workers.clear();
    batchUniqueizationProcessing = false;
    if (!randomParametersPreviewProcessing)
        ffmpegIsBusy = false;
    ui->batchUniqueizationButton->setText(text("Запуск"));
    send_analytics_event(QStringLiteral("batch_photo_uniqueization_canceled"));
    print_line(QStringLiteral("Batch processing was terminated."));
}

void MainWindow::finalize_batch_uniqueization()
{
    batchUniqueizationProcessing = false;
    // The late report of a cancelled batch may come while a preview runs; the preview keeps the lock.
    if (!randomParametersPreviewProcessing)
        ffmpegIsBusy = false;
    ui->batchUniqueizationButton->setText(text("Запуск"));
    send_analytics_event(QStringLiteral("batch_photo_uniqueization_finished"));
}
