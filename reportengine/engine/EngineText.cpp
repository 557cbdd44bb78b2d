#include "reportengine/engine/EngineText.h"

#include <atomic>

namespace report {

namespace {
std::atomic<int> currentLanguage{0};
}

int EngineText::language() { return currentLanguage.load(); }

void EngineText::setLanguage(int language) { currentLanguage.store(language == 1 ? 1 : 0); }

QString EngineText::pick(const char *portuguese, const char *spanish)
{
    return QString::fromUtf8(language() == 1 ? spanish : portuguese);
}

QString EngineText::reason(QFileDevice::FileError error)
{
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

QString withReason(QString message, const QString &fileName, QFileDevice::FileError error)
{
    const QString why = EngineText::reason(error);
    message = message.arg(fileName);
    return why.isEmpty() ? message + QLatin1Char('.') : message + QStringLiteral(": ") + why + QLatin1Char('.');
}

} // namespace

QString EngineText::cannotCreateFile(const QString &fileName, QFileDevice::FileError error)
{
    return withReason(pick("Não foi possível criar o arquivo \"%1\"", "No se pudo crear el archivo \"%1\""), fileName,
                      error);
}

QString EngineText::cannotWriteFile(const QString &fileName, QFileDevice::FileError error)
{
    return withReason(pick("Não foi possível gravar o arquivo \"%1\"", "No se pudo grabar el archivo \"%1\""), fileName,
                      error);
}

} // namespace report
