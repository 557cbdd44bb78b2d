#pragma once

#include <QString>
#include <string_view>

// The run time's text/number conversions. Numbers are extended precision
// (long double, 64-bit mantissa on x86-64).
namespace rtl {

// text without the characters below 33 (blanks and controls) at both ends,
// as the run time's Trim. Inline: readers call it on every field.
inline std::string_view trim(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) < 33)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) < 33)
        --e;
    return text.substr(b, e - b);
}

// The process-wide decimal separator used by every conversion and by fixed
// formatting. The main window and the chart force it to '.'.
char decimalSeparator();
void setDecimalSeparator(char separator);

// Parses blanks, an optional sign, digits with an optional fraction after the
// decimal separator (a lone separator reads as 0, a lone sign fails) and an
// optional exponent. Returns false for anything else, the empty text, or a
// value beyond the extended range. text is UTF-8.
bool tryStrToFloat(std::string_view text, long double &value);
// As tryStrToFloat, raising EConvertError "'%s' is not a valid floating point value".
long double strToFloat(std::string_view text);
long double strToFloat(const QString &text);

// Whole numbers: blanks, optional sign, decimal digits (or '$' and hex digits).
bool tryStrToInt(std::string_view text, int &value);
// Raises EConvertError "'%s' is not a valid integer value".
int strToInt(std::string_view text);
int strToInt(const QString &text);

} // namespace rtl
