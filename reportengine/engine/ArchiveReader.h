#pragma once

#include "platform/Exceptions.h"
#include "reportengine/engine/PreparedReport.h"

#include <QByteArray>
#include <QString>

// A report archive that cannot be read; the message names the file and why.
TARVELO_EXCEPTION(EArchiveLoadError, Exception)

namespace report {

// Reads report archives (".raf", see ArchiveWriter) back into prepared
// reports. Archives come from outside: every count and length is checked
// against the bytes that remain, every number against the range the layout
// could give, and pictures against a pixel budget before they are decoded,
// so a damaged or hostile file ends in EArchiveLoadError, never in a crash
// or a huge allocation. Reading takes the page setup and the tables and
// finds where each page starts; a page is decoded when it is asked for, so
// the pages of a large archive are never all held, and a damaged page raises
// EArchiveLoadError from PreparedReport::page() when it is reached.
class ArchiveReader final
{
public:
    // Raises EArchiveLoadError (in the engine's language, with the file name
    // and the reason). The report keeps the file open to read its pages.
    static PreparedReport readFile(const QString &path);
    // source names the data in messages. The report shares bytes, so bytes
    // made with QByteArray::fromRawData must outlive it.
    static PreparedReport fromBytes(const QByteArray &bytes, const QString &source);
};

} // namespace report
