/*
 * Writes numbered PDF objects to a file through a memory buffer, recording each object's byte
 * offset for the cross-reference table. Numbers come from allocate() and may be written in any
 * order; finish() writes the table and trailer and commits the file, so it must be the last call.
 */
#include "reportengine/engine/PdfObjectWriter.h"

#include "reportengine/engine/EngineText.h"

#include "platform/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace report {

PdfObjectWriter::PdfObjectWriter(const QString &fileName) : m_file(fileName), m_fileName(fileName)
{
    // errno is read right after each failing call: it says why, where Qt's
    // error only says what failed.
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly))
        EngineText::raiseCannotCreate(fileName, m_file);
    m_buffer.reserve(BufferSize + 65536);
    // 1.6 for OpenType font files.
    m_buffer += "%PDF-1.6\n%\xe2\xe3\xcf\xd3\n";
    // Entry 0 stands for the head of the free list and is never allocated.
    m_offsets.push_back(0);
}

int PdfObjectWriter::allocate()
{
    // -1 marks a number not yet written; finish() lists any such entry at offset 0.
    m_offsets.push_back(-1);
    return int(m_offsets.size()) - 1;
}

void PdfObjectWriter::object(int id, const QByteArray &body)
{
    begin(id);
    m_buffer += body;
    m_buffer += "\nendobj\n";
    flushIfFull();
}

void PdfObjectWriter::stream(int id, const QByteArray &dictionary, const QByteArray &compressed)
{
    begin(id);
    m_buffer += "<<";
    m_buffer += dictionary;
    m_buffer += "/Filter/FlateDecode/Length ";
    m_buffer += QByteArray::number(compressed.size());
    m_buffer += ">>\nstream\n";
    m_buffer += compressed;
    m_buffer += "\nendstream\nendobj\n";
    flushIfFull();
}

void PdfObjectWriter::finish(int catalog, int info)
{
    // The table starts after everything already flushed and everything still buffered.
    const qint64 xref = m_written + m_buffer.size();
    m_buffer += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
    char line[32];
    for (size_t i = 1; i < m_offsets.size(); ++i) {
        std::snprintf(line, sizeof line, "%010lld 00000 n \n",
                      static_cast<long long>(std::max<qint64>(0, m_offsets[i])));
        // Each entry is exactly 20 bytes: ten digits, space, five digits, space, n, space,
        // newline.
        m_buffer.append(line, 20);
    }
    m_buffer += "trailer\n<</Size " + QByteArray::number(qsizetype(m_offsets.size())) + "/Root "
                + QByteArray::number(catalog) + " 0 R/Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n"
                + QByteArray::number(xref) + "\n%%EOF\n";
    flush();
    errno = 0;
    if (!m_file.commit())
        EngineText::raiseCannotWrite(m_fileName, m_file);
}

void PdfObjectWriter::begin(int id)
{
    // An object's offset counts the bytes already flushed plus those still buffered before it.
    m_offsets[size_t(id)] = m_written + m_buffer.size();
    m_buffer += QByteArray::number(id);
    m_buffer += " 0 obj\n";
}

void PdfObjectWriter::flushIfFull()
{
    // The buffer is written out once it passes BufferSize; the extra room reserved at construction
    // holds the object that crosses the limit.
    if (m_buffer.size() >= BufferSize)
        flush();
}

void PdfObjectWriter::flush()
{
    errno = 0;
    if (m_file.write(m_buffer) != m_buffer.size())
        EngineText::raiseCannotWrite(m_fileName, m_file);
    m_written += m_buffer.size();
    m_buffer.clear();
}

} // namespace report
