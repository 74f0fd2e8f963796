#include "ui_managment/ui_functions/photo_importer.h"

#include "analytics/analytics_core.h"
#include "main_window.h"
#include "number_text.h"
#include "ui_managment/ui_functions/photo_reading.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>

namespace {

// What follows the last slash or backslash: the dialog may give either separator.
QString file_name_of(const QString &file_path)
{
    const qsizetype cut = std::max(file_path.lastIndexOf(QLatin1Char('/')), file_path.lastIndexOf(QLatin1Char('\\')));
    return file_path.mid(cut + 1);
}

} // namespace

PhotoImporter::PhotoImporter(MainWindow &main_window) : _main_window(main_window) {}

void PhotoImporter::import_files()
{
    Ui_MainWindow &ui = *_main_window.ui;

    QFileDialog dialog(&_main_window);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(QCoreApplication::translate("PhotoImporter", "Изображения (*.png *.jpeg *.jpg *.webp)"));
    dialog.setViewMode(QFileDialog::List);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const QStringList file_paths = dialog.selectedFiles();
    if (file_paths.isEmpty())
        return;

    ui.mainStackedWidget->setCurrentWidget(ui.allFunctionalityPage);
    for (const QString &file_path : file_paths)
        add_photo_to_list(file_path);

    send_analytics_event(QStringLiteral("photo_added_to_list"),
                         {{QStringLiteral("count"), QString::fromStdString(integer_text(file_paths.size()))}});

    _main_window.set_current_photo(file_paths.last());
    ui.importedPhotosListWidget->setCurrentRow(ui.importedPhotosListWidget->count() - 1);
}

void PhotoImporter::add_photo_to_list(const QString &file_path)
{
    Ui_MainWindow &ui = *_main_window.ui;
    QListWidget *list = ui.importedPhotosListWidget;

    // Only the size the list draws is kept, not the whole photo.
    const QPixmap icon = read_list_icon(file_path, list->iconSize(), list->devicePixelRatioF());

    ui.photoPreviewStackedWidget->setCurrentWidget(ui.photoPreviewPageInWidget);

    auto *item = new QListWidgetItem(QIcon(icon), file_name_of(file_path));
    item->setData(Qt::UserRole, file_path);
    list->addItem(item);
}

PhotoImporterContextMenuHandler::PhotoImporterContextMenuHandler(MainWindow &main_window)
    : _main_window(main_window)
{
}

void PhotoImporterContextMenuHandler::show_context_menu(const QPoint &pos)
{
    QListWidget *list = _main_window.ui->importedPhotosListWidget;
    QListWidgetItem *item = list->itemAt(pos);
    if (!item)
        return;

    QMenu menu(&_main_window);
    QAction *preview_action =
        menu.addAction(QCoreApplication::translate("PhotoImporterContextMenuHandler", "Добавить в предпросмотр"));
    QAction *remove_action = menu.addAction(QCoreApplication::translate("PhotoImporterContextMenuHandler", "Удалить"));

    const QString photo_path = item->data(Qt::UserRole).toString();
    QObject::connect(preview_action, &QAction::triggered, &menu,
                     [this, photo_path] { _main_window.set_current_photo(photo_path); });
    QObject::connect(remove_action, &QAction::triggered, &menu, [this] { remove_selected_items(); });

    menu.exec(list->mapToGlobal(pos));
}

void PhotoImporterContextMenuHandler::remove_selected_items()
{
    QListWidget *list = _main_window.ui->importedPhotosListWidget;
    const QList<QListWidgetItem *> selected = list->selectedItems();

    send_analytics_event(QStringLiteral("photos_removed_from_list"));

    for (QListWidgetItem *item : selected)
        delete list->takeItem(list->row(item));
}
