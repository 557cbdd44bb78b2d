/*
 * Formats doubles with report display patterns and turns those patterns into spreadsheet syntax.
 * The constructor splits the pattern on unquoted ';' and parses at most three sections into items:
 * literals, the integer digit run, the decimal point, and fraction digit slots. format picks a
 * section by sign, rounds with roundDecimal to that section's maximum number of fraction digits,
 * and switches to the zero section when the result is zero. render then pads, groups and trims the
 * digits and walks the items in order.
 */
#include "reportengine/engine/DisplayFormat.h"

#include "platform/Conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace report {

namespace {

// |value| rounded half away from zero to `decimals` fraction digits, on its
// 15 significant digits: the integer digits without leading zeros (empty for
// zero) and exactly `decimals` fraction digits.
void roundDecimal(double value, int decimals, QString &integerDigits, QString &fraction)
{
    // Working on the decimal digits that %.14e prints, instead of on a binary value, is what lets
    // 0.0005 round up to 0.001. For 0.0005 with 3 decimals: digits "500000000000000", exponent -4,
    // so intCount is -3; three zeros are prepended and intCount becomes 0, keep is 3, digits[3] is
    // '5', and the result is an empty integer part with fraction "001".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]xx
    QByteArray digits;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    int intCount = exponent + 1;
    if (intCount <= 0) {
        digits.prepend(QByteArray(-intCount, '0'));
        intCount = 0;
    }
    // The digit at position keep decides the rounding, so there must be at least keep+1 digits;
    // with many decimals, zeros are appended first.
    const int keep = intCount + decimals;
    if (digits.size() < keep + 1)
        digits.append(QByteArray(keep + 1 - digits.size(), '0'));
    const bool roundUp = digits.at(keep) >= '5';
    digits.truncate(keep);
    // A carry runs past each '9'. For 9.996 with 2 decimals, "999" becomes "000", a '1' is
    // prepended and intCount becomes 2, which gives "10" and "00".
    if (roundUp) {
        int i = keep - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                digits[i] = char(digits[i] + 1);
                break;
            }
        }
        if (i < 0) {
            digits.prepend('1');
            ++intCount;
        }
    }
    QByteArray intPart = digits.left(intCount);
    int lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0')
        ++lead;
    integerDigits = QString::fromLatin1(intPart.mid(lead));
    fraction = QString::fromLatin1(digits.mid(intCount));
}

// An empty integer part means the integer digits were all zeros, since leading zeros are stripped.
bool allZero(const QString &integerDigits, const QString &fraction)
{
    if (!integerDigits.isEmpty())
        return false;
    for (QChar c : fraction)
        if (c != QLatin1Char('0'))
            return false;
    return true;
}

// A ';' inside quotes does not split a section; the quote characters themselves stay in the
// section text for parseSection. An unclosed quote runs to the end of the pattern.
QStringList splitSections(const QString &pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

} // namespace

// Sections after the third are ignored. An empty pattern leaves no sections, and format then uses
// the general format.
DisplayFormat::DisplayFormat(const QString &pattern, QChar decimal, QChar thousands) : m_pattern(pattern)
{
    m_decimal = decimal.isNull() ? QChar::fromLatin1(rtl::decimalSeparator()) : decimal;
    m_thousands =
        thousands.isNull() ? (m_decimal == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',')) : thousands;
    if (pattern.isEmpty())
        return;
    const QStringList parts = splitSections(pattern);
    for (int i = 0; i < parts.size() && i < 3; ++i)
        m_sections.push_back(parseSection(parts[i]));
}

// Quoted text becomes a literal without its quotes. Integer '0' and '#' marks collapse into one
// IntegerDigits item, and ',' anywhere before the point only turns on grouping. A second '.', or a
// ',' after the point, is a literal.
DisplayFormat::Section DisplayFormat::parseSection(const QString &text)
{
    Section s;
    bool afterPoint = false;
    bool integerPlaced = false;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            s.items.push_back({Item::Literal, literal});
            literal.clear();
        }
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? int(text.size()) : end;
            literal += text.mid(i + 1, stop - i - 1);
            i = stop;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            flushLiteral();
            s.hasDigits = true;
            if (afterPoint) {
                s.items.push_back({Item::FractionDigit, {}, c == QLatin1Char('0')});
                ++s.maxFractionDigits;
                // The minimum is the position of the last '0', so "0.0#0" requires all three
                // fraction digits.
                if (c == QLatin1Char('0'))
                    s.minFractionDigits = s.maxFractionDigits;
            } else {
                if (!integerPlaced) {
                    s.items.push_back({Item::IntegerDigits, {}});
                    integerPlaced = true;
                }
                // Leading '#' marks add no required digits, but every mark after the first '0'
                // does: "#,##0" needs 1 digit and "0#" needs 2.
                if (c == QLatin1Char('0') || s.minIntegerDigits > 0)
                    ++s.minIntegerDigits;
            }
        } else if (c == QLatin1Char('.') && !afterPoint) {
            flushLiteral();
            if (!integerPlaced) {
                // ".00" still shows the integer digits a number has.
                s.items.push_back({Item::IntegerDigits, {}});
                integerPlaced = true;
            }
            s.items.push_back({Item::DecimalPoint, {}});
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            s.grouping = true;
        } else {
            literal += c;
        }
    }
    flushLiteral();
    return s;
}

QString DisplayFormat::render(const Section &s, const QString &integerDigits, const QString &fraction, bool minus) const
{
    QString intText = integerDigits;
    if (intText.size() < s.minIntegerDigits)
        intText.prepend(QString(s.minIntegerDigits - intText.size(), QLatin1Char('0')));
    // Separators go in from the right every three digits: "1234567" becomes "1,234,567".
    if (s.grouping)
        for (int i = int(intText.size()) - 3; i > 0; i -= 3)
            intText.insert(i, m_thousands);

    // Optional fraction digits drop their trailing zeros.
    QString frac = fraction;
    while (frac.size() > s.minFractionDigits && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);

    QString out;
    // The sign goes in front of everything, literals included.
    if (minus)
        out += QLatin1Char('-');
    int fracPos = 0;
    for (const Item &item : s.items) {
        switch (item.kind) {
        case Item::Literal: out += item.literal; break;
        case Item::IntegerDigits: out += intText; break;
        // The separator is left out when every optional fraction digit was trimmed away.
        case Item::DecimalPoint:
            if (!frac.isEmpty())
                out += m_decimal;
            break;
        case Item::FractionDigit:
            if (fracPos < frac.size())
                out += frac[fracPos++];
            break;
        }
    }
    return out;
}

QString DisplayFormat::format(double value) const
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    if (m_sections.empty()) {
        QString general = QString::number(value, 'g', 15);
        general.replace(QLatin1Char('.'), m_decimal);
        return general;
    }

    // A section with no items does not count, so ";;" falls back to the positive section.
    auto usable = [&](size_t i) { return i < m_sections.size() && !m_sections[i].items.empty(); };
    const bool negative = value < 0;
    const Section *section = &m_sections[0];
    bool minus = false;
    // A negative section prints no '-' of its own; any sign or brackets come from its literals.
    if (negative) {
        if (usable(1))
            section = &m_sections[1];
        else
            minus = true;
    }
    QString integerDigits, fraction;
    roundDecimal(value, section->maxFractionDigits, integerDigits, fraction);
    if (allZero(integerDigits, fraction)) {
        // Never "-0.000": a number that rounds to zero is shown as zero.
        minus = false;
        section = usable(2) ? &m_sections[2] : &m_sections[0];
        // The zero section may have a different number of fraction digits, so zero is rounded
        // again under it.
        roundDecimal(0.0, section->maxFractionDigits, integerDigits, fraction);
    }
    return render(*section, integerDigits, fraction, minus);
}

QString DisplayFormat::spreadsheetFormat() const
{
    QStringList sections;
    for (const Section &s : m_sections) {
        QString out;
        for (const Item &item : s.items) {
            switch (item.kind) {
            case Item::Literal: {
                QString lit = item.literal;
                lit.remove(QLatin1Char('"'));
                // Signs, brackets and blanks stand unquoted in spreadsheet formats.
                static const QString plain = QStringLiteral("-+() $:/");
                const bool quote = std::any_of(lit.begin(), lit.end(), [](QChar c) { return !plain.contains(c); });
                out += quote ? QLatin1Char('"') + lit + QLatin1Char('"') : lit;
                break;
            }
            case Item::IntegerDigits: {
                // "#,##0" style: required digits as '0', a comma every three.
                const int places = s.grouping ? qMax(s.minIntegerDigits, 4) : qMax(s.minIntegerDigits, 1);
                QString digits;
                for (int pos = 0; pos < places; ++pos) {
                    if (s.grouping && pos > 0 && pos % 3 == 0)
                        digits.prepend(QLatin1Char(','));
                    digits.prepend(pos < s.minIntegerDigits ? QLatin1Char('0') : QLatin1Char('#'));
                }
                out += digits;
                break;
            }
            case Item::DecimalPoint: out += QLatin1Char('.'); break;
            case Item::FractionDigit: out += item.required ? QLatin1Char('0') : QLatin1Char('#'); break;
            }
        }
        sections << out;
    }
    return sections.join(QLatin1Char(';'));
}

bool DisplayFormat::isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
    }
}

// blankWhenZero compares the value exactly before rounding, so 0.0001 is not blanked even when the
// pattern shows it as zero. Each call builds a DisplayFormat with the default separators.
QString DisplayFormat::formatValue(const QVariant &value, const QString &pattern, bool blankWhenZero)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (isNumber(value)) {
        const double d = value.toDouble();
        if (blankWhenZero && d == 0.0)
            return {};
        return DisplayFormat(pattern).format(d);
    }
    return value.toString();
}

} // namespace report
