#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a report archive. A readable one is written again and
// read back (the two writes must agree) and its first page is drawn small,
// so hostile values reach the painter too. Every fault must surface as
// EArchiveLoadError; anything else (a crash, a write that reads back
// otherwise) aborts. Needs a QGuiApplication. Always returns 0.
int archiveFuzzOneInput(const std::uint8_t *data, std::size_t size);
