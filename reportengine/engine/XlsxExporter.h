#pragma once

#include "reportengine/engine/ReportExporter.h"

namespace report {

// A spreadsheet (XLSX) of the report's texts: columns from the left edges of
// the texts over all pages, each as wide as the layout's column up to the
// next edge or as its widest text, whichever is wider, so every cell shows its
// value; rows from the texts' top edges, page after page down one sheet. A
// data text that was a number is written as a number with the display format
// as its number format; rules, boxes and pictures are left out.
class XlsxExporter final : public ReportExporter
{
public:
    // Sheets of more rows than this are written a row at a time (texts
    // inline in their cells), so the memory they take does not grow with
    // the report; smaller ones are held whole and share their texts. Held
    // whole, a row of the spreadsheet takes about 2 KB.
    static constexpr qint64 RowsHeldWhole = 5000;

    explicit XlsxExporter(qint64 rowsHeldWhole = RowsHeldWhole) : m_rowsHeldWhole(rowsHeldWhole) {}
    void write(const PreparedReport &report, const QString &fileName) override;

private:
    qint64 m_rowsHeldWhole;
};

} // namespace report
