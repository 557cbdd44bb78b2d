#pragma once

#include <QFileDevice>
#include <QString>

namespace report {

// The language of the engine's messages and windows, which follows the
// program's: 0 Portuguese (until told otherwise), 1 Spanish. Every text the
// engine shows is written in both and picked here, so a message never mixes
// languages.
class EngineText final
{
public:
    static int language();
    // Any language but 1 (Spanish) shows Portuguese.
    static void setLanguage(int language);

    // portuguese or spanish (UTF-8), by the language in use.
    static QString pick(const char *portuguese, const char *spanish);

    // Messages of the outputs, naming the file and, when known, why.
    static QString cannotCreateFile(const QString &fileName, QFileDevice::FileError error = QFileDevice::NoError);
    static QString cannotWriteFile(const QString &fileName, QFileDevice::FileError error = QFileDevice::NoError);
    // Why a file operation failed, in words; empty for NoError.
    static QString reason(QFileDevice::FileError error);
};

} // namespace report
