/*
 * Wraps QSaveFile for the output and QTemporaryFile for a spooled part, so a failed open, write,
 * copy or commit raises through EngineText with the output's name. The spool is copied back into
 * the save file in pieces, and commit() puts the whole in place.
 */
#include "reportengine/engine/StreamedFile.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"

#include <cerrno>

namespace report {

// errno is read right after each failing call: it says why, where Qt's error
// only says what failed.

StreamedFile::StreamedFile(const QString &fileName) : m_fileName(fileName), m_file(fileName)
{
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        EngineText::raiseCannotCreate(m_fileName, m_file);
}

void StreamedFile::write(const QByteArray &bytes)
{
    errno = 0;
    // A short write counts as a failure as well as an error return.
    if (m_file.write(bytes) != bytes.size())
        EngineText::raiseCannotWrite(m_fileName, m_file);
}

// QTemporaryFile replaces the trailing XXXXXX with unique characters, so the spool sits in the
// output's folder under a name that cannot clash.
StreamedFile::Spool::Spool(const QString &fileName) : m_fileName(fileName), m_file(fileName + QStringLiteral(".XXXXXX"))
{
    errno = 0;
    if (!m_file.open())
        EngineText::raiseCannotCreate(m_fileName, m_file);
}

void StreamedFile::Spool::write(const QByteArray &bytes)
{
    errno = 0;
    if (m_file.write(bytes) != bytes.size())
        EngineText::raiseCannotWrite(m_fileName, m_file);
}

void StreamedFile::append(Spool &spool)
{
    errno = 0;
    // Flushing pushes buffered bytes to disk before reading back, and seek(0) rewinds so the copy
    // starts at the first byte.
    if (!spool.m_file.flush() || !spool.m_file.seek(0))
        EngineText::raiseCannotWrite(m_fileName, spool.m_file);
    // Copied 1 MiB at a time, so the spool is never held whole in memory.
    constexpr qint64 Piece = 1 << 20;
    while (!spool.m_file.atEnd()) {
        errno = 0;
        const QByteArray piece = spool.m_file.read(Piece);
        // An empty read before atEnd() is a read failure; raising stops the loop rather than
        // spinning forever.
        if (piece.isEmpty())
            EngineText::raiseCannotWrite(m_fileName, spool.m_file);
        write(piece);
    }
}

void StreamedFile::commit()
{
    errno = 0;
    // QSaveFile's commit moves its temporary file onto the name; until then any existing file
    // keeps its content.
    if (!m_file.commit())
        EngineText::raiseCannotWrite(m_fileName, m_file);
}

} // namespace report
