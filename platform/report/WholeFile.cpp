/*
 * Writes a byte array through QSaveFile, so the target is replaced only once open, write and
 * commit all succeed; otherwise raises EInOutError.
 */
#include "reportengine/engine/WholeFile.h"

#include "platform/Exceptions.h"

#include <QSaveFile>

namespace report {

void WholeFile::save(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) < 0 || !file.commit())
        throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

} // namespace report
