#pragma once

// A slow, independent model of the field formatting: the exact decimal
// expansion of a long double by schoolbook big-number arithmetic, and the
// roundings done digit by digit on it. Shared by the formatting and grading
// tests as the oracle the fast code must match.

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <string>
#include <vector>

namespace exact {

// Decimal digits of a non-negative value with the place of the first one:
// value = 0.d1d2d3... * 10^(firstPlace + 1). Empty digits is zero.
struct Digits
{
    std::string digits;
    int firstPlace = 0;
    bool negative = false;
};

// Big natural number, base 10^9, least significant limb first.
class BigNat
{
public:
    explicit BigNat(std::uint64_t v)
    {
        while (v) {
            m_limbs.push_back(std::uint32_t(v % 1000000000u));
            v /= 1000000000u;
        }
    }
    void multiply(std::uint32_t k)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t &l : m_limbs) {
            const std::uint64_t x = std::uint64_t(l) * k + carry;
            l = std::uint32_t(x % 1000000000u);
            carry = x / 1000000000u;
        }
        while (carry) {
            m_limbs.push_back(std::uint32_t(carry % 1000000000u));
            carry /= 1000000000u;
        }
    }
    std::string decimal() const
    {
        if (m_limbs.empty())
            return "0";
        std::string s = std::to_string(m_limbs.back());
        for (size_t i = m_limbs.size() - 1; i-- > 0;) {
            const std::string part = std::to_string(m_limbs[i]);
            s += std::string(9 - part.size(), '0') + part;
        }
        return s;
    }

private:
    std::vector<std::uint32_t> m_limbs;
};

// Every decimal digit of v, exactly: v = m * 2^e, and for e < 0 the digits of
// m * 5^-e shifted -e places right.
inline Digits expand(long double v)
{
    Digits d;
    d.negative = std::signbit(v);
    v = std::fabs(v);
    if (v == 0)
        return d;
    int e2 = 0;
    const long double f = std::frexp(v, &e2);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));
    int e = e2 - 64;
    BigNat n(m);
    int shift = 0;
    if (e >= 0) {
        for (; e >= 16; e -= 16)
            n.multiply(1u << 16);
        n.multiply(1u << e);
    } else {
        shift = -e;
        int k = -e;
        for (; k >= 13; k -= 13)
            n.multiply(1220703125u); // 5^13
        std::uint32_t p = 1;
        for (; k > 0; --k)
            p *= 5;
        n.multiply(p);
    }
    std::string s = n.decimal();
    d.firstPlace = int(s.size()) - 1 - shift;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    d.digits = s;
    return d;
}

inline int digitAt(const Digits &d, int place)
{
    const int i = d.firstPlace - place;
    return i >= 0 && i < int(d.digits.size()) ? d.digits[size_t(i)] - '0' : 0;
}

// Digits by place, for rounding with carries.
using Places = std::map<int, int>;

inline Digits fromPlaces(const Places &p, bool negative)
{
    Digits d;
    d.negative = negative;
    int top = INT_MIN;
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        if (it->second != 0) {
            top = it->first;
            break;
        }
    if (top == INT_MIN)
        return d;
    d.firstPlace = top;
    for (auto it = p.rbegin(); it != p.rend(); ++it)
        if (it->first <= top)
            d.digits.push_back(char('0' + it->second));
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps the places from the first digit down to lowest; roundUp decides from
// the dropped rest.
template<typename Decide>
Digits roundAt(const Digits &d, int lowest, Decide roundUp)
{
    if (d.digits.empty())
        return d;
    Places p;
    for (int place = std::max(d.firstPlace, lowest); place >= lowest; --place)
        p[place] = digitAt(d, place);
    if (roundUp(p)) {
        int place = lowest;
        while (true) {
            int &x = p[place];
            if (x < 9) {
                ++x;
                break;
            }
            x = 0;
            ++place;
        }
    }
    return fromPlaces(p, d.negative);
}

// 18 significant digits, the 18th to nearest, a tie to the even digit.
inline Digits nearest18(const Digits &d)
{
    if (d.digits.size() <= 18)
        return d;
    const int lowest = d.firstPlace - 17;
    return roundAt(d, lowest, [&](const Places &p) {
        const int first = d.digits[18] - '0';
        const bool restZero = d.digits.find_first_not_of('0', 19) == std::string::npos;
        if (first != 5 || !restZero)
            return first >= 5;
        return (p.at(lowest) & 1) != 0;
    });
}

// The first dropped digit decides: 5 or more rounds away from zero. Nothing
// left (the first digit below lowest) is zero.
inline Digits halfAway(const Digits &d, int lowest)
{
    if (d.digits.empty() || d.firstPlace - lowest + 1 >= int(d.digits.size()))
        return d;
    if (lowest > d.firstPlace + 1)
        return Digits{{}, 0, d.negative};
    return roundAt(d, lowest, [&](const Places &) { return digitAt(d, lowest - 1) >= 5; });
}

inline std::string scientific(const Digits &d, char sep, int minExponentDigits)
{
    std::string s = d.negative ? "-" : "";
    s += d.digits[0];
    if (d.digits.size() > 1)
        s += sep + d.digits.substr(1);
    s += 'E';
    if (d.firstPlace < 0)
        s += '-';
    std::string e = std::to_string(std::abs(d.firstPlace));
    while (int(e.size()) < minExponentDigits)
        e = '0' + e;
    return s + e;
}

// Fixed-point notation with exactly decimals decimals, from the exact value.
inline std::string fixed(long double v, int decimals, char sep)
{
    const Digits leading = nearest18(expand(v));
    const Digits r = leading.digits.empty() ? leading : halfAway(leading, std::max(-decimals, leading.firstPlace - 14));
    if (r.digits.empty())
        return "0" + std::string(1, sep) + std::string(size_t(decimals), '0');
    if (r.firstPlace + 1 > 15)
        return scientific(r, sep, decimals >= 1 && decimals <= 3 ? decimals : 1);
    std::string s = r.negative ? "-" : "";
    if (r.firstPlace < 0)
        s += '0';
    for (int place = r.firstPlace; place >= 0; --place)
        s += char('0' + digitAt(r, place));
    s += sep;
    for (int place = -1; place >= -decimals; --place)
        s += char('0' + digitAt(r, place));
    return s;
}

// 15 significant digits, trailing zeros dropped, plain or scientific.
inline std::string text15(long double v, char sep)
{
    const Digits leading = nearest18(expand(v));
    if (leading.digits.empty())
        return "0";
    const Digits r = halfAway(leading, leading.firstPlace - 14);
    if (r.firstPlace < -4 || r.firstPlace >= 15)
        return scientific(r, sep, 1);
    std::string s = r.negative ? "-" : "";
    if (r.firstPlace < 0)
        s += '0';
    for (int place = r.firstPlace; place >= 0; --place)
        s += char('0' + digitAt(r, place));
    const int lastPlace = r.firstPlace - int(r.digits.size()) + 1;
    if (lastPlace < 0) {
        s += sep;
        for (int place = -1; place >= lastPlace; --place)
            s += char('0' + digitAt(r, place));
    }
    return s;
}

// strtold in the C locale, for the model's own reading of a number text
// written with ".".
inline long double readC(const std::string &s)
{
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtold_l(s.c_str(), nullptr, c);
}

// The field of a number text as the model sees it: fixed notation, cut to
// width (ASCII), and the 4-decimal check. text must be a number with ".".
inline std::string numberField(const std::string &text, int width, int decimals)
{
    std::string s = fixed(readC(text), decimals, '.');
    if (int(s.size()) > width)
        s.resize(size_t(width));
    if (decimals == 4) {
        bool ok = !s.empty();
        size_t i = 0;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        ok = ok && i < s.size();
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i;
        if (i < s.size() && s[i] == '.')
            for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));)
                ++i;
        if (i < s.size() && s[i] == 'E') {
            ++i;
            if (i < s.size() && s[i] == '-')
                ++i;
            const size_t start = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            ok = ok && i > start;
        }
        if (!ok || i != s.size())
            s = "********";
    }
    return s;
}

} // namespace exact
