/*
 * Shows a ResultsTable in a read-only, row-selecting table view. The model hides the table's row
 * 0, which supplies the header texts, so model row r is table row r+1. Column 0 is drawn bold on
 * the button colour. The grid installs a change listener on the table that queues a refresh. It
 * keeps the table's current row and selection range in step with the view's in both directions.
 */
#include "platform/gui/StringAlignGrid.h"

#include "comparison/ResultsTable.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>

ResultsTableModel::ResultsTableModel(ResultsTable &table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    // Row 0 of the table holds the header texts, so one fewer row is shown. The count is cached
    // and changes only through refresh.
    m_shownRows = m_table.rowCount() - 1;
}

int ResultsTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_shownRows; }
int ResultsTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ResultsTable::ColCount; }

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Model rows are shifted by one to skip the table's header row: model row 0 reads table row 1.
    const int row = index.row() + 1, col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return m_table.cellText(col, row);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f = QApplication::font("StringAlignGrid");
        f.setBold(col == 0);
        return f;
    }
    case Qt::ForegroundRole: {
        // A cell's own colour wins. Otherwise the column's colour is used when it is valid, else
        // the palette's window text colour.
        const ResultsTable::CellFont own = m_table.fontCell(col, row);
        if (own.own)
            return QColor::fromRgb(own.color);
        return m_colors[size_t(col)].isValid() ? m_colors[size_t(col)] : QApplication::palette().color(QPalette::WindowText);
    }
    case Qt::BackgroundRole:
        if (col == 0)
            return QApplication::palette().color(QPalette::Button);
        return {};
    default:
        return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ResultsTable::ColCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_table.cellText(section, 0);
    case Qt::ForegroundRole:
        // Without a valid column colour an empty value is returned, so the header keeps the
        // style's default colour.
        return m_colors[size_t(section)].isValid() ? m_colors[size_t(section)] : QVariant();
    case Qt::FontRole: {
        QFont f = QApplication::font("StringAlignGrid");
        f.setBold(true);
        return f;
    }
    default:
        return {};
    }
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ResultsTableModel::refresh()
{
    m_table.acknowledgeChanges();
    const int rows = m_table.rowCount() - 1;
    // A changed row count needs a full model reset. An unchanged count only repaints all cells and
    // headers.
    if (rows != m_shownRows) {
        beginResetModel();
        m_shownRows = rows;
        endResetModel();
    } else {
        Q_EMIT dataChanged(index(0, 0), index(m_shownRows - 1, ResultsTable::ColCount - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, ResultsTable::ColCount - 1);
    }
}

StringAlignGrid::StringAlignGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row has a fixed height of 20 pixels.
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
}

void StringAlignGrid::setTable(ResultsTable *table)
{
    // The old table must stop calling back into this grid before it is replaced.
    if (m_table)
        m_table->setChangeListener(nullptr);
    m_table = table;
    // The view is detached before the old model is deleted, so it never refers to a freed model.
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    if (!table)
        return;
    m_model = new ResultsTableModel(*table, this);
    table->acknowledgeChanges();
    setModel(m_model);
    // The listener only queues the refresh. Changes made while the table is being updated are
    // therefore shown once control returns to the event loop.
    table->setChangeListener([this] { QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection); });
    // setModel gives the view a new selection model, so these connections must be made after it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncSelection(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // View row r becomes table row r+1.
        if (cur.isValid() && m_table)
            m_table->setCurrentRow(cur.row() + 1);
    });
}

void StringAlignGrid::refresh()
{
    if (!m_model)
        return;
    // The current row and selection are read from the table before the model refresh, because a
    // reset of the view could lose them.
    const int current = m_table->currentRow();
    const int top = m_table->selectionTop(), bottom = m_table->selectionBottom();
    m_model->refresh();
    // The view's selection is rebuilt from the table's range only when its current row no longer
    // matches. For example, table current row 5 must be view row 4.
    if (!currentIndex().isValid() || currentIndex().row() != current - 1)
        selectRows(top, bottom);
    // Puts back the table's current row, which the reset or reselection may have moved through the
    // currentRowChanged handler.
    m_table->setCurrentRow(current);
}

void StringAlignGrid::selectRows(int top, int bottom)
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const int last = m_model->rowCount() - 1;
    // Table rows are 1-based and clamped to the shown rows. With 10 shown rows, top 0 and bottom
    // 15 become view rows 0 and 9.
    const int t = std::clamp(top - 1, 0, last), b = std::clamp(bottom - 1, 0, last);
    QItemSelection sel(m_model->index(std::min(t, b), 0), m_model->index(std::max(t, b), ResultsTable::ColCount - 1));
    // The current cell moves to row t without touching the selection. It keeps the current column,
    // but never goes left of column 1.
    selectionModel()->setCurrentIndex(m_model->index(t, std::max(currentIndex().column(), 1)), QItemSelectionModel::NoUpdate);
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // The clamped range is written back so that the table and the view agree.
    m_table->setSelection(t + 1, b + 1);
}

void StringAlignGrid::syncSelection()
{
    if (!m_table)
        return;
    // selectedRows lists only the rows whose every column is selected, which row selection
    // provides.
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With nothing selected, the table's selection collapses onto the current row, taken from the
    // view when it has a current index.
    if (rows.isEmpty()) {
        const int cur = currentIndex().isValid() ? currentIndex().row() + 1 : m_table->currentRow();
        m_table->setSelection(cur, cur);
        return;
    }
    // The range is recovered as the lowest and highest selected rows, then shifted to table rows.
    int lo = rows.first().row(), hi = lo;
    for (const QModelIndex &i : rows) {
        lo = std::min(lo, i.row());
        hi = std::max(hi, i.row());
    }
    m_table->setSelection(lo + 1, hi + 1);
}

void StringAlignGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the window (it moves the focus), never to the grid.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the event passes it on to the parent widget.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}
