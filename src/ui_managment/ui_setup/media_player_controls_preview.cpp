#include "ui_managment/ui_setup/media_player_controls.h"

#include "console_line.h"
#include "main_window.h"
#include "photo_processing/file_processing.h"
#include "photo_processing/settings_exchange.h"
#include "scratch_folders.h"
#include "ui_managment/ui_setup/page_manager.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <exception>
#include <memory>
#include <utility>

namespace {

constexpr QLatin1String cancel_icon(":/resources/svg_icons/close-circle.svg");
constexpr QLatin1String dice_icon(":/resources/svg_icons/perspective-dice-six-faces-random.svg");

QString text(const char *source)
{
    return QCoreApplication::translate("MainWindow", source);
}

// Leaves only a new empty ".jpg" in the window's scratch folder; no value when that cannot be
// done. A scratch folder whose path no longer leads to it is left alone: the window moves to
// other folders first.
std::optional<QString> fresh_scratch_file(MainWindow &window, QString &error)
{
    ScratchFolders &folders = *window.scratch_folders;
    if (!folders.photos_in_place())
        window.move_scratch_folders_to_cache();
    if (window.scratch_folders->empty_photos(&error) == ScratchEmptying::Failed)
        return std::nullopt;
    return window.scratch_folders->new_photos_file(QStringLiteral(".jpg"), &error);
}

} // namespace

void ImagePreviewControls::toggle_random_parameters_and_preview()
{
    MainWindow &window = _main_window;
    Ui_MainWindow &ui = *window.ui;
    if (window.ffmpegIsBusy && window.randomParametersPreviewProcessing) {
        cancel_photo_preview_processing();
        return;
    }
    if (window.ffmpegIsBusy) {
        window.page_manager->show_saving_parametrs_page();
        window.show_tooltip(ui.batchUniqueizationButton,
                            text("Пожалуйста, подождите, пока завершится обработка других изображений"));
        return;
    }
    if (!window.current_photo_path || window.current_photo_path->isEmpty()) {
        window.page_manager->show_import_page();
        window.show_tooltip(ui.importPhotosButton, text("Пожалуйста, загрузите хотя бы одно изображение"));
        return;
    }
    const QString photo_path = *window.current_photo_path;

    QString error;
    try {
        const std::optional<ProcessingSettings> settings = get_current_settings(ui, window.coordinates, &error);
        if (!settings) {
            print_line(QStringLiteral("Preview not started: the settings could not be saved: ") + error);
            window.show_tooltip(ui.randomParametersPreviewButton, text("Не удалось сохранить настройки: ") + error);
            return;
        }
        const WatermarkSettings &watermark = settings->general.add_watermark;
        if (watermark.status && watermark.watermark_path.isEmpty()) {
            window.page_manager->show_watermark_page();
            window.show_tooltip(ui.pickWatermarkFileButton, text("Пожалуйста, выберите файл водяного знака"));
            return;
        }
        if (watermark.status && watermark.coordinates.isEmpty()) {
            window.page_manager->show_watermark_page();
            window.show_tooltip(ui.addWatermarkMaskButton,
                                text("Пожалуйста, добавьте места размещения для водяного знака"));
            return;
        }

        std::optional<QString> temp_output;
        try {
            temp_output = fresh_scratch_file(window, error);
        } catch (const ScratchFolderError &failure) {
            // The old folders are still held, but nothing may be written where they lay.
            print_line(QStringLiteral("Preview not started: ") + failure.message());
            window.show_tooltip(ui.randomParametersPreviewButton,
                                text("Предпросмотр не сделан: временную папку %1 подменили, а новую создать не удаётся.\n")
                                        .arg(QDir::toNativeSeparators(window.temp_photos_folder))
                                    + failure.message());
            return;
        }
        if (!temp_output) {
            print_line(QStringLiteral("Preview not started: ") + error);
            return;
        }
        const std::optional<FilterGraph> graph = set_filters(*settings, photo_path);
        if (!graph)
            return;

        auto worker = std::make_shared<Worker>(process_file,
                                               JobArguments{photo_path, *temp_output, graph->filter_complex, *settings});
        const quint64 generation = ++_preview_generation;
        QObject::connect(
            worker.get(), &Worker::finished, &window,
            [this, generation, output = *temp_output](bool success) {
                // The late report of a cancelled preview must not touch a newer one.
                if (generation == _preview_generation)
                    finish_photo_preview_processing(success, output);
            },
            Qt::QueuedConnection);
        // A finished preview leaves the list once its thread has ended; current_worker keeps the last.
        QObject::connect(
            worker.get(), &QThread::finished, &window,
            [&window, ended = std::weak_ptr<Worker>(worker)] {
                if (const std::shared_ptr<Worker> finished = ended.lock()) {
                    finished->wait();   // the thread is past its last act; this returns at once
                    window.workers.removeAll(finished);
                }
            },
            Qt::QueuedConnection);
        start_photo_preview_processing();
        worker->start();
        window.workers.append(worker);
        window.current_worker = worker;
    } catch (const std::exception &failure) {
        print_line(QStringLiteral("Preview not started: ") + QString::fromUtf8(failure.what()));
    }
}

void ImagePreviewControls::start_photo_preview_processing()
{
    _main_window.ffmpegIsBusy = true;
    _main_window.randomParametersPreviewProcessing = true;
    _main_window.ui->randomParametersPreviewButton->setIcon(QIcon(cancel_icon));
}

void ImagePreviewControls::finish_photo_preview_processing(bool success, const QString &photo_path)
{
    MainWindow &window = _main_window;
    // A batch started after a cancel owns the lock and the view; a file that ffmpeg left
    // without a picture is not shown. The one decoding both checks the file and is shown.
    // Nor is a file read whose folder's path no longer leads to the held scratch folder.
    ScratchFolders &folders = *window.scratch_folders;
    if (success && !window.batchUniqueizationProcessing && QFileInfo(photo_path).absolutePath() == folders.photos_path()
        && folders.photos_in_place()) {
        QImage picture = QImageReader(photo_path).read();
        if (!picture.isNull())
            load_after_photo(QPixmap::fromImage(std::move(picture)));
    }
    window.ui->randomParametersPreviewButton->setIcon(QIcon(dice_icon));
    if (!window.batchUniqueizationProcessing)
        window.ffmpegIsBusy = false;
    window.randomParametersPreviewProcessing = false;
}

void ImagePreviewControls::load_after_photo(const QPixmap &picture)
{
    after_preview_pixmap = picture;
    update_photo_preview();
    QTabWidget *tabs = _main_window.ui->tabWidget;
    tabs->setTabEnabled(1, true);
    tabs->setCurrentIndex(1);
}

void ImagePreviewControls::cancel_photo_preview_processing()
{
    MainWindow &window = _main_window;
    if (!window.current_worker)
        return;
    window.current_worker->stop();
    window.current_worker->wait();
    window.current_worker.reset();
    window.ffmpegIsBusy = false;
    window.randomParametersPreviewProcessing = false;
    window.ui->randomParametersPreviewButton->setIcon(QIcon(dice_icon));
}
