#pragma once

#include <QString>
#include <string>
#include <string_view>

// Code page 1252, the single-byte encoding of every text file the suite reads
// or writes. Inside the program all text is UTF-8 (std::string) or QString;
// these functions are the only crossing points.
namespace cp1252 {

// Bytes of a code page 1252 text to UTF-8, appended to out. Bytes that the
// code page leaves undefined map to the C1 control of the same number, as the
// system conversion does, so they survive a round trip.
void appendUtf8(std::string &out, std::string_view bytes);
std::string toUtf8(std::string_view bytes);

// UTF-8 to code page 1252; a character the code page lacks becomes '?'.
void appendBytes(std::string &out, std::string_view utf8);
std::string fromUtf8(std::string_view utf8);

QString toQString(std::string_view bytes);
std::string fromQString(const QString &text);

} // namespace cp1252
