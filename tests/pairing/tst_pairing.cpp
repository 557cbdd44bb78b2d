// Indexed pairing and one-pass deletion against the straightforward
// row-by-row loops they replace, on random tables and surveys.
#include "common/CoreTestSupport.h"
#include "comparison/CoordinateReader.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"

#include <QRandomGenerator>
#include <QTest>
#include <map>
#include <string>
#include <vector>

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
    line.replace(16, f.at(2).size(), f.at(2)); // Y
    line.replace(29, f.at(1).size(), f.at(1)); // X
    line.replace(42, f.at(3).size(), f.at(3)); // Z
    line.replace(53, f.at(4).size(), f.at(4)); // description
    return line;
}

void compareTables(const ResultsTable &a, const ResultsTable &b)
{
    QCOMPARE(a.rowCount(), b.rowCount());
    const int stored = std::max(a.storedRows(), b.storedRows());
    for (int r = 0; r < stored; ++r)
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            QCOMPARE(QByteArray::fromStdString(std::string(a.cell(c, r))),
                     QByteArray::fromStdString(std::string(b.cell(c, r))));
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
        QTest::addColumn<int>("blankY"); // percent of survey lines without Y
        QTest::addColumn<int>("workers");
        QTest::newRow("few names, many duplicates") << 40 << 60 << 6 << 20 << 1;
        QTest::newRow("nothing pairs") << 12 << 10 << 0 << 0 << 1;
        QTest::newRow("no survey Y anywhere") << 9 << 30 << 4 << 100 << 1;
        QTest::newRow("one row") << 1 << 5 << 2 << 30 << 1;
        QTest::newRow("larger than a batch") << 500 << 700 << 300 << 5 << 1;
        QTest::newRow("empty survey") << 20 << 0 << 5 << 0 << 1;
        // Lines of one name must keep their file order on whichever worker.
        QTest::newRow("duplicates on workers") << 40 << 300 << 6 << 20 << 3;
        QTest::newRow("more workers than names") << 30 << 40 << 2 << 10 << 8;
        QTest::newRow("several chunks on workers") << 400 << 9000 << 300 << 5 << 4;
        QTest::newRow("empty survey on workers") << 20 << 0 << 5 << 0 << 2;
    }

    void matchesRowByRowLoop()
    {
        QFETCH(int, rows);
        QFETCH(int, lines);
        QFETCH(int, names);
        QFETCH(int, blankY);
        QFETCH(int, workers);
        TempSuiteFolder folder;
        for (int seed = 1; seed <= 20; ++seed) {
            QRandomGenerator rng(quint32(seed * 7919 + rows));
            // Names from a small pool so that duplicates, case twins and
            // empty names come up on both sides; "none" pairs with nothing.
            auto name = [&](bool survey) -> QByteArray {
                if (names == 0)
                    return survey ? "S" + QByteArray::number(rng.bounded(100))
                                  : "R" + QByteArray::number(rng.bounded(100));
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
                const QList<QByteArray> l{name(true), "X" + QByteArray::number(i), y, "Z" + QByteArray::number(i),
                                          "D" + QByteArray::number(i)};
                survey << l;
                bytes += cooLine(l) + "\r\n";
            }
            const QString path = folder.write(QStringLiteral("survey.coo"), bytes);

            {
                CoordinateReader file(path, CoordinateLayout::survey(1));
                file.skipHeaderLines();
                PointPairing(indexed, workers).readSurvey(file);
            }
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

    // A progress report may repaint the window, so it comes only while no
    // other thread writes the table: the survey lines, which pair the rows
    // from the last up, have then written rows n - m + 1 to n and no other.
    void progressSeesWholeLines()
    {
        constexpr int kPoints = 60000;
        TempSuiteFolder folder;
        ResultsTable table;
        QByteArray survey;
        for (int r = 1; r <= kPoints; ++r) {
            table.setCells(0, r, {"P" + std::to_string(r), "1", "2", "3", ""});
            const QByteArray name = "P" + QByteArray::number(kPoints + 1 - r);
            survey += cooLine({name, "1.5", "2.5", "3.5", "PINO"}) + "\r\n";
        }
        table.setRowCount(kPoints + 1);
        const QString path = folder.write(QStringLiteral("survey.coo"), survey);
        int reports = 0, lastWritten = 0;
        QString fault;
        readSurveyFile(table, path, 1, [&](double) {
            ++reports;
            int m = 0;
            while (m < kPoints && table.cell(ResultsTable::ColDesc1, kPoints - m) == "PINO")
                ++m;
            lastWritten = m;
            for (int r = kPoints - m; r >= 1 && fault.isEmpty(); --r)
                if (!table.cell(ResultsTable::ColX1, r).empty())
                    fault = QStringLiteral("row %1 written before row %2").arg(r).arg(kPoints - m);
        });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(reports >= 2);
        QCOMPARE(lastWritten, kPoints);
    }

    // A reference and a survey far larger than the batches in flight, read
    // by the readers' own functions, against the same files put into a table
    // cell by cell, paired through a plain map of names and compacted by
    // copying. The survey pairs few rows, so the deletion also rebuilds the
    // table's memory.
    void largeFilesMatchCellByCell()
    {
        constexpr int kPoints = 120'000;
        TempSuiteFolder folder;
        QRandomGenerator rng(20251212);
        QList<QList<QByteArray>> reference, survey;
        QByteArray refBytes = "$Tipo 1\r\n", surBytes;
        auto number = [&] { return QByteArray::number(rng.bounded(9'000'000) / 1000.0, 'f', 3); };
        for (int i = 0; i < kPoints; ++i) {
            // Repeated names and a code page 1252 description now and then.
            const QByteArray name = "P" + QByteArray::number(rng.bounded(kPoints));
            const QList<QByteArray> l{name, number(), number(), number(), rng.bounded(5) ? "MARCO" : "ESTA\xC7\xC3O"};
            reference << l;
            refBytes += cooLine(l) + "\r\n";
        }
        for (int i = 0; i < kPoints / 10; ++i) {
            const QList<QByteArray> &from = reference.at(int(rng.bounded(kPoints)));
            const QList<QByteArray> l{rng.bounded(10) ? from.at(0) : "Q" + QByteArray::number(i), number(),
                                      rng.bounded(20) ? number() : QByteArray(), number(), "PINO"};
            survey << l;
            surBytes += cooLine(l) + "\r\n";
        }
        const QString refPath = folder.write(QStringLiteral("ref.coo"), refBytes);
        const QString surPath = folder.write(QStringLiteral("sur.coo"), surBytes);

        ResultsTable fast;
        fast.ClearCellsFrom(0, 1);
        QCOMPARE(readReferenceFile(fast, refPath, 1), kPoints);
        fast.ClearCellsFrom(5, 1);
        readSurveyFile(fast, surPath, 1);
        const size_t fullMemory = fast.memoryUse().reserved;
        PointPairing::deleteRowsWithoutSurveyY(fast);

        auto utf8 = [](const QByteArray &cp1252) { return QString::fromLatin1(cp1252).toStdString(); };
        ResultsTable plain;
        std::map<std::string, std::vector<int>> rowsOf;
        for (int i = 0; i < kPoints; ++i) {
            for (int c = 0; c < 5; ++c) {
                // Columns 1 to 3 are X, Y, Z; the lines hold X, Y, Z too.
                plain.setCell(c, i + 1, utf8(reference.at(i).at(c)));
            }
            rowsOf[reference.at(i).at(0).toStdString()].push_back(i + 1);
        }
        plain.setRowCount(kPoints + 1);
        for (const QList<QByteArray> &l : survey) {
            const auto it = rowsOf.find(l.at(0).toStdString());
            if (it == rowsOf.end())
                continue;
            for (int r : it->second)
                for (int c = 0; c < 4; ++c)
                    plain.setCell(5 + c, r, utf8(l.at(1 + c)));
        }
        ResultsTable kept;
        int out = 0;
        for (int r = 1; r < plain.rowCount(); ++r) {
            if (plain.cell(6, r).empty())
                continue;
            ++out;
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                kept.setCell(c, out, plain.cell(c, r));
        }
        kept.setRowCount(out + 1);
        QVERIFY(out > 1000 && out < kPoints / 4);
        compareTables(fast, kept);
        QVERIFY(fast.memoryUse().reserved < fullMemory / 2);
    }
};

QTEST_GUILESS_MAIN(TestPairing)
#include "tst_pairing.moc"
