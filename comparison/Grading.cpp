#include "comparison/Grading.h"

#include "comparison/Dictionary.h"
#include "comparison/FormatField.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"

#include <string_view>

namespace {

constexpr int kDisplacementWidth = 15;
constexpr int kDisplacementDecimals = 5;

} // namespace

std::string DisplacementText(long double d)
{
    return FormatFloatField15(d, kDisplacementWidth, 0, kDisplacementDecimals);
}

void ComputeDeformation(ResultsTable &table, const QString &toleranceX, const QString &toleranceY,
                        const QString &toleranceZ)
{
    const long double tolerance[3] = {rtl::strToFloat(toleranceX), rtl::strToFloat(toleranceY),
                                      rtl::strToFloat(toleranceZ)};
    const int n = table.rowCount() - 1;
    if (n <= 0)
        return;
    const std::string ok = TranslateText(QStringLiteral("OK")).toStdString();
    const std::string failed = TranslateText(QStringLiteral("REPROVADO")).toStdString();

    for (int r = 1; r <= n; ++r) {
        const long double x0 = rtl::strToFloat(table.cell(ResultsTable::ColX0, r));
        const long double x1 = rtl::strToFloat(table.cell(ResultsTable::ColX1, r));
        const long double y0 = rtl::strToFloat(table.cell(ResultsTable::ColY0, r));
        const long double y1 = rtl::strToFloat(table.cell(ResultsTable::ColY1, r));
        const long double z0 = rtl::strToFloat(table.cell(ResultsTable::ColZ0, r));
        const long double z1 = rtl::strToFloat(table.cell(ResultsTable::ColZ1, r));
        const long double d[3] = {x0 - x1, y0 - y1, z0 - z1};
        for (int a = 0; a < 3; ++a)
            table.setCell(ResultsTable::ColDX + a, r, DisplacementText(d[a]));
        for (int a = 0; a < 3; ++a) {
            const bool pass = WithinTolerance(tolerance[a], d[a]);
            table.setCell(ResultsTable::ColSitX + a, r, pass ? ok : failed);
            table.setFontCellColor(ResultsTable::ColSitX + a, r, pass ? kStatusGreen : kStatusRed);
        }
    }
}
