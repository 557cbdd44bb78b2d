// The results table's packed row storage against fifteen plain strings per
// row: writes of single cells and runs of cells, growing, shrinking and
// rewriting the middle of a row, as readers, grading and clearing do; and
// the memory that a large table gives back when it shrinks.
#include "comparison/ResultsTable.h"

#include <QRandomGenerator>
#include <QTest>
#include <array>
#include <map>
#include <string>
#include <vector>

// Each test builds its own ResultsTable and reads it back only through cell(), FontCell() and
// memoryUse(), so the checks hold whatever packed layout the table chooses.
class TestTableStorage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Random differential check over 20000 steps: each step picks a row from 0 to 11 and one of
    // four actions, and the default action writes nothing, so about a quarter of the steps only
    // repeat the full comparison against the model.
    void cellsMatchPlainStrings()
    {
        // A fixed seed replays the same sequence of writes on every run, so the step, row and
        // column named in a failure message can be reached again.
        QRandomGenerator rng(4242);
        ResultsTable t;
        // Rows that were never written are absent from the model and are expected to read as empty
        // strings.
        std::map<int, std::array<std::string, ResultsTable::ColCount>> model;
        auto text = [&] {
            // The samples change a cell's length in both directions on rewrite: empty, short,
            // multibyte UTF-8 text and one text longer than the others.
            static const char *samples[] = {
                "",          "P1", "7400000.123", "AÇO ÓTICO",
                "REPROVADO", "x",  "0.00000",     "a much longer description text than any file field holds"};
            return std::string(samples[rng.bounded(int(std::size(samples)))]);
        };
        for (int step = 0; step < 20000; ++step) {
            const int row = int(rng.bounded(12));
            switch (rng.bounded(4)) {
            case 0: { // one cell
                const int col = int(rng.bounded(ResultsTable::ColCount));
                const std::string v = text();
                t.setCell(col, row, v);
                model[row][size_t(col)] = v;
                break;
            }
            case 1: { // a run of cells
                const int first = int(rng.bounded(ResultsTable::ColCount));
                // The count runs from 1 to ColCount - first, so a run never passes the last
                // column; with first = ColCount - 2, bounded(2) gives a count of 1 or 2.
                const int count = 1 + int(rng.bounded(ResultsTable::ColCount - first));
                std::vector<std::string> values;
                for (int i = 0; i < count; ++i)
                    values.push_back(text());
                // The views point into the strings held by values, which stay unchanged until
                // setCells has returned.
                std::vector<std::string_view> views(values.begin(), values.end());
                t.setCells(first, row, views);
                for (int i = 0; i < count; ++i)
                    model[row][size_t(first + i)] = values[size_t(i)];
                break;
            }
            case 2: { // clearing from a column, as the survey reader does
                // Only one in twenty of these steps clears anything, so rows have time to fill
                // again between clears.
                if (rng.bounded(20) != 0)
                    break;
                // The clear starts between column 2 and the last column. The model then empties
                // those columns in every row from 1 down and leaves row 0 alone, matching the
                // second argument of ClearCellsFrom.
                const int col = 2 + int(rng.bounded(ResultsTable::ColCount - 2));
                t.ClearCellsFrom(col, 1);
                for (auto &[r, cells] : model)
                    if (r >= 1)
                        for (int c = col; c < ResultsTable::ColCount; ++c)
                            cells[size_t(c)].clear();
                break;
            }
            default: break;
            }
            // Every cell of all 12 rows is compared after each step, not only the row just
            // written, so a write that spills into a neighbouring row or column is caught at once.
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < ResultsTable::ColCount; ++c) {
                    const std::string expected = model.count(r) ? model[r][size_t(c)] : std::string();
                    if (t.cell(c, r) != expected)
                        QFAIL(qPrintable(QStringLiteral("step %1 row %2 col %3: '%4' != '%5'")
                                             .arg(step)
                                             .arg(r)
                                             .arg(c)
                                             .arg(QString::fromStdString(std::string(t.cell(c, r))),
                                                  QString::fromStdString(expected))));
                }
        }
    }

    // After a clear, a smaller read or a deletion of most rows, the table
    // holds little more memory than its remaining rows need, and those rows
    // and every own font are intact.
    void memoryComesBackWhenTheTableShrinks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("keptRows");
        QTest::newRow("Novo") << "clear" << 3;
        QTest::newRow("smaller reference read") << "read" << 10;
        QTest::newRow("survey pairing a few rows") << "compact" << 40;
    }

    void memoryComesBackWhenTheTableShrinks()
    {
        QFETCH(QString, how);
        QFETCH(int, keptRows);
        // Row 0 is left unwritten, and rows 1 to 200000 each get all their cells through setCells.
        constexpr int kRows = 200'000;
        ResultsTable t;
        t.reserveRows(kRows + 2);
        // Each row's texts embed the row number, so a row read back shows where it came from; for
        // example, r = 7 gives "P7" and "3507.123".
        auto graded = [](int r) {
            const std::string n = std::to_string(r);
            return std::array<std::string, ResultsTable::ColCount>{"P" + n,
                                                                   "350" + n + ".123",
                                                                   "7400" + n + ".456",
                                                                   "812.345",
                                                                   "ESTAÇÃO",
                                                                   "350" + n + ".120",
                                                                   "7400" + n + ".470",
                                                                   "812.300",
                                                                   "PILAR",
                                                                   "0.00300",
                                                                   "-0.01400",
                                                                   "0.04500",
                                                                   "OK",
                                                                   "OK",
                                                                   "REPROVADO"};
        };
        for (int r = 1; r <= kRows; ++r) {
            const auto cells = graded(r);
            const std::vector<std::string_view> views(cells.begin(), cells.end());
            t.setCells(0, r, views);
        }
        t.setRowCount(kRows + 1);
        // Row 7 gets its own font colour in column 12. The compaction case keeps row 7, so the
        // font has to follow the row to its new index.
        t.setFontCellColor(12, 7, 0xFF008000u);
        const ResultsTable::MemoryUse full = t.memoryUse();
        // The full table must reserve over 100 bytes per row, 20,000,000 bytes in all, so the
        // later 4 MiB bound shows that memory really came back.
        QVERIFY(full.reserved > size_t(kRows) * 100);

        if (how == "clear") {
            t.ClearCellsFrom(0, 1);
        } else if (how == "read") {
            t.ClearCellsFrom(0, 1);
            for (int r = 1; r <= keptRows; ++r)
                t.setCells(0, r, {"Q" + std::to_string(r), "1.000", "2.000", "3.000", "D"});
            t.setRowCount(keptRows + 1);
        } else {
            std::vector<bool> keep(size_t(kRows) + 1, false);
            for (int i = 0; i < keptRows; ++i)
                keep[size_t(1 + i * (kRows / keptRows))] = true;
            keep[7] = true;
            t.compactRows(keep);
            ++keptRows;
        }

        const ResultsTable::MemoryUse after = t.memoryUse();
        // Far below the full table: a row record for every row that still
        // has an own font, and a few small mappings.
        QVERIFY2(after.reserved < size_t(4) << 20, qPrintable(QString::number(after.reserved)));
        QVERIFY(after.inUse <= after.reserved);
        // The expected counts are 4 for the clear case, 11 for the smaller read and 42 for the 41
        // rows kept by compaction.
        QCOMPARE(t.rowCount(), keptRows + 1);
        if (how == "clear") {
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                QVERIFY(t.cell(c, 1).empty());
            QCOMPARE(t.FontCell(12, 7).color, 0xFF008000u); // own fonts outlive their texts
        } else if (how == "read") {
            QCOMPARE(t.cell(0, keptRows), "Q" + std::to_string(keptRows));
            // Only columns 0 to 4 were written after the clear, so column 5 of a read row stays
            // empty.
            QVERIFY(t.cell(5, keptRows).empty());
        } else {
            QCOMPARE(t.cell(0, 1), std::string_view("P1"));
            QCOMPARE(t.cell(0, 2), std::string_view("P7"));
            QCOMPARE(t.FontCell(12, 2).color, 0xFF008000u);
            // With keptRows now 41, this is graded(1 + 39 * 5000), the old row 195001, which lands
            // last at row 41.
            const auto last = graded(1 + (keptRows - 2) * (kRows / (keptRows - 1)));
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                QCOMPARE(t.cell(c, keptRows), std::string_view(last[size_t(c)]));
        }
        // The table still grows as before.
        t.setCells(0, 5000, {"R", "1", "2"});
        QCOMPARE(t.cell(2, 5000), std::string_view("2"));
    }

    // Rows longer than the short form holds, copies and moves keep every text.
    void longRowsCopiesAndMoves()
    {
        ResultsTable t;
        // One text of 300 characters and one of 70000 characters.
        const std::string long1(300, 'a'), long2(70000, 'b');
        t.setCells(0, 1, {"x", long1, "y"});
        t.setCell(14, 2, long2);
        t.setCell(3, 3, "short");
        t.setFontCellColor(14, 2, 0xFFFF0000u);
        // The copy is taken while row 1 still holds long1. The rewrite of t just after it must
        // leave the copy, and later moved, unchanged.
        ResultsTable copy = t;
        t.setCell(1, 1, "z"); // back into the short form
        ResultsTable moved = std::move(copy);
        QCOMPARE(moved.cell(1, 1), std::string_view(long1));
        QCOMPARE(moved.cell(2, 1), std::string_view("y"));
        QCOMPARE(moved.cell(14, 2), std::string_view(long2));
        QCOMPARE(moved.FontCell(14, 2).color, 0xFFFF0000u);
        // Rewriting column 1 of row 1 keeps its neighbour in column 2.
        QCOMPARE(t.cell(1, 1), std::string_view("z"));
        QCOMPARE(t.cell(2, 1), std::string_view("y"));
        t = moved;
        QCOMPARE(t.cell(14, 2), std::string_view(long2));
        // After the long texts are cleared, the table must reserve less than 1 MiB again.
        t.ClearCellsFrom(0, 1);
        QVERIFY(t.memoryUse().reserved < size_t(1) << 20);
    }
};

QTEST_GUILESS_MAIN(TestTableStorage)
#include "tst_tablestorage.moc"
