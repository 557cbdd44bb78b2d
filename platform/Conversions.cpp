/*
 * Converts text to numbers under rules kept here instead of the C library's: floats use the
 * separator in g_decimalSeparator, integers also take a '$' hexadecimal form, and only spaces may
 * surround a number. tryStrToFloat checks the grammar, computes short numbers exactly and hands
 * the rest, rewritten in C-locale form, to strtold_l. tryStrToInt counts in a wider integer to
 * catch overflow. The throwing forms raise EConvertError on rejected text, and the QString forms
 * go through UTF-8.
 */
#include "platform/Conversions.h"

#include "platform/Exceptions.h"

#include <QLocale>
#include <array>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace rtl {
namespace {

char initialSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    // The system's decimal point if it is one ASCII character, else '.'.
    return point.size() == 1 && point.at(0).unicode() < 128 ? char(point.at(0).unicode()) : '.';
}

// Read once at start-up; setDecimalSeparator changes it for all later calls.
char g_decimalSeparator = initialSeparator();

locale_t cLocale()
{
    // Made once with C numeric rules, so strtold_l reads '.' whatever the process locale is.
    static locale_t loc = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return loc;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

static_assert(LDBL_MANT_DIG == 64, "the short-number road relies on a 64-bit significand");
// Any 19 digits stay below 10^19, under 2^64 (about 1.8e19), so they fit the uint64 and the 64-bit
// significand exactly.
constexpr int kFastDigits = 19;    // below 2^64
// 10^k is 2^k times 5^k, and 5^27 (about 7.45e18) fits in 64 bits, so every power up to 10^27 is
// exact.
constexpr int kMaxExactPower = 27; // 5^27 < 2^64
constexpr auto kExactPowers = [] {
    std::array<long double, kMaxExactPower + 1> t{};
    long double p = 1;
    for (int k = 0; k <= kMaxExactPower; ++k) {
        t[size_t(k)] = p;
        p *= 10;
    }
    return t;
}();

} // namespace

char decimalSeparator() { return g_decimalSeparator; }
void setDecimalSeparator(char separator) { g_decimalSeparator = separator; }

bool tryStrToFloat(std::string_view text, long double &value)
{
    const char sep = g_decimalSeparator;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;

    // Rebuild the number in the C locale's form for strtold, which rounds
    // correctly; the grammar check here is the run time's, not strtold's.
    // Short numbers skip strtold: a significand of at most 19 digits and a
    // power of ten up to 10^27 are both exact in extended precision, so one
    // multiplication or division rounds the value correctly.
    char stackBuf[128];
    std::string heapBuf;
    char *out = stackBuf;
    // Each input character is copied at most once, plus a possible '0' and the terminator.
    if (n + 2 > sizeof stackBuf) {
        heapBuf.resize(n + 2);
        out = heapBuf.data();
    }
    size_t o = 0;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        out[o++] = text[i];
        ++i;
    }
    std::uint64_t significand = 0;
    int significantDigits = 0;
    int scale = 0; // value = significand * 10^scale, before the exponent
    // Leading zeros are not counted, but fraction digits still lower scale: "0.05" gives
    // significand 5 and scale -2. Digits past the 19th are counted, which sends the number to
    // strtold.
    auto takeDigit = [&](char c, bool fraction) {
        if (significantDigits > 0 || c != '0') {
            if (significantDigits < kFastDigits)
                significand = significand * 10 + std::uint64_t(c - '0');
            ++significantDigits;
        }
        if (fraction)
            --scale;
    };
    bool mantissa = false;
    bool digits = false;
    while (i < n && isDigit(text[i])) {
        takeDigit(text[i], false);
        out[o++] = text[i++];
        digits = mantissa = true;
    }
    // Only the set separator is taken: with ',' set, "1.5" is rejected because '.' is left over.
    if (i < n && text[i] == sep) {
        mantissa = true;
        ++i;
        out[o++] = '.';
        while (i < n && isDigit(text[i])) {
            takeDigit(text[i], true);
            out[o++] = text[i++];
            digits = true;
        }
    }
    // A digit or the separator is needed, so "" and "e5" are rejected.
    if (!mantissa)
        return false;
    if (!digits)
        out[o++] = '0'; // a lone separator reads as 0
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        out[o++] = 'e';
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            out[o++] = text[i++];
        }
        bool expDigits = false;
        while (i < n && isDigit(text[i])) {
            // Stops growing at 100000 so it cannot overflow; strtold still reads all the digits
            // copied out.
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            out[o++] = text[i++];
            expDigits = true;
        }
        if (!expDigits)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Only trailing spaces; any other character left rejects the text.
    while (i < n && text[i] == ' ')
        ++i;
    if (i != n)
        return false;

    if (significantDigits <= kFastDigits) {
        const int power = scale + exponent;
        // A zero significand gives a signed zero whatever the exponent, so "-0e99999" is -0.
        if (significand == 0) {
            value = negative ? -0.0L : 0.0L;
            return true;
        }
        if (power >= -kMaxExactPower && power <= kMaxExactPower) {
            // "12,5" with ',' set gives 125 / 10 = 12.5, rounded once.
            long double v = static_cast<long double>(significand);
            v = power < 0 ? v / kExactPowers[size_t(-power)] : v * kExactPowers[size_t(power)];
            value = negative ? -v : v;
            return true;
        }
    }

    out[o] = '\0';
    errno = 0;
    const long double v = strtold_l(out, nullptr, cLocale());
    // Overflow to infinity is rejected, while an underflow that leaves a finite value is accepted.
    if (errno == ERANGE && std::isinf(v))
        return false;
    value = v;
    return true;
}

long double strToFloat(std::string_view text)
{
    long double v;
    if (!tryStrToFloat(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value")
                                .arg(QString::fromUtf8(text.data(), qsizetype(text.size()))));
    return v;
}

long double strToFloat(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return strToFloat(std::string_view(utf8.constData(), size_t(utf8.size())));
}

bool tryStrToInt(std::string_view text, int &value)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long v = 0;
    bool any = false;
    // Hexadecimal takes up to 32 bits, and values above 0x7FFFFFFF wrap to negative: "$FFFFFFFF"
    // is -1, and "-$FFFFFFFF" is 1.
    if (i < n && text[i] == '$') {
        ++i;
        for (; i < n; ++i) {
            const char c = text[i];
            int d;
            if (isDigit(c))
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                break;
            v = v * 16 + d;
            any = true;
            if (v > 0xFFFFFFFFLL)
                return false;
        }
        if (v > 0x7FFFFFFFLL)
            v -= 0x100000000LL;
    } else {
        for (; i < n && isDigit(text[i]); ++i) {
            v = v * 10 + (text[i] - '0');
            any = true;
            // 2147483648 is let through so that a leading '-' can reach the int minimum; unsigned
            // it is rejected below.
            if (v > 0x80000000LL)
                return false;
        }
    }
    // No digits ("", "-", "$") or any character left over, trailing spaces included, rejects the
    // text.
    if (!any || i != n)
        return false;
    v = negative ? -v : v;
    if (v > 0x7FFFFFFFLL || v < -0x80000000LL)
        return false;
    value = int(v);
    return true;
}

int strToInt(std::string_view text)
{
    int v;
    if (!tryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value")
                                .arg(QString::fromUtf8(text.data(), qsizetype(text.size()))));
    return v;
}

int strToInt(const QString &text)
{
    // A non-ASCII character becomes bytes that fail the grammar.
    const QByteArray utf8 = text.toUtf8();
    return strToInt(std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace rtl
