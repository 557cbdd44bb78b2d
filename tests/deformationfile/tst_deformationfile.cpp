// The deformation file writer and reader. The menu handlers that use them
// are in the suite "filehandlers"; arbitrary bytes go through the reader in
// the suite "deformationfilefuzz".
#include "comparison/DeformationFileReader.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/FormatField.h"
#include "comparison/Grading.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Cp1252.h"
#include "platform/Exceptions.h"

#include "common/CoreTestSupport.h"
#include "common/DeformationFileFixture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

// Registers the header type with Qt's meta-type system, which QTest::addColumn needs before
// roundTrip_data can use DeformationFileHeader as a data column.
Q_DECLARE_METATYPE(DeformationFileHeader)

class TestDeformationFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Writer and reader on their own.
    void writesTheExactBytes();
    void roundTrip_data();
    void roundTrip();
    void reading_data();
    void reading();
    void statusColours_data();
    void statusColours();
    void freshTableComesBackAsOneRow();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void saveThroughSymlinkKeepsTheLink();
    void randomCellsFollowTheFieldRules();
    void cellsFollowTheCutRule_data();
    void cellsFollowTheCutRule();
    void linesAppendedAfterTheOpenAreNotRead_data();
    void linesAppendedAfterTheOpenAreNotRead();
    void sharesGiveTheTableOfOneReading_data();
    void sharesGiveTheTableOfOneReading();
    void readOnlyTargetIsRefused();

private:
    // Rebuilt by init and dropped by cleanup, so it is null between test functions and every case
    // gets its own folder.
    std::unique_ptr<TempSuiteFolder> m_folder;
};

// QtTest calls this before each test function and before each data row, so every case starts in an
// empty temporary folder with TARVELO_HOME pointing at it.
void TestDeformationFile::init() { m_folder = std::make_unique<TempSuiteFolder>(); }

// Deleting the fixture removes the temporary folder and restores the earlier TARVELO_HOME before
// the next case.
void TestDeformationFile::cleanup() { m_folder.reset(); }

void TestDeformationFile::writesTheExactBytes()
{
    // Made from the format's rules by hand: marker with E7 E3, CR LF on every
    // line, cells cut, trimmed and starred cells blank, an empty row kept.
    QFile golden(QStringLiteral(DEFORMATIONFILE_DATA "/small.dff"));
    // A missing golden file stops the test here rather than comparing against empty bytes.
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QByteArray expected = golden.readAll();

    ResultsTable t;
    // The third row holds each case the rules change: blanks around the name, an 18-character
    // number, starred cells and a lowercase status.
    fill(t, {row({"P-01", "1000.000", "2000.000", "100.000", "Pilar ç", "1000.010", "2000.020", "100.000", "Pilar ç",
                  "-0.01000", "-0.02000", "0.00000", "OK", "OK", "OK"}),
             row({}),
             row({" P-02 ", "123456789012345678", "********", "*12", "Descrição longa demais", "", "", "", "", "", "",
                  "", "REPROVADO", "ok", ""})});
    // Header fields with blanks at their ends and backslash paths; the golden file fixes exactly
    // how they are written.
    const DeformationFileHeader h{QStringLiteral("C:\\tarvelo\\obra\\ref.coo"),
                                  QStringLiteral("C:\\tarvelo\\obra\\lev.coo"),
                                  QStringLiteral("0.0250"),
                                  QStringLiteral("0.0250"),
                                  QStringLiteral("0.0100"),
                                  QStringLiteral("Construtora Ação"),
                                  QStringLiteral("Ponte do Rio "),
                                  QStringLiteral(" Trecho 1")};
    const QString path = m_folder->file(QStringLiteral("small.dff"));
    DeformationFileWriter::write(path, h, t);

    const QByteArray got = m_folder->read(QStringLiteral("small.dff"));
    QVERIFY(got.startsWith("Deforma\xe7\xe3o V1\r\n"));
    // Twelve line ends: the marker line, eight header lines and one line for each of the three
    // rows, the empty one included.
    QCOMPARE(got.count("\r\n"), 12);
    QCOMPARE(got, expected);
}

void TestDeformationFile::roundTrip_data()
{
    QTest::addColumn<DeformationFileHeader>("header");
    QTest::addColumn<Rows>("saved");
    QTest::addColumn<Rows>("reopened");

    // Status cells hold OK and REPROVADO so both colours go through the round trip.
    const Rows plain = {row({"P-01", "1000.000", "2000.000", "100.000", "Pilar", "1000.010", "2000.020", "99.990",
                             "Pilar", "-0.01000", "-0.02000", "0.01000", "OK", "OK", "REPROVADO"}),
                        row({"P-02", "1010.000", "2010.000", "101.000", "Descrição longa", "1010.000", "2010.000",
                             "101.000", "Ação ç ã é ü", "0.00000", "0.00000", "0.00000", "OK", "OK", "OK"})};
    QTest::newRow("ordinary table") << sampleHeader() << plain << plain;

    // Header fields are kept as text, unlike cells: blanks at the ends, an empty field, a starred
    // field, a non-number and 300 characters all come back unchanged.
    DeformationFileHeader odd{QStringLiteral("  /a b/ref.coo  "),
                              QString(),
                              QStringLiteral("********"),
                              QStringLiteral(" 0.0250"),
                              QStringLiteral("abc"),
                              QString(QLatin1Char('x')).repeated(300),
                              QStringLiteral("Obra * ç"),
                              QStringLiteral("\tTrecho\t")};
    QTest::newRow("field texts kept exactly") << odd << plain << plain;

    // An 18-character name keeps its first 15, "P-0123456789012"; the accented text is cut to 15
    // characters, each accented letter counting as one.
    QTest::newRow("cell cut to 15 characters")
        << sampleHeader() << Rows{row({"P-0123456789012345", "1", "2", "3", "Descrição muito longa"})}
        << Rows{row({"P-0123456789012", "1", "2", "3", "Descrição muito"})};
    // A cell that begins with a star comes back empty, "********" and "*1" alike, while a star
    // inside, as in "a*b", is kept.
    QTest::newRow("starred cells stored blank")
        << sampleHeader() << Rows{row({"P-1", "********", "*1", "3", "a*b"})} << Rows{row({"P-1", "", "", "3", "a*b"})};
    // Blanks and tabs are trimmed at both ends only; the blank inside "a b" stays.
    QTest::newRow("blanks at the ends dropped") << sampleHeader() << Rows{row({"  P-1 ", "\t1.5", "2 ", "", " a b "})}
                                                << Rows{row({"P-1", "1.5", "2", "", "a b"})};
    // The second and third rows are empty once starred cells are blanked, so they vanish on
    // reading; the row with only its third cell set is kept, since a blank first cell alone does
    // not drop a row.
    QTest::newRow("empty rows dropped, later rows move up")
        << sampleHeader() << Rows{row({"P-1"}), row({}), row({"**", "*"}), row({"", "", "5"}), row({"P-4"})}
        << Rows{row({"P-1"}), row({"", "", "5"}), row({"P-4"})};
}

void TestDeformationFile::roundTrip()
{
    QFETCH(DeformationFileHeader, header);
    QFETCH(Rows, saved);
    QFETCH(Rows, reopened);

    ResultsTable t;
    fill(t, saved);
    // Colours each status column green only for exactly "OK", red otherwise, the same rule the
    // reader applies when it reopens the file.
    for (int r = 1; r < t.rowCount(); ++r)
        for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c)
            t.setFontCellColor(c, r, t.cell(c, r) == "OK" ? kStatusGreen : kStatusRed);
    const QString path = m_folder->file(QStringLiteral("trip.dff"));
    DeformationFileWriter::write(path, header, t);

    ResultsTable back;
    DeformationFileHeader h;
    DeformationFileReader reader(path);
    // Every reading here takes this order: readHeader for the nine header lines, then readPoints
    // for the lines after them.
    reader.readHeader(h);
    reader.readPoints(back);
    QCOMPARE(h, header);
    QCOMPARE(rowsOf(back), reopened);
    // The reader sets each status cell's colour from its text, so the colours must follow the same
    // OK-or-not rule as above.
    for (int r = 1; r < back.rowCount(); ++r)
        for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c)
            QCOMPARE(back.FontCell(c, r).color, back.cell(c, r) == "OK" ? kStatusGreen : kStatusRed);
}

void TestDeformationFile::reading_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<Rows>("rows");

    // The eight header fields as the reader gives them: kHeaderLines without its first line, the
    // marker, which is not stored.
    const QStringList header = {"ref.coo", "lev.coo", "0.0250", "0.0250", "0.0100", "Cliente", "Obra", "Trecho"};
    // A file with no point line leaves the table with one data row whose cells keep their old
    // texts; the second and third rows filled by reading() are gone.
    const Rows before = {row({"antes", "1", "2"})}; // row 1 as it was before opening
    const QByteArray p1 =
        pointLine({"P-1", "1.0", "2.0", "3.0", "Marco", "", "", "", "", "", "", "", "OK", "OK", "OK"});

    // An empty file still clears all eight fields, which reading() fills with "a" to "h"
    // beforehand.
    QTest::newRow("empty file") << QByteArray() << QStringList(8, QString()) << before;
    // Header lines the file lacks come back as empty fields.
    QTest::newRow("fewer than nine lines") << dff({"Deforma\xe7\xe3o V1", "ref.coo", "lev.coo"})
                                           << QStringList{"ref.coo", "lev.coo", "", "", "", "", "", ""} << before;
    QTest::newRow("header only") << dff(kHeaderLines) << header << before;
    // Lines that are empty once bytes below 33 are trimmed, here blanks, a tab, control bytes and
    // NULs, make no row; the two identical point lines both make rows.
    QTest::newRow("blank and control-only lines skipped")
        << dff(kHeaderLines
               + QList<QByteArray>{"", QByteArray(225, ' '), p1, " \t\x01\x1f ", QByteArray(3, '\0'), p1, ""})
        << header
        << Rows{row({"P-1", "1.0", "2.0", "3.0", "Marco", "", "", "", "", "", "", "", "OK", "OK", "OK"}),
                row({"P-1", "1.0", "2.0", "3.0", "Marco", "", "", "", "", "", "", "", "OK", "OK", "OK"})};
    // A line shorter than 225 bytes is cut the same way: "P-7" fills the first 15 bytes, "12.5"
    // the second field, and the fields past the end are empty.
    QTest::newRow("short line gives empty cells")
        << dff(kHeaderLines + QList<QByteArray>{"P-7            12.5"}) << header << Rows{row({"P-7", "12.5"})};
    // Thirty blanks leave the first two fields empty; the row is kept because the third holds
    // text.
    QTest::newRow("blank name with other text")
        << dff(kHeaderLines + QList<QByteArray>{QByteArray(30, ' ') + "9.0"}) << header << Rows{row({"", "", "9.0"})};
    // Byte 224 is the last of field 14 (bytes 210 to 224), so of "ABCDEF" only "A" lands in a
    // cell.
    QTest::newRow("characters past 225 ignored")
        << dff(kHeaderLines + QList<QByteArray>{QByteArray(224, ' ') + "ABCDEF"}) << header
        << Rows{row({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "A"})};
    // The first line is taken as the marker without being checked, the next eight become header
    // fields whole, and the tenth is cut every 15 bytes even mid-number.
    QTest::newRow("coordinate file read like any other")
        << dff({"P1      1000.000  2000.000  100.000 MARCO", "P2      1001.000  2001.000  101.000", "3", "4", "5", "6",
                "7", "8", "9", "P10     1009.000  2009.000  109.000 PILAR"})
        << QStringList{"P2      1001.000  2001.000  101.000", "3", "4", "5", "6", "7", "8", "9"}
        << Rows{row({"P10     1009.00", "0  2009.000  10", "9.000 PILAR"})};
    // CR alone ends "M", the header lines and "P-2"; the LF in "A\nB" and "P-1\nX" stays in the
    // text; byte 26 after "P-2" ends the data, so "P-3" makes no row.
    QTest::newRow("line ends: lone LF is text, CR alone ends, byte 26 ends the file")
        << QByteArray("M\rA\nB\r\nC\r3\r4\r5\r6\r7\r8\rP-1\nX\r\nP-2\r\x1aP-3\r\n")
        << QStringList{"A\nB", "C", "3", "4", "5", "6", "7", "8"} << Rows{row({"P-1\nX"}), row({"P-2"})};
    // The header has only its first five lines from kHeaderLines, then three of its own; bytes
    // above 127 in a header field and in a cell are both converted from code page 1252.
    QTest::newRow("cp1252 letters become text")
        << dff(kHeaderLines.mid(0, 6) + QList<QByteArray>{"Jo\xe3o & Cia", "Obra", "Trecho", "Pra\xe7\x61 \x80"})
        << QStringList{"ref.coo", "lev.coo", "0.0250", "0.0250", "0.0100", "João & Cia", "Obra", "Trecho"}
        << Rows{row({"Praça €"})};
}

void TestDeformationFile::reading()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, fields);
    QFETCH(Rows, rows);

    ResultsTable t;
    // Three rows filled beforehand show what a reading leaves of the old table.
    fill(t, {row({"antes", "1", "2"}), row({"segunda"}), row({"terceira"})});
    // Non-empty fields beforehand show that missing header lines clear them.
    DeformationFileHeader h{"a", "b", "c", "d", "e", "f", "g", "h"};
    DeformationFileReader reader(m_folder->write(QStringLiteral("in.dff"), bytes));
    reader.readHeader(h);
    reader.readPoints(t);

    QStringList got;
    // DeformationFileHeader::lines lists pointers to the eight fields in file order, so got holds
    // the fields in the order of the file's lines.
    for (QString DeformationFileHeader::*line : DeformationFileHeader::lines)
        got << h.*line;
    QCOMPARE(got, fields);
    QCOMPARE(rowsOf(t), rows);
}

void TestDeformationFile::statusColours_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<quint32>("colour");
    QTest::newRow("OK") << QByteArray("OK") << quint32(kStatusGreen);
    // Blanks before OK are trimmed away, so it still counts as OK; the match is otherwise exact
    // and case-sensitive.
    QTest::newRow("OK with blanks") << QByteArray("   OK") << quint32(kStatusGreen);
    QTest::newRow("ok") << QByteArray("ok") << quint32(kStatusRed);
    QTest::newRow("REPROVADO") << QByteArray("REPROVADO") << quint32(kStatusRed);
    QTest::newRow("empty") << QByteArray() << quint32(kStatusRed);
    QTest::newRow("OKAY") << QByteArray("OKAY") << quint32(kStatusRed);
}

void TestDeformationFile::statusColours()
{
    QFETCH(QByteArray, status);
    QFETCH(quint32, colour);
    // The status in each of the three status columns of its own line.
    QList<QByteArray> lines = kHeaderLines;
    for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c)
        lines << "P" + QByteArray(15 * c - 1, ' ') + status.leftJustified(15, ' ');
    ResultsTable t;
    // A colour set on row 1 before reading, which the reading must replace.
    t.setFontCellColor(ResultsTable::ColSitX, 1, 0xFF123456);
    DeformationFileHeader h;
    DeformationFileReader reader(m_folder->write(QStringLiteral("st.dff"), dff(lines)));
    reader.readHeader(h);
    reader.readPoints(t);
    QCOMPARE(t.rowCount(), 4);
    for (int r = 1; r <= 3; ++r) {
        for (int c = ResultsTable::ColSitX; c < ResultsTable::ColCount; ++c) {
            // Each status cell, blank ones too, gets a font of its own, and a blank status is red.
            QVERIFY(t.FontCell(c, r).own);
            // Only the column that holds the status on its line can be green; the other two are
            // blank there and so red.
            QCOMPARE(t.FontCell(c, r).color, c == ResultsTable::ColSitX + r - 1 ? colour : quint32(kStatusRed));
        }
    }
}

void TestDeformationFile::freshTableComesBackAsOneRow()
{
    const QString path = m_folder->file(QStringLiteral("fresh.dff"));
    // A default header and table give the marker, eight empty lines and three lines of 225 blanks,
    // fifteen empty fields of 15 bytes each.
    DeformationFileWriter::write(path, DeformationFileHeader{}, ResultsTable{});
    QCOMPARE(m_folder->read(QStringLiteral("fresh.dff")),
             dff({"Deforma\xe7\xe3o V1", "", "", "", "", "", "", "", "", QByteArray(225, ' '), QByteArray(225, ' '),
                  QByteArray(225, ' ')}));

    ResultsTable t;
    // The table holds two rows and a green status on row 1 before the blank file is read into it.
    fill(t, {row({"P-9", "1"}), row({"P-10"})});
    t.setFontCellColor(ResultsTable::ColSitX, 1, kStatusGreen);
    DeformationFileHeader h;
    DeformationFileReader reader(path);
    reader.readHeader(h);
    reader.readPoints(t);
    // The three blank lines make no row, so the table keeps only row 1, with its texts and its
    // green colour untouched.
    QCOMPARE(t.rowCount(), 2);
    QCOMPARE(rowsOf(t), Rows{row({"P-9", "1"})});
    QCOMPARE(t.FontCell(ResultsTable::ColSitX, 1).color, quint32(kStatusGreen));
}

void TestDeformationFile::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    // Fails inside the point lines, after whole buffers reached the disk,
    // and fails at the last flush before the file would be complete.
    QTest::newRow("disk full mid-write") << 5000 << QStringLiteral("Disk full");
    QTest::newRow("disk full at the last flush") << 250 << QStringLiteral("Disk full");
}

void TestDeformationFile::failedWriteKeepsTheOldFile()
{
    QFETCH(int, rows);
    QFETCH(QString, message);
    const QByteArray old = dff(kHeaderLines + QList<QByteArray>{pointLine({"OLD"})});
    const QString path = m_folder->write(QStringLiteral("work.dff"), old);

    ResultsTable t;
    t.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
        t.setCell(0, r, "P-" + std::to_string(r));
    // The limit lives inside the try, so it is lifted as soon as the exception leaves the block
    // and the checks below run without it.
    try {
        // Each point line is 225 bytes plus CR LF, 227 in all, so the limit is 100 bytes short of
        // the point lines alone, header aside: 56,650 bytes for 250 rows, 1,134,900 for 5000.
        FileSizeLimit limit(rlim_t(rows) * 227 - 100);
        DeformationFileWriter::write(path, sampleHeader(), t);
        QFAIL("the write did not fail");
    } catch (const EInOutError &e) {
        // The exception's text must be exactly this, for either row count.
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(m_folder->read(QStringLiteral("work.dff")), old);
    // Besides the old bytes staying, no other file, hidden ones included, may remain in the folder
    // after the failure.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("work.dff")});
}

void TestDeformationFile::saveThroughSymlinkKeepsTheLink()
{
    QDir(m_folder->path()).mkdir(QStringLiteral("real"));
    const QString target = m_folder->write(QStringLiteral("real/work.dff"), "old\r\n");
    const QString link = m_folder->file(QStringLiteral("link.dff"));
    // Writing goes through a symbolic link to a file in another folder.
    QVERIFY(QFile::link(target, link));
    DeformationFileWriter::write(link, sampleHeader(), ResultsTable{});
    // The link must still be a link after the save, not replaced by a regular file.
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(m_folder->read(QStringLiteral("real/work.dff")).startsWith("Deforma\xe7\xe3o V1\r\n/obra/ref.coo\r\n"));
    QCOMPARE(QDir(m_folder->file(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{"work.dff"});
}

// Written fields against FormatField (width 15, fill 1, no decimals) in code
// page 1252, and read cells against the cut-and-trim rule, on random texts
// with blanks, control characters, stars, accents, characters the code page
// lacks and long runs: the fast paths for plain ASCII must not show.
void TestDeformationFile::randomCellsFollowTheFieldRules()
{
    // A fixed seed makes each run write and read the same texts, so a failure repeats.
    QRandomGenerator rng(1212);
    static const char *pieces[] = {"",      " ",   "\t", "*", "P-01", "0.01250",   "AÇO",
                                   "ÓTICO", "€",   "✓",  "x", "\x01", "REPROVADO", "1234567890123456789",
                                   "\xC3",  "\xFF"};
    auto text = [&] {
        std::string t;
        // Zero to four pieces per cell, so some cells are empty and others run past 15 characters.
        for (int i = int(rng.bounded(5)); i > 0; --i)
            t += pieces[rng.bounded(int(std::size(pieces)))];
        return t;
    };
    ResultsTable t;
    constexpr int kRows = 3000;
    for (int r = 1; r <= kRows; ++r)
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            t.setCell(c, r, text());
    t.setRowCount(kRows + 1);
    const QString path = m_folder->file(QStringLiteral("random.dff"));
    DeformationFileWriter::write(path, DeformationFileHeader{}, t);

    // The header is empty: the marker, then eight CRs each widened to CR LF, eight empty lines.
    QByteArray expected = QByteArray("Deforma\xE7\xE3o V1\r\n") + QByteArray(8, '\r').replace("\r", "\r\n");
    for (int r = 1; r <= kRows; ++r) {
        std::string line;
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            cp1252::appendBytes(line, FormatField(t.cell(c, r), 15, 1, 0));
        expected += QByteArray::fromStdString(line) + "\r\n";
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    // Sizes first give a short message on a mismatch; QVERIFY then keeps a failure from printing
    // both large arrays in full.
    QCOMPARE(written.size(), expected.size());
    QVERIFY(written == expected);

    // Lines of random bytes, some of them above 127, cut into cells.
    QByteArray bytes = "V1\r\n" + QByteArray(8, '\r');
    QList<QByteArray> lines;
    for (int i = 0; i < kRows; ++i) {
        QByteArray l;
        // Odd lines draw only bytes below 128, even ones any byte, so both kinds of line are read.
        const int top = i % 2 ? 128 : 256; // every other line plain ASCII
        for (int n = int(rng.bounded(260)); n > 0; --n) {
            // Four bytes in five are printable ASCII or, one time in three, a blank; the fifth is
            // any byte below top, controls included.
            const char c = char(rng.bounded(5) ? (rng.bounded(3) ? 32 + rng.bounded(95) : 32) : rng.bounded(top));
            // CR and byte 26 become blanks, since they would end the line or the data and break
            // the match with lines.
            l += (c == '\r' || c == 26) ? ' ' : c;
        }
        if (rng.bounded(4) == 0)
            l = l.left(40); // all ASCII or not, short lines too
        bytes += l + "\r\n";
        lines << l;
    }
    ResultsTable back;
    DeformationFileReader reader(m_folder->write(QStringLiteral("bytes.dff"), bytes));
    DeformationFileHeader h;
    reader.readHeader(h);
    reader.readPoints(back);
    int r = 0;
    for (const QByteArray &l : lines) {
        // Lines that trim to nothing make no row, so they are skipped here and r counts only rows
        // the reader made.
        if (rtl::trim(std::string_view(l.constData(), size_t(l.size()))).empty())
            continue;
        ++r;
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            const std::string_view line(l.constData(), size_t(l.size()));
            // Field c is bytes 15*c to 15*c+14 trimmed, or empty when the line ends before it; a
            // 40-byte line fills fields 0 to 2 only.
            const std::string_view field =
                size_t(c) * 15 < line.size() ? rtl::trim(line.substr(size_t(c) * 15, 15)) : std::string_view();
            QCOMPARE(back.cell(c, r), std::string_view(cp1252::toUtf8(field)));
        }
    }
    // A reading that makes no row still leaves one data row, hence at least 2.
    QCOMPARE(back.rowCount(), std::max(2, r + 1));
}

namespace {

// A point line of len bytes, numbered n, padded with a field of dots.
QByteArray fillerLine(int n, qsizetype len)
{
    // The name padded to 15 bytes, then coordinates; leftJustified then pads with dots or cuts to
    // exactly len bytes.
    QByteArray l = ("P-" + QByteArray::number(n)).leftJustified(15, ' ') + "1000.000       2000.000       100.000";
    return l.leftJustified(len, '.', true);
}

// Point lines, then one whose line end (the bytes end) starts at offset at
// of the body, then more point lines: more than two pieces in all, so that
// the first of two shares crosses a piece's edge at that line end.
QByteArray bodyWithEndAt(qsizetype at, const QByteArray &end)
{
    QByteArray body;
    int n = 0;
    // Adds whole 227-byte lines while two more still fit before at, so the last line takes the
    // rest: for at 1000, three lines end at 681 and the fourth is 319 bytes, putting end at byte
    // 1000.
    while (body.size() + 2 * 227 < at)
        body += fillerLine(++n, 225) + kCrLf;
    body += fillerLine(++n, at - body.size()) + end;
    // Lines go on until the body is at least two and a half pieces long.
    while (body.size() < qsizetype(DeformationFileReader::PieceBytes) * 5 / 2)
        body += fillerLine(++n, 225) + kCrLf;
    return body;
}

// Reads bytes into a table that already holds rows and own fonts.
void readInto(ResultsTable &t, const QString &path, int workers)
{
    // The rows and own fonts set first let the comparison also cover what each reading leaves of
    // the old table.
    fill(t, {row({"antes", "1", "2"}), row({"segunda"}), row({"terceira"})});
    t.setFontCellColor(0, 1, 0x123456);
    t.setFontCellColor(ResultsTable::ColSitY, 2, kStatusGreen);
    DeformationFileReader reader(path);
    DeformationFileHeader h;
    reader.readHeader(h);
    // The worker count is set after the header and before the points are read.
    reader.setWorkers(workers);
    reader.readPoints(t);
}

} // namespace

// Whole point lines are cut a word at a time, shorter ones byte by byte:
// both give each field's 15 bytes trimmed of the bytes below 33 and
// converted from code page 1252, on the bytes that tell them apart.
void TestDeformationFile::cellsFollowTheCutRule_data()
{
    QTest::addColumn<QByteArray>("line");

    QByteArray edges;
    // Eight 15-byte fields, 120 bytes, then tabs to 225, so the last seven fields are all tabs and
    // come back empty.
    for (const char *f : {"\xa0\xe7x\xe3\xff", "\x80", " \x01\x7f \x1f", "!", "\x20\x21", "\x00\xc3\xa9\x00",
                          "ABCDEFGHIJKLMNO", "\xc0\xc1\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce"})
        edges += QByteArray(f).leftJustified(15, ' ', true);
    edges = edges.leftJustified(225, '\t');
    QByteArray controls(225, ' ');
    for (int i = 0; i < 225; i += 7)
        controls[i] = char(i % 33); // bytes 0 to 32 only, some of them blanks
    // Byte 100 lies in field 6 (bytes 90 to 104), the only cell that should hold text.
    controls[100] = '~';
    QByteArray wordEdges(225, ' ');
    // For field c the visible byte sits at offset 7, 8 or 6 as c mod 3 is 0, 1 or 2, alternating
    // between x and a byte above 127, and a '!' sits at offset 14 or 13 by turns.
    for (int c = 0; c < 15; ++c) {
        wordEdges[15 * c
                  + (c % 3 == 0   ? 7
                     : c % 3 == 1 ? 8
                                  : 6)] = char(c % 2 ? '\xe9' : 'x'); // bytes 6 to 8 of a field
        wordEdges[15 * c + 14 - c % 2] = '!';
    }

    QTest::newRow("accents, bytes above 127, field edges") << edges;
    QTest::newRow("one visible byte among controls") << controls;
    QTest::newRow("visible bytes where the two words meet") << wordEdges;
    // Byte 224, the last of field 14, is the line's only text.
    QTest::newRow("225 bytes, last byte visible") << QByteArray(224, ' ') + "\x85";
    // One byte short of a full 225-byte line.
    QTest::newRow("224 bytes") << edges.left(224);
    // One byte over: the 226th byte lies past every field.
    QTest::newRow("226 bytes") << edges + "\xe7";
    // The line trims to something, so a row is made, but bytes 0 to 224 are all control bytes and
    // " Z" lies past them: every cell is empty.
    QTest::newRow("cells empty, text past 225") << QByteArray(225, '\x01') + " Z";
    // Only bytes below 33 in the whole line, so no row is made and "antes" stays.
    QTest::newRow("cells empty, controls past 225") << QByteArray(225, ' ') + "\x1f \x02";
    QTest::newRow("short line with accents") << QByteArray("Pra\xe7\x61\x01        \x80 ");
}

void TestDeformationFile::cellsFollowTheCutRule()
{
    QFETCH(QByteArray, line);
    ResultsTable t;
    // A row the reading does not touch keeps "antes", which tells whether the line made a row.
    t.setCell(0, 1, "antes");
    DeformationFileReader reader(
        m_folder->write(QStringLiteral("cut.dff"), dff(kHeaderLines + QList<QByteArray>{line})));
    DeformationFileHeader h;
    reader.readHeader(h);
    reader.readPoints(t);

    const std::string_view bytes(line.constData(), size_t(line.size()));
    // Whether a row is made depends on the whole line, bytes past 225 included, not on the cells.
    if (rtl::trim(bytes).empty()) {
        QCOMPARE(t.cell(0, 1), std::string_view("antes")); // no row
        return;
    }
    for (int c = 0; c < ResultsTable::ColCount; ++c) {
        const size_t from = size_t(c) * 15;
        const std::string_view field = from < bytes.size() ? rtl::trim(bytes.substr(from, 15)) : std::string_view();
        QCOMPARE(t.cell(c, 1), std::string_view(cp1252::toUtf8(field)));
    }
}

// The point lines cut on several threads, each share from its own reads,
// give the table of one reading: around the shares' borders and the pieces'
// edges every line end, byte 26 and long line falls the same.
void TestDeformationFile::sharesGiveTheTableOfOneReading_data()
{
    QTest::addColumn<QByteArray>("body");

    // A full 225-byte point line with bytes above 127 in several fields and status texts other
    // than OK.
    const QByteArray accents = pointLine({"Pra\xe7\x61", "\x80\x81\x8d\x8f", "1.0", "S\xe3o", "\xff\xfe\xc3\xa9", "",
                                          "", "", "Funda\xe7\xe3o", "", "", "", "OK", "\xd3K", "ok"});
    const QByteArray controls = pointLine(
        {"\x01P-1\x1f", "\t1.0\t", "2.0\x7f", "", "\x0b", "", "", "", "", "", "", "", "OK\x01", "\x02OK", " OK "});
    QTest::newRow("accents, bytes above 127, control characters")
        << dff({accents, controls, accents + "\x01", controls.left(40)}).repeated(400);
    QTest::newRow("short, blank and control-only lines")
        << dff({"P-7            12.5", "", QByteArray(225, ' '), " \t\x01 ", QByteArray(3, '\0'), "P", "  x"})
               .repeated(300);
    QTest::newRow("225 bytes, longer, text only past 225")
        << dff({fillerLine(1, 225), fillerLine(2, 226), fillerLine(3, 700), QByteArray(230, ' ') + "X",
                QByteArray(224, ' ') + "ABC"})
               .repeated(200);
    // CR CR LF ends a line and then an empty one, a lone LF between line ends makes a line that
    // trims to nothing, and the data ends in "P-5" with no line end.
    QTest::newRow("CR alone, CR CR LF, lone LF, no last line end")
        << QByteArray("P-1\rP-2\r\r\nP-3\nX\r\n\n\rP-4\r\n\r\n").repeated(500) + "P-5";
    // Everything after byte 26 is ignored, the later 300 lines included, by every share.
    QTest::newRow("byte 26 ends the data")
        << dff({fillerLine(1, 225)}).repeated(300) + "P-2\x1aP-3\r\n" + dff({fillerLine(4, 225)}).repeated(300);
    QTest::newRow("byte 26 right after a line end")
        << dff({fillerLine(1, 225)}).repeated(300) + "\x1a" + dff({fillerLine(4, 225)}).repeated(300);
    QTest::newRow("lines longer than a share")
        << dff({fillerLine(1, 30000), "P-2", fillerLine(3, 90000), fillerLine(4, 10)});
    // No point line at all: every worker count must leave the one old row.
    QTest::newRow("no point line") << QByteArray();
    QTest::newRow("one point line") << dff({"P-1"});

    // Twelve cases: each of four line ends starting two bytes before, one before and right at a
    // piece's edge, named by the end's hex bytes, e.g. "line end 0d0a at piece edge -2".
    const qsizetype edge = qsizetype(DeformationFileReader::PieceBytes);
    for (const qsizetype at : {edge - 2, edge - 1, edge})
        for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\r\r\n"), QByteArray("\x1a")})
            QTest::addRow("line end %s at piece edge %+d", end.toHex().constData(), int(at - edge))
                << bodyWithEndAt(at, end);

    // Random lines and line ends over more than two pieces.
    QRandomGenerator rng(1219);
    QByteArray random;
    // "\n\r\n" puts an LF at the end of a line's text before its CR LF.
    static const char *ends[] = {"\r\n", "\r", "\r\r\n", "\n\r\n"};
    // Until the data passes two and three quarter pieces.
    while (random.size() < qsizetype(DeformationFileReader::PieceBytes) * 11 / 4) {
        QByteArray l;
        const int top = rng.bounded(3) ? 128 : 256;
        // One line in twenty may run to 3000 bytes, the rest to 260.
        for (int n = int(rng.bounded(rng.bounded(20) ? 260 : 3000)); n > 0; --n) {
            const char c = char(rng.bounded(4) ? 32 + rng.bounded(95) : rng.bounded(top));
            l += (c == '\r' || c == 26) ? ' ' : c;
        }
        random += l + ends[rng.bounded(int(std::size(ends)))];
    }
    QTest::newRow("random lines and line ends") << random;
}

void TestDeformationFile::sharesGiveTheTableOfOneReading()
{
    QFETCH(QByteArray, body);
    // The nine header lines come first so the body starts right where the points do.
    const QString path = m_folder->write(QStringLiteral("shares.dff"), dff(kHeaderLines) + body);

    ResultsTable one;
    // One worker gives the reference table.
    readInto(one, path, 1);
    for (const int workers : {2, 3, 8}) {
        ResultsTable shared;
        readInto(shared, path, workers);
        QCOMPARE(shared.rowCount(), one.rowCount());
        // storedRows is compared too and the loop runs from row 0 over every stored row, so the
        // whole stored table must match, not only the counted rows.
        QCOMPARE(shared.storedRows(), one.storedRows());
        for (int r = 0; r < one.storedRows(); ++r)
            for (int c = 0; c < ResultsTable::ColCount; ++c) {
                // QFAIL names the worker count and cell, which a bare compare of two cells would
                // not.
                if (shared.cell(c, r) != one.cell(c, r))
                    QFAIL(qPrintable(QStringLiteral("%1 shares: cell %2,%3").arg(workers).arg(c).arg(r)));
                QCOMPARE(shared.FontCell(c, r).own, one.FontCell(c, r).own);
                QCOMPARE(shared.FontCell(c, r).color, one.FontCell(c, r).color);
            }
    }
}

void TestDeformationFile::linesAppendedAfterTheOpenAreNotRead_data()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one thread") << 1;
    QTest::newRow("three threads") << 3;
}

// A file that grows while it is read (a copy still being made) is read to
// the size it had when it was opened, and the reading ends.
void TestDeformationFile::linesAppendedAfterTheOpenAreNotRead()
{
    QFETCH(int, workers);
    QList<QByteArray> lines = kHeaderLines;
    // 5000 lines of 227 bytes each, 1,135,000 bytes after the header.
    for (int i = 1; i <= 5000; ++i)
        lines << fillerLine(i, 225);
    const QString path = m_folder->write(QStringLiteral("growing.dff"), dff(lines));
    ResultsTable t;
    DeformationFileReader reader(path);
    DeformationFileHeader h;
    reader.readHeader(h);
    reader.setWorkers(workers);
    {
        QFile f(path);
        // The lines are appended after the reader was made and the header read, before readPoints.
        QVERIFY(f.open(QIODevice::Append));
        f.write(dff({fillerLine(9001, 225), fillerLine(9002, 225)}) + "P-9003");
    }
    reader.readPoints(t);
    // Row 0 and the 5000 lines read; none of the three appended ones.
    QCOMPARE(t.rowCount(), 5001);
    QCOMPARE(t.cell(0, 5000), std::string_view("P-5000"));
    QVERIFY(t.cell(0, 5001).empty());

    // Everything was read: a second reading, on one thread, finds no point line.
    t.setCell(0, 1, "antes");
    reader.setWorkers(1);
    reader.readPoints(t);
    // With nothing left to read, the table drops to one data row and row 1 keeps its text.
    QCOMPARE(t.rowCount(), 2);
    QCOMPARE(t.cell(0, 1), std::string_view("antes"));
}

void TestDeformationFile::readOnlyTargetIsRefused()
{
    const QString path = m_folder->write(QStringLiteral("ro.dff"), "read only\r\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        DeformationFileWriter::write(path, sampleHeader(), ResultsTable{});
        QFAIL("the write did not fail");
    } catch (const EInOutError &e) {
        // The writer's text for a target it may not write.
        QCOMPARE(e.message(), QStringLiteral("File access denied"));
    }
    QCOMPARE(m_folder->read(QStringLiteral("ro.dff")), QByteArray("read only\r\n"));
    // The refused save leaves no other file, hidden ones included.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ro.dff")});
}

// Runs the suite with a QCoreApplication, no GUI application.
QTEST_GUILESS_MAIN(TestDeformationFile)
#include "tst_deformationfile.moc"
