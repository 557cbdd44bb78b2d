#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QTableView>
#include <array>

class ResultsTable;

// The grid's model: a live view of a ResultsTable, no copy of its cells.
// Table row r (r >= 1) is model row r - 1; row 0 gives the header texts.
class ResultsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ResultsTableModel(ResultsTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Text colour of each column, header and data alike.
    void setColumnColor(int col, const QColor &color) { m_colors[size_t(col)] = color; }
    // The grid's font, in which every cell is drawn (bold where fixed).
    void setFont(const QFont &font);

    ResultsTable &table() { return m_table; }

public Q_SLOTS:
    // Picks up every change made to the table since the last refresh;
    // returns whether rows came or went.
    bool refresh();

private:
    ResultsTable &m_table;
    std::array<QColor, 15> m_colors;
    QFont m_font;
    int m_shownRows = 0;
};

// The string grid of the results table: fixed header row and fixed first
// column, centred cells, per-column colours, whole-row range selection, no
// editing. Selection and current row are mirrored into the table.
class StringAlignGrid final : public QTableView
{
    Q_OBJECT
public:
    explicit StringAlignGrid(QWidget *parent = nullptr);

    // The table this grid shows; the grid does not own it. nullptr detaches
    // it, which an owner must do before the table goes.
    void setTable(ResultsTable *table);
    ResultsTable &table() { return *m_table; }
    ResultsTableModel *resultsModel() { return m_model; }

    // Brings the view up to date with the table now (normally queued).
    void refresh();
    // Selects data rows top..bottom (table rows) and makes top current.
    void selectRows(int top, int bottom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    void syncSelection();
    void placeFixedColumn();

    // The point names stay in view while the other columns scroll: a second
    // view over the same model shows column 0 on top of this one.
    QTableView *m_fixedColumn = nullptr;

    ResultsTable *m_table = nullptr;
    ResultsTableModel *m_model = nullptr;
};
