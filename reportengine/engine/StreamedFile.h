#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

namespace report {

// A file an output writes a page at a time, so it never holds more than a
// page. The bytes go to a temporary file beside it, which takes the file's
// name at commit(); an output that fails or is cancelled (no commit) leaves
// an existing file as it was and nothing else behind.
class StreamedFile final
{
public:
    // Raises EInOutError when the file cannot be created.
    explicit StreamedFile(const QString &fileName);

    // Raises EInOutError when the bytes cannot be written.
    void write(const QByteArray &bytes);

    // A part written before what comes ahead of it in the file (the tables
    // of fonts and colours the pages fill), kept in a temporary file of the
    // same folder until append() copies it; removed with its object.
    class Spool final
    {
    public:
        // Raises EInOutError when the temporary file cannot be created.
        explicit Spool(const QString &fileName);
        // Raises EInOutError when the bytes cannot be written.
        void write(const QByteArray &bytes);

    private:
        friend class StreamedFile;
        QString m_fileName; // the output's, for messages
        QTemporaryFile m_file;
    };
    Spool spool() const { return Spool(m_fileName); }

    // Copies the whole spool to the end of the file; raises EInOutError.
    void append(Spool &spool);

    // Puts the file in place of any file of that name; raises EInOutError.
    void commit();

private:
    QString m_fileName;
    QSaveFile m_file;
};

} // namespace report
