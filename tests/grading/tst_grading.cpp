// Displacements and grading of the results table. The window's tolerance
// fields and their wiring to grading are in the suite "comparisonhandlers".
#include "comparison/Dictionary.h"
#include "comparison/Grading.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <QTest>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <dlfcn.h>
#include <limits>
#include <pthread.h>

// A system short of threads: while armed, only the first `allowed` threads
// asked for are started, every later request is refused.
namespace threadlimit {
// Read by every pthread_create in the process. A test sets allowed before armed, so no call sees
// armed with an old count.
std::atomic<bool> armed{false};
std::atomic<int> allowed{0};
} // namespace threadlimit

// Defining pthread_create in the test binary puts it in front of the C library's one, which dlsym
// with RTLD_NEXT finds on the first call. While armed, fetch_sub hands out one permit per call.
// With allowed 1, the first call sees 1 and starts its thread, the second sees 0 and gets EAGAIN,
// and each later call keeps counting down and is refused too.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (threadlimit::armed && threadlimit::allowed.fetch_sub(1) <= 0)
        return EAGAIN;
    return real(thread, attr, start, arg);
}

using Coordinates = std::array<const char *, 6>; // X0, Y0, Z0, X1, Y1, Z1

namespace {

// X, Y and Z are reached as ColX0 + a and ColX1 + a, so each triple of columns must be adjacent.
// Reference values go to the first triple and survey values to the second.
void putRow(ResultsTable &table, int row, const Coordinates &c)
{
    for (int a = 0; a < 3; ++a) {
        table.setCell(ResultsTable::ColX0 + a, row, c[size_t(a)]);
        table.setCell(ResultsTable::ColX1 + a, row, c[size_t(a) + 3]);
    }
}

// Columns 9 to 14 of a row as left by a survey read: empty, no own font.
bool untouched(const ResultsTable &table, int row)
{
    // Walks every column from ColDX through ColSitZ, the displacements and the status words
    // grading writes. Any text or any font of the cell's own marks the row as touched.
    for (int c = ResultsTable::ColDX; c <= ResultsTable::ColSitZ; ++c)
        if (!table.cell(c, row).empty() || table.FontCell(c, row).own)
            return false;
    return true;
}

QString status(const ResultsTable &table, int axis, int row)
{
    return table.cellText(ResultsTable::ColSitX + axis, row);
}

// Gives 0 for a cell with no font of its own, so a color check also fails on a status cell grading
// never colored.
quint32 statusColor(const ResultsTable &table, int axis, int row)
{
    const ResultsTable::CellFont f = table.FontCell(ResultsTable::ColSitX + axis, row);
    return f.own ? f.color : 0;
}

// Runs the grading, returning the conversion error's message or a null text.
QString gradeCatching(ResultsTable &table, const QString &tx, const QString &ty, const QString &tz)
{
    // Only EConvertError is caught. Any other exception leaves the test function and fails it.
    try {
        ComputeDeformation(table, tx, ty, tz);
    } catch (const EConvertError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestGrading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test starts from ".", whatever an earlier failure left set.
    void init() { rtl::setDecimalSeparator('.'); }

    void displacementText_data();
    void displacementText();
    void windowsCoverEveryRow_data();
    void windowsCoverEveryRow();
    void gradeAxis_data();
    void gradeAxis();
    void eachAxisHasItsColumnsAndTolerance();
    void toleranceFailureTouchesNoRow_data();
    void toleranceFailureTouchesNoRow();
    void coordinateFailureStopsAtItsRow_data();
    void coordinateFailureStopsAtItsRow();
    void rowsBeyondRowCountAreNotGraded();
    void largeTableGradesRowByRow();
    void workersThatCannotStartLeaveTheirRowsToTheCaller();
    void statusWordsInSpanish();
};

void TestGrading::displacementText_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("survey");
    QTest::addColumn<QString>("expected");
    // Rounded once at 5 decimals, 0.00001499... would give 0.00001. Rounded to 15 significant
    // digits first, it becomes 1.5E-5, and the tie then goes to 0.00002.
    QTest::newRow("rounded twice, not once") << "0.00001499999999999999"
                                             << "0"
                                             << "0.00002";
    // 0 - 0.000004 rounds to zero at 5 decimals, and the zero is written without a minus sign.
    QTest::newRow("tiny negative, no sign") << "0"
                                            << "0.000004"
                                            << "0.00000";
    QTest::newRow("plain") << "0.0125"
                           << "0"
                           << "0.01250";
    // The difference is 0.025000001. It prints as 0.02500, the tolerance's own digits, yet the
    // gradeAxis rows show it is graded on the unrounded value.
    QTest::newRow("unrounded above a tolerance") << "1.025000001"
                                                 << "1"
                                                 << "0.02500";
    QTest::newRow("survey larger: negative") << "10"
                                             << "10.01"
                                             << "-0.01000";
    QTest::newRow("equal coordinates") << "7456123.4567"
                                       << "7456123.4567"
                                       << "0.00000";
    QTest::newRow("UTM coordinates") << "7456123.4567"
                                     << "7456123.4412"
                                     << "0.01550";
    // The fixed text "1234567890.12346" has 16 characters, and the cut to 15 drops its last digit.
    QTest::newRow("cut to 15 characters") << "1234567890.12346"
                                          << "0"
                                          << "1234567890.1234";
    // 18 integer digits give "1.23456789012346E17", and the cut to 15 removes the whole exponent.
    QTest::newRow("scientific, cut") << "123456789012345678"
                                     << "0"
                                     << "1.2345678901234";
}

void TestGrading::displacementText()
{
    QFETCH(QString, reference);
    QFETCH(QString, survey);
    QFETCH(QString, expected);
    // Reference minus survey, each read with ".": a larger survey gives a negative displacement.
    const long double d = rtl::strToFloat(reference) - rtl::strToFloat(survey);
    QCOMPARE(QString::fromStdString(DisplacementText(d)), expected);
}

void TestGrading::windowsCoverEveryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("windowRows");
    QTest::newRow("one row") << 1 << 1 << 1;
    // 65536 rows fit one window. One row more needs two, and two windows of 32769 cover 65538 >=
    // 65537 rows.
    QTest::newRow("one full window") << 65536 << 1 << 65536;
    QTest::newRow("one row more") << 65537 << 2 << 32769;
    // A million rows split evenly: 16 * 62500 = 1000000.
    QTest::newRow("a million") << 1000000 << 16 << 62500;
    // The count stops at 32768 windows of 65536 rows, which is 2^31 = INT_MAX + 1 and covers
    // INT_MAX - 1 rows. 32767 windows would cover only 2^31 - 65536 rows.
    QTest::newRow("the most a reader gives") << std::numeric_limits<int>::max() - 1 << 32768 << 65536;
    QTest::newRow("one fewer") << std::numeric_limits<int>::max() - 2 << 32768 << 65536;
}

// Near INT_MAX rows the sums behind the split pass INT_MAX.
void TestGrading::windowsCoverEveryRow()
{
    QFETCH(int, rows);
    QFETCH(int, count);
    QFETCH(int, windowRows);
    const GradingWindows w = gradingWindows(rows);
    QCOMPARE(w.count, count);
    QCOMPARE(w.rows, windowRows);
    // Checked in 64 bits, because count * rows reaches 2^31. Together the two checks hold the
    // windows to covering every row with no window left over.
    QVERIFY(std::int64_t(w.count) * w.rows >= rows);
    QVERIFY(std::int64_t(w.count - 1) * w.rows < rows);
}

void TestGrading::gradeAxis_data()
{
    QTest::addColumn<QString>("tolerance");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("survey");
    QTest::addColumn<QString>("displacement");
    QTest::addColumn<bool>("ok");
    // A displacement equal to the tolerance passes in either direction, so the grade compares the
    // size of the displacement and includes the limit.
    QTest::newRow("equal to the tolerance") << "1.0000"
                                            << "100"
                                            << "99"
                                            << "1.00000" << true;
    QTest::newRow("equal, moved the other way") << "1.0000"
                                                << "100"
                                                << "101"
                                                << "-1.00000" << true;
    QTest::newRow("within") << "0.0250"
                            << "10"
                            << "10.01"
                            << "-0.01000" << true;
    // Graded on the unrounded 0.025000001, so it fails although the shown text equals the
    // tolerance.
    QTest::newRow("unrounded beyond, rounded equal") << "0.0250"
                                                     << "1.025000001"
                                                     << "1"
                                                     << "0.02500" << false;
    QTest::newRow("zero tolerance, no movement") << "0.0000"
                                                 << "5.123"
                                                 << "5.123"
                                                 << "0.00000" << true;
    // With zero tolerance only an exact zero passes. A difference of 0.000001 shows as 0.00000 and
    // still fails.
    QTest::newRow("zero tolerance, hidden movement") << "0.0000"
                                                     << "1.000001"
                                                     << "1"
                                                     << "0.00000" << false;
    // A negative tolerance fails every row, even a row that did not move.
    QTest::newRow("negative tolerance, no movement") << "-0.0250"
                                                     << "5"
                                                     << "5"
                                                     << "0.00000" << false;
    QTest::newRow("negative tolerance, movement") << "-0.0250"
                                                  << "5"
                                                  << "5.01"
                                                  << "-0.01000" << false;
    QTest::newRow("tolerance with blanks") << " 0.0250 "
                                           << "5"
                                           << "5.01"
                                           << "-0.01000" << true;
}

void TestGrading::gradeAxis()
{
    QFETCH(QString, tolerance);
    QFETCH(QString, reference);
    QFETCH(QString, survey);
    QFETCH(QString, displacement);
    QFETCH(bool, ok);
    const std::string r = reference.toStdString(), s = survey.toStdString();
    ResultsTable table;
    table.setRowCount(2);
    // Row count 2 leaves row 1 as the one data row. The same pair goes to all three axes, so each
    // axis is checked on the same case.
    putRow(table, 1, {r.c_str(), r.c_str(), r.c_str(), s.c_str(), s.c_str(), s.c_str()});
    ComputeDeformation(table, tolerance, tolerance, tolerance);
    for (int a = 0; a < 3; ++a) {
        QCOMPARE(table.cellText(ResultsTable::ColDX + a, 1), displacement);
        // The status words stay OK and REPROVADO, in green 0xFF008000 or red 0xFFFF0000.
        QCOMPARE(status(table, a, 1), ok ? QStringLiteral("OK") : QStringLiteral("REPROVADO"));
        QCOMPARE(statusColor(table, a, 1), ok ? quint32(0xFF008000) : quint32(0xFFFF0000));
    }
}

void TestGrading::eachAxisHasItsColumnsAndTolerance()
{
    ResultsTable table;
    table.setRowCount(3);
    // Row 1 moves X by 0.01 against 0.001, which fails, and Y by -0.03 against 0.05, which passes.
    // Row 2 moves Z by -0.5 against 1. Each axis is graded only with its own tolerance.
    putRow(table, 1, {"100", "50", "7", "99.99", "50.03", "7"});
    putRow(table, 2, {"1", "2", "3", "1", "2", "3.5"});
    ComputeDeformation(table, QStringLiteral("0.001"), QStringLiteral("0.05"), QStringLiteral("1"));
    QCOMPARE(table.cellText(ResultsTable::ColDX, 1), QStringLiteral("0.01000"));
    QCOMPARE(table.cellText(ResultsTable::ColDY, 1), QStringLiteral("-0.03000"));
    QCOMPARE(table.cellText(ResultsTable::ColDZ, 1), QStringLiteral("0.00000"));
    QCOMPARE(status(table, 0, 1), QStringLiteral("REPROVADO"));
    QCOMPARE(status(table, 1, 1), QStringLiteral("OK"));
    QCOMPARE(status(table, 2, 1), QStringLiteral("OK"));
    QCOMPARE(table.cellText(ResultsTable::ColDZ, 2), QStringLiteral("-0.50000"));
    QCOMPARE(status(table, 2, 2), QStringLiteral("OK"));
    QCOMPARE(statusColor(table, 0, 1), quint32(0xFFFF0000));
    QCOMPARE(statusColor(table, 1, 1), quint32(0xFF008000));
    // The other columns are left as they were.
    QCOMPARE(table.cellText(ResultsTable::ColX1, 1), QStringLiteral("99.99"));
    // Displacement cells get no font of their own. Only the status cells are colored.
    QVERIFY(!table.FontCell(ResultsTable::ColDX, 1).own);
}

void TestGrading::toleranceFailureTouchesNoRow_data()
{
    QTest::addColumn<QString>("tx");
    QTest::addColumn<QString>("ty");
    QTest::addColumn<QString>("tz");
    QTest::addColumn<QString>("message");
    // A bad tolerance raises before any row is written. The message quotes the field's text
    // exactly, even when it is empty.
    QTest::newRow("emptied field") << "********"
                                   << "0.0250"
                                   << "0.0250"
                                   << "'********' is not a valid floating point value";
    QTest::newRow("comma in Y") << "0.0250"
                                << "0,025"
                                << "0.0250"
                                << "'0,025' is not a valid floating point value";
    QTest::newRow("empty Z") << "0.0250"
                             << "0.0250"
                             << ""
                             << "'' is not a valid floating point value";
    // With X and Y both bad, the message names X, so the tolerances are read X first.
    QTest::newRow("X read before Y") << "a"
                                     << "b"
                                     << "0.0250"
                                     << "'a' is not a valid floating point value";
}

void TestGrading::toleranceFailureTouchesNoRow()
{
    QFETCH(QString, tx);
    QFETCH(QString, ty);
    QFETCH(QString, tz);
    QFETCH(QString, message);
    ResultsTable table;
    table.setRowCount(3);
    putRow(table, 1, {"1", "2", "3", "1", "2", "3"});
    putRow(table, 2, {"1", "2", "3", "1", "2", "3"});
    QCOMPARE(gradeCatching(table, tx, ty, tz), message);
    QVERIFY(untouched(table, 1));
    QVERIFY(untouched(table, 2));
}

void TestGrading::coordinateFailureStopsAtItsRow_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<int>("column2");
    QTest::addColumn<QString>("bad2");
    QTest::addColumn<QString>("message");
    // -1 marks a case with only one bad cell in the row.
    const int none = -1;
    QTest::newRow("blank survey X1") << int(ResultsTable::ColX1) << "" << none << ""
                                     << "'' is not a valid floating point value";
    QTest::newRow("blank survey Z1") << int(ResultsTable::ColZ1) << "" << none << ""
                                     << "'' is not a valid floating point value";
    // In a row, X1 is read before Y0 and Y0 before Z1. When two cells are bad, the message names
    // the one read first.
    QTest::newRow("X1 read before Y0") << int(ResultsTable::ColY0) << "y" << int(ResultsTable::ColX1) << "x"
                                       << "'x' is not a valid floating point value";
    QTest::newRow("Y0 read before Z1") << int(ResultsTable::ColY0) << "abc" << int(ResultsTable::ColZ1) << ""
                                       << "'abc' is not a valid floating point value";
    QTest::newRow("comma in Z0") << int(ResultsTable::ColZ0) << "3,5" << none << ""
                                 << "'3,5' is not a valid floating point value";
}

void TestGrading::coordinateFailureStopsAtItsRow()
{
    QFETCH(int, column);
    QFETCH(QString, bad);
    QFETCH(int, column2);
    QFETCH(QString, bad2);
    QFETCH(QString, message);
    ResultsTable table;
    table.setRowCount(4);
    // Every row moves Z by -0.03 against 0.025, so a graded row shows REPROVADO on Z.
    for (int r = 1; r <= 3; ++r)
        putRow(table, r, {"10", "20", "30", "10.01", "20.02", "30.03"});
    table.setCellText(column, 2, bad);
    if (column2 >= 0)
        table.setCellText(column2, 2, bad2);
    const QString tol = QStringLiteral("0.0250");
    QCOMPARE(gradeCatching(table, tol, tol, tol), message);
    // Row 1 keeps its result while row 2 stops the grading. Row 2 gets no column at all, not even
    // for axes read before its bad cell, and row 3 is never reached.
    QCOMPARE(table.cellText(ResultsTable::ColDZ, 1), QStringLiteral("-0.03000"));
    QCOMPARE(status(table, 2, 1), QStringLiteral("REPROVADO"));
    QVERIFY(untouched(table, 2));
    QVERIFY(untouched(table, 3));
}

void TestGrading::rowsBeyondRowCountAreNotGraded()
{
    ResultsTable table;
    table.setRowCount(3);
    putRow(table, 1, {"1", "1", "1", "1", "1", "1"});
    putRow(table, 2, {"1", "1", "1", "1", "1", "1"});
    putRow(table, 3, {"1", "1", "1", "1", "1", "1"}); // stored, not shown
    // Row count 3 makes rows 1 and 2 the data rows. Row 3 holds coordinates too, but it lies
    // beyond the count.
    ComputeDeformation(table, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    QCOMPARE(status(table, 0, 2), QStringLiteral("OK"));
    QVERIFY(untouched(table, 3));

    // The one data row a survey that paired nothing leaves behind.
    ResultsTable unpaired;
    // Only the reference coordinates of row 1 are set. The empty X1 raises, and row 1 is left as
    // it was.
    unpaired.setRowCount(2);
    unpaired.setCellText(ResultsTable::ColX0, 1, QStringLiteral("1"));
    unpaired.setCellText(ResultsTable::ColY0, 1, QStringLiteral("2"));
    unpaired.setCellText(ResultsTable::ColZ0, 1, QStringLiteral("3"));
    const QString tol = QStringLiteral("0.0250");
    QCOMPARE(gradeCatching(unpaired, tol, tol, tol), QStringLiteral("'' is not a valid floating point value"));
    QVERIFY(untouched(unpaired, 1));
}

// A table large enough to be graded in several windows by several workers:
// every row gets its own values, and of two unreadable rows in different
// workers' slices the earlier one stops grading, exactly as row by row.
void TestGrading::largeTableGradesRowByRow()
{
    // 140000 rows need several windows. late is marked before early and lies further down, yet the
    // message must name early, whichever worker reaches its bad row first.
    const int rows = 140000, early = 100003, late = 120000;
    ResultsTable table;
    table.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        // The survey X fraction is .1000 to .1499, from 1000 + r % 500, so the X displacement runs
        // from 0.0234 down to -0.0265. Against 0.025 some rows pass and some fail. Y moves by
        // -0.02 and passes, and Z does not move.
        const std::string x0 = std::to_string(7400000 + r) + ".1234";
        const std::string x1 = std::to_string(7400000 + r) + "." + std::to_string(1000 + r % 500);
        putRow(table, r, {x0.c_str(), "250000.5", "12.25", x1.c_str(), "250000.52", "12.25"});
    }
    table.setCellText(ResultsTable::ColZ1, late, QStringLiteral("late"));
    table.setCellText(ResultsTable::ColY0, early, QStringLiteral("early"));
    const QString tol = QStringLiteral("0.0250");
    QCOMPARE(gradeCatching(table, tol, tol, tol), QStringLiteral("'early' is not a valid floating point value"));
    // Each graded row carries its own displacement, the one its coordinates give.
    const long double tolerance = rtl::strToFloat(tol);
    for (int r = 1; r < early; ++r) {
        const long double d =
            rtl::strToFloat(std::string_view(std::to_string(7400000 + r) + ".1234"))
            - rtl::strToFloat(std::string_view(std::to_string(7400000 + r) + "." + std::to_string(1000 + r % 500)));
        const bool ok = table.cell(ResultsTable::ColDX, r) == DisplacementText(d)
                        && status(table, 0, r) == (WithinTolerance(tolerance, d) ? "OK" : "REPROVADO")
                        && statusColor(table, 0, r) == (WithinTolerance(tolerance, d) ? kStatusGreen : kStatusRed)
                        && table.cellText(ResultsTable::ColDY, r) == QStringLiteral("-0.02000")
                        && status(table, 2, r) == QStringLiteral("OK") && statusColor(table, 2, r) == kStatusGreen;
        if (!ok)
            QFAIL(qPrintable(QStringLiteral("row %1: %2 %3")
                                 .arg(r)
                                 .arg(table.cellText(ResultsTable::ColDX, r), status(table, 0, r))));
    }
    // Every row from early on stays untouched, including those between early and late and past
    // late.
    for (int r = early; r <= rows; ++r)
        if (!untouched(table, r))
            QFAIL(qPrintable(QStringLiteral("row %1 was written").arg(r)));
}

// When the system refuses threads, the rows of the workers that could not
// start are graded all the same, exactly as with every worker running.
void TestGrading::workersThatCannotStartLeaveTheirRowsToTheCaller()
{
    // More rows than the 65536 of one window, so grading splits them up. Both tables stop at row
    // 69000.
    const int rows = 70000;
    ResultsTable all;
    all.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        const std::string x1 = "7400000." + std::to_string(1000 + r % 997);
        putRow(all, r, {"7400000.1234", "250000.5", "12.25", x1.c_str(), "250000.52", "12.25"});
    }
    all.setCellText(ResultsTable::ColZ0, 69000, QStringLiteral("bad"));
    // The copy is made before grading, so both tables start from the same cells.
    ResultsTable limited = all;
    const QString tol = QStringLiteral("0.0250");
    QCOMPARE(gradeCatching(all, tol, tol, tol), QStringLiteral("'bad' is not a valid floating point value"));

    // allowed is set before armed. The first thread request then succeeds and every later one
    // fails with EAGAIN.
    threadlimit::allowed = 1;
    threadlimit::armed = true;
    const QString message = gradeCatching(limited, tol, tol, tol);
    // Disarmed right after the run, so threads created later, by the test framework or by other
    // tests, start normally.
    threadlimit::armed = false;
    QCOMPARE(message, QStringLiteral("'bad' is not a valid floating point value"));
    // Each displacement and status cell must match the run with every worker started, text and
    // color alike.
    for (int r = 1; r <= rows; ++r)
        for (int c = ResultsTable::ColDX; c <= ResultsTable::ColSitZ; ++c)
            if (limited.cell(c, r) != all.cell(c, r) || limited.FontCell(c, r).color != all.FontCell(c, r).color)
                QFAIL(qPrintable(QStringLiteral("row %1 column %2 differs").arg(r).arg(c)));
}

void TestGrading::statusWordsInSpanish()
{
    // Language 1 switches the dictionary, yet the status words come out unchanged. reset runs
    // before the comparisons, so a failing QCOMPARE cannot leave the dictionary switched for later
    // tests.
    Dictionary::instance().setLanguage(1);
    ResultsTable table;
    table.setRowCount(2);
    putRow(table, 1, {"1", "1", "1", "1", "1", "2"});
    ComputeDeformation(table, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"));
    Dictionary::instance().reset();
    QCOMPARE(status(table, 0, 1), QStringLiteral("OK"));
    QCOMPARE(status(table, 2, 1), QStringLiteral("REPROVADO"));
}

QTEST_GUILESS_MAIN(TestGrading)
#include "tst_grading.moc"
