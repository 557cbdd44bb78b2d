#pragma once

#include <QChar>
#include <QString>
#include <QVariant>
#include <vector>

namespace report {

// A number display format in the classic report syntax, e.g.
// "#,0.000;-#,0.000":
//  - up to three sections split by ';': positive, negative, zero. A number
//    that rounds to zero under its section uses the zero section when there is
//    one, else the positive section without a sign; a negative number without
//    a (non-empty) negative section gets a leading '-';
//  - '0' a digit always shown, '#' a digit shown only when significant;
//  - the first '.' places the decimal separator; a ',' before it groups the
//    integer digits in thousands;
//  - text in "double" or 'single' quotes, and any other character, is a
//    literal printed as it stands.
// Rounding is half away from zero on the number's 15 significant decimal
// digits, so 0.0005 shows as 0.001 under three decimals.
class DisplayFormat final
{
public:
    // decimal and thousands: the separators printed; by default the run
    // time's decimal separator, and ',' for thousands (or '.' when the decimal
    // separator is ',').
    explicit DisplayFormat(const QString &pattern, QChar decimal = QChar(), QChar thousands = QChar());

    const QString &pattern() const { return m_pattern; }
    // The number through the format; an empty pattern gives the general
    // format (up to 15 significant digits).
    QString format(double value) const;
    // The same format in spreadsheet number-format syntax ("#,##0.000;...");
    // empty for the general format.
    QString spreadsheetFormat() const;

    // What a data text prints for a pipeline value: nothing for an invalid
    // value or an empty text; a text unchanged, whatever the format; a number
    // through the format, or nothing when blankWhenZero and it equals zero.
    static QString formatValue(const QVariant &value, const QString &pattern, bool blankWhenZero);
    // Whether a pipeline value counts as a number (and not a text).
    static bool isNumber(const QVariant &value);

private:
    struct Item
    {
        enum Kind { Literal, IntegerDigits, DecimalPoint, FractionDigit } kind;
        QString literal;       // Literal
        bool required = false; // FractionDigit: '0' rather than '#'
    };
    struct Section
    {
        std::vector<Item> items;
        int minIntegerDigits = 0;
        int minFractionDigits = 0;
        int maxFractionDigits = 0;
        bool grouping = false;
        bool hasDigits = false;
    };

    static Section parseSection(const QString &text);
    QString render(const Section &s, const QString &integerDigits, const QString &fraction, bool minus) const;

    QString m_pattern;
    QChar m_decimal;
    QChar m_thousands;
    std::vector<Section> m_sections;
};

} // namespace report
