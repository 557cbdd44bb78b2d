#pragma once

#include <cstddef>
#include <cstdint>

// Reads one input as a compiled help file the way the help window does: its
// system data and context map, the default topic, the contents and index and
// the pages they name, then every object of its directory. A damaged file
// must give missing objects; a crash, a hang or an object beyond the reader's
// limit aborts. Always returns 0.
int helpFuzzOneInput(const std::uint8_t *data, std::size_t size);
