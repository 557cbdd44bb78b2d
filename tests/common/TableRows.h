#pragma once

// The results table's data rows as texts, for comparing with expected rows.

#include "comparison/ResultsTable.h"

#include <QList>
#include <QStringList>

using Rows = QList<QStringList>;

// The data rows' texts, columns first..last.
inline Rows rowsOf(const ResultsTable &t, int first = 0, int last = ResultsTable::ColCount - 1)
{
    Rows out;
    for (int r = 1; r < t.rowCount(); ++r) {
        QStringList cells;
        for (int c = first; c <= last; ++c)
            cells << t.cellText(c, r);
        out << cells;
    }
    return out;
}
