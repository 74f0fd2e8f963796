/*
 * Handles the choice of photo, output folder and watermark in the main window. The chosen photo's
 * path is kept in current_photo_path, which the preview follows and the watermark editor reads.
 * The editor answers later through a signal, and its places are then stored in the window and
 * counted in a label.
 */
#include "main_window.h"

#include "analytics/analytics_core.h"
#include "console_line.h"
#include "number_text.h"
#include "ui_managment/ui_functions/photo_importer.h"
#include "ui_managment/ui_setup/media_player_controls.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"
#include "watermark/watermark_core.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

void MainWindow::set_current_photo(const QString &photo_path)
{
    current_photo_path = photo_path;
    image_preview_controls->load_before_photo(photo_path);
}

void MainWindow::load_photo_from_list(QListWidgetItem *item)
{
    send_analytics_event(QStringLiteral("photo_loaded_from_list_to_preview"));
    // The event above is sent before this check, so a call without an item is counted too.
    if (!item)
        return;
    // The path comes from the item's user data, not from its visible text.
    const QString photo_path = item->data(Qt::UserRole).toString();
    if (photo_path.isEmpty())
        return;
    current_photo_path = photo_path;
    image_preview_controls->load_before_photo(photo_path);
    ui->importedPhotosListWidget->setCurrentItem(item);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Delete is consumed here; other keys go on to the base class, which would otherwise lose
    // them.
    if (event->key() == Qt::Key_Delete) {
        context_menu_handler->remove_selected_items();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::open_folder_dialog()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QCoreApplication::translate("MainWindow", "Выберите папку"));
    // A cancelled dialog returns an empty string, and the folder already entered stays.
    if (folder.isEmpty())
        return;
    ui->SavingFolderLineEdit->setText(folder);
}

void MainWindow::open_watermark_file_dialog()
{
    // Qt reads the patterns in the brackets of the filter text, so a translation must keep them
    // intact.
    const QString file_path = QFileDialog::getOpenFileName(
        this, QCoreApplication::translate("MainWindow", "Выберите файл"), QString(),
        QCoreApplication::translate("MainWindow", "Изображения (*.png *.jpeg *.jpg *.webp)"));
    if (file_path.isEmpty()) {
        print_line(QStringLiteral("Файл не был выбран"));
        return;
    }
    ui->watermarkPathLine->setText(file_path);
    print_line(QStringLiteral("Выбран файл: ") + file_path);
}

void MainWindow::show_watermark_popup()
{
    // The editor reads the photo through our current_photo_path property, at this moment.
    WatermarkPopup *popup = WatermarkPopup::create(this);
    if (!popup) {
        // A click that does nothing looks broken: say why, where the click was.
        show_tooltip(ui->addWatermarkMaskButton, watermark_load_failure_text(current_photo_path_text()));
        return;
    }
    // Set before showing, because changing the flags of a visible widget hides it. The call below
    // does not wait for the editor, hence the signal connection.
    popup->setWindowFlags(Qt::Window);
    connect(popup, &WatermarkPopup::coordinates_ready, this, &MainWindow::handle_coordinates);
    popup->showMaximized();
}

// Replaces the earlier places as a whole, and an empty set shows 0. The parameter hides the member
// of the same name, so the assignment needs this->.
void MainWindow::handle_coordinates(const WatermarkPlaces &coordinates)
{
    ui->watermarkPlacesAmountCounterLable->setText(
        QString::fromStdString(grouped_integer_text(static_cast<long long>(coordinates.size()))));
    this->coordinates = coordinates;
}
