#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Reads one input as a report template file. A readable one is written and
// read back (the two writes must agree), laid out over a small table (a few
// records in every pipeline it names) and its first page drawn small, so
// hostile values reach the layout and the painter too. A damaged file must
// end in ETemplateLoadError and a page too full in EReportTooLarge; anything
// else (a crash, another exception) stops the run. Needs a QGuiApplication.
// Returns an empty text when every check holds, else what failed.
QString templateFuzzOneInput(const std::uint8_t *data, std::size_t size);
