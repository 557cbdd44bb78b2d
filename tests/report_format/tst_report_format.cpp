/*
 * Data-driven Qt tests of report::DisplayFormat: each _data slot fills a table of named rows, and
 * its paired slot fetches those columns and compares the formatter's output with the expected
 * string. The numbers rows cover sectioned patterns (positive;negative;zero), rounding half away
 * from zero, optional and minimum digits, literals and the general format, all with '.' as decimal
 * and ',' as grouping. The values rows pass variants through formatValue with a blank-when-zero
 * flag. Further slots check translation to a spreadsheet pattern, swapped separators and infinity.
 */
#include "reportengine/engine/DisplayFormat.h"

#include <QTest>
#include <limits>

using report::DisplayFormat;

class TestReportFormat final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numbers_data();
    void numbers();
    void values_data();
    void values();
    void spreadsheetFormat_data();
    void spreadsheetFormat();
    void commaDecimalSeparator();
};

void TestReportFormat::numbers_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // Two sections: the first serves positive and zero values, the second negative ones, each with
    // its own minus literal.
    const QString coord = QStringLiteral("#,0.000;-#,0.000");
    QTest::newRow("positive") << coord << 1.5 << "1.500";
    QTest::newRow("thousands") << coord << 7450123.4567 << "7,450,123.457";
    QTest::newRow("negative section") << coord << -1234.5 << "-1,234.500";
    QTest::newRow("zero") << coord << 0.0 << "0.000";
    // -0.0004 rounds to 0.000 at three decimals, so the sign goes with the rounded value and no
    // minus is printed.
    QTest::newRow("negative rounding to zero shows no sign") << coord << -0.0004 << "0.000";
    QTest::newRow("half away from zero") << coord << 0.0005 << "0.001";
    QTest::newRow("half away from zero, negative") << coord << -0.0125 << "-0.013";
    // The test expects 1.0005 to round up to 1.001 like the decimal half it is written as.
    QTest::newRow("decimal half that binary misses") << coord << 1.0005 << "1.001";
    // 999.9996 rounds to 1000.000, so the grouping separator must come from the rounded value, not
    // the original.
    QTest::newRow("carry into thousands") << coord << 999.9996 << "1,000.000";
    QTest::newRow("below one keeps its zero") << coord << 0.25 << "0.250";
    QTest::newRow("one section, negative gets a minus") << QStringLiteral("0.00") << -2.5 << "-2.50";
    // With the second section empty, the first is used and a minus is added to it.
    QTest::newRow("empty negative section uses the first") << QStringLiteral("0.0;;zero") << -3.0 << "-3.0";
    QTest::newRow("zero section") << QStringLiteral("0.0;(0.0);\"nada\"") << 0.0 << "nada";
    // 0.04 shows as 0.0 at one decimal, so the zero section is chosen after rounding.
    QTest::newRow("zero section after rounding") << QStringLiteral("0.0;(0.0);\"nada\"") << 0.04 << "nada";
    // The section's parentheses replace the minus, and 7.25 rounds half away from zero to 7.3.
    QTest::newRow("negative section literal") << QStringLiteral("0.0;(0.0)") << -7.25 << "(7.3)";
    QTest::newRow("optional fraction digits") << QStringLiteral("0.0##") << 2.5 << "2.5";
    QTest::newRow("optional fraction all gone") << QStringLiteral("0.##") << 2.0 << "2";
    // A lone '#' prints no digit at all for zero.
    QTest::newRow("hash integer of zero is empty") << QStringLiteral("#") << 0.0 << "";
    QTest::newRow("minimum integer digits") << QStringLiteral("000") << 7.0 << "007";
    QTest::newRow("no integer placeholder") << QStringLiteral(".00") << 12.5 << "12.50";
    QTest::newRow("quoted and plain literals") << QStringLiteral("'R$ '#,0.00\" m\"") << 1234.5 << "R$ 1,234.50 m";
    QTest::newRow("semicolon inside quotes") << QStringLiteral("0\";\"") << 5.0 << "5;";
    QTest::newRow("large number") << coord << 123456789012.0 << "123,456,789,012.000";
    // An empty pattern selects the general format: no padding, no trailing zeros.
    QTest::newRow("general format") << QString() << 0.1 << "0.1";
    QTest::newRow("general format, integral") << QString() << 42.0 << "42";
}

void TestReportFormat::numbers()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat(pattern, QLatin1Char('.'), QLatin1Char(',')).format(value), expected);
}

void TestReportFormat::values_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("blankWhenZero");
    QTest::addColumn<QString>("expected");
    QTest::newRow("number") << QVariant(12.3456) << false << "12.346";
    // An integer variant still gets the pattern's three decimals.
    QTest::newRow("integer number") << QVariant(12) << false << "12.000";
    QTest::newRow("zero") << QVariant(0.0) << false << "0.000";
    QTest::newRow("zero, blank when zero") << QVariant(0.0) << true << "";
    QTest::newRow("negative zero, blank when zero") << QVariant(-0.0) << true << "";
    // Blanking applies only to an exact zero; 0.0001 still prints as 0.000.
    QTest::newRow("tiny number, blank when zero, still prints") << QVariant(0.0001) << true << "0.000";
    QTest::newRow("text under numeric format") << QVariant(QStringLiteral("1,234")) << false << "1,234";
    // Text is returned as it is, never formatted or blanked, even when it reads as zero.
    QTest::newRow("text zero is not blanked") << QVariant(QStringLiteral("0")) << true << "0";
    QTest::newRow("status text") << QVariant(QStringLiteral("REPROVADO")) << false << "REPROVADO";
    QTest::newRow("empty text") << QVariant(QString()) << false << "";
    QTest::newRow("invalid") << QVariant() << false << "";
}

void TestReportFormat::values()
{
    QFETCH(QVariant, value);
    QFETCH(bool, blankWhenZero);
    QFETCH(QString, expected);
    QCOMPARE(DisplayFormat::formatValue(value, QStringLiteral("#,0.000;-#,0.000"), blankWhenZero), expected);
}

void TestReportFormat::spreadsheetFormat_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("coordinates") << "#,0.000;-#,0.000"
                                 << "#,##0.000;-#,##0.000";
    QTest::newRow("plain") << "0.00"
                           << "0.00";
    QTest::newRow("optional digits") << "#.0#"
                                     << "#.0#";
    QTest::newRow("literal") << "0.0\" m\""
                             << "0.0\" m\"";
    QTest::newRow("general") << ""
                             << "";
}

void TestReportFormat::spreadsheetFormat()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Built with the pattern alone, relying on the default separators.
    QCOMPARE(DisplayFormat(pattern).spreadsheetFormat(), expected);
}

void TestReportFormat::commaDecimalSeparator()
{
    // With a comma as decimal separator the thousands go with points.
    const DisplayFormat f(QStringLiteral("#,0.000;-#,0.000"), QLatin1Char(','));
    QCOMPARE(f.format(-1234567.891), QStringLiteral("-1.234.567,891"));
    // An infinite value prints as INF whatever the pattern.
    QCOMPARE(DisplayFormat(QStringLiteral("0.0")).format(std::numeric_limits<double>::infinity()),
             QStringLiteral("INF"));
}

QTEST_GUILESS_MAIN(TestReportFormat)
#include "tst_report_format.moc"
