#include "ui_managment/ui_functions/photo_importer.h"

#include "analytics/analytics_core.h"
#include "main_window.h"
#include "number_text.h"
#include "ui_managment/ui_functions/photo_reading.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QIcon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>

namespace {

// What follows the last slash or backslash: the dialog may give either separator.
QString file_name_of(const QString &file_path)
{
    const qsizetype cut = std::max(file_path.lastIndexOf(QLatin1Char('/')), file_path.lastIndexOf(QLatin1Char('\\')));
    return file_path.mid(cut + 1);
}

// The list makes every row as wide as its viewport and elides the name within it. A row that
// asks for the width of its whole name makes the list wider than its viewport instead: the name
// is cut at the edge with no ellipsis and the list scrolls sideways. So a row asks only for the
// width of its icon, and the name takes what the viewport leaves.
class PhotoRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem without_name = option;
        initStyleOption(&without_name, index);
        without_name.text.clear();
        without_name.features &= ~QStyleOptionViewItem::HasDisplay;
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        hint.setWidth(style->sizeFromContents(QStyle::CT_ItemViewItem, &without_name, QSize(), widget).width());
        return hint;
    }
};

} // namespace

PhotoImporter::PhotoImporter(MainWindow &main_window) : _main_window(main_window)
{
    QListWidget *list = _main_window.ui->importedPhotosListWidget;
    list->setItemDelegate(new PhotoRowDelegate(list));
}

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
    QListWidget *list = ui.importedPhotosListWidget;
    // The decoding is what takes the time: every file at once, then the items in the dialog's order.
    const std::vector<QImage> icons = read_list_icons(file_paths, list->iconSize(), list->devicePixelRatioF());
    for (qsizetype i = 0; i < file_paths.size(); ++i)
        add_item(file_paths.at(i), icons[static_cast<std::size_t>(i)]);

    send_analytics_event(QStringLiteral("photo_added_to_list"),
                         {{QStringLiteral("count"), QString::fromStdString(integer_text(file_paths.size()))}});

    _main_window.set_current_photo(file_paths.last());
    make_only_current_row(*list, list->count() - 1);
}

void PhotoImporter::add_photo_to_list(const QString &file_path)
{
    const QListWidget *list = _main_window.ui->importedPhotosListWidget;
    add_item(file_path, read_list_icon(file_path, list->iconSize(), list->devicePixelRatioF()));
}

void PhotoImporter::add_item(const QString &file_path, const QImage &icon)
{
    Ui_MainWindow &ui = *_main_window.ui;
    ui.photoPreviewStackedWidget->setCurrentWidget(ui.photoPreviewPageInWidget);

    // Only the size the list draws is kept, not the whole photo.
    auto *item = new QListWidgetItem(QIcon(QPixmap::fromImage(icon)), file_name_of(file_path));
    item->setData(Qt::UserRole, file_path);
    ui.importedPhotosListWidget->addItem(item);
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

void make_only_current_row(QListWidget &list, int row)
{
    // QListWidget::setCurrentRow adds the row to the selection in a multi-row mode, so a row
    // clicked before an import stayed selected beside the new one and Delete took both. The
    // view's own setCurrentIndex moves the Shift anchor too, but takes its command from the held
    // keys; in single selection that command is always "this row alone".
    const QAbstractItemView::SelectionMode mode = list.selectionMode();
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setCurrentIndex(list.model()->index(row, 0));
    list.setSelectionMode(mode);
}
