#include "comparison/FormatField.h"

#include "platform/Conversions.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

static_assert(LDBL_MANT_DIG == 64, "the formatting works on the 64-bit significand of x87 extended precision");

constexpr int kPrecision = 15;     // significant digits written
constexpr int kLeadingDigits = 18; // significant digits taken from the value

constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

constexpr std::uint64_t pow5(int n)
{
    std::uint64_t v = 1;
    for (int i = 0; i < n; ++i)
        v *= 5;
    return v;
}

constexpr int kMaxPow5 = 27; // 5^27 < 2^63: m * 5^q stays below 2^127
constexpr auto kPow5 = [] {
    std::array<std::uint64_t, kMaxPow5 + 1> t{};
    for (int i = 0; i <= kMaxPow5; ++i)
        t[size_t(i)] = pow5(i);
    return t;
}();

int digitCount(std::uint64_t v)
{
    // log10 from the bit length (1233/4096 ~ log10 2), then one correction.
    const int bits = 64 - __builtin_clzll(v | 1);
    const int n = (bits * 1233) >> 12;
    return std::max(1, n + (n < 20 && v >= kPow10[n]));
}

// v / 10^n by a constant divisor each, which the compiler turns into a multiplication.
std::uint64_t dividePow10(std::uint64_t v, int n)
{
    // clang-format off
    switch (n) {
#define TARVELO_DIV(k) case k: return v / kPow10[k];
        TARVELO_DIV(0) TARVELO_DIV(1) TARVELO_DIV(2) TARVELO_DIV(3) TARVELO_DIV(4) TARVELO_DIV(5) TARVELO_DIV(6)
        TARVELO_DIV(7) TARVELO_DIV(8) TARVELO_DIV(9) TARVELO_DIV(10) TARVELO_DIV(11) TARVELO_DIV(12) TARVELO_DIV(13)
        TARVELO_DIV(14) TARVELO_DIV(15) TARVELO_DIV(16) TARVELO_DIV(17) TARVELO_DIV(18) TARVELO_DIV(19)
#undef TARVELO_DIV
    }
    // clang-format on
    return 0;
}

// coefficient * 10^exponent; coefficient 0 is zero.
struct Decimal
{
    std::uint64_t coefficient = 0;
    int exponent = 0;
    bool negative = false;
};

// Exact 18 leading digits of a = m * 2^e (normal, > 0) from one 128-bit
// product, when 10^(17 - floor(log10 a)) is a power whose 5-part fits in 64
// bits; false sends the caller to the general conversion.
bool leadingDigitsFast(std::uint64_t m, int biased, Decimal &out)
{
    if (biased == 0 || biased == 0x7FFF || (m >> 63) == 0)
        return false;
    const int e = biased - 16383 - 63;

    using u128 = unsigned __int128;
    // floor(log10 a), maybe one off: 78913 / 2^18 ~ log10 2, floor division.
    int k = ((e + 63) * 78913) >> 18;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int q = kLeadingDigits - 1 - k;
        if (q < 0 || q > kMaxPow5)
            return false;
        const u128 p = u128(m) * kPow5[size_t(q)];
        const int shift = -(e + q); // a * 10^q = p * 2^-shift
        u128 n;
        bool up = false;
        if (shift <= 0) {
            if (-shift >= 64 || (p >> (127 + shift)) != 0)
                return false;
            n = p << -shift;
        } else {
            if (shift >= 128)
                return false;
            n = p >> shift;
            const u128 rest = p & ((u128(1) << shift) - 1);
            const u128 half = u128(1) << (shift - 1);
            up = rest > half || (rest == half && (n & 1) != 0);
        }
        if (n >= kPow10[kLeadingDigits]) {
            ++k;
            continue;
        }
        if (n < kPow10[kLeadingDigits - 1]) {
            --k;
            continue;
        }
        std::uint64_t digits = std::uint64_t(n) + (up ? 1 : 0);
        int firstPlace = k;
        if (digits == kPow10[kLeadingDigits]) {
            digits = kPow10[kLeadingDigits - 1];
            ++firstPlace;
        }
        out.coefficient = digits;
        out.exponent = firstPlace - (kLeadingDigits - 1);
        return true;
    }
    return false;
}

// The 18 leading significant digits of a finite v, the 18th rounded to
// nearest (ties to even), from an exact conversion.
Decimal leadingDigits(long double v)
{
    std::uint64_t m;
    std::uint16_t signExp;
    std::memcpy(&m, &v, 8);
    std::memcpy(&signExp, reinterpret_cast<const unsigned char *>(&v) + 8, 2);
    Decimal d;
    d.negative = (signExp & 0x8000) != 0;
    if (m == 0)
        return d;
    if (leadingDigitsFast(m, signExp & 0x7FFF, d))
        return d;
    const long double a = std::fabs(v);
    // glibc prints the exact binary value correctly rounded.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", a);
    std::uint64_t digits = 0;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + std::uint64_t(*p - '0');
    const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    d.coefficient = digits;
    d.exponent = exp10 - (kLeadingDigits - 1);
    return d;
}

// Keeps at most maxDigits significant digits and no digit below the place
// 10^lowestPlace; the first dropped digit decides, 5 or more rounding away
// from zero. Nothing left is zero.
Decimal roundHalfAway(Decimal d, int maxDigits, int lowestPlace)
{
    if (d.coefficient == 0)
        return d;
    const int nd = digitCount(d.coefficient);
    const int firstPlace = d.exponent + nd - 1;
    const long long byPlace = (long long)firstPlace - lowestPlace + 1;
    const int keep = int(std::min<long long>(maxDigits, byPlace));
    if (keep >= nd)
        return d;
    if (keep < 0) {
        d.coefficient = 0;
        return d;
    }
    const int drop = nd - keep;
    // 18 digits to 15 is the common case: a division by a constant.
    const std::uint64_t unit = kPow10[drop];
    const std::uint64_t kept = dividePow10(d.coefficient, drop);
    const std::uint64_t rest = d.coefficient - kept * unit;
    // The first dropped digit is 5 or more exactly when the rest is half a unit or more.
    d.coefficient = kept + (rest >= unit / 2 ? 1 : 0);
    d.exponent += drop;
    return d;
}

void appendDigits(std::string &out, std::uint64_t v)
{
    const int n = digitCount(v);
    const size_t at = out.size();
    out.resize(at + size_t(n));
    char *p = out.data() + at + n;
    do {
        *--p = char('0' + v % 10);
        v /= 10;
    } while (v != 0);
}

// The same value with no zero at the end of its coefficient (not zero).
void dropTrailingZeros(Decimal &d)
{
    while (d.coefficient % 10 == 0) {
        d.coefficient /= 10;
        ++d.exponent;
    }
}

// First digit, the separator and the further digits when there are any, "E",
// "-" before a negative exponent and its digits, at least minExponentDigits.
void appendScientific(std::string &out, Decimal d, char separator, int minExponentDigits)
{
    dropTrailingZeros(d);
    const int nd = digitCount(d.coefficient);
    const int exp10 = d.exponent + nd - 1;
    if (d.negative)
        out.push_back('-');
    std::string digits;
    appendDigits(digits, d.coefficient);
    out.push_back(digits[0]);
    if (nd > 1) {
        out.push_back(separator);
        out.append(digits, 1, std::string::npos);
    }
    out.push_back('E');
    if (exp10 < 0)
        out.push_back('-');
    std::string e;
    appendDigits(e, std::uint64_t(std::abs(exp10)));
    if (int(e.size()) < minExponentDigits)
        out.append(size_t(minExponentDigits) - e.size(), '0');
    out += e;
}

// digits with the decimal point placed fraction places from their end,
// "0" before the point when no integer digit is left.
void appendFraction(std::string &out, const std::string &digits, int fraction, char separator)
{
    const int nd = int(digits.size());
    if (nd > fraction) {
        out.append(digits, 0, size_t(nd - fraction));
        out.push_back(separator);
        out.append(digits, size_t(nd - fraction), std::string::npos);
    } else {
        out.push_back('0');
        out.push_back(separator);
        out.append(size_t(fraction - nd), '0');
        out += digits;
    }
}

// The sign and digits of r, with the decimal point when r has a fraction;
// returns how many digits follow the point (0: none, and no point written).
int appendPlain(std::string &out, const Decimal &r, char separator)
{
    if (r.negative)
        out.push_back('-');
    std::string digits;
    appendDigits(digits, r.coefficient);
    if (r.exponent >= 0) {
        out += digits;
        out.append(size_t(r.exponent), '0');
        return 0;
    }
    appendFraction(out, digits, -r.exponent, separator);
    return -r.exponent;
}

// Fixed-point notation of the 18 leading digits of a number, with exactly
// decimals decimals; scientific beyond 15 digits before the point.
void appendFixed(std::string &out, const Decimal &leading, int decimals, char separator)
{
    const Decimal r = roundHalfAway(leading, kPrecision, -decimals);
    if (r.coefficient == 0) {
        out.push_back('0');
        out.push_back(separator);
        out.append(size_t(decimals), '0');
        return;
    }
    const int nd = digitCount(r.coefficient);
    if (nd + r.exponent > kPrecision) {
        appendScientific(out, r, separator, decimals >= 1 && decimals <= 3 ? decimals : 1);
        return;
    }
    // The rounding leaves never more than decimals digits after the point.
    const int fraction = appendPlain(out, r, separator);
    if (fraction == 0)
        out.push_back(separator);
    out.append(size_t(decimals - fraction), '0');
}

// The 15-digit text of a number given by its 18 leading digits.
void appendText15(std::string &out, const Decimal &leading, char separator)
{
    Decimal r = roundHalfAway(leading, kPrecision, INT_MIN);
    if (r.coefficient == 0) {
        out.push_back('0');
        return;
    }
    dropTrailingZeros(r);
    const int nd = digitCount(r.coefficient);
    const int firstPlace = r.exponent + nd - 1;
    if (firstPlace < -4 || firstPlace >= kPrecision) {
        appendScientific(out, r, separator, 1);
        return;
    }
    appendPlain(out, r, separator);
}

// Characters, not bytes: a UTF-8 continuation byte starts no character.
size_t characterCount(std::string_view s)
{
    size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Byte length of the first count characters.
size_t prefixBytes(std::string_view s, size_t count)
{
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (chars == count)
                return i;
            ++chars;
        }
    }
    return s.size();
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Optional sign, digits, optional "." and digits, optional exponent; always
// ".", whatever the run time's separator. Something must follow the sign.
bool isPlainNumber(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i == n)
        return false;
    while (i < n && isDigit(s[i]))
        ++i;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && isDigit(s[i]))
            ++i;
    }
    if (i < n && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == n || !isDigit(s[i]))
            return false;
        while (i < n && isDigit(s[i]))
            ++i;
    }
    return i == n;
}

// Fill, cut and the check of 4-decimal fields.
void finishField(std::string &work, int width, int fill, int decimals)
{
    const size_t w = size_t(std::max(width, 0));
    if (fill == 1) {
        const size_t chars = characterCount(work);
        if (chars < w)
            work.append(w - chars, ' ');
    }
    if (work.size() > w)
        work.resize(prefixBytes(work, w));
    if (decimals == 4 && !isPlainNumber(rtl::trim(work)))
        work.assign(8, '*');
}

// A separator that can be read back unambiguously inside a number's text.
bool separatorReadsBack(char sep)
{
    return static_cast<unsigned char>(sep) > 32 && !isDigit(sep) && sep != '+' && sep != '-' && sep != 'e'
           && sep != 'E';
}

} // namespace

std::string FormatField(std::string_view text, int width, int fill, int decimals)
{
    decimals = std::max(decimals, 0);
    const std::string_view trimmed = rtl::trim(text);
    std::string work;
    if (trimmed.empty() || trimmed.front() == '*') {
        work.assign(size_t(std::max(width, 0)), decimals != 0 ? '*' : ' ');
        finishField(work, width, 0, decimals);
        return work;
    }
    if (decimals != 0) {
        long double v = 0;
        if (!rtl::tryStrToFloat(trimmed, v))
            v = 0;
        appendFixed(work, leadingDigits(v), decimals, rtl::decimalSeparator());
    } else {
        work.assign(trimmed);
    }
    finishField(work, width, fill, decimals);
    return work;
}

QString FormatField(const QString &text, int width, int fill, int decimals)
{
    const QByteArray utf8 = text.toUtf8();
    return QString::fromStdString(
        FormatField(std::string_view(utf8.constData(), size_t(utf8.size())), width, fill, decimals));
}

std::string FloatToText15(long double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v < 0 ? "-INF" : "INF";
    std::string out;
    appendText15(out, leadingDigits(v), rtl::decimalSeparator());
    return out;
}

std::string FormatFloatField15(long double v, int width, int fill, int decimals)
{
    const char sep = rtl::decimalSeparator();
    const long double a = std::fabs(v);
    // Reading a text of at most 15 significant digits back gives the long
    // double nearest to it, whose 18 leading digits are that text again
    // (2^-64 is far below half a unit of the 18th digit) as long as the value
    // is normal. Elsewhere take the road through the text.
    const bool direct =
        decimals > 0 && std::isfinite(v) && separatorReadsBack(sep) && (a == 0 || (a > 1e-4900L && a < 1e4900L));
    if (!direct)
        return FormatField(FloatToText15(v), width, fill, decimals);
    Decimal text15 = roundHalfAway(leadingDigits(v), kPrecision, INT_MIN);
    if (text15.coefficient == 0)
        text15.negative = false;
    std::string work;
    appendFixed(work, text15, decimals, sep);
    finishField(work, width, fill, decimals);
    return work;
}
