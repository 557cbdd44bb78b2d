// The chart's vertical scale control: reading, writing, clamping, arrows,
// focus loss and change notifications.

#include "controls/SpinEdit.h"

#include <QFocusEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace {

// The chart's settings: 2 to 10000, showing 10.
struct Scale
{
    SpinEdit edit;
    // Declared after edit so that edit already exists when the spy connects to its changed signal;
    // members are built in declaration order.
    QSignalSpy changes{&edit, &SpinEdit::changed};
    // The default text of 10 matches the chart's settings, so rows that pass no text start at the
    // chart's usual value.
    Scale(const QString &text = QStringLiteral("10"))
    {
        edit.setMinValue(2);
        edit.setMaxValue(10000);
        edit.setText(text);
        // Setting the range and text can raise changed, so the count is cleared here; each row
        // then counts only the step it tests.
        changes.clear();
    }
    // Sends a FocusOut event straight to the edit instead of moving focus, so no window has to be
    // shown; the reason picks which behaviour the row checks.
    void loseFocus(Qt::FocusReason reason = Qt::TabFocusReason)
    {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(&edit, &out);
    }
};

} // namespace

// Each _data slot adds columns and rows, and QtTest runs the matching slot once per row, fetching
// that row's values.
class TestChartSpinEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void valueReadFromText_data();
    void valueReadFromText();
    void writingValue_data();
    void writingValue();
    void arrows_data();
    void arrows();
    void focusLossBringsIntoRange_data();
    void focusLossBringsIntoRange();
    void typingRaisesChangeForEveryEdit();
};

// Text that parses as an int reads as typed, even outside 2 to 10000; text that does not parse as
// an int reads as the minimum, 2.
void TestChartSpinEdit::valueReadFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("integer") << "37" << 37;
    QTest::newRow("empty reads the minimum") << "" << 2;
    QTest::newRow("lone sign") << "-" << 2;
    QTest::newRow("decimal number") << "1.5" << 2;
    QTest::newRow("above the range, as typed") << "20000" << 20000;
    QTest::newRow("zero, as typed") << "0" << 0;
    QTest::newRow("one, as typed") << "1" << 1;
    QTest::newRow("negative, as typed") << "-7" << -7;
    QTest::newRow("beyond the int range") << "99999999999" << 2;
}

void TestChartSpinEdit::valueReadFromText()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    Scale s(text);
    QCOMPARE(s.edit.value(), value);
    QCOMPARE(s.edit.text(), text); // reading never rewrites
}

// Writing clamps to the range, and a change is counted only when the text differs: 10800 becomes
// "10000" with one change, but 20000 over "10000" gives the same text and none.
void TestChartSpinEdit::writingValue_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("written");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    QTest::newRow("in range") << "10" << 40 << "40" << 1;
    QTest::newRow("same text, no change") << "10" << 10 << "10" << 0;
    QTest::newRow("above, clamped") << "10" << 10800 << "10000" << 1;
    QTest::newRow("clamped to the same text") << "10000" << 20000 << "10000" << 0;
    QTest::newRow("zero gives the minimum") << "10" << 0 << "2" << 1;
    QTest::newRow("from empty text") << "" << 2 << "2" << 1;
    QTest::newRow("int minimum") << "10" << INT_MIN << "2" << 1;
}

void TestChartSpinEdit::writingValue()
{
    QFETCH(QString, before);
    QFETCH(int, written);
    QFETCH(QString, after);
    QFETCH(int, changes);
    Scale s(before);
    s.edit.setValue(written);
    QCOMPARE(s.edit.text(), after);
    QCOMPARE(s.changes.count(), changes);
}

// Arrows step from the value as read, then clamp: typed 20000 plus one clamps to 10000, and empty
// text reads 2, so up gives 3.
void TestChartSpinEdit::arrows_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    QTest::newRow("up by one") << "10" << true << "11" << 1;
    QTest::newRow("down by one") << "10" << false << "9" << 1;
    QTest::newRow("up stops at 10000") << "10000" << true << "10000" << 0;
    QTest::newRow("down stops at 2") << "2" << false << "2" << 0;
    QTest::newRow("up from typed 20000") << "20000" << true << "10000" << 1;
    QTest::newRow("down from typed 0") << "0" << false << "2" << 1;
    QTest::newRow("up from empty text") << "" << true << "3" << 1;
    QTest::newRow("up from the int maximum") << "2147483647" << true << "10000" << 1;
}

void TestChartSpinEdit::arrows()
{
    QFETCH(QString, before);
    QFETCH(bool, up);
    QFETCH(QString, after);
    QFETCH(int, changes);
    // Each row runs twice on a fresh Scale, once by clicking the tool button and once by the arrow
    // key, so both paths must give the same text and count.
    for (int way = 0; way < 2; ++way) {
        Scale s(before);
        if (way == 0) {
            // The buttons are found by object name; a missing button fails the row rather than
            // crashing on a null pointer.
            auto *button = s.edit.findChild<QToolButton *>(up ? QStringLiteral("up") : QStringLiteral("down"));
            QVERIFY(button);
            button->click();
        } else {
            QTest::keyClick(&s.edit, up ? Qt::Key_Up : Qt::Key_Down);
        }
        QCOMPARE(s.edit.text(), after);
        QCOMPARE(s.changes.count(), changes);
    }
}

// Tab and mouse focus loss bring integer text outside the range to the nearest bound; text that is
// not an int stays, and losing focus to window deactivation or a popup keeps the text.
void TestChartSpinEdit::focusLossBringsIntoRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("changes");
    QTest::addColumn<Qt::FocusReason>("reason");
    QTest::newRow("20000") << "20000"
                           << "10000" << 1 << Qt::TabFocusReason;
    QTest::newRow("0 by a click elsewhere") << "0"
                                            << "2" << 1 << Qt::MouseFocusReason;
    QTest::newRow("1") << "1"
                       << "2" << 1 << Qt::TabFocusReason;
    QTest::newRow("in range stays") << "50"
                                    << "50" << 0 << Qt::TabFocusReason;
    QTest::newRow("empty stays empty") << ""
                                       << "" << 0 << Qt::TabFocusReason;
    QTest::newRow("decimal stays") << "1.5"
                                   << "1.5" << 0 << Qt::TabFocusReason;
    QTest::newRow("window deactivated keeps 20000") << "20000"
                                                    << "20000" << 0 << Qt::ActiveWindowFocusReason;
    QTest::newRow("menu opened keeps 0") << "0"
                                         << "0" << 0 << Qt::PopupFocusReason;
}

void TestChartSpinEdit::focusLossBringsIntoRange()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(int, changes);
    QFETCH(Qt::FocusReason, reason);
    Scale s(typed);
    s.loseFocus(reason);
    QCOMPARE(s.edit.text(), after);
    QCOMPARE(s.changes.count(), changes);
}

// Each keystroke that changes the text raises one change: the backspace gives 1, then "2" and "5"
// bring the count to 3.
void TestChartSpinEdit::typingRaisesChangeForEveryEdit()
{
    Scale s;
    s.edit.selectAll();
    QTest::keyClick(&s.edit, Qt::Key_Backspace);
    QCOMPARE(s.edit.text(), QString());
    QCOMPARE(s.changes.count(), 1);
    QTest::keyClicks(&s.edit, QStringLiteral("25"));
    QCOMPARE(s.edit.text(), QStringLiteral("25"));
    QCOMPARE(s.changes.count(), 3);
    // Characters no number holds are not typed, and change nothing.
    QTest::keyClicks(&s.edit, QStringLiteral("a x"));
    QCOMPARE(s.edit.text(), QStringLiteral("25"));
    QCOMPARE(s.changes.count(), 3);
    // A dot and a digit are accepted as text, but "25.5" does not parse as an int, so the value
    // reads as the minimum, 2.
    QTest::keyClicks(&s.edit, QStringLiteral(".5"));
    QCOMPARE(s.edit.text(), QStringLiteral("25.5"));
    QCOMPARE(s.edit.value(), 2);
}

// QTEST_MAIN supplies main, which runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestChartSpinEdit)
#include "tst_chartspinedit.moc"
