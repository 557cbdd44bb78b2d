#pragma once

#include <QString>
#include <string>
#include <string_view>

// Lays text out as a field of at most width characters: as a number in
// fixed-point notation with decimals decimals (decimals > 0), or as the text
// itself (decimals == 0); fill 1 pads with blanks on the right, fill 0 does
// not pad. Widths count characters, not bytes. Never fails: a text that is
// not a number counts as 0, and a 4-decimal field that does not read back as
// a number becomes "********". Uses the run time's decimal separator. Text is
// UTF-8.
std::string FormatField(std::string_view text, int width, int fill, int decimals);
QString FormatField(const QString &text, int width, int fill, int decimals);

// v written with 15 significant digits (its 18 leading digits rounded half
// away from zero), trailing zeros dropped: plain for 0 and for magnitudes in
// [0.0001, 10^15), otherwise scientific as FormatField writes it ("1.5E-5").
// A value that is not finite gives "INF", "-INF" or "NAN".
std::string FloatToText15(long double v);

// Exactly FormatField(FloatToText15(v), width, fill, decimals), without the
// round trip through text on the common path.
std::string FormatFloatField15(long double v, int width, int fill, int decimals);
