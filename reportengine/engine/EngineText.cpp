/*
 * Chooses between Portuguese and Spanish wording for every engine text and builds the file error
 * messages of the outputs. The language lives in one process-wide atomic that pick reads on each
 * call. reason prefers the errno a failing call left over Qt's coarser file error, and withReason
 * joins that reason to a message naming the file. The raise functions copy errno before anything
 * else, then throw EInOutError with the finished message.
 */
#include "reportengine/engine/EngineText.h"

#include "platform/Exceptions.h"

#include <atomic>
#include <cerrno>

namespace report {

namespace {
// Atomic so the language can be set on one thread and read on another without a data race; it
// starts at 0, Portuguese.
std::atomic<int> currentLanguage{0};
}

int EngineText::language() { return currentLanguage.load(); }

// Any value but 1 is stored as 0, so language() only ever returns 0 or 1; setLanguage(2) shows
// Portuguese.
void EngineText::setLanguage(int language) { currentLanguage.store(language == 1 ? 1 : 0); }

QString EngineText::pick(const char *portuguese, const char *spanish)
{
    return QString::fromUtf8(language() == 1 ? spanish : portuguese);
}

namespace {

// The system's reason in the program's language; empty for one without words
// here, which then falls back on Qt's file error.
QString systemReason(int systemError)
{
    switch (systemError) {
    case EMFILE:
    case ENFILE: return EngineText::pick("arquivos abertos demais", "demasiados archivos abiertos");
    case ENOSPC:
    case EDQUOT: return EngineText::pick("não há espaço livre no disco", "no queda espacio libre en el disco");
    case EACCES:
    case EPERM: return EngineText::pick("sem permissão", "sin permiso");
    case EROFS:
        return EngineText::pick("o disco está protegido contra gravação", "el disco está protegido contra escritura");
    case ENOENT:
    case ENOTDIR: return EngineText::pick("a pasta não existe", "la carpeta no existe");
    case EISDIR: return EngineText::pick("já existe uma pasta com esse nome", "ya existe una carpeta con ese nombre");
    case ENAMETOOLONG: return EngineText::pick("o nome é longo demais", "el nombre es demasiado largo");
    default: return {};
    }
}

} // namespace

QString EngineText::reason(QFileDevice::FileError error, int systemError)
{
    // A system error with words here wins; ENOSPC gives the full-disk text even when Qt reports
    // only WriteError.
    if (const QString why = systemReason(systemError); !why.isEmpty())
        return why;
    switch (error) {
    case QFileDevice::NoError: return {};
    case QFileDevice::OpenError:
        return pick("a pasta não existe ou não permite gravar", "la carpeta no existe o no permite grabar");
    case QFileDevice::PermissionsError: return pick("sem permissão", "sin permiso");
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError: return pick("falha ao gravar (disco cheio?)", "falla al grabar (¿disco lleno?)");
    default: return pick("erro do sistema de arquivos", "error del sistema de archivos");
    }
}

namespace {

QString withReason(QString message, const QString &fileName, QFileDevice::FileError error, int systemError)
{
    const QString why = EngineText::reason(error, systemError);
    message = message.arg(fileName);
    // With a reason, a message ending in "a.pdf" and the reason "sem permissão" becomes ...a.pdf":
    // sem permissão. Without a reason it just gets a full stop.
    return why.isEmpty() ? message + QLatin1Char('.') : message + QStringLiteral(": ") + why + QLatin1Char('.');
}

} // namespace

QString EngineText::cannotCreateFile(const QString &fileName, QFileDevice::FileError error, int systemError)
{
    return withReason(pick("Não foi possível criar o arquivo \"%1\"", "No se pudo crear el archivo \"%1\""), fileName,
                      error, systemError);
}

QString EngineText::cannotWriteFile(const QString &fileName, QFileDevice::FileError error, int systemError)
{
    return withReason(pick("Não foi possível gravar o arquivo \"%1\"", "No se pudo grabar el archivo \"%1\""), fileName,
                      error, systemError);
}

void EngineText::raiseCannotCreate(const QString &fileName, const QFileDevice &file)
{
    // errno is copied first, since reading the file's error or building the message could change
    // it.
    const int systemError = errno;
    throw EInOutError(cannotCreateFile(fileName, file.error(), systemError));
}

void EngineText::raiseCannotWrite(const QString &fileName, const QFileDevice &file)
{
    const int systemError = errno;
    throw EInOutError(cannotWriteFile(fileName, file.error(), systemError));
}

} // namespace report
