#pragma once

#include "reportengine/engine/ReportTemplate.h"

// The report host's built-in layout: the deformation spreadsheet on A4
// landscape, from which the spreadsheet template is made. Positions are in
// millimetres from the left page margin.
class SpreadsheetLayout final
{
public:
    static report::ReportTemplate build();

    // The vertical rules between the table's sixteen columns, left to right,
    // millimetres.
    static constexpr double ColumnBoundariesMm[17] = {12.7,    29.104,  45.508,  61.648,  78.052,  93.927,
                                                      110.067, 126.207, 142.611, 159.279, 175.684, 191.823,
                                                      208.227, 224.632, 241.036, 257.705, 273.58};
    static constexpr double HeaderHeightMm = 60.325;
    static constexpr double DetailHeightMm = 3.969;
    static constexpr double FooterHeightMm = 17.463;
};
