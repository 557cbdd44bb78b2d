/*
 * Maps each output device to a newly made exporter of its file format, owned by the caller.
 */
#include "reportengine/engine/ReportExporter.h"

#include "reportengine/engine/ArchiveWriter.h"
#include "reportengine/engine/HtmlExporter.h"
#include "reportengine/engine/ImageExporter.h"
#include "reportengine/engine/PdfExporter.h"
#include "reportengine/engine/RtfExporter.h"
#include "reportengine/engine/XlsxExporter.h"

namespace report {

std::unique_ptr<ReportExporter> ReportExporter::create(OutputDevice device)
{
    switch (device) {
    // The printer is not a file device, so callers must expect nullptr here.
    case OutputDevice::Printer: return nullptr;
    case OutputDevice::Pdf: return std::make_unique<PdfExporter>();
    case OutputDevice::Png: return std::make_unique<ImageExporter>();
    case OutputDevice::Html: return std::make_unique<HtmlExporter>();
    case OutputDevice::Rtf: return std::make_unique<RtfExporter>();
    case OutputDevice::Xlsx: return std::make_unique<XlsxExporter>();
    case OutputDevice::Archive: return std::make_unique<ArchiveWriter>();
    }
    // Reached only for a value outside the named devices, which also gives nullptr.
    return nullptr;
}

} // namespace report
