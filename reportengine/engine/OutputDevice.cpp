/*
 * Maps each output device to the name shown in the print dialog, in the current engine language,
 * and to its file extension. It then joins the two into a file dialog filter.
 */
#include "reportengine/engine/OutputDevice.h"
#include "reportengine/engine/EngineText.h"

namespace report {

QString OutputDeviceInfo::description(OutputDevice device)
{
    switch (device) {
    case OutputDevice::Printer: return EngineText::pick("Impressora", "Impresora");
    case OutputDevice::Pdf: return EngineText::pick("Arquivo PDF", "Archivo PDF");
    case OutputDevice::Png: return EngineText::pick("Imagens PNG (uma por página)", "Imágenes PNG (una por página)");
    case OutputDevice::Html: return EngineText::pick("Página HTML", "Página HTML");
    case OutputDevice::Rtf: return EngineText::pick("Documento RTF", "Documento RTF");
    case OutputDevice::Xlsx: return EngineText::pick("Planilha XLSX", "Hoja de cálculo XLSX");
    case OutputDevice::Archive: return EngineText::pick("Arquivo de relatório (RAF)", "Archivo de informe (RAF)");
    }
    // Reached only for a value outside the enumerators, which gets an empty name.
    return {};
}

QString OutputDeviceInfo::extension(OutputDevice device)
{
    switch (device) {
    case OutputDevice::Printer: return {};
    case OutputDevice::Pdf: return QStringLiteral("pdf");
    case OutputDevice::Png: return QStringLiteral("png");
    case OutputDevice::Html: return QStringLiteral("html");
    case OutputDevice::Rtf: return QStringLiteral("rtf");
    case OutputDevice::Xlsx: return QStringLiteral("xlsx");
    case OutputDevice::Archive: return QStringLiteral("raf");
    }
    // As with description, a value outside the enumerators gets an empty extension.
    return {};
}

QString OutputDeviceInfo::fileFilter(OutputDevice device)
{
    const QString ext = extension(device);
    // The extension fills both %2 markers, so Pdf in Portuguese gives "Arquivo PDF (*.pdf)|*.pdf".
    return QStringLiteral("%1 (*.%2)|*.%2").arg(description(device), ext);
}

} // namespace report
