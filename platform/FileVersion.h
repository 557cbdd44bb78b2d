#pragma once

#include <QString>
#include <array>
#include <optional>

// The version resource of a program file: four 16-bit numbers stored in the
// executable by the build (major, minor, release, build), read back from the
// file itself.
namespace fileversion {

// The four numbers from fileName's version resource, or nothing when the file
// has none or cannot be read.
std::optional<std::array<quint16, 4>> read(const QString &fileName);

} // namespace fileversion
