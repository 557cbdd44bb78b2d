#pragma once

#include "comparison/DeformationFileHeader.h"
#include "comparison/WorkProgress.h"
#include "platform/TextFile.h"

#include <QString>

class ResultsTable;

// Reads deformation files (".dff"). It validates nothing: any file gives its
// lines 2 to 9 as the field texts and its later non-blank lines as rows cut
// at the 15-character columns. Failures raise EInOutError.
class DeformationFileReader final
{
public:
    // Bytes that a thread cutting point lines reads at a time.
    static constexpr size_t PieceBytes = size_t(1) << 20;

    // Opens path; raises EInOutError ("File not found", ...) when it cannot.
    explicit DeformationFileReader(const QString &path);

    // Skips line 1 and reads lines 2 to 9 into the fields, each text exactly
    // as read; lines past the end give empty texts. On a failure the fields
    // read before it hold their new texts, the others are untouched.
    void readHeader(DeformationFileHeader &header);

    // Reads the point lines into table from row 1 on: blank lines (nothing
    // left once the characters below 33 are removed at both ends) are skipped;
    // each other line fills one row, every cell cut from its 15 characters and
    // trimmed, and colours the three status cells ("OK" green, anything else
    // red). k lines leave RowCount k + 1; none leave RowCount 2 and row 1 as
    // it was. No cell is emptied beforehand.
    // progress hears the share of the file's bytes read.
    void readPoints(ResultsTable &table, const WorkProgress &progress = {});

    void close() { m_file.close(); }

    // How many threads cut the point lines: 0, the default, chooses by the
    // size of the file (one below a few megabytes). Any count gives the same
    // table; tests and benchmarks set it.
    void setWorkers(int workers) { m_workers = workers; }

private:
    void readPointsOneByOne(ResultsTable &table, const WorkProgress &progress);
    void readPointsInShares(ResultsTable &table, const WorkProgress &progress, int workers);

    TextFileReader m_file;
    qint64 m_sizeHint = 0; // bytes of the file when opened
    int m_workers = 0;
};
