#pragma once

#include "comparison/WorkProgress.h"

#include <QString>
#include <string>

class ResultsTable;

// Status word colours.
inline constexpr unsigned kStatusGreen = 0xFF008000; // red 0, green 128, blue 0
inline constexpr unsigned kStatusRed = 0xFFFF0000;   // red 255, green 0, blue 0

// The text of a displacement d (metres) as the table shows it: d rounded to
// 15 significant digits, then written with 5 decimals in a field of 15
// characters. Both roundings go half away from zero, so 0.00001499999999999999
// gives 0.00002.
std::string DisplacementText(long double d);

// A displacement d passes when the tolerance (metres) is at least |d|, both
// unrounded; equality passes, a negative tolerance passes nothing.
inline bool WithinTolerance(long double tolerance, long double d) { return tolerance >= (d < 0 ? -d : d); }

// How grading splits dataRows rows (1 to INT_MAX - 1): into count windows
// of rows rows each, the last holding what is left, none above 65,536 rows.
struct GradingWindows
{
    int count = 0;
    int rows = 0;
};
GradingWindows gradingWindows(int dataRows);

// Computes DX, DY, DZ (reference minus survey, metres) of every data row,
// writes them with 5 decimals and grades each against the tolerance of its
// axis with the translated "OK" (green) or "REPROVADO" (red). The tolerances
// are read first: one that is not a number raises EConvertError before any
// row is touched. Then a coordinate that is not a number raises EConvertError
// at its row: the rows before it stay graded, that row and later ones keep
// their cells.
// progress hears the share of the rows graded.
void ComputeDeformation(ResultsTable &table, const QString &toleranceX, const QString &toleranceY,
                        const QString &toleranceZ, const WorkProgress &progress = {});
