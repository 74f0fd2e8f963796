#include "ui_managment/ui_setup/media_player_controls.h"

#include "main_window.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QEvent>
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

// A label on a page that is not shown keeps its old size until the page is shown again, so a
// picture fitted then would be cut or too small; this fits it again once the label has its size.
class RefitOnResize : public QObject
{
public:
    RefitOnResize(QLabel *label, const QPixmap &picture) : QObject(label), _label(label), _picture(picture)
    {
        label->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == _label && event->type() == QEvent::Resize)
            fit_into(_label, _picture);
        return false;
    }

private:
    QLabel *_label;
    const QPixmap &_picture;
};

} // namespace

ImagePreviewControls::ImagePreviewControls(MainWindow &main_window)
    : _main_window(main_window),
      _before_refit(new RefitOnResize(main_window.ui->photoPreviewBefore, before_preview_pixmap)),
      _after_refit(new RefitOnResize(main_window.ui->photoPreviewAfter, after_preview_pixmap))
{
}

ImagePreviewControls::~ImagePreviewControls()
{
    // The labels outlive this object; their filters must not outlive the pixmaps they read.
    delete _before_refit;
    delete _after_refit;
}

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

    make_only_current_row(*list, static_cast<int>(new_index));
    _main_window.current_photo_path = list->item(static_cast<int>(new_index))->data(Qt::UserRole).toString();
    load_before_photo(*_main_window.current_photo_path);
}
