#include "reportengine/engine/StreamedFile.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"

namespace report {

StreamedFile::StreamedFile(const QString &fileName) : m_fileName(fileName), m_file(fileName)
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw EInOutError(EngineText::cannotCreateFile(m_fileName, m_file.error()));
}

void StreamedFile::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size())
        throw EInOutError(EngineText::cannotWriteFile(m_fileName, m_file.error()));
}

StreamedFile::Spool::Spool(const QString &fileName) : m_fileName(fileName), m_file(fileName + QStringLiteral(".XXXXXX"))
{
    if (!m_file.open())
        throw EInOutError(EngineText::cannotCreateFile(m_fileName, m_file.error()));
}

void StreamedFile::Spool::write(const QByteArray &bytes)
{
    if (m_file.write(bytes) != bytes.size())
        throw EInOutError(EngineText::cannotWriteFile(m_fileName, m_file.error()));
}

void StreamedFile::append(Spool &spool)
{
    if (!spool.m_file.flush() || !spool.m_file.seek(0))
        throw EInOutError(EngineText::cannotWriteFile(m_fileName, spool.m_file.error()));
    constexpr qint64 Piece = 1 << 20;
    while (!spool.m_file.atEnd()) {
        const QByteArray piece = spool.m_file.read(Piece);
        if (piece.isEmpty())
            throw EInOutError(EngineText::cannotWriteFile(m_fileName, spool.m_file.error()));
        write(piece);
    }
}

void StreamedFile::commit()
{
    if (!m_file.commit())
        throw EInOutError(EngineText::cannotWriteFile(m_fileName, m_file.error()));
}

} // namespace report
