#pragma once

// Tables, point lines and files of the deformation file format, and a full
// disk, shared by the suites of the deformation files.

#include "TableRows.h"
#include "comparison/DeformationFileHeader.h"
#include "comparison/ResultsTable.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <csignal>
#include <sys/resource.h>

inline const QByteArray kCrLf("\r\n");

// A row of the given cells, the rest empty.
inline QStringList row(std::initializer_list<const char *> cells)
{
    QStringList r;
    for (const char *c : cells)
        r << QString::fromUtf8(c);
    while (r.size() < ResultsTable::ColCount)
        r << QString();
    return r;
}

inline void fill(ResultsTable &t, const Rows &rows)
{
    t.setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            t.setCellText(c, r + 1, rows[r].value(c));
}

// A cp1252 file of the given lines, each ended by CR LF.
inline QByteArray dff(const QList<QByteArray> &lines)
{
    QByteArray out;
    for (const QByteArray &l : lines)
        out += l + kCrLf;
    return out;
}

// A point line of the given fields, each cut or padded to 15 characters.
inline QByteArray pointLine(std::initializer_list<const char *> fields)
{
    QByteArray line;
    for (const char *f : fields)
        line += QByteArray(f).leftJustified(15, ' ', true);
    return line;
}

inline const QList<QByteArray> kHeaderLines = {
    "Deforma\xe7\xe3o V1", "ref.coo", "lev.coo", "0.0250", "0.0250", "0.0100", "Cliente", "Obra", "Trecho"};

inline DeformationFileHeader sampleHeader()
{
    return {QStringLiteral("/obra/ref.coo"), QStringLiteral("/obra/lev.coo"), QStringLiteral("0.0250"),
            QStringLiteral("0.0250"),        QStringLiteral("0.0100"),        QStringLiteral("Construtora Ação"),
            QStringLiteral("Ponte"),         QStringLiteral("Trecho 1")};
}

// Limits the size of every file this process writes, as a full disk would;
// a write beyond it fails (EFBIG) instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};
