#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <vector>

namespace report {

// The objects of a PDF file, written as they come, their offsets kept for the
// cross-reference table. Writes through QSaveFile, so a failed export leaves
// no partial file. Raises EInOutError when the file cannot be written.
class PdfObjectWriter final
{
public:
    explicit PdfObjectWriter(const QString &fileName);

    // A new object number, to be written later with object() or stream().
    int allocate();
    void object(int id, const QByteArray &body);
    // A /FlateDecode stream; dictionary holds any other entries.
    void stream(int id, const QByteArray &dictionary, const QByteArray &compressed);
    // The cross-reference table and trailer; then the file takes its name.
    void finish(int catalog, int info);

private:
    static constexpr qsizetype BufferSize = 1 << 20;

    void begin(int id);
    void flushIfFull();
    void flush();

    QSaveFile m_file;
    QString m_fileName;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // by object number; 0 is the free head
};

} // namespace report
