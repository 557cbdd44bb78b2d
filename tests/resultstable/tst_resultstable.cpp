/*
 * Unit tests of ResultsTable, a grid of text cells with per-cell fonts: a header row 0 sits above
 * the data rows. The row count that is shown can be smaller than the rows actually stored. The
 * whole-row operations under test are sort, clear, delete, compact and batched put. The fill
 * helper gives each data row an X text and a status colour that depend on its index, so after a
 * reordering a test can check that a row's cells and fonts moved together. Cells written beyond
 * the row count stay in storage and appear again once the count grows, and several tests rely on
 * this.
 */
#include "comparison/ResultsTable.h"

#include <QTest>
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr quint32 kGreen = 0xFF008000, kRed = 0xFFFF0000;

// A table whose data rows carry the given names, each row's status cell
// coloured green for an even index and red for an odd one.
void fill(ResultsTable &t, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i) {
        t.setCellText(0, i + 1, names[i]);
        t.setCellText(1, i + 1, QStringLiteral("x%1").arg(i));
        // Even indices get OK and odd ones REPROVADO, so a test can tell from the text which
        // colour a moved row must carry.
        t.setCellText(12, i + 1, i % 2 ? QStringLiteral("REPROVADO") : QStringLiteral("OK"));
        t.setFontCellColor(12, i + 1, i % 2 ? kRed : kGreen);
    }
    // The count is set only after writing, because writes beyond the row count are stored but not
    // counted; it is one header row plus the names.
    t.setRowCount(int(names.size()) + 1);
}

QStringList names(const ResultsTable &t)
{
    QStringList out;
    // Starts at 1 to skip the header row and stops at rowCount, so stored rows past the count are
    // not listed.
    for (int r = 1; r < t.rowCount(); ++r)
        out << t.cellText(0, r);
    return out;
}

} // namespace

class TestResultsTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsWithThreeEmptyRows()
    {
        ResultsTable t;
        // A new table counts the header plus three empty data rows.
        QCOMPARE(t.rowCount(), 4);
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                QVERIFY(t.cell(c, r).empty());
    }

    void rowCountNeverBelowTwo()
    {
        ResultsTable t;
        // Zero and one would leave no data row, so both are raised to 2: the header and one row.
        t.setRowCount(0);
        QCOMPARE(t.rowCount(), 2);
        t.setRowCount(1);
        QCOMPARE(t.rowCount(), 2);
    }

    void cellsBeyondRowCountWaitToBeShown()
    {
        ResultsTable t;
        // Row 10 lies past the four counted rows: it is stored, but the count stays 4.
        t.setCellText(0, 10, QStringLiteral("P10"));
        QCOMPARE(t.rowCount(), 4);
        t.setRowCount(11);
        QCOMPARE(t.cellText(0, 10), QStringLiteral("P10"));
        // Shrinking the count hides row 10 without erasing it, so growing the count again shows
        // P10.
        t.setRowCount(3);
        t.setRowCount(11);
        QCOMPARE(t.cellText(0, 10), QStringLiteral("P10"));
    }

    void cellsAreIndependent()
    {
        ResultsTable t;
        t.setCellText(3, 1, QStringLiteral("Z"));
        t.setCellText(1, 1, QStringLiteral("longer X"));
        t.setCellText(14, 1, QStringLiteral("OK"));
        // Emptying column 3 and writing a longer text elsewhere must not shift or cut the other
        // cells of the same row.
        t.setCellText(3, 1, QString());
        t.setCellText(8, 1, QStringLiteral("Descrição"));
        QCOMPARE(t.cellText(1, 1), QStringLiteral("longer X"));
        QCOMPARE(t.cellText(3, 1), QString());
        QCOMPARE(t.cellText(8, 1), QStringLiteral("Descrição"));
        QCOMPARE(t.cellText(14, 1), QStringLiteral("OK"));
    }

    void sortByCharacterCode()
    {
        ResultsTable t;
        fill(t, {QStringLiteral("P9"), QStringLiteral("p1"), QStringLiteral("P10"), QString()});
        // Trace: the empty name sorts first, then 'P' (0x50) before 'p' (0x70), and P10 before P9
        // because '1' comes before '9'; the order is neither numeric nor case-blind.
        t.SortRowsByColumn(0);
        QCOMPARE(names(t), (QStringList{QString(), "P10", "P9", "p1"}));
        // Whole rows moved: texts and their own fonts.
        for (int r = 1; r < t.rowCount(); ++r) {
            // P9 and P10 came in at even indices (green), p1 and the empty name at odd ones (red),
            // so the text fixes the expected colour wherever the row landed.
            const bool ok = t.cellText(12, r) == QLatin1String("OK");
            QCOMPARE(t.FontCell(12, r).color, ok ? kGreen : kRed);
        }
        // P10 had index 2, so its X text is x2, and it now sits at row 2.
        QCOMPARE(t.cellText(1, 2), QStringLiteral("x2")); // P10 came with its X
    }

    void sortAccentsAfterAscii()
    {
        // Code page 1252 order: 'Z' (5A) < 'a' (61) < 'É' (C9) < 'é' (E9).
        ResultsTable t;
        fill(t, {QStringLiteral("é"), QStringLiteral("a"), QStringLiteral("É"), QStringLiteral("Z")});
        t.SortRowsByColumn(0);
        QCOMPARE(names(t), (QStringList{"Z", "a", "É", "é"}));
    }

    void clearFromSurveyColumns()
    {
        ResultsTable t;
        fill(t, {QStringLiteral("A"), QStringLiteral("B")});
        t.setCellText(5, 1, QStringLiteral("1"));
        t.setCellText(5, 7, QStringLiteral("hidden"));
        // Clears columns 5 onward from row 1 down, including row 7 past the count; columns 0 to 4,
        // the row count and the own-font flags survive.
        t.ClearCellsFrom(5, 1);
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(names(t), (QStringList{"A", "B"}));
        QCOMPARE(t.cellText(1, 1), QStringLiteral("x0"));
        QVERIFY(t.cell(5, 1).empty());
        QVERIFY(t.cell(12, 1).empty());
        QVERIFY(t.cell(5, 7).empty());
        QVERIFY(t.FontCell(12, 1).own);        // own fonts stay
        QCOMPARE(t.cellText(0, 0), QString()); // header row untouched: never written here
    }

    void clearFromFirstColumnResets()
    {
        ResultsTable t;
        t.setCellText(0, 0, QStringLiteral("Ponto"));
        fill(t,
             {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
        // Clearing from column 0 empties every stored data row and sets the count back to the
        // default 4, not to 2; row 0 keeps its header text.
        t.ClearCellsFrom(0, 1);
        QCOMPARE(t.rowCount(), 4);
        for (int r = 1; r < 6; ++r)
            QVERIFY(t.cell(0, r).empty());
        QCOMPARE(t.cellText(0, 0), QStringLiteral("Ponto"));
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("index");
        // With three names the count is 4, so index 4 equals the count; a table with one data row
        // refuses to lose it, in line with the floor of 2.
        QTest::newRow("header row") << 3 << 0;
        QTest::newRow("row count") << 3 << 4;
        QTest::newRow("beyond") << 3 << 9;
        QTest::newRow("only data row") << 1 << 1;
    }
    void deleteRefusals()
    {
        QFETCH(int, rows);
        QFETCH(int, index);
        ResultsTable t;
        QStringList n;
        for (int i = 0; i < rows; ++i)
            n << QStringLiteral("P%1").arg(i);
        fill(t, n);
        // A refusal returns false and leaves every row where it was.
        QVERIFY(!t.DeleteTableRow(index));
        QCOMPARE(names(t), n);
    }

    void deleteMovesRowsUp()
    {
        ResultsTable t;
        fill(t, {"A", "B", "C", "D"});
        // The current row is D at row 4; deleting row 2 above it moves the current row to 3, along
        // with D.
        t.setCurrentRow(4);
        QVERIFY(t.DeleteTableRow(2));
        QCOMPARE(names(t), (QStringList{"A", "C", "D"}));
        QCOMPARE(t.currentRow(), 3);               // still on D
        QCOMPARE(t.FontCell(12, 2).color, kGreen); // C was row index 2: green
        QCOMPARE(t.FontCell(12, 3).color, kRed);
        // The row freed at the bottom loses both its text and its own font, instead of keeping a
        // copy of D.
        QVERIFY(t.cell(0, 4).empty()); // the freed place has no text
        QVERIFY(!t.FontCell(12, 4).own);
    }

    void compactKeepsOrder()
    {
        ResultsTable t;
        fill(t, {"A", "B", "C", "D", "E"});
        // One flag per row, with the header at index 0; only rows 2 and 4 (B and D) are kept.
        std::vector<bool> keep{false, false, true, false, true, false};
        // The returned 3 is the row count afterwards, one more than the two kept names.
        QCOMPARE(t.compactRows(keep), 3);
        QCOMPARE(names(t), (QStringList{"B", "D"}));
        // D came from index 3, so its red status now sits at row 2.
        QCOMPARE(t.FontCell(12, 2).color, kRed);
    }

    // Rows put as a batch are the rows written cell by cell: texts (a wide
    // row among them), the status fonts, the other cells' own fonts kept,
    // rows past the old storage, and a palette too full for the batch's
    // colours.
    void putRowsAsCellByCell_data()
    {
        QTest::addColumn<int>("otherColours");
        QTest::newRow("room in the palette") << 3;
        QTest::newRow("palette almost full") << 14;
    }
    void putRowsAsCellByCell()
    {
        QFETCH(int, otherColours);
        ResultsTable byCell, batched;
        for (ResultsTable *t : {&byCell, &batched}) {
            fill(*t, {"A", "B", "C"});
            for (int k = 0; k < otherColours; ++k)
                t->setFontCellColor(k % 12, 1 + k % 3, 0xFF000100u + quint32(k));
        }
        const std::string wide(300, 'w');
        const std::array<std::array<std::string_view, ResultsTable::ColCount>, 4> rows{{
            {"P-1", "1.0", "", "", "Funda\xc3\xa7\xc3\xa3o", "", "", "", "", "", "", "", "OK", "REPROVADO", "ok"},
            {},
            {wide, "x", "", "", "", "", "", "", "", "", "", "", "OK", "OK", "OK"},
            {"P-4", "", "", "", "", "", "", "", "", "", "", "", "", "", "z"},
        }};
        const std::array<quint32, 3> blue{0xFF0000FFu, 0xFF0000FEu, 0xFF0000FDu};
        ResultsTable::RowBatch batch;
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows 2 to 5 overwrite B and C and reach past the four rows the table holds.
            const int r = 2 + int(i);
            byCell.setCells(0, r, std::span<const std::string_view>(rows[i]));
            std::array<quint32, 3> colours;
            for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c) {
                // Row index 3 takes three distinct blue shades whatever its text; the other rows
                // get green for OK and red otherwise, with the same values used for both tables.
                colours[size_t(c - ResultsTable::ColSitX)] = i == 3 ? blue[size_t(c - ResultsTable::ColSitX)]
                                                             : rows[i][size_t(c)] == "OK" ? kGreen
                                                                                          : kRed;
                byCell.setFontCellColor(c, r, colours[size_t(c - ResultsTable::ColSitX)]);
            }
            batch.addRow(rows[i], colours);
        }
        // putRows consumes the batch, which is empty afterwards.
        batched.putRows(2, batch);
        QCOMPARE(batch.size(), size_t(0));
        // Compares stored rows, not rowCount, so cells and fonts past the count must match as
        // well.
        QCOMPARE(batched.storedRows(), byCell.storedRows());
        for (int r = 0; r < byCell.storedRows(); ++r)
            for (int c = 0; c < ResultsTable::ColCount; ++c) {
                QCOMPARE(batched.cell(c, r), byCell.cell(c, r));
                QCOMPARE(batched.FontCell(c, r).own, byCell.FontCell(c, r).own);
                QCOMPARE(batched.FontCell(c, r).color, byCell.FontCell(c, r).color);
            }
    }
};

// Runs under a core application only; these tests make no widgets.
QTEST_GUILESS_MAIN(TestResultsTable)
#include "tst_resultstable.moc"
