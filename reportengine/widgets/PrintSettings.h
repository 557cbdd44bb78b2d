#pragma once

#include "reportengine/engine/OutputDevice.h"

#include <QString>

namespace report {

// What the print dialog chose. A report keeps its settings, so the print
// button of its preview starts from the choices of the last print.
struct PrintSettings
{
    OutputDevice device = OutputDevice::Printer;
    QString printerName; // empty: the default printer
    QString fileName;    // file devices
    int copies = 1;      // printer
    int fromPage = 0;    // 1-based range; 0 and 0 print every page
    int toPage = 0;
};

} // namespace report
