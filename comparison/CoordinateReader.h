#pragma once

#include "comparison/CoordinateLayout.h"
#include "comparison/WorkProgress.h"
#include "platform/TextFile.h"

#include <QString>
#include <algorithm>
#include <string>
#include <string_view>

class ResultsTable;

// Streams the point lines of a coordinate file (".coo", ".pol", ".irr") and
// cuts their fields by a layout. A line whose first five characters are
// "$Tipo" is replaced by the line after it (one line only, even at the end of
// the file, where that line is empty). Fields are the raw code page 1252
// bytes, trimmed of every character below 33 at both ends; the part of a
// field beyond the end of the line is missing. No allocation per line.
class CoordinateReader final
{
public:
    using Field = CoordinateLayout::Field;

    // Opens path for reading; raises EInOutError when it cannot.
    CoordinateReader(const QString &path, const CoordinateLayout &layout);

    // Reads and discards the layout's header lines, also past the end.
    void skipHeaderLines();
    // True at the end of the file (or at byte 26).
    bool atEnd() { return m_file.eof(); }
    // Reads the next point line, taking the line after a marker line in its place.
    void readPointLine();
    // Reads the next point line as readPointLine does and appends its bytes
    // to out.
    void appendPointLine(std::string &out);
    // The current line, as the last readPointLine left it.
    std::string_view line() const { return m_line; }
    // A field of the current line, trimmed; raw code page 1252 bytes.
    std::string_view field(Field f) const { return field(m_line, f); }
    // The same field of a line that line() or appendPointLine gave.
    std::string_view field(std::string_view line, Field f) const;
    // The same field converted to UTF-8, appended to out.
    void appendFieldUtf8(Field f, std::string &out) const;

    void close() { m_file.close(); }

    // Reports the share of the file's bytes read so far, every few thousand
    // lines.
    void setProgress(WorkProgress progress);
    // Stops the reports and hands the report over, for a caller that
    // reports fractionRead() at moments of its own: while other threads
    // write the table, a report (which may repaint the window) must wait.
    WorkProgress takeProgress();
    // The share of the file's bytes read so far, once a progress was set.
    double fractionRead() const { return std::min(1.0, double(m_bytesRead) / double(m_fileBytes)); }

private:
    void lineRead();

    TextFileReader m_file;
    WorkProgress m_progress;
    qint64 m_fileBytes = 1;
    bool m_countBytes = false;
    qint64 m_bytesRead = 0;
    unsigned m_linesToReport = 0;
    CoordinateLayout m_layout;
    std::string m_line;
};

// Reads every point line of a reference file into rows 1, 2, ... of table,
// the k-th line's name, X, Y, Z and description into columns 0 to 4 of row k,
// whatever the row count (which it leaves alone). Returns the number of lines
// read. Raises EInOutError on a read error, leaving the rows written so far.
// With workers > 1 the lines are read on this thread and made into rows on
// that many threads, a chunk behind; the table is the same.
int readReferencePoints(CoordinateReader &file, ResultsTable &table, int workers = 1);

// The reference reader once its file is chosen: opens path, reads it with the
// reference layout of the dialog entry filterIndex (1 ".coo", 2 ".pol",
// 3 ".irr") into rows 1 to n, makes those rows the table's data rows (RowCount
// n + 1, at least 2) and closes it. Returns n. Raises EInOutError when the
// file cannot be opened or read; a failed read leaves RowCount alone.
int readReferenceFile(ResultsTable &table, const QString &path, int filterIndex, const WorkProgress &progress = {});
