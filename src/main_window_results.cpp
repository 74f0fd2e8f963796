#include "main_window.h"

#include "photo_processing/file_processing.h"
#include "ui_managment/ui_setup/qt_designer_template/ui_qav_design.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableWidget>

#include <algorithm>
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

// Keeps every column as wide as its widest cell, and its header, as QHeaderView::ResizeToContents
// does, with the sections fixed for the user as there. ResizeToContents measures up to 1000 rows
// of every column at each change, so a long batch slowed with every row; this measures only the
// cells that change and widens a column when one of them needs more room. Only emptying the
// table, or a new style or font, measures every cell again.
class ColumnsFitter : public QObject
{
public:
    explicit ColumnsFitter(QTableWidget *table) : QObject(table), _table(table), _header(table->horizontalHeader())
    {
        QHeaderView *header = _header;
        header->setSectionResizeMode(QHeaderView::Fixed);
        const QAbstractItemModel *model = table->model();
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) { widen(first, last, 0, _table->columnCount() - 1); });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &top_left, const QModelIndex &bottom_right) {
                    widen(top_left.row(), bottom_right.row(), top_left.column(), bottom_right.column());
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
            if (orientation == Qt::Horizontal)
                refit();
        });
        for (const auto signal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::columnsInserted,
                                  &QAbstractItemModel::columnsRemoved})
            connect(model, signal, this, &ColumnsFitter::refit);
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnsFitter::refit);
        table->installEventFilter(this);
        header->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
            // The first measure waits for the table's style: sizes taken before it is polished are wrong.
            if (!_fitted)
                refit();
            break;
        case QEvent::StyleChange:
        case QEvent::FontChange:
            if (_fitted)
                refit();
            break;
        default:
            break;
        }
        return false;
    }

private:
    // What ResizeToContents gives a column over these rows: the widest cell with the grid line,
    // the header's own hint, within the header's bounds.
    int needed_width(int column, int first_row, int last_row, int from) const
    {
        int width = from;
        for (int row = first_row; row <= last_row; ++row) {
            if (!_table->isRowHidden(row))
                width = std::max(width, _table->sizeHintForIndex(_table->model()->index(row, column)).width());
        }
        return width;
    }

    int bounded(int width) const
    {
        return std::clamp(width, _header->minimumSectionSize(),
                          std::max(_header->minimumSectionSize(), _header->maximumSectionSize()));
    }

    int grid_line() const { return _table->showGrid() ? 1 : 0; }

    void refit()
    {
        // The table's destruction deletes its header before the model, whose last reset comes here.
        if (!_header)
            return;
        _table->ensurePolished();
        _fitted = true;
        QHeaderView *header = _header;
        const int rows = _table->rowCount();
        for (int column = 0; column < _table->columnCount(); ++column) {
            const int cells = needed_width(column, 0, rows - 1, 0) + grid_line();
            const int width = bounded(std::max(cells, header->sectionSizeHint(column)));
            if (header->sectionSize(column) != width)
                header->resizeSection(column, width);
        }
    }

    void widen(int first_row, int last_row, int first_column, int last_column)
    {
        if (!_header)
            return;
        if (!_fitted) {
            refit();
            return;
        }
        QHeaderView *header = _header;
        for (int column = std::max(first_column, 0); column <= last_column; ++column) {
            const int width = bounded(needed_width(column, first_row, last_row, 0) + grid_line());
            if (width > header->sectionSize(column))
                header->resizeSection(column, width);
        }
    }

    QTableWidget *_table;
    QPointer<QHeaderView> _header;
    bool _fitted = false;
};

} // namespace

void MainWindow::fit_result_columns_to_contents()
{
    new ColumnsFitter(ui->resultingPhotosTableWidget);
}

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
    const int grown = size.height() + ui->bottomFrame->sizeHint().height();
    const QScreen *screen = this->screen();
    if (!screen) {
        resize(size.width(), grown);
        return;
    }
    // Grown in place, the window would put the table's last rows and the bottom row below a small
    // screen's edge: lift it first, then grow only as far as the free area leaves. The layout still
    // keeps the table's minimum height, and a window taller than the screen already grows no more.
    const QRect room = screen->availableGeometry();
    const QRect frame = frameGeometry();
    const int frame_extra = frame.height() - size.height();
    const int height = std::max(size.height(), std::min(grown, room.height() - frame_extra));
    const int top = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - (height + frame_extra)));
    if (top != frame.top())
        move(frame.left(), top);
    resize(size.width(), height);
}
