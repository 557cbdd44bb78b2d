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

} // namespace

int readersFuzzOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int referenceLayout = 1 + data[0] % 3, surveyLayout = 1 + data[0] / 3 % 3;
    const std::size_t split = std::size_t(data[1]) * (size - 2) / 255;
    const MemoryFile reference("reference", data + 2, split), survey("survey", data + 2 + split, size - 2 - split);

    ResultsTable table;
    try {
        table.ClearCellsFrom(ResultsTable::ColPoint, 1);
        const int n = readReferenceFile(table, reference.path(), referenceLayout);
        check(table.rowCount() == std::max(n + 1, 2));
        for (int r = 1; r < table.rowCount(); ++r)
            for (int c = ResultsTable::ColPoint; c <= ResultsTable::ColDesc0; ++c) {
                const std::string_view v = table.cell(c, r);
                check(v.size() <= 45
                      && (v.empty()
                          || (static_cast<unsigned char>(v.front()) >= 33
                              && static_cast<unsigned char>(v.back()) >= 33)));
            }
        table.ClearCellsFrom(ResultsTable::ColX1, 1);
        readSurveyFile(table, survey.path(), surveyLayout);
        const int before = table.rowCount();
        const int deleted = PointPairing::deleteRowsWithoutSurveyY(table);
        check(table.rowCount() >= 2 && table.rowCount() == before - deleted);
        ComputeDeformation(table, QStringLiteral("0.0250"), QStringLiteral("0.0250"), QStringLiteral("0.0250"));
    } catch (const EConvertError &) {
        // Grading stops at the first cell that is not a number: expected.
    }
    return 0;
}
