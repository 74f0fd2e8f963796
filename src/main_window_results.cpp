#include "main_window.h"

#include "photo_processing/file_processing.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QTableWidget>

#include <array>
#include <utility>

namespace {

// Columns 2 to 10; each grid size goes under the header that names it.
constexpr std::array<std::pair<int, QStringView>, 9> value_columns{{
    {2, u"random_brightness"},
    {3, u"random_contrast"},
    {4, u"random_sharpness"},
    {5, u"random_horizontal_flip"},
    {6, u"random_grid_color"},
    {7, u"random_grid_height"},
    {8, u"random_grid_width"},
    {9, u"random_grid_opacity"},
    {10, u"random_noise"},
}};
constexpr int output_column = 0;
constexpr int input_digest_column = 11;
constexpr int output_digest_column = 12;

QTableWidgetItem *centred_item(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

bool MainWindow::add_row_to_table(const QString &input_file, const QString &output_file,
                                  const ChosenValues &chosen_values)
{
    QTableWidget *table = ui->resultingPhotosTableWidget;
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, output_column, centred_item(output_file));
    for (const auto &[column, key] : value_columns)
        table->setItem(row, column, centred_item(chosen_values.value(key)));

    const std::optional<QString> input_digest = calculate_md5(input_file);
    if (input_digest)
        table->setItem(row, input_digest_column, centred_item(*input_digest));
    table->setItem(row, output_digest_column, centred_item(QString()));
    return input_digest.has_value();
}

void MainWindow::show_table_with_resize()
{
    ui->bottomFrame->setVisible(true);
    const QSize size = this->size();
    resize(size.width(), size.height() + ui->bottomFrame->sizeHint().height());
}
