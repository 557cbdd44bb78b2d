#pragma once

#include <QString>

// The version of a program file as "major.minor.release.build"; empty when
// the file carries no version record.
QString GetFileVersionText(const QString &fileName);
