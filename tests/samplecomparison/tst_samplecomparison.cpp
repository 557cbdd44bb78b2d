// The sample comparison of examples/suite, end to end through the main
// window: both readers in all three layouts, grading, the chart.

#include "TestSupport.h"

#include "app/TForm1.h"
#include "chart/Tvissec.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "controls/StringAlignGrid.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// EXAMPLES_DIR comes from the build and names the folder that holds the ponte-referencia and
// ponte-levantamento samples.
const QString kExamples = QStringLiteral(EXAMPLES_DIR);

struct Row
{
    QString name, dx, dy, dz, sx, sy, sz;
};

// Collects the name, the three differences in columns 9 to 11 and the three status texts in
// columns 12 to 14 of each data row, skipping header row 0.
QList<Row> rows(const ResultsTable &t)
{
    QList<Row> out;
    for (int r = 1; r < t.rowCount(); ++r)
        out.append({t.cellText(0, r), t.cellText(9, r), t.cellText(10, r), t.cellText(11, r), t.cellText(12, r),
                    t.cellText(13, r), t.cellText(14, r)});
    return out;
}

} // namespace

class TestSampleComparison : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readAndGrade_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("filterIndex");
        // Each extension goes with the file-dialog filter index that picks its reader.
        QTest::newRow("coordinates") << "coo" << 1;
        QTest::newRow("traverse") << "pol" << 2;
        QTest::newRow("radiation") << "irr" << 3;
    }
    void readAndGrade()
    {
        QFETCH(QString, extension);
        QFETCH(int, filterIndex);
        TempSuiteFolder suite;
        suite.write(QStringLiteral("brelok.ini"), "x\r\nEmpresa\r\n");
        // Resets the process-wide dictionary and kept values, so an earlier data row's results do
        // not carry over.
        Dictionary::instance().reset();
        kept() = KeptValues{};
        ErrorRecorder errors;
        ScriptedDialogs dialogs;
        TForm1 form;
        form.show();

        dialogs.fileAnswers.push_back(
            {true, kExamples + QStringLiteral("/ponte-referencia.") + extension, filterIndex});
        form.Button1Click();
        // Header plus twelve reference points; grading needs the survey as well, so Button3 stays
        // disabled.
        QCOMPARE(form.table().rowCount(), 13); // twelve points
        QVERIFY(!form.Button3()->isEnabled());

        dialogs.fileAnswers.push_back(
            {true, kExamples + QStringLiteral("/ponte-levantamento.") + extension, filterIndex});
        form.Button2Click();
        QVERIFY(errors.entries.isEmpty());
        QVERIFY(form.Button3()->isEnabled());

        const QList<Row> got = rows(form.table());
        QCOMPARE(got.size(), 11); // P07 was not surveyed; P99 has no reference
        QCOMPARE(got.at(0).name, QStringLiteral("P01"));
        // P04 moved 31 mm in X: beyond the 25 mm tolerance.
        QCOMPARE(got.at(3).dx, QStringLiteral("0.03100"));
        QCOMPARE(got.at(3).sx, QStringLiteral("REPROVADO"));
        QCOMPARE(got.at(3).sy, QStringLiteral("OK"));
        // Entry 3 of got is table row 4, since row 0 is the header; its X status font is red.
        QCOMPARE(form.table().FontCell(12, 4).color, 0xFFFF0000u);
        // P05 sank 27 mm.
        QCOMPARE(got.at(4).dz, QStringLiteral("-0.02700"));
        QCOMPARE(got.at(4).sz, QStringLiteral("REPROVADO"));
        // P09 did not move.
        QCOMPARE(got.at(7).name, QStringLiteral("P09"));
        QCOMPARE((QStringList{got.at(7).dx, got.at(7).dy, got.at(7).dz}),
                 (QStringList{"0.00000", "0.00000", "0.00000"}));
        QCOMPARE(got.at(7).sx, QStringLiteral("OK"));

        if (filterIndex == 1) {
            // Only the coordinates case saves screenshots and opens the chart.
            form.resize(1100, 640);
            QTest::qWait(20);
            form.grab().save(testOutputDir() + QStringLiteral("/sample-comparison.png"));
            // The chart of the comparison, as the user opens it.
            QImage chart;
            // The checks after Button3Click require this timer to fire during that call, so the
            // chart picture is copied and its window closed from inside it.
            QTimer::singleShot(100, [&] {
                if (vissec) {
                    chart = vissec->picture().copy();
                    vissec->grab().save(testOutputDir() + QStringLiteral("/sample-chart-window.png"));
                    vissec->close();
                }
            });
            form.Button3Click();
            QVERIFY(!chart.isNull());
            // Closing the chart window leaves vissec null again.
            QVERIFY(vissec == nullptr);
        }
        form.hide();
    }
};

QTEST_MAIN(TestSampleComparison)
#include "tst_samplecomparison.moc"
