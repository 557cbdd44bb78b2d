/*
 * Gives each output device a display name, a file extension and a file-dialog filter built from
 * both.
 */
#include "reportengine/engine/OutputDevice.h"

namespace report {

QString OutputDeviceInfo::description(OutputDevice device)
{
    switch (device) {
    case OutputDevice::Printer:
        return QStringLiteral("Impressora");
    case OutputDevice::Pdf:
        return QStringLiteral("Arquivo PDF");
    case OutputDevice::Png:
        return QStringLiteral("Imagens PNG (uma por página)");
    case OutputDevice::Html:
        return QStringLiteral("Página HTML");
    case OutputDevice::Rtf:
        return QStringLiteral("Documento RTF");
    case OutputDevice::Xlsx:
        return QStringLiteral("Planilha XLSX");
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

QString OutputDeviceInfo::extension(OutputDevice device)
{
    switch (device) {
    case OutputDevice::Printer:
        // The printer writes no file, so it has no extension.
        return {};
    case OutputDevice::Pdf:
        return QStringLiteral("pdf");
    case OutputDevice::Png:
        return QStringLiteral("png");
    case OutputDevice::Html:
        return QStringLiteral("html");
    case OutputDevice::Rtf:
        return QStringLiteral("rtf");
    case OutputDevice::Xlsx:
        return QStringLiteral("xlsx");
    }
    return {};
}

QString OutputDeviceInfo::fileFilter(OutputDevice device)
{
    const QString ext = extension(device);
    // Example: Pdf gives "Arquivo PDF (*.pdf)|*.pdf"; the printer's empty extension gives
    // "Impressora (*.)|*.".
    return QStringLiteral("%1 (*.%2)|*.%2").arg(description(device), ext);
}

} // namespace report
