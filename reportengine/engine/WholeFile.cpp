/*
 * Writes files whole. save goes through QSaveFile, so the named file changes only once commit
 * succeeds. putInPlace removes any old file, gives the finished temporary read-write for its owner
 * and read for everyone else, then renames it over.
 */
#include "reportengine/engine/WholeFile.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"

#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace report {

void WholeFile::save(const QString &fileName, const QByteArray &data)
{
    // errno is read right after each call: it says why, where Qt's error
    // only says what failed.
    QSaveFile file(fileName);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        EngineText::raiseCannotCreate(fileName, file);
    errno = 0;
    if (file.write(data) < 0 || !file.commit())
        EngineText::raiseCannotWrite(fileName, file);
}

void WholeFile::putInPlace(const QString &temporary, const QString &fileName)
{
    // QFile::rename fails when the target exists, so the old file goes first; a failed rename then
    // leaves no file at fileName.
    if (QFileInfo::exists(fileName) && !QFile::remove(fileName))
        throw EInOutError(EngineText::cannotWriteFile(fileName));
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::ReadOther);
    if (!QFile::rename(temporary, fileName))
        throw EInOutError(EngineText::cannotWriteFile(fileName));
}

} // namespace report
