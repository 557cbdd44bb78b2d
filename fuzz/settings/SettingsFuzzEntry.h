#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Runs one of the suite's settings readers on one input; the first byte
// chooses which (its value modulo 3) and the rest is the file:
//  0  the program settings, lumbrastel.ini: lines 2 to 6, then written back
//     and read again, as the program does from start to close;
//  1  the suite settings, brelok.ini: the company name (line 2), the language
//     line (17) and the language it selects;
//  2  the working-directory file, tarvelo.dir: the folder it enters.
// What a reader gives is checked against the file's lines read plainly.
// The suite folder is a folder of its own under TMPDIR; TARVELO_HOME, the
// current directory and the decimal separator are as before on return.
// Returns an empty text when every check holds, else what failed.
QString settingsFuzzOneInput(const std::uint8_t *data, std::size_t size);
