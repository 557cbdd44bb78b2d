#include "platform/Exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>

EInOutError EInOutError::fromErrno(int err, const QString &path)
{
    // The run time speaks in the Windows error codes of its text files; the
    // messages below are the ones users know from it.
    switch (err) {
    case ENOENT:
        // A missing folder is "path not found" there, which the run time calls
        // an invalid file name; a missing file in an existing folder is not found.
        if (!path.isEmpty() && !QFileInfo(path).absoluteDir().exists())
            return EInOutError(QStringLiteral("Invalid filename"), 3);
        return EInOutError(QStringLiteral("File not found"), 2);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL: return EInOutError(QStringLiteral("Invalid filename"), 3);
    case EMFILE:
    case ENFILE: return EInOutError(QStringLiteral("Too many open files"), 4);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return EInOutError(QStringLiteral("File access denied"), 5);
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return EInOutError(QStringLiteral("Disk full"), 101);
    default: return EInOutError(QStringLiteral("I/O error %1").arg(err), err);
    }
}

EInOutError EInOutError::notRegularFile(const QString &path)
{
    return EInOutError(QStringLiteral("'%1' is not a regular file").arg(QDir::toNativeSeparators(path)), 5);
}
