#pragma once

#include <QString>

// The suite's install folder, c:\tarvelo on the suite's home platform. Here it
// is the folder named by TARVELO_HOME, else ~/tarvelo.
namespace suite {

QString folder();
// A file of the suite folder, e.g. path("lumbrastel.ini").
QString path(const QString &fileName);
// Maps a path written for the home platform ("c:\tarvelo\x.chm") to this
// machine; other paths come back with their backslashes as slashes.
QString mapPath(const QString &homePlatformPath);

} // namespace suite
