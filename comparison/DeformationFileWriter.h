#pragma once

#include "comparison/DeformationFileHeader.h"
#include "comparison/WorkProgress.h"

#include <QString>

class ResultsTable;

// Writes deformation files (".dff"): the marker line, the eight field lines,
// then one 225-character point line (15 columns of 15 characters) for every
// data row of the results table, empty rows included. Code page 1252, every
// line ended by CR LF.
class DeformationFileWriter final
{
public:
    // Writes path. The old file is replaced only once the new one is complete
    // and flushed; on failure it stays whole, nothing is left beside it, and
    // EInOutError carries the run-time message ("Disk full", "File access
    // denied", ...). progress hears the share of the rows written.
    static void write(const QString &path, const DeformationFileHeader &header, const ResultsTable &table,
                      const WorkProgress &progress = {});

    // Characters of each of the 15 columns of a point line.
    static constexpr int FieldWidth = 15;
};
