#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Files the engine writes in one go (templates).
class WholeFile final
{
public:
    // Writes data to the file whole or not at all, so a failed write leaves
    // an existing file as it was; raises EInOutError.
    static void save(const QString &fileName, const QByteArray &data);
};

} // namespace report
