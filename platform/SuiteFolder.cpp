/*
 * Resolves the suite folder (TARVELO_HOME cleaned, or ~/tarvelo) and rewrites home-platform paths
 * under it.
 */
#include "platform/SuiteFolder.h"

#include <QDir>

namespace suite {

QString folder()
{
    const QString env = qEnvironmentVariable("TARVELO_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    // Not cleaned, unlike the variable's value.
    return QDir::homePath() + QStringLiteral("/tarvelo");
}

QString path(const QString &fileName) { return folder() + QLatin1Char('/') + fileName; }

QString mapPath(const QString &homePlatformPath)
{
    static const QString prefix = QStringLiteral("c:\\tarvelo");
    // The prefix matches in any case: "C:\Tarvelo\Help\x.chm" becomes folder() + "/Help/x.chm".
    if (homePlatformPath.startsWith(prefix, Qt::CaseInsensitive)) {
        QString rest = homePlatformPath.mid(prefix.size());
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return folder() + rest;
    }
    QString p = homePlatformPath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

} // namespace suite
