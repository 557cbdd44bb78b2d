#pragma once

#include <QString>
#include <string>
#include <string_view>

// Lays text out as a field of at most width characters: as a number in
// fixed-point notation with decimals decimals (decimals > 0), or as the text
// itself (decimals == 0); fill 1 pads with blanks on the right, fill 0 does
// not pad. Never fails. Text is UTF-8.
std::string FormatField(std::string_view text, int width, int fill, int decimals);
QString FormatField(const QString &text, int width, int fill, int decimals);
