/*
 * Fuzz entry for the coordinate readers. The first two input bytes pick the two layouts and the
 * split point; the rest becomes two in-memory files. One pass reads the reference, checks its
 * cells, reads the survey, deletes unpaired rows and grades, and only EConvertError may end it
 * early. The files are then read twice more, through readWithThreads, with one thread and with
 * three. The error texts and every stored cell must be identical; any other outcome aborts.
 */
#include "ReadersFuzzEntry.h"

#include "fuzz/MemoryFile.h"

#include "comparison/CoordinateReader.h"
#include "comparison/Grading.h"
#include "comparison/PointPairing.h"
#include "comparison/ResultsTable.h"
#include "platform/Exceptions.h"

#include <QString>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The reference read and the survey paired with the given number of threads,
// as the readers' handlers do it; the text of the run-time error that
// stopped it, if one did.
QString readWithThreads(ResultsTable &table, const MemoryFile &reference, int referenceLayout, const MemoryFile &survey,
                        int surveyLayout, int threads)
{
    try {
        // Clears from row 1, so row 0 keeps its content between runs.
        table.ClearCellsFrom(ResultsTable::ColPoint, 1);
        CoordinateReader ref(reference.path(), CoordinateLayout::reference(referenceLayout));
        ref.skipHeaderLines();
        // One row per reference point plus row 0.
        table.setRowCount(readReferencePoints(ref, table, threads) + 1);
        CoordinateReader sur(survey.path(), CoordinateLayout::survey(surveyLayout));
        sur.skipHeaderLines();
        PointPairing(table, threads).readSurvey(sur);
    } catch (const Exception &e) {
        // Class name and message together, so the two runs must fail with the same kind of error
        // and the same text.
        return e.className() + e.message();
    }
    return {};
}

} // namespace

int readersFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    // Each layout is 1 to 3: data[0] = 7 gives reference 1 + 7 % 3 = 2 and survey 1 + 2 % 3 = 3.
    const int referenceLayout = 1 + data[0] % 3, surveyLayout = 1 + data[0] / 3 % 3;
    // Share of the remaining bytes for the reference: 0 gives it nothing, 255 gives it everything,
    // and 128 of 100 bytes gives 50.
    const std::size_t split = std::size_t(data[1]) * (size - 2) / 255;
    const MemoryFile reference("reference", data + 2, split), survey("survey", data + 2 + split, size - 2 - split);

    ResultsTable table;
    try {
        table.ClearCellsFrom(ResultsTable::ColPoint, 1);
        const int n = readReferenceFile(table, reference.path(), referenceLayout);
        // Even a reference without points leaves two rows.
        check(table.rowCount() == std::max(n + 1, 2));
        for (int r = 1; r < table.rowCount(); ++r)
            for (int c = ResultsTable::ColPoint; c <= ResultsTable::ColDesc0; ++c) {
                const std::string_view v = table.cell(c, r);
                // Reference cells hold at most 45 bytes and start and end with a byte of 33 or
                // more.
                check(v.size() <= 45
                      && (v.empty()
                          || (static_cast<unsigned char>(v.front()) >= 33
                              && static_cast<unsigned char>(v.back()) >= 33)));
            }
        table.ClearCellsFrom(ResultsTable::ColX1, 1);
        readSurveyFile(table, survey.path(), surveyLayout);
        const int before = table.rowCount();
        const int deleted = PointPairing::deleteRowsWithoutSurveyY(table);
        // The row count must fall by exactly the number reported deleted, and row 0 plus one row
        // must remain.
        check(table.rowCount() >= 2 && table.rowCount() == before - deleted);
        ComputeDeformation(table, QStringLiteral("0.0250"), QStringLiteral("0.0250"), QStringLiteral("0.0250"));
    } catch (const EConvertError &) {
        // Grading stops at the first cell that is not a number: expected.
    }

    // Lines made into rows and paired on several threads give the table
    // that one thread gives.
    ResultsTable one, several;
    // Runs even when the first pass threw, because both tables start empty.
    check(readWithThreads(one, reference, referenceLayout, survey, surveyLayout, 1)
          == readWithThreads(several, reference, referenceLayout, survey, surveyLayout, 3));
    // Compares both the visible row count and the rows actually stored, so leftover rows past
    // rowCount must match too.
    check(one.rowCount() == several.rowCount() && one.storedRows() == several.storedRows());
    for (int r = 0; r < one.storedRows(); ++r)
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            check(one.cell(c, r) == several.cell(c, r));
    return 0;
}
