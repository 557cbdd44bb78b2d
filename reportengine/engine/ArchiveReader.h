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
// or a huge allocation.
class ArchiveReader final
{
public:
    // Raises EArchiveLoadError (in the engine's language, with the file name
    // and the reason).
    static PreparedReport readFile(const QString &path);
    // source names the data in messages.
    static PreparedReport fromBytes(const QByteArray &bytes, const QString &source);
};

} // namespace report
