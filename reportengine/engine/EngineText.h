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
    // systemError is the errno the failing call left (0 when unknown): Qt's
    // file errors cannot tell a missing folder from a full disk or too many
    // open files, so it is read right after the failing open, write or flush
    // and wins over error whenever it is one we have words for.
    static QString cannotCreateFile(const QString &fileName, QFileDevice::FileError error = QFileDevice::NoError,
                                    int systemError = 0);
    static QString cannotWriteFile(const QString &fileName, QFileDevice::FileError error = QFileDevice::NoError,
                                   int systemError = 0);
    // Why a file operation failed, in words; empty for NoError without a
    // system error.
    static QString reason(QFileDevice::FileError error, int systemError = 0);

    // Raise EInOutError with the messages above for a call on file that just
    // failed, reading the system's reason from the errno it left: clear errno
    // before that call and call these right after it.
    [[noreturn]] static void raiseCannotCreate(const QString &fileName, const QFileDevice &file);
    [[noreturn]] static void raiseCannotWrite(const QString &fileName, const QFileDevice &file);
};

} // namespace report
