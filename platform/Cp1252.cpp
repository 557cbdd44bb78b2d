/*
 * Converts text between the single-byte code page 1252 and UTF-8 or QString. Bytes below 0x80 and
 * from 0xA0 up are their own code point, while the 32 bytes from 0x80 to 0x9F go through one table
 * in both directions. Decoding accepts every byte; encoding turns missing characters, malformed
 * UTF-8 and surrogate pairs into '?'.
 */
#include "platform/Cp1252.h"

#include <array>

namespace cp1252 {
namespace {

// Entry i is the character of byte 0x80 + i; encode scans it for the reverse mapping.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char32_t decode(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kHigh[b - 0x80];
    return b;
}

inline int encode(char32_t cp)
{
    // These ranges are the same number in both, so U+00E9 is byte 0xE9.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return '?';
}

// Three bytes at most suffice, since decode yields nothing above 0xFFFF; byte 0xE9 becomes C3 A9.
inline void putUtf8(std::string &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

void appendUtf8(std::string &out, std::string_view bytes)
{
    const size_t start = out.size();
    // The bytes go in as they are; if one is not ASCII, the copy is cut back to its ASCII prefix
    // and the rest is re-encoded byte by byte.
    out.append(bytes);
    // Plain ASCII, by far the common case, needs no re-encoding.
    size_t i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    if (i == bytes.size())
        return;
    out.resize(start + i);
    for (; i < bytes.size(); ++i)
        putUtf8(out, decode(static_cast<unsigned char>(bytes[i])));
}

std::string toUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    appendUtf8(out, bytes);
    return out;
}

void appendBytes(std::string &out, std::string_view utf8)
{
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        const unsigned char c = utf8[i];
        if (c < 0x80) {
            // Runs of ASCII, by far the common case, go across in one append.
            size_t j = i + 1;
            while (j < n && static_cast<unsigned char>(utf8[j]) < 0x80)
                ++j;
            out.append(utf8.data() + i, j - i);
            i = j;
            continue;
        }
        char32_t cp = 0;
        int extra = 0;
        // The lead byte gives the count of continuation bytes; a stray continuation byte or a byte
        // from 0xF8 up gets one '?'.
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back('?');
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives one '?' and ends the conversion: with n
        // = 2, a three-byte lead at i = 0 stops here.
        if (i + extra >= n) {
            out.push_back('?');
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = utf8[i + k];
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back('?');
            // Only the lead byte is skipped, so the offending byte is read again as a start of its
            // own.
            ++i;
            continue;
        }
        out.push_back(char(encode(cp)));
        i += extra + 1;
    }
}

std::string fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    appendBytes(out, utf8);
    return out;
}

QString toQString(std::string_view bytes)
{
    QString s;
    // One UTF-16 unit per byte, since every decoded value fits in 16 bits.
    s.resize(qsizetype(bytes.size()));
    QChar *d = s.data();
    for (size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(char16_t(decode(static_cast<unsigned char>(bytes[i]))));
    return s;
}

std::string fromQString(const QString &text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A character above 0xFFFF takes two units and becomes a single '?'; a lone surrogate is
        // not in the code page and becomes '?' through encode.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(char(encode(ch.unicode())));
    }
    return out;
}

} // namespace cp1252
