/*
 * Tests FormatField, FloatToText15 and FormatFloatField15 against hand-picked rows and against the
 * slow exact model in ExactDecimal.h. The table rows pin width cutting, blank filling, the
 * 4-decimal check that stars out what is not a number, and the switch to scientific notation past
 * 15 integer digits. The randomized tests each draw 200000 texts from NumberTexts with a fixed
 * seed, so a failing text comes back on every run, and compare results character for character
 * with the model. Every test starts from "." as separator through init, and SeparatorScope puts
 * "." back after the comma rows.
 */
#include "ExactDecimal.h"

#include "comparison/FormatField.h"
#include "platform/Conversions.h"

#include <QTest>
#include <cstdio>
#include <random>

namespace {

// Sets the run time's decimal separator for one test and puts "." back.
class SeparatorScope
{
public:
    // The separator is set in the run time and not passed per call, so the destructor restoring
    // "." matters: a failing QCOMPARE returns from the test early and would otherwise leave the
    // comma for every later test.
    explicit SeparatorScope(char sep) { rtl::setDecimalSeparator(sep); }
    ~SeparatorScope() { rtl::setDecimalSeparator('.'); }
};

// Number texts written with ".", drawn so that every rounding step meets its
// hard cases: ties at the 19th digit, at the 15th digit and at the decimals'
// place, runs of nines that carry through the 18-digit rounding, exact long
// doubles, and the far ends of the extended range.
class NumberTexts
{
public:
    // A fixed seed makes the sequence of texts, and so any failure message, repeat from run to
    // run.
    explicit NumberTexts(std::uint64_t seed) : m_rng(seed) {}

    // Both ends are included: pick(0, 2) gives 0, 1 or 2. Each call builds a fresh distribution
    // over the one shared engine.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

    // With leadingNonZero the first digit is 1 to 9, so every one of the n digits is significant
    // when the string leads a number.
    std::string digits(int n, bool leadingNonZero = false)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += char('0' + (i == 0 && leadingNonZero ? pick(1, 9) : pick(0, 9)));
        return out;
    }

    // A minus one time in three, otherwise a plus one time in five: "+" comes with probability 2/3
    // * 1/5 = 2/15, and 8/15 of texts carry no sign.
    std::string sign() { return pick(0, 2) == 0 ? "-" : pick(0, 4) == 0 ? "+" : ""; }

    // A number text whose hard digit sits at fraction place decimals + 1.
    std::string next(int decimals)
    {
        // Kinds 0 to 8 start equally likely, but kind 8 survives only once in a hundred, so about
        // 1 draw in 900 reaches the far ends and the rest fall to kind 7.
        int kind = pick(0, 8);
        if (kind == 8 && pick(0, 99) != 0) // slow for the model: keep them few
            kind = 7;
        switch (kind) {
        case 0: { // plain random digits, maybe an exponent
            // Up to 20 integer digits and, three times in four, a fraction of up to 22 digits;
            // either part may come out empty.
            std::string t = sign() + digits(pick(0, 20));
            if (pick(0, 3) != 0)
                t += "." + digits(pick(0, 22));
            // A text such as "-" or "+." with no digit at all gets a 0, so the generator always
            // gives a number.
            if (t.find_first_of("0123456789") == std::string::npos)
                t += "0";
            // One time in five an exponent from -25 to 25, written with a lower-case e.
            if (pick(0, 4) == 0)
                t += "e" + std::to_string(pick(-25, 25));
            return t;
        }
        case 1: // a tie right after the kept decimals
            // digits(decimals) fills exactly the kept places, so the 5 lands at place decimals +
            // 1. With decimals 4 this gives texts such as "12.00035" or "12.0003500".
            return sign() + digits(pick(0, 8)) + "." + digits(decimals) + "5"
                   + (pick(0, 1) ? "" : std::string(size_t(pick(1, 6)), '0'));
        case 2: // just below and just above a tie
            // A 4 followed by 8 to 20 nines is just short of the tie, and a 5, zeros and a 1 is
            // just past it, so the rounding cannot decide from the first dropped digit alone.
            return sign() + digits(pick(0, 8)) + "." + digits(decimals)
                   + (pick(0, 1) ? "4" + std::string(size_t(pick(8, 20)), '9')
                                 : "5" + std::string(size_t(pick(8, 20)), '0') + "1");
        case 3: { // 16 significant digits ending in 5: a tie at the 15th
            // The point goes after 1 to 16 of the 16 digits, so the tie at the 16th significant
            // digit can fall on any place. With 16 integer digits the text ends in "." with no
            // fraction.
            const int intDigits = pick(1, 16);
            const std::string all = digits(15, true) + "5";
            return sign() + all.substr(0, size_t(intDigits)) + "." + all.substr(size_t(intDigits));
        }
        case 4: // nines that the 18-digit rounding carries into the kept digits
            // The 1 to 4 leading digits, a 4 and 14 to 20 nines. Rounding to 18 significant digits
            // carries through the nines and turns the 4 into a 5 followed by zeros, a tie that a
            // later rounding then has to settle.
            return sign() + "0." + std::string(size_t(pick(0, 6)), '0') + digits(pick(1, 4), true) + "4"
                   + std::string(size_t(pick(14, 20)), '9');
        case 5: { // 19-digit integers and 18-digit + .5: exact long doubles tied at the 19th digit
            // An 18-digit integer with a 5 appended stays below 10^19 < 2^64, so the long double
            // holds it exactly and the 18-digit rounding meets a true tie at the 19th digit.
            // Eighteen digits and ".5" need at most 61 bits and are exact as well.
            if (pick(0, 1))
                return sign() + digits(18, true).substr(0, 18) + "5";
            return sign() + digits(18, true) + ".5";
        }
        case 6: { // an exact long double of random bits, all 21 digits that tell it apart
            // Setting the top bit makes m use all 64 mantissa bits. Scaling by a power of two
            // keeps the value exact, and %.21Le writes it with one digit before the point and 21
            // after.
            const std::uint64_t m = m_rng() | (1ULL << 63);
            const long double v = std::ldexp(static_cast<long double>(m), pick(-130, 70));
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.21Le", pick(0, 1) ? -v : v);
            return buf;
        }
        case 7: { // realistic coordinates
            return sign() + digits(pick(1, 7), true) + "." + digits(pick(0, 5));
        }
        default: { // the far ends: huge, tiny, subnormal
            char buf[64];
            // A mantissa from 1 to under 10 with 19 decimals. Exponents -4950 to -4900 run into
            // the subnormal long doubles, and 4800 to 4931 with a mantissa under 10 stays below
            // the largest finite one.
            const long double mant = 1 + std::uniform_real_distribution<double>(0, 9)(m_rng);
            std::snprintf(buf, sizeof buf, "%.19Lfe%d", mant, pick(0, 1) ? pick(-4950, -4900) : pick(4800, 4931));
            return buf;
        }
        }
    }

private:
    std::mt19937_64 m_rng;
};

} // namespace

class TestFormatField : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each test function starts from ".", whatever an earlier failure left set.
    void init() { rtl::setDecimalSeparator('.'); }

    void formatField_data();
    void formatField();
    void otherSeparator_data();
    void otherSeparator();
    void floatToText15_data();
    void floatToText15();
    void conversionMatchesStrtold();
    void fixedNotationMatchesExactModel();
    void text15MatchesExactModel();
};

void TestFormatField::formatField_data()
{
    // fill 0 leaves a short result as it is, and fill 1 pads it with blanks to width. decimals 0
    // treats the text as text, not as a number.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("fill");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Tolerance fields: width 10, no fill, 4 decimals.
    QTest::newRow("tolerance as typed") << "0.0250" << 10 << 0 << 4 << "0.0250";
    QTest::newRow("tolerance blanks around") << "  0.025 \t" << 10 << 0 << 4 << "0.0250";
    QTest::newRow("tolerance whole") << "1" << 10 << 0 << 4 << "1.0000";
    QTest::newRow("tolerance exponent") << "1e-3" << 10 << 0 << 4 << "0.0010";
    // A text is read only as far as it forms a number, so "0,025", "-", "+" and "." all read as 0.
    QTest::newRow("tolerance comma is no number") << "0,025" << 10 << 0 << 4 << "0.0000";
    QTest::newRow("tolerance lone minus") << "-" << 10 << 0 << 4 << "0.0000";
    QTest::newRow("tolerance lone plus") << "+" << 10 << 0 << 4 << "0.0000";
    QTest::newRow("tolerance lone point") << "." << 10 << 0 << 4 << "0.0000";
    // With nothing to read at all, or with an asterisk, a 4-decimal field becomes eight asterisks
    // whatever its width.
    QTest::newRow("tolerance empty") << "" << 10 << 0 << 4 << "********";
    QTest::newRow("tolerance blanks only") << "   " << 10 << 0 << 4 << "********";
    QTest::newRow("tolerance asterisk") << "*" << 10 << 0 << 4 << "********";
    QTest::newRow("tolerance starred number") << "*12" << 10 << 0 << 4 << "********";
    // "123456.7890" has 11 characters and is cut to 10. What is left, "123456.789", still passes
    // the 4-decimal check.
    QTest::newRow("tolerance cut, still a number") << "123456.78901" << 10 << 0 << 4 << "123456.789";
    QTest::newRow("tolerance rounds to zero, no sign") << "-0.00001" << 10 << 0 << 4 << "0.0000";
    // The value is first rounded to 18 significant digits, which brings the binary neighbour of
    // 0.00005 back to an exact 5 at the fifth decimal, and that tie then goes away from zero.
    QTest::newRow("tolerance tie away from zero") << "-0.00005" << 10 << 0 << 4 << "-0.0001";
    // The carry from rounding runs through every 9 and past the point, so the integer part grows
    // to two digits.
    QTest::newRow("tolerance carry before point") << "9.99995" << 10 << 0 << 4 << "10.0000";
    QTest::newRow("tolerance 0.03") << "0.03" << 10 << 0 << 4 << "0.0300";
    // Seventeen integer digits are written "1.2345678E16". Cutting that to 10 leaves "1.2345678E",
    // an exponent with no digits, which the 4-decimal check rejects.
    QTest::newRow("tolerance cut inside exponent") << "1.2345678e16" << 10 << 0 << 4 << "********";
    // The 4-decimal check still runs with fill 1; "0.5000" passes and is then padded to 10.
    QTest::newRow("tolerance fill mode 1 still checked") << "0.5" << 10 << 1 << 4 << "0.5000    ";

    // Displacement cells: width 15, no fill, 5 decimals.
    QTest::newRow("displacement plain") << "0.0125" << 15 << 0 << 5 << "0.01250";
    // The tie at the sixth decimal goes away from zero, giving -0.00002.
    QTest::newRow("displacement tie away from zero") << "-1.5E-5" << 15 << 0 << 5 << "-0.00002";
    QTest::newRow("displacement below half") << "4E-6" << 15 << 0 << 5 << "0.00000";
    QTest::newRow("displacement half up") << "0.123455" << 15 << 0 << 5 << "0.12346";
    // At 5 decimals the value is written as "1234567890.12346", 16 characters, and the cut drops
    // its last digit.
    QTest::newRow("displacement cut to 15") << "1234567890.12346" << 15 << 0 << 5 << "1234567890.1234";
    QTest::newRow("displacement starred") << "*" << 15 << 0 << 5 << "***************";
    // Only 15 significant digits survive. 123456789012.345678 is rounded at the third decimal to
    // .346, and the fourth and fifth decimals are written as zeros.
    QTest::newRow("displacement 15 digits cap") << "123456789012.345678" << 20 << 0 << 5 << "123456789012.34600";

    // Deformation file columns: width 15, filled, as text.
    QTest::newRow("column name") << "P-01" << 15 << 1 << 0 << "P-01           ";
    QTest::newRow("column empty") << "" << 15 << 1 << 0 << "               ";
    QTest::newRow("column blanks") << "      " << 15 << 1 << 0 << "               ";
    // In a text column an asterisk counts as empty and turns into blanks, where the numeric fields
    // star out.
    QTest::newRow("column asterisk") << "*" << 15 << 1 << 0 << "               ";
    QTest::newRow("column 20 characters") << "ABCDEFGHIJKLMNOPQRST" << 15 << 1 << 0 << "ABCDEFGHIJKLMNO";
    // Only the leading blanks go. The text keeps its digits untouched and is padded on the right.
    QTest::newRow("column number as text") << "  0.01250" << 15 << 1 << 0 << "0.01250        ";
    QTest::newRow("column counts characters")
        << QString::fromUtf8("Descrição") << 15 << 1 << 0 << QString::fromUtf8("Descrição      ");
    QTest::newRow("column cuts characters")
        << QString::fromUtf8("ççççççççççççççççç") << 15 << 1 << 0 << QString::fromUtf8("ççççççççççççççç");
    QTest::newRow("no fill leaves short text") << "P-01" << 15 << 0 << 0 << "P-01";

    // More than 15 digits before the point: scientific notation.
    QTest::newRow("scientific minimal exponent") << "1.5e15" << 20 << 0 << 4 << "1.5E15";
    QTest::newRow("scientific 2 decimals") << "1.5e15" << 20 << 0 << 2 << "1.5E15";
    QTest::newRow("scientific 3 decimals pads exponent") << "1.5e15" << 20 << 0 << 3 << "1.5E015";
    QTest::newRow("scientific 1 decimal") << "1e20" << 20 << 0 << 1 << "1E20";
    // 15 significant digits are kept: the 16th digit, 6, rounds ...345 up to ...346, giving
    // "-1.23456789012346E17".
    QTest::newRow("scientific 15 digits") << "-123456789012345678" << 30 << 0 << 5 << "-1.23456789012346E17";
    // Rounding at the 15th significant digit carries up to 10^15, which has 16 integer digits, so
    // it is written "1E15". With .4 the rounding goes down, the value keeps 15 digits and stays
    // fixed.
    QTest::newRow("carry makes 16 digits") << "999999999999999.9" << 30 << 0 << 1 << "1E15";
    QTest::newRow("15 digits stay fixed") << "999999999999999.4" << 30 << 0 << 1 << "999999999999999.0";
}

void TestFormatField::formatField()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, fill);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // Each row runs through the QString overload and through the string_view one on the row's
    // UTF-8 bytes. Both must give the same field, including the character count of non-ASCII text.
    QCOMPARE(FormatField(text, width, fill, decimals), expected);
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(QString::fromStdString(
                 FormatField(std::string_view(utf8.constData(), size_t(utf8.size())), width, fill, decimals)),
             expected);
}

void TestFormatField::otherSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // With "," set the number is read and written with the comma, so "0.0125" reads as 0. At 4
    // decimals the written comma then fails the check, which accepts only a point, so both texts
    // are starred.
    QTest::newRow("4 decimals, point text") << "0.0250" << 10 << 4 << "********";
    QTest::newRow("4 decimals, comma text") << "0,0250" << 10 << 4 << "********";
    QTest::newRow("5 decimals use the comma") << "0,0125" << 15 << 5 << "0,01250";
    QTest::newRow("5 decimals, point text is 0") << "0.0125" << 15 << 5 << "0,00000";
    QTest::newRow("scientific uses the comma") << "1,5e15" << 20 << 5 << "1,5E15";
}

void TestFormatField::otherSeparator()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // The scope lasts to the end of the test, so the comparison runs with ",".
    SeparatorScope comma(',');
    QCOMPARE(FormatField(text, width, 0, decimals), expected);
}

void TestFormatField::floatToText15_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("negative zero") << "-0"
                                   << "0";
    QTest::newRow("plain") << "123.456"
                           << "123.456";
    QTest::newRow("negative") << "-2.5"
                              << "-2.5";
    // The 16 significant digits round at the 15th up to 1.5E-5. That is below 0.0001, so it is
    // written in scientific notation.
    QTest::newRow("16 digits round up") << "0.00001499999999999999"
                                        << "1.5E-5";
    QTest::newRow("smallest plain") << "0.0001"
                                    << "0.0001";
    // 0.0001 is the lowest plain value, with its first digit at place -4. 0.00009 starts at place
    // -5 and goes scientific.
    QTest::newRow("below 0.0001") << "0.00009"
                                  << "9E-5";
    // The carry lifts the first digit back to place -4, so the rounded value is written plain.
    QTest::newRow("rounds up to 0.0001") << "0.00009999999999999999"
                                         << "0.0001";
    QTest::newRow("largest plain") << "999999999999999"
                                   << "999999999999999";
    // The carry makes 16 integer digits, one past the plain range.
    QTest::newRow("rounds up to 10^15") << "999999999999999.9"
                                        << "1E15";
    QTest::newRow("big") << "123456789012345678"
                         << "1.23456789012346E17";
    QTest::newRow("tiny negative") << "-1.25e-30"
                                   << "-1.25E-30";
}

void TestFormatField::floatToText15()
{
    QFETCH(QString, number);
    QFETCH(QString, expected);
    // The number text is read with the current separator ".".
    QCOMPARE(QString::fromStdString(FloatToText15(rtl::strToFloat(number))), expected);
}

// The short-number road of the conversion against strtold on every kind of
// text the generator makes.
void TestFormatField::conversionMatchesStrtold()
{
    // Checks rtl::tryStrToFloat against strtold in the C locale. memcmp over 10 bytes compares the
    // significand and the sign and exponent of the x87 extended value and leaves out the padding
    // bytes of the long double.
    NumberTexts gen(1);
    for (int i = 0; i < 200000; ++i) {
        // A decimals value of 1 to 8 shapes where the generator puts its hard digit, so the texts
        // spread over all kinds.
        const std::string t = gen.next(gen.pick(1, 8));
        long double got = 0;
        QVERIFY2(rtl::tryStrToFloat(t, got), t.c_str());
        const long double want = exact::readC(t);
        QVERIFY2(std::memcmp(&got, &want, 10) == 0, t.c_str());
    }
}

// FormatField on number texts against the digit-by-digit model over the
// exact expansion of the value read.
void TestFormatField::fixedNotationMatchesExactModel()
{
    NumberTexts gen(2);
    // 4 and 5 appear three times each, so the tolerance and displacement decimals are drawn most
    // often. Width 40 is longer than any field fixed or scientific notation writes here, so it
    // checks the formatting with no cut at all.
    const int decimalsChoice[] = {1, 2, 3, 4, 4, 4, 5, 5, 5, 6, 8};
    const int widths[] = {10, 15, 40};
    for (int i = 0; i < 200000; ++i) {
        const int decimals = decimalsChoice[gen.pick(0, 10)];
        const int width = widths[gen.pick(0, 2)];
        // The hard digit of the text sits at place decimals + 1, right where this field rounds.
        const std::string t = gen.next(decimals);
        const std::string got = FormatField(t, width, 0, decimals);
        // The model rounds to 18 digits, then to 15 digits and the decimals, cuts to width and
        // applies the 4-decimal check.
        const std::string want = exact::numberField(t, width, decimals);
        QVERIFY2(got == want, qPrintable(QStringLiteral("%1 (width %2, %3 decimals): got %4, want %5")
                                             .arg(QString::fromStdString(t))
                                             .arg(width)
                                             .arg(decimals)
                                             .arg(QString::fromStdString(got), QString::fromStdString(want))));
    }
}

// The 15-digit text and the field made from it without the text round trip,
// against the model doing both steps literally; values straight from texts
// and differences of coordinates, as grading makes them.
void TestFormatField::text15MatchesExactModel()
{
    NumberTexts gen(3);
    for (int i = 0; i < 200000; ++i) {
        // One time in three v is the difference of two read values, as grading subtracts survey
        // from reference. That gives values no text produced directly.
        long double v = exact::readC(gen.next(gen.pick(1, 8)));
        if (gen.pick(0, 2) == 0)
            v -= exact::readC(gen.next(gen.pick(1, 8)));
        // Subtracting two huge values of opposite sign can overflow to infinity, which the model
        // has no digits for, so the draw is skipped.
        if (!std::isfinite(v))
            continue;
        const std::string text = exact::text15(v, '.');
        char id[64];
        // %.21Le names v in a failure message precisely enough to reproduce it.
        std::snprintf(id, sizeof id, "%.21Le", v);
        QVERIFY2(FloatToText15(v) == text, id);
        // FormatFloatField15 goes from the value straight to the field. It must equal the model's
        // field built by writing the 15-digit text and reading it back, for the displacement cell
        // (15, 5) and the tolerance field (10, 4).
        for (const auto &[width, decimals] : {std::pair{15, 5}, std::pair{10, 4}}) {
            const std::string got = FormatFloatField15(v, width, 0, decimals);
            const std::string want = exact::numberField(text, width, decimals);
            QVERIFY2(got == want, qPrintable(QStringLiteral("%1 -> %2: got %3, want %4")
                                                 .arg(QString::fromLatin1(id), QString::fromStdString(text),
                                                      QString::fromStdString(got), QString::fromStdString(want))));
        }
    }
}

QTEST_GUILESS_MAIN(TestFormatField)
#include "tst_formatfield.moc"
