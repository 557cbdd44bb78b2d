// The results table's packed row storage against fifteen plain strings per
// row: writes of single cells and runs of cells, growing, shrinking and
// rewriting the middle of a row, as readers, grading and clearing do.
#include "comparison/ResultsTable.h"

#include <QRandomGenerator>
#include <QTest>
#include <array>
#include <map>

class TestTableStorage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellsMatchPlainStrings()
    {
        QRandomGenerator rng(4242);
        ResultsTable t;
        std::map<int, std::array<std::string, ResultsTable::ColCount>> model;
        auto text = [&] {
            static const char *samples[] = {"", "P1", "7400000.123", "AÇO ÓTICO", "REPROVADO", "x", "0.00000",
                                            "a much longer description text than any file field holds"};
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
                const int count = 1 + int(rng.bounded(ResultsTable::ColCount - first));
                std::vector<std::string> values;
                for (int i = 0; i < count; ++i)
                    values.push_back(text());
                std::vector<std::string_view> views(values.begin(), values.end());
                t.setCells(first, row, views);
                for (int i = 0; i < count; ++i)
                    model[row][size_t(first + i)] = values[size_t(i)];
                break;
            }
            case 2: { // clearing from a column, as the survey reader does
                if (rng.bounded(20) != 0)
                    break;
                const int col = 2 + int(rng.bounded(ResultsTable::ColCount - 2));
                t.ClearCellsFrom(col, 1);
                for (auto &[r, cells] : model)
                    if (r >= 1)
                        for (int c = col; c < ResultsTable::ColCount; ++c)
                            cells[size_t(c)].clear();
                break;
            }
            default:
                break;
            }
            for (int r = 0; r < 12; ++r)
                for (int c = 0; c < ResultsTable::ColCount; ++c) {
                    const std::string expected = model.count(r) ? model[r][size_t(c)] : std::string();
                    if (t.cell(c, r) != expected)
                        QFAIL(qPrintable(QStringLiteral("step %1 row %2 col %3: '%4' != '%5'")
                                             .arg(step).arg(r).arg(c)
                                             .arg(QString::fromStdString(std::string(t.cell(c, r))),
                                                  QString::fromStdString(expected))));
                }
        }
    }
};

QTEST_GUILESS_MAIN(TestTableStorage)
#include "tst_tablestorage.moc"
