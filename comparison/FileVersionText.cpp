/*
 * Formats the four version numbers read from the file as dotted text, or returns empty when there
 * are none.
 */
#include "comparison/FileVersionText.h"

#include "platform/FileVersion.h"

QString GetFileVersionText(const QString &fileName)
{
    const auto v = fileversion::read(fileName);
    if (!v)
        return QString();
    return QStringLiteral("%1.%2.%3.%4").arg((*v)[0]).arg((*v)[1]).arg((*v)[2]).arg((*v)[3]);
}
