#pragma once

#include <QString>

namespace report {

// Where a report goes: the printer, one of the file devices or the archive
// device (the prepared report itself, to be previewed and printed later).
enum class OutputDevice { Printer, Pdf, Png, Html, Rtf, Xlsx, Archive };

// Texts and extensions of the devices, for the print dialog and the file
// dialog behind it.
struct OutputDeviceInfo
{
    // The name offered in the print dialog.
    static QString description(OutputDevice device);
    // The file extension without the point ("pdf"); empty for the printer.
    static QString extension(OutputDevice device);
    // A file dialog filter, "Description (*.ext)|*.ext".
    static QString fileFilter(OutputDevice device);
};

} // namespace report
