// Indexed pairing and one-pass deletion against the straightforward
// row-by-row loops they replace, on random tables and surveys.
#include "common/CoreTestSupport.h"
#include "comparison/CoordinateReader.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// The loops as plainly written: every survey line against every row, then
// row-by-row deletion of the rows without a survey Y.
void pairRowByRow(ResultsTable &t, const QList<QList<QByteArray>> &lines)
{
    for (const QList<QByteArray> &l : lines) {
        const std::string key = l.at(0).toStdString();
        for (int r = 1; r <= t.rowCount() - 1; ++r)
            if (t.cell(0, r) == key)
                for (int c = 0; c < 4; ++c)
                    t.setCell(5 + c, r, l.at(1 + c).toStdString());
    }
    const int m = t.rowCount() - 1;
    int r = 0;
    for (int i = 0; i < m; ++i) {
        ++r;
        if (QByteArray::fromStdString(std::string(t.cell(6, r))).trimmed().isEmpty()) {
            t.DeleteTableRow(r);
            --r;
        }
    }
}

QByteArray cooLine(const QList<QByteArray> &f)
{
    QByteArray line(68, ' ');
    line.replace(0, f.at(0).size(), f.at(0));
    line.replace(16, f.at(2).size(), f.at(2));  // Y
    line.replace(29, f.at(1).size(), f.at(1));  // X
    line.replace(42, f.at(3).size(), f.at(3));  // Z
    line.replace(53, f.at(4).size(), f.at(4));  // description
    return line;
}

void compareTables(const ResultsTable &a, const ResultsTable &b)
{
    QCOMPARE(a.rowCount(), b.rowCount());
    const int stored = std::max(a.storedRows(), b.storedRows());
    for (int r = 0; r < stored; ++r)
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            QCOMPARE(QByteArray::fromStdString(std::string(a.cell(c, r))), QByteArray::fromStdString(std::string(b.cell(c, r))));
            QCOMPARE(a.FontCell(c, r).own, b.FontCell(c, r).own);
            QCOMPARE(a.FontCell(c, r).color, b.FontCell(c, r).color);
        }
}

} // namespace

class TestPairing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void matchesRowByRowLoop_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("names");
        QTest::addColumn<int>("blankY");  // percent of survey lines without Y
        QTest::newRow("few names, many duplicates") << 40 << 60 << 6 << 20;
        QTest::newRow("nothing pairs") << 12 << 10 << 0 << 0;
        QTest::newRow("no survey Y anywhere") << 9 << 30 << 4 << 100;
        QTest::newRow("one row") << 1 << 5 << 2 << 30;
        QTest::newRow("larger than a batch") << 500 << 700 << 300 << 5;
        QTest::newRow("empty survey") << 20 << 0 << 5 << 0;
    }

    void matchesRowByRowLoop()
    {
        QFETCH(int, rows);
        QFETCH(int, lines);
        QFETCH(int, names);
        QFETCH(int, blankY);
        TempSuiteFolder folder;
        for (int seed = 1; seed <= 20; ++seed) {
            QRandomGenerator rng(quint32(seed * 7919 + rows));
            // Names from a small pool so that duplicates, case twins and
            // empty names come up on both sides; "none" pairs with nothing.
            auto name = [&](bool survey) -> QByteArray {
                if (names == 0)
                    return survey ? "S" + QByteArray::number(rng.bounded(100)) : "R" + QByteArray::number(rng.bounded(100));
                const int k = int(rng.bounded(names + 2));
                if (k == names)
                    return "";
                if (k == names + 1)
                    return "p" + QByteArray::number(rng.bounded(names));
                return "P" + QByteArray::number(k);
            };
            ResultsTable indexed;
            // Stored texts and status colours that the reads must leave or move
            // exactly as the plain loops do.
            for (int r = 1; r <= rows; ++r) {
                indexed.setCell(0, r, name(false).toStdString());
                indexed.setCell(1, r, std::to_string(r));
                if (rng.bounded(3) == 0)
                    indexed.setFontCellColor(12, r, rng.bounded(2) ? 0xFF008000u : 0xFFFF0000u);
            }
            indexed.setCell(0, rows + 3, "P1"); // beyond RowCount: takes no part
            indexed.setRowCount(rows + 1);
            ResultsTable plain = indexed;

            QList<QList<QByteArray>> survey;
            QByteArray bytes;
            for (int i = 0; i < lines; ++i) {
                const QByteArray y = int(rng.bounded(100)) < blankY ? QByteArray() : "Y" + QByteArray::number(i);
                const QList<QByteArray> l{name(true), "X" + QByteArray::number(i), y, "Z" + QByteArray::number(i), "D" + QByteArray::number(i)};
                survey << l;
                bytes += cooLine(l) + "\r\n";
            }
            const QString path = folder.write(QStringLiteral("survey.coo"), bytes);

            readSurveyFile(indexed, path, 1);
            const int deleted = PointPairing::deleteRowsWithoutSurveyY(indexed);
            const int before = plain.rowCount();
            pairRowByRow(plain, survey);
            QCOMPARE(deleted, before - plain.rowCount());
            compareTables(indexed, plain);
            if (QTest::currentTestFailed()) {
                qWarning("seed %d", seed);
                return;
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestPairing)
#include "tst_pairing.moc"
