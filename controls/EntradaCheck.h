#pragma once

#include <QString>
#include <optional>

// What a numeric edit field takes from the keyboard and how it judges its
// text: as a distance (any number) or as an angle typed as degrees with the
// minutes and seconds packed into the first four decimals (10.3015 is
// 10 degrees 30 minutes 15 seconds). No widgets here.
namespace entradacheck {

enum class Kind { Distance, Angle };

// The message box a failed check shows: its text and its caption.
struct Failure
{
    QString message;
    QString caption;
};

// True when a typed character may enter a numeric field: the control
// characters (below 32, so Backspace and the editing shortcuts still work),
// '*', '+', ',', '-', '.', '/' and the digits.
bool isNumericCharacter(char16_t c);

// True when the text is left unchecked while it is being typed: it starts
// with '*', ends with '"', or, trimmed of blanks and control characters, is
// empty or a lone '-'.
bool skipsCheck(const QString &text);

// The first failed test of text as a kind, in the order number, degrees,
// minutes, seconds; nothing when it passes. The number test uses the run
// time's conversion with its current decimal separator.
std::optional<Failure> check(const QString &text, Kind kind);

// Minutes and seconds packed into the fraction of an angle in degrees
// (absolute value below 360): the fraction rounded to 4 decimals, whose
// first two decimals are the minutes and last two the seconds. A fraction
// that rounds up to 1 gives 0 and 0.
struct PackedMinutesSeconds
{
    int minutes = 0;
    int seconds = 0;
};
PackedMinutesSeconds packedMinutesSeconds(double degrees);

} // namespace entradacheck
