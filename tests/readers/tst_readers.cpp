// The two coordinate readers on small fixture files, through the table steps
// of the reader buttons' handlers (the window suite "comparisonhandlers"
// proves that the buttons reach them).
#include "common/CoreTestSupport.h"
#include "common/TableRows.h"
#include "comparison/CoordinateReader.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <QTest>
#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// A disk that fails in the middle of one file: once armed with a file, every
// read of it after its first block fails with an I/O error. Reads of every
// other file go through untouched.
namespace failingread {
std::atomic<ino_t> inode{0};
std::atomic<dev_t> device{0};
std::atomic<ssize_t> firstBlock{0}; // bytes the one successful read delivered

void arm(const QString &path)
{
    struct stat st
    {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    device = st.st_dev;
    firstBlock = 0;
    inode = st.st_ino;
}
void disarm() { inode = 0; }
} // namespace failingread

extern "C" ssize_t read(int fd, void *buf, size_t count)
{
    using Read = ssize_t (*)(int, void *, size_t);
    static const Read real = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    struct stat st
    {};
    if (failingread::inode != 0 && ::fstat(fd, &st) == 0 && st.st_ino == failingread::inode
        && st.st_dev == failingread::device) {
        if (::lseek(fd, 0, SEEK_CUR) > 0) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = real(fd, buf, count);
        failingread::firstBlock = n;
        return n;
    }
    return real(fd, buf, count);
}

namespace {

// A line with texts at 1-based positions, blanks between them.
struct Line
{
    QByteArray bytes;
    Line &at(int position, const QByteArray &text)
    {
        if (bytes.size() < position - 1 + text.size())
            bytes.append(QByteArray(position - 1 + text.size() - bytes.size(), ' '));
        bytes.replace(position - 1, text.size(), text);
        return *this;
    }
    operator QByteArray() const { return bytes; }
};

// A coordinates (".coo") point line: Y, X and Z where both readers read them.
QByteArray coo(const QByteArray &name, const QByteArray &y, const QByteArray &x, const QByteArray &z,
               const QByteArray &description = {})
{
    Line l;
    l.at(1, name).at(17, y).at(30, x).at(43, z);
    if (!description.isEmpty())
        l.at(54, description);
    return l;
}

QByteArray file(const QList<QByteArray> &lines) { return lines.isEmpty() ? QByteArray() : lines.join("\r\n") + "\r\n"; }

QList<QByteArray> header7()
{
    return {"POLIGONAL", "$Tipo header lines are never markers", "", "ESTACAO E1", "RE E0", "VANTE E2", "------"};
}

} // namespace

// Runs fn, returning the class and message of the run-time error it raised,
// or an empty text.
template<class Fn>
QString raised(Fn fn)
{
    try {
        fn();
    } catch (const Exception &e) {
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return {};
}

class TestReaders : public QObject
{
    Q_OBJECT

private:
    // The table steps of the reference reader's handler once its file is
    // chosen: the table becomes the header row and three empty data rows,
    // then the file is read.
    void readReference(const QString &path, int filterIndex)
    {
        m_table.ClearCellsFrom(ResultsTable::ColPoint, 1);
        readReferenceFile(m_table, path, filterIndex);
    }
    void readReference(const QByteArray &bytes, int filterIndex, const QString &name = QStringLiteral("ref.coo"))
    {
        readReference(m_suite->write(name, bytes), filterIndex);
    }
    // Those of the survey reader's: survey, displacement and status columns
    // emptied, the file paired, the rows without a survey Y deleted and the
    // rest graded against the window's default tolerances.
    void readSurvey(const QString &path, int filterIndex)
    {
        m_table.ClearCellsFrom(ResultsTable::ColX1, 1);
        readSurveyFile(m_table, path, filterIndex);
        PointPairing::deleteRowsWithoutSurveyY(m_table);
        const QString tolerance = QStringLiteral("0.0250");
        ComputeDeformation(m_table, tolerance, tolerance, tolerance);
    }
    void readSurvey(const QByteArray &bytes, int filterIndex, const QString &name = QStringLiteral("survey.coo"))
    {
        readSurvey(m_suite->write(name, bytes), filterIndex);
    }

    std::unique_ptr<TempSuiteFolder> m_suite;
    ResultsTable m_table;

private Q_SLOTS:
    void initTestCase() { rtl::setDecimalSeparator('.'); }
    void init()
    {
        m_suite = std::make_unique<TempSuiteFolder>();
        m_table = ResultsTable();
    }
    void cleanup()
    {
        failingread::disarm();
        m_suite.reset();
    }

    void referenceLayouts_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Rows>("expected"); // columns 0 to 4 of every data row

        const Rows oneEmptyRow = {{"", "", "", "", ""}};
        QTest::newRow("coordinates")
            << 1
            << file({"$Tipo 1", coo("P1", "7400000.123", "350000.456", "800.123", "MARCO A\xC7O"),
                     coo("  P2  ", "7400001.5", "350001.5", "801"),
                     // X (30-42) and Z (42-53) share character 42
                     Line().at(1, "P3").at(17, "1.5").at(30, "  350000.4567").at(43, "    800.123"),
                     Line().at(1, "\tP4\x01").at(17, "7.25\x1f"), "  P5", "P6 two words"})
            << Rows{{"P1", "350000.456", "7400000.123", "800.123", "MARCO AÇO"},
                    {"P2", "350001.5", "7400001.5", "801", ""},
                    {"P3", "350000.4567", "1.5", "7    800.123", ""},
                    {"P4", "", "7.25", "", ""},
                    {"P5", "", "", "", ""},
                    {"P6 two words", "", "", "", ""}};
        // The layout is the dialog entry's, whatever the file holds.
        const QByteArray p8 =
            Line().at(1, "P8").at(17, "7400000.123").at(32, "350000.456").at(46, "800.123").at(54, "MARCO ACO");
        QTest::newRow("coordinates read as traverse")
            << 2 << file({"1", "2", "3", "4", "5", "6", "7", p8}) << Rows{{"P8", "CO ACO", "800.123 MAR", "", ""}};
        QTest::newRow("traverse") << 2
                                  << file(header7()
                                          + QList<QByteArray>{Line()
                                                                  .at(1, "T1")
                                                                  .at(17, "123.4530")
                                                                  .at(46, "7400000.123")
                                                                  .at(58, "350000.4567")
                                                                  .at(70, "800.123")
                                                                  .at(81, "PILAR"),
                                                              // the reference X stops at 68; Z starts at 69
                                                              Line()
                                                                  .at(1, "T2")
                                                                  .at(46, "7400000.123")
                                                                  .at(58, "350000.4567")
                                                                  .at(69, "9800.123")})
                                  << Rows{{"T1", "350000.4567", "7400000.123", "800.123", "PILAR"},
                                          {"T2", "350000.4567", "7400000.123", "9800.123", ""}};
        QTest::newRow("radiation") << 3
                                   << file({Line()
                                                .at(1, "E01")
                                                .at(17, "R1")
                                                .at(33, "PINO")
                                                .at(67, "7400000.123")
                                                .at(83, "350000.456")
                                                .at(96, "800.12345")})
                                   << Rows{{"R1", "350000.456", "7400000.123", "800.12345", "PINO"}};
        QTest::newRow("empty file") << 1 << QByteArray() << oneEmptyRow;
        QTest::newRow("traverse of 7 lines") << 2 << file(header7()) << oneEmptyRow;
        QTest::newRow("traverse of 5 lines") << 2 << file(header7().mid(0, 5)) << oneEmptyRow;
        QTest::newRow("blank lines are rows")
            << 1 << file({coo("P1", "1", "2", "3"), "", "   ", coo("P2", "4", "5", "6")})
            << Rows{{"P1", "2", "1", "3", ""}, {"", "", "", "", ""}, {"", "", "", "", ""}, {"P2", "5", "4", "6", ""}};
        QTest::newRow("marker line at the end counts as an empty line")
            << 1 << file({coo("P1", "1", "2", "3"), "$Tipo"}) << Rows{{"P1", "2", "1", "3", ""}, {"", "", "", "", ""}};
        QTest::newRow("marker after marker is a point") << 1 << file({"$Tipo 1", "$Tipo 2", coo("P2", "4", "5", "6")})
                                                        << Rows{{"$Tipo 2", "", "", "", ""}, {"P2", "5", "4", "6", ""}};
        QTest::newRow("marker is case-sensitive")
            << 1 << file({"$TIPO", "$Tip"}) << Rows{{"$TIPO", "", "", "", ""}, {"$Tip", "", "", "", ""}};
        QTest::newRow("line ends: CR alone, lone LF is content, byte 26 ends")
            << 1 << QByteArray("P1\rP2\nX\r\nP3\r\n\x1aP4\r\n")
            << Rows{{"P1", "", "", "", ""}, {"P2\nX", "", "", "", ""}, {"P3", "", "", "", ""}};
        QTest::newRow("last line without line end")
            << 1 << QByteArray("P1\r\nP2") << Rows{{"P1", "", "", "", ""}, {"P2", "", "", "", ""}};
    }

    void referenceLayouts()
    {
        QFETCH(int, filterIndex);
        QFETCH(QByteArray, bytes);
        QFETCH(Rows, expected);
        // Whatever the table held before goes.
        readReference(file({coo("OLD1", "1", "1", "1"), coo("OLD2", "1", "1", "1"), coo("OLD3", "1", "1", "1"),
                            coo("OLD4", "1", "1", "1"), coo("OLD5", "1", "1", "1")}),
                      1, QStringLiteral("old.coo"));
        QCOMPARE(m_table.rowCount(), 6);

        QCOMPARE(raised([&] { readReference(bytes, filterIndex); }), QString());

        const ResultsTable &t = m_table;
        QCOMPARE(rowsOf(t, 0, 4), expected);
        QCOMPARE(t.rowCount(), expected.size() + 1);
        for (const QStringList &r : rowsOf(t, 5, 14))
            QCOMPARE(r.join(QString()), QString());
    }

    void surveyLayouts_data()
    {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("survey");
        QTest::addColumn<Rows>("expected"); // columns 0 and 5 to 8 of every data row
        QTest::addColumn<QString>("error"); // of grading, the survey read's last step

        QTest::newRow("coordinates")
            << 1 << file({coo("P1", "10", "20", "30"), coo("P2", "11", "21", "31")})
            << file({"$Tipo", coo("P2", "11.5", "21.5", "31.5", "PINO \xD3TICO"), coo("P1", "10.5", "20.5", "30.5")})
            << Rows{{"P1", "20.5", "10.5", "30.5", ""}, {"P2", "21.5", "11.5", "31.5", "PINO ÓTICO"}} << QString();
        // The survey X runs from 57 to 69: a Z written from 69 on ends it.
        QTest::newRow("traverse survey X takes character 69")
            << 2
            << file(header7()
                    + QList<QByteArray>{Line().at(1, "T1").at(46, "100").at(58, "350000.4567").at(70, "800.123")})
            << file(header7()
                    + QList<QByteArray>{Line()
                                            .at(1, "T1")
                                            .at(46, "101")
                                            .at(58, "350000.4567")
                                            .at(69, "9800.123")
                                            .at(81, "PILAR")})
            << Rows{{"T1", "350000.45679", "101", "9800.123", "PILAR"}} << QString();
        // The survey Z runs from 92 to 103: it gets X's last character and
        // loses character 104.
        QTest::newRow("radiation survey Z takes character 92")
            << 3 << file({Line().at(17, "R1").at(67, "7400000.123").at(81, "350000.456").at(95, "800.1234")})
            << file({Line()
                         .at(1, "E01")
                         .at(17, "R1")
                         .at(33, "PINO")
                         .at(67, "7400000.124")
                         .at(83, "350000.457")
                         .at(96, "800.12345")})
            << Rows{{"R1", "350000.457", "7400000.124", "7   800.1234", "PINO"}}
            << QStringLiteral("EConvertError: '7   800.1234' is not a valid floating point value");
    }

    void surveyLayouts()
    {
        QFETCH(int, filterIndex);
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, survey);
        QFETCH(Rows, expected);
        QFETCH(QString, error);
        readReference(reference, filterIndex);
        QCOMPARE(raised([&] { readSurvey(survey, filterIndex); }), error);
        Rows got;
        for (const QStringList &r : rowsOf(m_table, 0, 8))
            got << (QStringList{r.at(0)} + r.mid(5));
        QCOMPARE(got, expected);
    }

    void pairing_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<QByteArray>("survey");
        QTest::addColumn<Rows>("expected"); // columns 0, 1, 5 and 6 of every data row

        QTest::newRow("blanks around the survey name")
            << file({coo("P1", "10", "20", "30")}) << file({coo("   P1", "11", "21", "31")})
            << Rows{{"P1", "20", "21", "11"}};
        QTest::newRow("P1 does not pair with p1")
            << file({coo("P1", "10", "20", "30"), coo("p1", "12", "22", "32")}) << file({coo("p1", "11", "21", "31")})
            << Rows{{"p1", "22", "21", "11"}};
        QTest::newRow("names differing after character 15 pair")
            << file({coo("PONTO-MUITO-LONG", "10", "20", "30")}) << file({coo("PONTO-MUITO-LONX", "11", "21", "31")})
            << Rows{{"PONTO-MUITO-LON", "20", "21", "11"}};
        QTest::newRow("every reference row of the name pairs")
            << file({coo("P1", "10", "20", "30"), coo("P2", "10", "20", "30"), coo("P1", "12", "22", "32")})
            << file({coo("P1", "11", "21", "31")}) << Rows{{"P1", "20", "21", "11"}, {"P1", "22", "21", "11"}};
        QTest::newRow("the later survey line of a name wins")
            << file({coo("P1", "10", "20", "30")}) << file({coo("P1", "11", "21", "31"), coo("P1", "13", "23", "33")})
            << Rows{{"P1", "20", "23", "13"}};
        QTest::newRow("blank reference lines go at the survey read")
            << file({"", coo("P1", "10", "20", "30"), "", "$Tipo"}) << file({coo("P1", "11", "21", "31"), ""})
            << Rows{{"P1", "20", "21", "11"}};
        QTest::newRow("a paired line without Y is deleted like an unpaired one")
            << file({coo("P1", "10", "20", "30"), coo("P2", "10", "20", "30"), coo("P3", "10", "20", "30")})
            << file({coo("P1", "", "21", "31"), coo("P3", "11", "21", "31"), coo("P9", "11", "21", "31")})
            << Rows{{"P3", "20", "21", "11"}};
    }

    void pairing()
    {
        QFETCH(QByteArray, reference);
        QFETCH(QByteArray, survey);
        QFETCH(Rows, expected);
        readReference(reference, 1);
        QCOMPARE(raised([&] { readSurvey(survey, 1); }), QString());
        Rows got;
        for (const QStringList &r : rowsOf(m_table, 0, 14)) {
            got << QStringList{r.at(0), r.at(1), r.at(5), r.at(6)};
            QVERIFY(!r.at(9).isEmpty()); // graded
        }
        QCOMPARE(got, expected);
    }

    // A survey of a point that moved 1 cm in X is graded as the last step.
    void surveyReadEndsInGrading()
    {
        readReference(file({coo("P1", "7400000.100", "350000.200", "800.300")}), 1);
        QCOMPARE(raised([&] { readSurvey(file({coo("P1", "7400000.100", "350000.210", "800.300")}), 1); }), QString());
        const ResultsTable &t = m_table;
        QCOMPARE(rowsOf(t, 9, 14), (Rows{{"-0.01000", "0.00000", "0.00000", "OK", "OK", "OK"}}));
        QCOMPARE(t.FontCell(ResultsTable::ColSitX, 1).color, 0xFF008000u);
    }

    // A survey read against the fresh table pairs nothing, keeps one empty
    // row and stops in grading on the empty X0.
    void surveyAgainstFreshTable()
    {
        m_table.ClearCellsFrom(ResultsTable::ColPoint, 1);
        QCOMPARE(raised([&] { readSurvey(file({coo("P1", "1", "2", "3")}), 1); }),
                 QStringLiteral("EConvertError: '' is not a valid floating point value"));
        QCOMPARE(m_table.rowCount(), 2);
        QCOMPARE(rowsOf(m_table, 0, 14), (Rows{QStringList(15, QString())}));
    }

    // A survey that pairs nothing leaves the last reference row, whose empty
    // survey columns stop grading.
    void surveyPairingNothingKeepsTheLastRow()
    {
        readReference(file({coo("P1", "1", "2", "3"), coo("P2", "4", "5", "6")}), 1);
        QCOMPARE(raised([&] { readSurvey(file({coo("Q1", "1", "2", "3")}), 1); }),
                 QStringLiteral("EConvertError: '' is not a valid floating point value"));
        QCOMPARE(rowsOf(m_table, 0, 1), (Rows{{"P2", "5"}}));
    }

    // A file that cannot be opened: the survey reader has already emptied
    // columns 5 to 14, the reference reader reset the table to three empty
    // rows.
    void fileNotFound()
    {
        readReference(file({coo("P1", "10", "20", "30")}), 1);
        readSurvey(file({coo("P1", "11", "21", "31")}), 1);
        const QString missing = m_suite->file(QStringLiteral("missing.coo"));

        QCOMPARE(raised([&] { readSurvey(missing, 1); }), QStringLiteral("EInOutError: File not found"));
        QCOMPARE(rowsOf(m_table, 0, 14), (Rows{QStringList{"P1", "20", "10", "30"} + QStringList(11, QString())}));

        QCOMPARE(raised([&] { readReference(missing, 1); }), QStringLiteral("EInOutError: File not found"));
        QCOMPARE(m_table.rowCount(), 4);
        QCOMPARE(rowsOf(m_table, 0, 14), Rows(3, QStringList(15, QString())));
    }

    // Lines read on this thread and made into rows on workers give the rows
    // that one thread gives: line ends of every kind, marker lines (one at the
    // very end), short and empty lines, code page 1252 texts, over several
    // chunks, up to a byte 26 or to the end.
    void referenceOnWorkersMatchesOneThread_data()
    {
        QTest::addColumn<int>("workers");
        QTest::addColumn<bool>("endByte");
        QTest::newRow("2 workers") << 2 << false;
        QTest::newRow("7 workers, byte 26 ends the data") << 7 << true;
    }

    void referenceOnWorkersMatchesOneThread()
    {
        QFETCH(int, workers);
        QFETCH(bool, endByte);
        const QByteArray ends[] = {"\r\n", "\r", "\n", "\n\r"};
        QByteArray bytes;
        for (int i = 0; i < 30000; ++i) {
            QByteArray line =
                coo("P" + QByteArray::number(i % 9000), QByteArray::number(200 + i), QByteArray::number(100 + i),
                    "3." + QByteArray::number(i % 7), i % 5 ? "ESTA\xC7\xC3O" : "");
            if (i % 97 == 0)
                line = "$Tipo 1";
            else if (i % 89 == 0)
                line = line.left(i % 40);
            bytes += line + ends[i % 4];
            if (endByte && i == 25000)
                bytes += "\x1A";
        }
        bytes += "$Tipo 2";
        const QString path = m_suite->write(QStringLiteral("ref.coo"), bytes);

        auto read = [&](ResultsTable &table, int threads) {
            CoordinateReader file(path, CoordinateLayout::reference(1));
            file.skipHeaderLines();
            return readReferencePoints(file, table, threads);
        };
        ResultsTable one, many;
        const int n = read(one, 1);
        QVERIFY(n > (endByte ? 15000 : 20000)); // a bare line feed ends no line
        QCOMPARE(read(many, workers), n);
        QCOMPARE(many.storedRows(), one.storedRows());
        for (int r = 0; r < one.storedRows(); ++r)
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                if (many.cell(c, r) != one.cell(c, r))
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: '%3' for '%4'")
                                         .arg(r)
                                         .arg(c)
                                         .arg(many.cellText(c, r), one.cellText(c, r))));
    }

    // A progress report may repaint the window, so it comes only while no
    // other thread writes the table: each report finds whole rows 1 to k
    // written and none after them, and the last finds every row.
    void progressSeesWholeRows()
    {
        constexpr int kPoints = 60000;
        QList<QByteArray> lines;
        for (int i = 1; i <= kPoints; ++i)
            lines << coo("P" + QByteArray::number(i), "200.5", "100.25", "3.125", "MARCO");
        const QString path = m_suite->write(QStringLiteral("ref.coo"), file(lines));
        int reports = 0, lastWhole = 0;
        QString fault;
        readReferenceFile(m_table, path, 1, [&](double) {
            ++reports;
            int &k = lastWhole;
            k = 0;
            while (k < kPoints && m_table.cell(ResultsTable::ColDesc0, k + 1) == "MARCO")
                ++k;
            for (int r = k + 1; r <= kPoints && fault.isEmpty(); ++r)
                if (!m_table.cell(ResultsTable::ColPoint, r).empty())
                    fault = QStringLiteral("row %1 written before row %2").arg(r).arg(k + 1);
        });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(reports >= 2);
        QCOMPARE(lastWhole, kPoints);
        QCOMPARE(m_table.rowCount(), kPoints + 1);
    }

    // A read error in mid-file keeps what the lines before it wrote. The
    // reference reader leaves RowCount at 4; the survey reader neither
    // deletes nor grades. A table of many rows is paired on worker threads.
    void readErrorMidFile_data()
    {
        QTest::addColumn<int>("kPoints");
        QTest::newRow("small table") << 3000;
        QTest::newRow("table paired on workers") << 40000;
    }

    void readErrorMidFile()
    {
        QFETCH(int, kPoints);
        constexpr int kLine = 70; // 68 characters and CR LF
        QList<QByteArray> reference, survey;
        for (int i = 1; i <= kPoints; ++i) {
            const QByteArray name = "P" + QByteArray::number(i);
            reference << coo(name, "100", "200", "300").leftJustified(kLine - 2, ' ');
            survey << coo(name, "101", "201", "301").leftJustified(kLine - 2, ' ');
        }
        auto linesBeforeError = [&] {
            // The error must fall inside a line, so that the whole lines
            // before it are plain to count.
            const ssize_t block = failingread::firstBlock;
            if (block < kLine || block >= kLine * kPoints || block % kLine < 2)
                qFatal("the first block (%zd bytes) does not end inside a line", block);
            return int(block / kLine);
        };

        readReference(file(reference), 1);
        const QString surveyPath = m_suite->write(QStringLiteral("survey.coo"), file(survey));
        failingread::arm(surveyPath);
        QVERIFY(raised([&] { readSurvey(surveyPath, 1); }).startsWith(QStringLiteral("EInOutError: ")));
        const int paired = linesBeforeError();
        const ResultsTable &t = m_table;
        QCOMPARE(t.rowCount(), kPoints + 1); // nothing deleted
        for (int r = 1; r <= kPoints; ++r) {
            const bool written = t.cell(ResultsTable::ColY1, r) == "101";
            if (written != (r <= paired))
                QFAIL(qPrintable(QStringLiteral("row %1 of %2 paired: %3").arg(r).arg(paired).arg(written)));
            if (!t.cell(ResultsTable::ColDX, r).empty())
                QFAIL(qPrintable(QStringLiteral("row %1 graded").arg(r)));
        }

        const QString referencePath = m_suite->write(QStringLiteral("ref2.coo"), file(reference));
        failingread::arm(referencePath);
        QVERIFY(raised([&] { readReference(referencePath, 1); }).startsWith(QStringLiteral("EInOutError: ")));
        const int read = linesBeforeError();
        QCOMPARE(t.rowCount(), 4);
        // The rows written stay, shown or not.
        QCOMPARE(t.cellText(ResultsTable::ColPoint, read), QStringLiteral("P%1").arg(read));
        QCOMPARE(t.cellText(ResultsTable::ColPoint, read + 1), QString());
    }

    // A repeated survey read fills the survey columns again, but rows that an
    // earlier one deleted stay gone.
    void repeatedSurveyRead()
    {
        readReference(file({coo("P1", "10", "20", "30"), coo("P2", "10", "20", "30")}), 1);
        readSurvey(file({coo("P1", "11", "21", "31")}), 1);
        readSurvey(file({coo("P1", "12", "22", "32"), coo("P2", "12", "22", "32")}), 1, QStringLiteral("survey2.coo"));
        const Rows got = rowsOf(m_table, 0, 6);
        QCOMPARE(got, (Rows{{"P1", "20", "10", "30", "", "22", "12"}}));
    }
};

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
