#include "ui_managment/ui_setup/media_player_controls.h"

#include "main_window.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTabWidget>

namespace {

void fit_into(QLabel *label, const QPixmap &picture)
{
    if (picture.isNull())
        return;
    label->setPixmap(picture.scaled(label->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

ImagePreviewControls::ImagePreviewControls(MainWindow &main_window) : _main_window(main_window) {}

void ImagePreviewControls::load_before_photo(const QString &photo_path)
{
    before_preview_pixmap = QPixmap(photo_path);
    QTabWidget *tabs = _main_window.ui->tabWidget;
    tabs->setCurrentIndex(0);
    tabs->setTabEnabled(1, false);
    update_photo_preview();
}

void ImagePreviewControls::load_after_photo(const QString &photo_path)
{
    after_preview_pixmap = QPixmap(photo_path);
    update_photo_preview();
    QTabWidget *tabs = _main_window.ui->tabWidget;
    tabs->setTabEnabled(1, true);
    tabs->setCurrentIndex(1);
}

void ImagePreviewControls::update_photo_preview()
{
    fit_into(_main_window.ui->photoPreviewBefore, before_preview_pixmap);
    fit_into(_main_window.ui->photoPreviewAfter, after_preview_pixmap);
}

void ImagePreviewControls::show_photo_by_index(int index_change)
{
    QListWidget *list = _main_window.ui->importedPhotosListWidget;
    const int item_count = list->count();
    if (item_count == 0)
        return;

    const int current_index = list->currentRow() < 0 ? 0 : list->currentRow();
    // In 64 bits, so no step can overflow; the remainder is taken non-negative.
    long long new_index = (static_cast<long long>(current_index) + index_change) % item_count;
    if (new_index < 0)
        new_index += item_count;

    list->setCurrentRow(static_cast<int>(new_index));
    _main_window.current_photo_path = list->item(static_cast<int>(new_index))->data(Qt::UserRole).toString();
    load_before_photo(*_main_window.current_photo_path);
}
