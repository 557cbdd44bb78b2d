#include "reportengine/engine/WholeFile.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/EngineText.h"

#include <QSaveFile>

namespace report {

void WholeFile::save(const QString &fileName, const QByteArray &data)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(EngineText::cannotCreateFile(fileName, file.error()));
    if (file.write(data) < 0 || !file.commit())
        throw EInOutError(EngineText::cannotWriteFile(fileName, file.error()));
}

} // namespace report
