#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Files the engine writes in one go (templates), and files made under a
// temporary name put in place.
class WholeFile final
{
public:
    // Writes data to the file whole or not at all, so a failed write leaves
    // an existing file as it was; raises EInOutError.
    static void save(const QString &fileName, const QByteArray &data);

    // Puts a finished file, written under a temporary name beside fileName,
    // in place of any file of that name, readable by all and writable by its
    // owner; raises EInOutError, leaving the temporary file to the caller.
    static void putInPlace(const QString &temporary, const QString &fileName);
};

} // namespace report
