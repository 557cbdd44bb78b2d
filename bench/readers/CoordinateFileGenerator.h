#pragma once

#include <cstdint>
#include <string>

// Writes a pair of coordinate files that look like a real monitoring job:
// a reference survey of points P000001, P000002, ... and a later survey of
// the same points, shuffled, with about 2% of the points missing, about 1%
// extra names (among them lower-case twins of real names), a few names
// repeated in each file, coordinates like 7400000.123 / 350000.456 / 800.123
// moved by up to 4 cm, descriptions in code page 1252 and a "$Tipo" marker
// line at the top. layout: 1 ".coo", 2 ".pol" (with its 7 header lines),
// 3 ".irr"; the fields sit where both readers of that layout read them whole.
struct CoordinateFileGenerator
{
    int points = 10000;
    int layout = 1;
    std::uint64_t seed = 20240601;

    // Returns false when a file cannot be written.
    bool write(const std::string &referencePath, const std::string &surveyPath) const;
};
