/*
 * Shows a ResultsTable in a read-only grid. ResultsTableModel reads each cell from the table when
 * asked, with model row r standing for table row r + 1, because table row 0 holds the headings.
 * StringAlignGrid owns the model and lays a second view over its own viewport; that view shows
 * only column 0 and shares the model, the selection model and the vertical scroll position. Each
 * change the table reports queues refresh(), which re-reads the model and restores the table's
 * selection and current row. Selection and current-row changes made in the view are written back
 * to the table through syncSelection() and the currentRowChanged handler.
 */
#include "controls/StringAlignGrid.h"

#include "comparison/ResultsTable.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>

ResultsTableModel::ResultsTableModel(ResultsTable &table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    // A table holding only its heading row gives no data rows.
    m_shownRows = m_table.rowCount() - 1;
}

int ResultsTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_shownRows; }
int ResultsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ResultsTable::ColCount;
}

QVariant ResultsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Skips the heading row: model row 0 reads table row 1. cellText and FontCell take the column
    // first.
    const int row = index.row() + 1, col = index.column();
    switch (role) {
    case Qt::DisplayRole: return m_table.cellText(col, row);
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::FontRole: {
        QFont f = m_font;
        f.setBold(col == 0);
        return f;
    }
    case Qt::ForegroundRole: {
        // A cell's own colour wins over its column's colour, which wins over the palette's window
        // text.
        const ResultsTable::CellFont own = m_table.FontCell(col, row);
        if (own.own)
            return QColor::fromRgb(own.color);
        return m_colors[size_t(col)].isValid() ? m_colors[size_t(col)]
                                               : QApplication::palette().color(QPalette::WindowText);
    }
    case Qt::BackgroundRole:
        if (col == 0)
            return QApplication::palette().color(QPalette::Button);
        return {};
    default: return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ResultsTable::ColCount)
        return {};
    switch (role) {
    case Qt::DisplayRole: return m_table.cellText(section, 0);
    case Qt::ForegroundRole: return m_colors[size_t(section)].isValid() ? m_colors[size_t(section)] : QVariant();
    case Qt::FontRole: {
        QFont f = m_font;
        f.setBold(true);
        return f;
    }
    default: return {};
    }
}

void ResultsTableModel::setFont(const QFont &font)
{
    m_font = font;
    // With no rows, index(-1, …) would give an invalid range, so only the headings are announced.
    if (m_shownRows > 0)
        Q_EMIT dataChanged(index(0, 0), index(m_shownRows - 1, ResultsTable::ColCount - 1), {Qt::FontRole});
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ResultsTable::ColCount - 1);
}

Qt::ItemFlags ResultsTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool ResultsTableModel::refresh()
{
    m_table.acknowledgeChanges();
    const int rows = m_table.rowCount() - 1;
    // A changed row count resets the model, since rows may have come or gone anywhere. Otherwise
    // every cell and heading is repainted in place.
    if (rows != m_shownRows) {
        beginResetModel();
        m_shownRows = rows;
        endResetModel();
        return true;
    }
    Q_EMIT dataChanged(index(0, 0), index(m_shownRows - 1, ResultsTable::ColCount - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ResultsTable::ColCount - 1);
    return false;
}

StringAlignGrid::StringAlignGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setWordWrap(false);
    // A text wider than its cell is cut at the cell's edge, never shortened
    // with an ellipsis.
    setTextElideMode(Qt::ElideNone);
    // Tab leaves the grid for the next control, as it leaves any other.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);

    // A child of the grid drawn over its viewport; placeFixedColumn() sets its size and position.
    m_fixedColumn = new QTableView(this);
    m_fixedColumn->setObjectName(QStringLiteral("sg1FixedColumn"));
    m_fixedColumn->setFocusPolicy(Qt::NoFocus);
    m_fixedColumn->verticalHeader()->hide();
    m_fixedColumn->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fixedColumn->verticalHeader()->setDefaultSectionSize(20);
    m_fixedColumn->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fixedColumn->horizontalHeader()->setHighlightSections(false);
    m_fixedColumn->horizontalHeader()->setSectionsClickable(false);
    m_fixedColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedColumn->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fixedColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fixedColumn->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_fixedColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fixedColumn->setTextElideMode(Qt::ElideNone);
    m_fixedColumn->setWordWrap(false);
    m_fixedColumn->setFrameShape(QFrame::NoFrame);
    // The point names are part of the grid: a right click there opens the
    // grid's pop-up menu too.
    m_fixedColumn->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_fixedColumn, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            Q_EMIT customContextMenuRequested(viewport()->mapFromGlobal(m_fixedColumn->viewport()->mapToGlobal(pos)));
    });
    // Puts the fixed column above the viewport, so column 0 covers whatever scrolls under it.
    viewport()->stackUnder(m_fixedColumn);
    // Both viewports go through eventFilter(), so right clicks are swallowed in either view.
    viewport()->installEventFilter(this);
    m_fixedColumn->viewport()->installEventFilter(this);
    // Each scroll bar follows the other. This cannot loop, because setValue() with an unchanged
    // value emits nothing.
    connect(m_fixedColumn->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_fixedColumn->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Keeps the overlay exactly as wide as the grid's own column 0.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            m_fixedColumn->setColumnWidth(0, size);
            placeFixedColumn();
        }
    });
}

void StringAlignGrid::placeFixedColumn()
{
    if (!m_model) {
        m_fixedColumn->hide();
        return;
    }
    m_fixedColumn->show();
    // Placed past the hidden vertical header and the frame. It is as tall as the heading plus the
    // viewport, so its heading cell covers the grid's.
    m_fixedColumn->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), columnWidth(0),
                               viewport()->height() + horizontalHeader()->height());
}

void StringAlignGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    placeFixedColumn();
}

QModelIndex StringAlignGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Keep the current cell out from under the fixed column.
    if (cursorAction == MoveLeft && current.column() > 0
        && visualRect(current).topLeft().x() < m_fixedColumn->columnWidth(0)) {
        // Example: scroll value 100, cell left edge at 30, fixed width 80 gives 50, which puts the
        // cell's left edge at 80, just right of the overlay.
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - m_fixedColumn->columnWidth(0);
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void StringAlignGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Column 0 is always in view; only its row needs scrolling to.
    if (index.isValid() && index.column() == 0)
        QTableView::scrollTo(model()->index(index.row(), 1), hint);
    else
        QTableView::scrollTo(index, hint);
}

void StringAlignGrid::setTable(ResultsTable *table)
{
    // Detaches the old table so it no longer calls back into this grid.
    if (m_table)
        m_table->setChangeListener(nullptr);
    m_table = table;
    // Both views drop the model before it is deleted.
    m_fixedColumn->setModel(nullptr);
    setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    if (!table)
        return;
    m_model = new ResultsTableModel(*table, this);
    m_model->setFont(font());
    table->acknowledgeChanges();
    setModel(m_model);
    m_fixedColumn->setModel(m_model);
    // Shares the selection model, so a selection made in either view is the same selection.
    m_fixedColumn->setSelectionModel(selectionModel());
    // The overlay shows column 0 only.
    for (int c = 1; c < ResultsTable::ColCount; ++c)
        m_fixedColumn->setColumnHidden(c, true);
    m_fixedColumn->setColumnWidth(0, columnWidth(0));
    placeFixedColumn();
    // The listener is called from inside the table, so the refresh is queued and runs from the
    // event loop.
    table->setChangeListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { refresh(); }, Qt::QueuedConnection);
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { syncSelection(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        // Converts the model row back to a table row.
        if (cur.isValid() && m_table)
            m_table->setCurrentRow(cur.row() + 1);
    });
}

void StringAlignGrid::refresh()
{
    if (!m_model)
        return;
    // Read before the model refresh, which may reset the view and its selection and, through the
    // handlers, change the table.
    const int current = m_table->currentRow();
    const int top = m_table->selectionTop(), bottom = m_table->selectionBottom();
    const bool rowsChanged = m_model->refresh();
    // A grid that never had a current row (a fresh window whose headings were
    // just translated) stays without a highlighted row until rows come.
    const bool neverSelected = !currentIndex().isValid() && !selectionModel()->hasSelection();
    // A grid that has a current row is re-selected only when its current row no longer matches the
    // table's (model row = table row − 1).
    if (neverSelected ? rowsChanged : currentIndex().row() != current - 1)
        selectRows(top, bottom);
    // Selecting moves the table's current row to top, so the saved current row is put back
    // afterwards.
    m_table->setCurrentRow(current);
}

void StringAlignGrid::selectRows(int top, int bottom)
{
    if (!m_model || m_model->rowCount() == 0)
        return;
    const int last = m_model->rowCount() - 1;
    // Table rows become model rows clamped to the data. Example: with 10 rows, top 0 and bottom 99
    // give t 0 and b 9. t may come after b; min and max order the range.
    const int t = std::clamp(top - 1, 0, last), b = std::clamp(bottom - 1, 0, last);
    QItemSelection sel(m_model->index(std::min(t, b), 0), m_model->index(std::max(t, b), ResultsTable::ColCount - 1));
    // The current cell is kept at column 1 or beyond, so it is never the cell hidden under the
    // overlay. NoUpdate moves the current cell without touching the selection, which the next line
    // replaces.
    selectionModel()->setCurrentIndex(m_model->index(t, std::max(currentIndex().column(), 1)),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    // The table receives the clamped rows, in the order given, as table rows.
    m_table->setSelection(t + 1, b + 1);
}

void StringAlignGrid::syncSelection()
{
    if (!m_table)
        return;
    // Holds only rows whose every column is selected. With none, the table's selection shrinks to
    // the current row alone.
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        const int cur = currentIndex().isValid() ? currentIndex().row() + 1 : m_table->currentRow();
        m_table->setSelection(cur, cur);
        return;
    }
    // Selection is contiguous, so the lowest and highest selected rows span all of it.
    int lo = rows.first().row(), hi = lo;
    for (const QModelIndex &i : rows) {
        lo = std::min(lo, i.row());
        hi = std::max(hi, i.row());
    }
    m_table->setSelection(lo + 1, hi + 1);
}

bool StringAlignGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A right click only opens the pop-up menu: the selection it acts on
    // stays as the user made it.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Returning true keeps the press from the view. The context menu still opens, because it
        // comes through its own event.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            return true;
        break;
    default: break;
    }
    return QTableView::eventFilter(watched, event);
}

void StringAlignGrid::changeEvent(QEvent *event)
{
    QTableView::changeEvent(event);
    // The model supplies FontRole, so a new font reaches the cells only through it.
    if (event->type() == QEvent::FontChange && m_model)
        m_model->setFont(font());
}

void StringAlignGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter belongs to the window (it moves the focus), never to the grid.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignored, so the key passes on to the parent widgets.
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}
