/*
 * Fuzz entry for the deformation file reader. It writes the input to a per-process folder and
 * works out the lines the format should give, using the suite's line rules. It reads the file once
 * and checks the header fields and the fixed-width cells against those lines. It reads the file
 * again with 2 and then 7 workers, and the tables must match. Finally it writes header and table
 * out, reads them back and checks the result against what the column encoding preserves. The first
 * failed check ends the run, and its text is returned.
 */
#include "DeformationFileFuzzEntry.h"

#include "fuzz/SuiteTextLines.h"

#include "comparison/DeformationFileReader.h"
#include "comparison/DeformationFileWriter.h"
#include "comparison/Grading.h"
#include "comparison/ResultsTable.h"
#include "platform/Cp1252.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <string>
#include <vector>

namespace {

// Put into cell (0,1) before each read; a file with no point lines must leave it unchanged.
constexpr std::string_view kSentinel = "row 1 before";

// Beside the other temporary files (TMPDIR), one folder per process.
QString workDir()
{
    // The process id keeps parallel fuzz processes from sharing files; mkpath is called on every
    // use, and its result is not checked.
    const QString d = QDir::tempPath() + QStringLiteral("/tarvelo-fuzz-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(d);
    return d;
}

bool isBlank(std::string_view s)
{
    // Spaces and control bytes count as blank. Bytes from 128 upward compare as unsigned, so they
    // count as content.
    for (unsigned char c : s)
        if (c >= 33)
            return false;
    return true;
}

// A cell as the writer lays it out and the reader gives it back.
std::string afterRoundTrip(std::string_view cell)
{
    // For example, "*12" comes back empty, while "12*" stays as it is.
    return !cell.empty() && cell[0] == '*' ? std::string() : std::string(cell);
}

QString checkTable(const ResultsTable &t, int rows)
{
    // Row 0 plus one row per point line, with at least 2 rows: no lines gives 2 rows, 3 lines give
    // 4.
    if (t.rowCount() != std::max(rows + 1, 2))
        return QStringLiteral("RowCount %1 for %2 point lines").arg(t.rowCount()).arg(rows);
    if (rows == 0 && t.cell(0, 1) != kSentinel)
        return QStringLiteral("row 1 changed by a file without point lines");
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            const std::string_view v = t.cell(c, r);
            // The length is measured in CP1252 bytes, so a character such as "é" counts as one,
            // not as its two UTF-8 bytes.
            const std::string bytes = cp1252::fromUtf8(v);
            if (bytes.size() > 15)
                return QStringLiteral("cell %1,%2 longer than 15 characters").arg(c).arg(r);
            if (!bytes.empty()
                && (static_cast<unsigned char>(bytes.front()) < 33 || static_cast<unsigned char>(bytes.back()) < 33))
                return QStringLiteral("cell %1,%2 not trimmed").arg(c).arg(r);
            // Every status column, from ColSitX on, must have its own colour: green only for
            // exactly "OK", red for anything else, including an empty cell.
            if (c >= ResultsTable::ColSitX) {
                const ResultsTable::CellFont f = t.FontCell(c, r);
                if (!f.own || f.color != (v == "OK" ? kStatusGreen : kStatusRed))
                    return QStringLiteral("status cell %1,%2 has the wrong colour").arg(c).arg(r);
            }
        }
    }
    return {};
}

} // namespace

QString deformationFileFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const QString in = workDir() + QStringLiteral("/in.dff");
    const QString out = workDir() + QStringLiteral("/out.dff");
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), qint64(size)) != qint64(size))
            return QStringLiteral("cannot write the input file");
    }

    const std::vector<std::string> lines = suiteTextLines(bytes);
    std::vector<std::string> pointLines;
    // Point lines start at the tenth line (index 9), and blank ones are skipped. The header fields
    // come from the lines before.
    for (size_t i = 9; i < lines.size(); ++i)
        if (!isBlank(lines[i]))
            pointLines.push_back(lines[i]);

    ResultsTable first;
    first.setCell(0, 1, kSentinel);
    DeformationFileHeader header;
    try {
        DeformationFileReader reader(in);
        reader.readHeader(header);
        reader.readPoints(first);
        reader.close();
    } catch (const Exception &e) {
        return QStringLiteral("reading raised: ") + e.message();
    }
    for (size_t i = 0; i < DeformationFileHeader::lines.size(); ++i) {
        // Field i is line i+2 (index i+1), so the first line is no field. A file that stops early
        // leaves the missing fields empty.
        const std::string expected = i + 1 < lines.size() ? cp1252::toUtf8(lines[i + 1]) : std::string();
        if ((header.*DeformationFileHeader::lines[i]).toStdString() != expected)
            return QStringLiteral("field of line %1 is not the line's text").arg(i + 2);
    }
    if (QString e = checkTable(first, int(pointLines.size())); !e.isEmpty())
        return e;
    for (size_t k = 0; k < pointLines.size(); ++k) {
        const std::string &line = pointLines[k];
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            // Each column is 15 bytes wide: column 2 takes bytes 30 to 44, and a short line gives
            // empty cells past its end.
            const size_t from = size_t(c) * 15;
            std::string part = from < line.size() ? line.substr(from, 15) : std::string();
            while (!part.empty() && static_cast<unsigned char>(part.back()) < 33)
                part.pop_back();
            while (!part.empty() && static_cast<unsigned char>(part.front()) < 33)
                part.erase(0, 1);
            if (first.cell(c, int(k) + 1) != cp1252::toUtf8(part))
                return QStringLiteral("cell %1 of point %2 is not its 15 characters trimmed").arg(c).arg(k + 1);
        }
    }

    // Cut in shares on several threads: the same table, whatever bytes lie
    // around the shares' borders.
    for (const int workers : {2, 7}) {
        ResultsTable shared;
        shared.setCell(0, 1, kSentinel);
        try {
            DeformationFileReader reader(in);
            DeformationFileHeader ignored;
            reader.readHeader(ignored);
            // Set after readHeader, so only the point lines are split between workers.
            reader.setWorkers(workers);
            reader.readPoints(shared);
        } catch (const Exception &e) {
            return QStringLiteral("reading in %1 shares raised: ").arg(workers) + e.message();
        }
        if (shared.rowCount() != first.rowCount())
            return QStringLiteral("RowCount %1 in %2 shares, %3 in one")
                .arg(shared.rowCount())
                .arg(workers)
                .arg(first.rowCount());
        // Row 0 is skipped; the text, the own-colour flag and the colour of each cell must all
        // match.
        for (int r = 1; r < first.rowCount(); ++r)
            for (int c = 0; c < ResultsTable::ColCount; ++c)
                if (shared.cell(c, r) != first.cell(c, r) || shared.FontCell(c, r).own != first.FontCell(c, r).own
                    || shared.FontCell(c, r).color != first.FontCell(c, r).color)
                    return QStringLiteral("cell %1,%2 differs in %3 shares").arg(c).arg(r).arg(workers);
    }

    // Written back and reopened: the fields come back exactly, the rows as the
    // column encoding leaves them (starred cells blank, blank rows dropped).
    ResultsTable second;
    second.setCell(0, 1, kSentinel);
    DeformationFileHeader header2;
    try {
        // The writer gets the first read's header and table, which the checks above have accepted.
        DeformationFileWriter::write(out, header, first);
        DeformationFileReader reader(out);
        reader.readHeader(header2);
        reader.readPoints(second);
    } catch (const Exception &e) {
        return QStringLiteral("round trip raised: ") + e.message();
    }
    if (!(header2 == header))
        return QStringLiteral("fields changed by a round trip");
    // Expected second table: starred cells become blank and all-blank rows disappear, so the k-th
    // kept row is row k+1.
    std::vector<std::array<std::string, ResultsTable::ColCount>> expected;
    for (int r = 1; r <= int(pointLines.size()); ++r) {
        std::array<std::string, ResultsTable::ColCount> row;
        bool any = false;
        for (int c = 0; c < ResultsTable::ColCount; ++c) {
            row[size_t(c)] = afterRoundTrip(first.cell(c, r));
            any = any || !row[size_t(c)].empty();
        }
        if (any)
            expected.push_back(row);
    }
    if (QString e = checkTable(second, int(expected.size())); !e.isEmpty())
        return QStringLiteral("after a round trip: ") + e;
    for (size_t k = 0; k < expected.size(); ++k)
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            if (second.cell(c, int(k) + 1) != expected[k][size_t(c)])
                return QStringLiteral("cell %1 of point %2 changed by a round trip").arg(c).arg(k + 1);
    return {};
}
