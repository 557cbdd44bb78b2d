/*
 * Checks the text-to-number conversions. tryStrToFloat reports success through its result and
 * writes a long double, while strToFloat and strToInt raise EConvertError with a fixed message on
 * bad text. Each data table pairs an input with whether it is accepted and the value expected, and
 * each test slot replays every row. init puts the decimal separator back to a point before every
 * test, because separatorFollowsSetting changes it and later tests would otherwise parse with a
 * comma.
 */
#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <QTest>

class TestConversions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { rtl::setDecimalSeparator('.'); }

    void floats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "0.0250" << true << 0.025;
        QTest::newRow("blanks around") << "  1.5  " << true << 1.5;
        QTest::newRow("plus") << "+2" << true << 2.0;
        QTest::newRow("minus") << "-2.5" << true << -2.5;
        // A lone point is accepted and reads as zero, while a lone sign is refused; these rows pin
        // that difference.
        QTest::newRow("lone point") << "." << true << 0.0;
        QTest::newRow("point first") << ".5" << true << 0.5;
        QTest::newRow("point last") << "5." << true << 5.0;
        QTest::newRow("exponent") << "1e-3" << true << 0.001;
        QTest::newRow("exponent capital signed") << "1.5E+2" << true << 150.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blanks") << "   " << false << 0.0;
        QTest::newRow("lone minus") << "-" << false << 0.0;
        QTest::newRow("lone plus") << "+" << false << 0.0;
        QTest::newRow("comma") << "0,025" << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << false << 0.0;
        QTest::newRow("exponent without digits") << "1e" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("inner blank") << "1 2" << false << 0.0;
        // Only spaces count as surrounding blanks: a leading tab makes the text invalid, unlike
        // the spaces of "blanks around".
        QTest::newRow("tab") << "\t1" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        // A value too large even for long double is refused rather than read as infinity.
        QTest::newRow("beyond extended range") << "1e5000" << false << 0.0;
    }
    void floats()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, value);
        const QByteArray utf8 = text.toUtf8();
        // -1 matches no accepted row's value, so a success that left v untouched fails the
        // comparison.
        long double v = -1;
        // tryStrToFloat takes a byte view, so the row's text is encoded first; utf8 must live as
        // long as the view is used.
        QCOMPARE(rtl::tryStrToFloat(std::string_view(utf8.constData(), size_t(utf8.size())), v), ok);
        if (ok)
            QCOMPARE(double(v), value);
        else {
            // On refusal the raising form must throw as well, quoting the text as given, e.g.
            // "'1e' is not a valid floating point value".
            try {
                rtl::strToFloat(text);
                QFAIL("no error raised");
            } catch (const EConvertError &e) {
                QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(text));
            }
        }
    }

    void extendedPrecision()
    {
        // 1.025000001 - 1 must keep the digits a double would lose.
        const long double v = rtl::strToFloat(QStringLiteral("1.025000001"));
        QCOMPARE(v, 1.025000001L);
        // This fails if the conversion went through double, since rounding to double and widening
        // back gives a different long double.
        QVERIFY(v != (long double)1.025000001);
    }

    void separatorFollowsSetting()
    {
        // init restores the point before the next test, so this setting does not leak.
        rtl::setDecimalSeparator(',');
        QCOMPARE(double(rtl::strToFloat(QStringLiteral("0,5"))), 0.5);
        // With a comma set, a point is no longer accepted at all.
        QVERIFY_THROWS_EXCEPTION(EConvertError, rtl::strToFloat(QStringLiteral("0.5")));
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("digit") << "1" << true << 1;
        QTest::newRow("number") << "12" << true << 12;
        QTest::newRow("signed") << "-3" << true << -3;
        // A leading $ marks hexadecimal: "$1F" is 1*16 + 15 = 31.
        QTest::newRow("hex") << "$1F" << true << 31;
        QTest::newRow("blank") << " " << false << 0;
        QTest::newRow("letter") << "a" << false << 0;
        QTest::newRow("sign") << "-" << false << 0;
        // One more than the largest 32-bit int: it must be refused rather than wrap.
        QTest::newRow("overflow") << "2147483648" << false << 0;
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        if (ok) {
            QCOMPARE(rtl::strToInt(text), value);
        } else {
            try {
                rtl::strToInt(text);
                QFAIL("no error raised");
            } catch (const EConvertError &e) {
                QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestConversions)
#include "tst_conversions.moc"
