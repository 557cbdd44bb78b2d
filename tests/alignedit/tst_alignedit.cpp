// The tolerance edit control: typed characters, checking of the text while
// focused, the key handling, the property side effects and its place on the
// main window. Keys go in as real key events on a focused control.

#include "app/TForm1.h"
#include "common/TestSupport.h"
#include "controls/StringAlignGrid.h"
#include "controls/TAlignEdit.h"
#include "platform/Conversions.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

namespace {

// Tests the tolerance edit control through real key events, pastes and focus moves, on a small
// host window and on the main form's fields. Each test builds a Host, which shows a window with
// the control between line edits and makes it active. focusEdit then moves the focus in so the
// control sees a Tab entry, and typeText, paste or QTest clicks drive it. Signal spies count the
// changed, keyPress, keyDown, entered and exited signals, while ScriptedDialogs records the
// message boxes the checking would show. initTestCase fixes the decimal separator to a point
// first, and every expected number text depends on it.
const QString kDistanceMessage = QStringLiteral("Distância Inválida.");
const QString kDistanceCaption = QStringLiteral("DISTÂNCIA INVÁLIDA");
constexpr unsigned kErrorBoxFlags = 0x2010; // OK, error icon, task-modal

// A window with a line edit before and two after the control, in tab order.
struct Host
{
    // The window is declared first, so it exists before the children that take its address. Its
    // destructor deletes the four child widgets, so the raw pointers need no delete and must not
    // outlive the Host.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    TAlignEdit *edit = new TAlignEdit(&window);
    QLineEdit *after = new QLineEdit(&window);
    QLineEdit *last = new QLineEdit(&window);

    // Qt's default tab order is the order of construction, which gives before, edit, after, last.
    // The layout lists them in that same order.
    Host()
    {
        auto *layout = new QHBoxLayout(&window);
        for (QWidget *w : std::initializer_list<QWidget *>{before, edit, after, last})
            layout->addWidget(w);
        // The alignment test measures ink against this 58 by 21 size. The keys test enlarges the
        // control so that two lines fit.
        edit->setFixedSize(58, 21);
        // Activation may arrive only later through the event loop. That is why every test checks
        // active() before it sends keys.
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }
    // The wait returns false if the window never becomes active. Tests verify it because key
    // events sent to an inactive window would not reach a focused control.
    bool active() { return QTest::qWaitForWindowActive(&window); }
    // Focuses the control as a Tab from the line edit before it would.
    void focusEdit()
    {
        // setFocus on a widget that already has the focus does nothing. Moving to the line edit
        // first makes the control get a fresh focus-in on every call, so the entry steps run each
        // time: selecting the text, emitting entered and taking the entry text.
        before->setFocus(Qt::OtherFocusReason);
        edit->setFocus(Qt::TabFocusReason);
    }
    void setCursor(int position)
    {
        // setPosition with the default move mode also moves the anchor, so this clears the
        // selection the entry made. In keys_data a CR LF pair counts as one position.
        QTextCursor c = edit->textCursor();
        c.setPosition(position);
        edit->setTextCursor(c);
    }
};

// Types text key by key; characters beyond ASCII go in with the key of
// their capital, as a keyboard sends them.
void typeText(QWidget *w, const QString &text)
{
    // QTest turns an ASCII character into its key. For Latin-1 characters the Qt::Key value equals
    // the code point of the capital, for example 'ç' goes as key 0xC7. The event text carries the
    // character itself, so the control still receives the lowercase letter.
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, w, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, key, QString(c), Qt::NoModifier);
        }
    }
}

// Pastes text through Ctrl+V, replacing the selection.
void paste(QWidget *w, const QString &text)
{
    // Ctrl+V reads the clipboard set here and replaces the selection. After focusEdit the
    // selection is the whole text, so one paste puts a complete text in as a single change.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

// QtTest runs the private slots in the order they are declared. The groups are typing and
// checking, focus and keys, line and display properties, and the main form.
class TstAlignEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void distanceTyped_data();
    void distanceTyped();
    void charactersTyped_data();
    void charactersTyped();
    void controlCharactersReachKeyPress();
    void typingKeepsTheOtherCharacters();
    void skipRules_data();
    void skipRules();
    void angle_data();
    void angle();
    void notCheckedWithoutFocus();

    void focusEntryAndExit();
    void messageBoxIsNoExit();
    void escRestoresEntryText();
    void onChangeOnlyForPassingChanges();
    void keys_data();
    void keys();
    void exitOnReturnMovesOnce_data();
    void exitOnReturnMovesOnce();

    void multiLineOffJoinsLines_data();
    void multiLineOffJoinsLines();
    void exitOnReturnWordWrapInterplay();
    void focusColoursAndFonts();
    void alignmentKeepsLongTextReachable();

    void mainWindowEnterMovesToNextField();
    void publishedEditProperties_data();
    void publishedEditProperties();
    void onlyAMoveToAnotherControlIsAnExit_data();
    void onlyAMoveToAnotherControlIsAnExit();

private:
    // As a member, the folder is built with the test object and lives across every test function.
    TempSuiteFolder m_suite;
};

// With a point as separator, "1.5" and "0.0250" are numbers and "1,5" is not. The comma rows below
// rely on this.
void TstAlignEdit::initTestCase() { rtl::setDecimalSeparator('.'); }

void TstAlignEdit::distanceTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("messages");
    QTest::addColumn<int>("changes");

    // Each keystroke is a change; a still invalid text shows the box again.
    QTest::newRow("plus sign") << "+" << 1 << 0;
    // A lone sign or point passes as a prefix of a number, while a lone plus fails.
    QTest::newRow("lone minus") << "-" << 0 << 1;
    QTest::newRow("lone point") << "." << 0 << 1;
    // '1' passes and counts a change; "1," and "1,5" both fail, giving two boxes and no further
    // change.
    QTest::newRow("comma") << "1,5" << 2 << 1;
    // "1", "1." and "1.2" pass, giving three changes. "1.2." and "1.2.3" fail, giving two boxes.
    QTest::newRow("two points") << "1.2.3" << 2 << 3;
    QTest::newRow("trailing minus") << "5-" << 1 << 1;
    QTest::newRow("slash") << "1/2" << 2 << 1;
    QTest::newRow("negative") << "-5" << 0 << 2;
    QTest::newRow("leading point") << ".5" << 0 << 2;
    QTest::newRow("exponent sign only") << "1+" << 1 << 1;
}

void TstAlignEdit::distanceTyped()
{
    QFETCH(QString, typed);
    QFETCH(int, messages);
    QFETCH(int, changes);

    // The recorded boxes keep their order, and the test never blocks on a real one.
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    // The kind is set before the focus, so the entry already uses the distance kind.
    host.edit->setEntrada(TAlignEdit::enDistancia);
    host.focusEdit();
    // The spy is made after the entry, so only the typed keys count.
    QSignalSpy changed(host.edit, &TAlignEdit::changed);

    QTest::keyClicks(host.edit, typed);

    // A failing check leaves the typed text in place instead of undoing it, and the focus stays in
    // the control.
    QCOMPARE(host.edit->text(), typed); // the text stays as typed
    QCOMPARE(dialogs.messages.size(), messages);
    for (const auto &m : dialogs.messages) {
        QCOMPARE(m.text, kDistanceMessage);
        QCOMPARE(m.caption, kDistanceCaption);
        QCOMPARE(m.flags, kErrorBoxFlags);
    }
    QCOMPARE(changed.size(), changes);
    QVERIFY(host.edit->hasFocus());
}

void TstAlignEdit::charactersTyped_data()
{
    QTest::addColumn<int>("entrada");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");

    const int distance = TAlignEdit::enDistancia;
    // The kept set for the distance kind is the contiguous ASCII run from '*' to '9'. Blanks,
    // parentheses and quotes lie below it, and ':' and everything after lie above it.
    QTest::newRow("letters dropped") << distance << "aZeE"
                                     << "";
    QTest::newRow("blank parentheses quotes dropped") << distance << " ()\"'"
                                                      << "";
    QTest::newRow("above nine dropped") << distance << ":;<=>?@[]_{}~"
                                        << "";
    QTest::newRow("accented dropped") << distance << QStringLiteral("çãÉ°") << "";
    QTest::newRow("number set kept") << distance << "*+,-./0123456789"
                                     << "*+,-./0123456789";
    QTest::newRow("mixed") << distance << "1a2 b3"
                           << "123";
    // The angle kind drops the same characters; only the string kind takes everything.
    QTest::newRow("angle drops too") << int(TAlignEdit::enAngulo) << "10x.5"
                                     << "10.5";
    QTest::newRow("string takes all") << int(TAlignEdit::enString) << "ab c(\"'"
                                      << "ab c(\"'";
}

void TstAlignEdit::charactersTyped()
{
    QFETCH(int, entrada);
    QFETCH(QString, typed);
    QFETCH(QString, text);

    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    // The kind travels as an int in the data table and is cast back here.
    host.edit->setEntrada(TAlignEdit::Tentrada(entrada));
    host.focusEdit();
    QSignalSpy pressed(host.edit, &TAlignEdit::keyPress);

    typeText(host.edit, typed);

    QCOMPARE(host.edit->text(), text);
    // Every typed character reaches OnKeyPress, a dropped one as no character.
    QCOMPARE(pressed.size(), typed.size());
    QString reported;
    for (const QList<QVariant> &args : pressed) {
        // A dropped character arrives as a null QChar and is skipped. "1a2 b3" gives six signals,
        // three of them non-null, so "123" is rebuilt and must equal the text.
        if (const QChar c = args.at(0).value<QChar>(); !c.isNull())
            reported.append(c);
    }
    QCOMPARE(reported, text);
}

void TstAlignEdit::controlCharactersReachKeyPress()
{
    // Backspace and Esc type control characters, which a numeric kind keeps:
    // OnKeyPress sees them, and the keys still act.
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enDistancia);
    // A text set before the focus becomes the entry text. The entry selects it, so typing "12"
    // replaces it.
    host.edit->setText(QStringLiteral("7"));
    host.focusEdit();
    QTest::keyClicks(host.edit, QStringLiteral("12"));
    // The spy starts after the typing, so only Backspace and Esc are counted.
    QSignalSpy pressed(host.edit, &TAlignEdit::keyPress);

    QTest::keyClick(host.edit, Qt::Key_Backspace);
    QCOMPARE(host.edit->text(), QStringLiteral("1"));
    // Esc goes back to "7", the text the control had at its entry, not to "12".
    QTest::keyClick(host.edit, Qt::Key_Escape);
    QCOMPARE(host.edit->text(), QStringLiteral("7"));

    QCOMPARE(pressed.size(), 2);
    // Backspace and Esc arrive as characters 8 and 27.
    QCOMPARE(pressed.at(0).at(0).value<QChar>(), QChar(8));
    QCOMPARE(pressed.at(1).at(0).value<QChar>(), QChar(27));
}

void TstAlignEdit::typingKeepsTheOtherCharacters()
{
    // A keystroke changes only what it types: a non-breaking space already in
    // the text, or typed, stays one.
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    // The default kind is the string kind, so a non-breaking space is a valid character here.
    const QChar nbsp(0x00A0);
    host.edit->setText(QStringLiteral("1") + nbsp + QStringLiteral("2"));
    host.focusEdit();
    // End drops the entry selection, so '5' is inserted after "2" instead of replacing the text.
    QTest::keyClick(host.edit, Qt::Key_End);
    QTest::keyClick(host.edit, Qt::Key_5);
    typeText(host.edit, QString(nbsp));
    QCOMPARE(host.edit->text(), QStringLiteral("1") + nbsp + QStringLiteral("25") + nbsp);
}

void TstAlignEdit::skipRules_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("message");

    // These texts are not checked at all: a leading '*', a trailing double quote, a lone minus
    // among blanks or a tab, blanks only, or blanks around a number.
    QTest::newRow("starts with asterisk") << "*abc" << false;
    QTest::newRow("ends with double quote") << "12x\"" << false;
    QTest::newRow("lone minus with blanks") << "  -  " << false;
    QTest::newRow("lone minus with tab") << "\t-" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("letters") << "abc" << true;
    // The place matters. An asterisk that is not first, or a quote that is not last, gets the text
    // checked, and it fails.
    QTest::newRow("asterisk not first") << "1*" << true;
    QTest::newRow("quote not last") << "\"1" << true;
    QTest::newRow("two minus signs") << "- -" << true;
    QTest::newRow("blanks around a number") << " 2.5 " << false;
}

void TstAlignEdit::skipRules()
{
    QFETCH(QString, pasted);
    QFETCH(bool, message);

    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enDistancia);
    host.focusEdit();
    QSignalSpy changed(host.edit, &TAlignEdit::changed);

    paste(host.edit, pasted);

    QCOMPARE(host.edit->text(), pasted);
    QCOMPARE(dialogs.messages.size(), message ? 1 : 0);
    QCOMPARE(changed.size(), message ? 0 : 1);
    if (message)
        QCOMPARE(dialogs.messages.at(0).text, kDistanceMessage);
}

void TstAlignEdit::angle_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");

    const QString degree = QStringLiteral("Grau maior ou igual a 360");
    const QString minute = QStringLiteral("Minuto maior ou igual a 60");
    const QString second = QStringLiteral("Segundo maior ou igual a 60");
    // The rows read the decimals as minutes, then seconds. "10.5960" is 10 degrees, 59 minutes and
    // 60 seconds, and "10.6" has 60 minutes.
    QTest::newRow("just below 360") << "359.5959"
                                    << ""
                                    << "";
    QTest::newRow("360") << "360" << degree << "GRAU INVÁLIDO";
    // The degree limit holds for negative angles too, while "-45.3030" passes.
    QTest::newRow("-360") << "-360" << degree << "GRAU INVÁLIDO";
    QTest::newRow("60 minutes") << "10.6" << minute << "MINUTO INVÁLIDO";
    QTest::newRow("60 seconds") << "10.5960" << second << "SEGUNDO INVÁLIDO";
    QTest::newRow("rounds to 60 minutes") << "10.59996" << minute << "MINUTO INVÁLIDO";
    QTest::newRow("rounds to a whole degree") << "10.99996"
                                              << ""
                                              << "";
    // "10.7070" has both 70 minutes and 70 seconds, but only the minute box is expected, so only
    // one box is shown.
    QTest::newRow("minutes checked before seconds") << "10.7070" << minute << "MINUTO INVÁLIDO";
    QTest::newRow("negative angle") << "-45.3030"
                                    << ""
                                    << "";
    QTest::newRow("exponent") << "3.5e1"
                              << ""
                              << "";
    QTest::newRow("not a number") << "abc" << QStringLiteral("Ângulo Inválido.") << "ÂNGULO INVÁLIDO";
    // The two exponent rows expect different boxes. "1e5000" gets the general angle message, while
    // "1e400" gets the degree message.
    QTest::newRow("beyond every range") << "1e5000" << QStringLiteral("Ângulo Inválido.") << "ÂNGULO INVÁLIDO";
    QTest::newRow("beyond the double range") << "1e400" << degree << "GRAU INVÁLIDO";
}

void TstAlignEdit::angle()
{
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    QFETCH(QString, caption);

    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enAngulo);
    host.focusEdit();

    paste(host.edit, pasted);

    // An empty message column means the paste must show no box.
    if (message.isEmpty()) {
        QCOMPARE(dialogs.messages.size(), 0);
    } else {
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.at(0).text, message);
        QCOMPARE(dialogs.messages.at(0).caption, caption);
        QCOMPARE(dialogs.messages.at(0).flags, kErrorBoxFlags);
    }
}

void TstAlignEdit::notCheckedWithoutFocus()
{
    // Texts set by code on a control without the focus (settings, files, the
    // exit handlers' reformatting) and a change of kind show nothing.
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enDistancia);
    // Both code-set texts count as changes even though neither is a valid number of its kind,
    // because without the focus nothing is checked.
    QSignalSpy changed(host.edit, &TAlignEdit::changed);
    host.edit->setText(QStringLiteral("abc"));
    // Changing the kind does not check the text already in the control.
    host.edit->setEntrada(TAlignEdit::enAngulo);
    host.edit->setText(QStringLiteral("400"));
    QCOMPARE(dialogs.messages.size(), 0);
    QCOMPARE(changed.size(), 2);

    // The same text set by code while focused is checked.
    host.focusEdit();
    // Now the angle kind checks "abc" and fails it: one box, and the change count stays at 2.
    host.edit->setText(QStringLiteral("abc"));
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(changed.size(), 2);
}

void TstAlignEdit::focusEntryAndExit()
{
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setText(QStringLiteral("0.0250"));
    QSignalSpy entered(host.edit, &TAlignEdit::entered);
    QSignalSpy exited(host.edit, &TAlignEdit::exited);

    host.focusEdit();
    QCOMPARE(entered.size(), 1);
    QCOMPARE(host.edit->textCursor().selectedText(), QStringLiteral("0.0250"));

    // Another window taking the activation is no exit, nor is coming back.
    QWidget other;
    // Activating another window and coming back leaves the control focused, with no exit and no
    // new entry.
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QApplication::setActiveWindow(&host.window);
    QVERIFY(host.active());
    QVERIFY(host.edit->hasFocus());
    QCOMPARE(exited.size(), 0);
    QCOMPARE(entered.size(), 1);

    // Still focused to its window: a change is checked.
    paste(host.edit, QStringLiteral("x"));
    // The default string kind accepts "x". Switching to the distance kind while focused makes the
    // next paste fail.
    QCOMPARE(dialogs.messages.size(), 0); // enString
    host.edit->setEntrada(TAlignEdit::enDistancia);
    paste(host.edit, QStringLiteral("y"));
    QCOMPARE(dialogs.messages.size(), 1);

    // Tab moves to the line edit after the control, which gives the first exit.
    QTest::keyClick(host.edit, Qt::Key_Tab);
    QVERIFY(host.after->hasFocus());
    QCOMPARE(exited.size(), 1);
    // Any reason for a move to another control counts. A Backtab back in is an entry, and a mouse
    // click on the line edit before is an exit.
    host.edit->setFocus(Qt::BacktabFocusReason);
    host.before->setFocus(Qt::MouseFocusReason);
    QCOMPARE(entered.size(), 2);
    QCOMPARE(exited.size(), 2);
}

void TstAlignEdit::messageBoxIsNoExit()
{
    // The real box takes the activation while it is open; the control stays
    // the focused one of its window, so closing the box is no new entry.
    Host host;
    // Without ScriptedDialogs a real QMessageBox opens inside the key click. keyClick returns only
    // once the box has closed.
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enDistancia);
    host.focusEdit();
    QSignalSpy entered(host.edit, &TAlignEdit::entered);
    QSignalSpy exited(host.edit, &TAlignEdit::exited);
    QSignalSpy changed(host.edit, &TAlignEdit::changed);
    QString shown;
    bool focusedUnderBox = true;
    // Looks at the box from inside its own event loop once it has taken the
    // activation, however long the machine takes to get there; a box that
    // never takes it is looked at after the deadline and fails the check.
    QDeadlineTimer deadline(10000);
    // keyClick blocks in the box's modal event loop, and this 1 ms timer fires inside that loop.
    QTimer poll;
    poll.setInterval(1);
    connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || (QApplication::activeWindow() != box && !deadline.hasExpired()))
            return;
        poll.stop();
        shown = box->windowTitle() + QLatin1Char('|') + box->text();
        focusedUnderBox = host.edit->hasFocus();
        // Accepting closes the box and lets keyClick return.
        box->accept();
    });
    poll.start();

    QTest::keyClick(host.edit, Qt::Key_Plus);
    // The timer stops here too, in case no box ever appeared, so it cannot fire in a later event
    // loop.
    poll.stop();

    QCOMPARE(shown, kDistanceCaption + QLatin1Char('|') + kDistanceMessage);
    QVERIFY(!focusedUnderBox);
    // The window manager gives the activation back.
    QApplication::setActiveWindow(&host.window);
    QVERIFY(host.active());
    QVERIFY(host.edit->hasFocus());
    QCOMPARE(exited.size(), 0);
    QCOMPARE(entered.size(), 0);
    QCOMPARE(changed.size(), 0);
    // The failing "+" stays as typed, and no change was counted for it.
    QCOMPARE(host.edit->text(), QStringLiteral("+"));
    QTest::keyClick(host.edit, Qt::Key_5); // "+5" is a number
    QCOMPARE(changed.size(), 1);
}

void TstAlignEdit::escRestoresEntryText()
{
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enDistancia);
    host.edit->setText(QStringLiteral("0.0250"));
    // The entry text is taken after OnEnter, so what the handler sets counts.
    connect(host.edit, &TAlignEdit::entered, host.edit, [&] { host.edit->setText(QStringLiteral("1.5")); });
    host.focusEdit();
    QCOMPARE(host.edit->text(), QStringLiteral("1.5"));

    // "27" replaces the selected "1.5".
    QTest::keyClicks(host.edit, QStringLiteral("27"));
    QCOMPARE(host.edit->text(), QStringLiteral("27"));
    QSignalSpy changed(host.edit, &TAlignEdit::changed);
    QTest::keyClick(host.edit, Qt::Key_Escape);
    QCOMPARE(host.edit->text(), QStringLiteral("1.5"));
    // Restoring the entry text counts as one change.
    QCOMPARE(changed.size(), 1);
    // Esc on the entry text itself changes nothing.
    QTest::keyClick(host.edit, Qt::Key_Escape);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(dialogs.messages.size(), 0);
    QVERIFY(host.edit->hasFocus());
}

void TstAlignEdit::onChangeOnlyForPassingChanges()
{
    // The restored entry text is checked again like any other change.
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setEntrada(TAlignEdit::enDistancia);
    host.edit->setText(QStringLiteral("1,5")); // set by code without focus: unchecked
    host.focusEdit();
    QCOMPARE(dialogs.messages.size(), 0);
    QSignalSpy changed(host.edit, &TAlignEdit::changed);

    // The entry selected "1,5", so '2' replaces it with "2", which passes: change 1.
    QTest::keyClick(host.edit, Qt::Key_2);
    QCOMPARE(changed.size(), 1);
    // "2," fails: one box and no change.
    QTest::keyClick(host.edit, Qt::Key_Comma);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(changed.size(), 1);
    // Back to "2" passes again and counts a second change, though the text equals the last passing
    // one.
    QTest::keyClick(host.edit, Qt::Key_Backspace);
    QCOMPARE(host.edit->text(), QStringLiteral("2"));
    QCOMPARE(changed.size(), 2);

    // The restored "1,5", never checked before, is checked now: a second box and no change.
    QTest::keyClick(host.edit, Qt::Key_Escape);
    QCOMPARE(host.edit->text(), QStringLiteral("1,5"));
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(dialogs.messages.at(1).text, kDistanceMessage);
    QCOMPARE(changed.size(), 2);
}

void TstAlignEdit::keys_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("reported"); // the key as OnKeyDown sees it
    QTest::addColumn<int>("to");

    // Text "ab" CR LF "cd": positions a0 b1 | c3 d4 end5.
    QTest::newRow("single line: Up acts as Left") << "single" << int(Qt::Key_Up) << 4 << int(Qt::Key_Left) << 3;
    QTest::newRow("single line: Down acts as Right") << "single" << int(Qt::Key_Down) << 1 << int(Qt::Key_Right) << 2;
    QTest::newRow("single line: Enter swallowed") << "single" << int(Qt::Key_Return) << 4 << 0 << 4;
    QTest::newRow("single line: keypad Enter swallowed") << "single" << int(Qt::Key_Enter) << 4 << 0 << 4;
    QTest::newRow("multi-line: Up") << "multi" << int(Qt::Key_Up) << 4 << int(Qt::Key_Up) << 1;
    QTest::newRow("multi-line: Down") << "multi" << int(Qt::Key_Down) << 1 << int(Qt::Key_Down) << 4;
    QTest::newRow("multi-line: Enter breaks no line")
        << "multi" << int(Qt::Key_Return) << 4 << int(Qt::Key_Return) << 4;
    QTest::newRow("exit on return: Up") << "exit" << int(Qt::Key_Up) << 4 << int(Qt::Key_Up) << 1;
    QTest::newRow("exit on return: Down") << "exit" << int(Qt::Key_Down) << 1 << int(Qt::Key_Down) << 4;
}

void TstAlignEdit::keys()
{
    QFETCH(QString, mode);
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, reported);
    QFETCH(int, to);

    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    // The larger size fits both lines, so Up and Down can move between them.
    host.edit->setFixedSize(120, 60);
    host.edit->setMultiLine(mode == QLatin1String("multi"));
    host.edit->setExitOnReturn(mode == QLatin1String("exit"));
    const QString text = QStringLiteral("ab\r\ncd");
    host.edit->setText(text);
    host.focusEdit();
    // Placing the cursor after the entry drops the selection, so each key moves from `from`.
    host.setCursor(from);
    QSignalSpy down(host.edit, &TAlignEdit::keyDown);

    QTest::keyClick(host.edit, Qt::Key(key));

    QCOMPARE(down.size(), 1);
    QCOMPARE(down.at(0).at(0).toInt(), reported);
    QCOMPARE(host.edit->text(), text);
    QCOMPARE(host.edit->textCursor().position(), to);
    // Processing events lets any posted key move run, so the focus check would catch a deferred
    // move away.
    QCoreApplication::processEvents();
    QVERIFY(host.edit->hasFocus());
}

void TstAlignEdit::exitOnReturnMovesOnce_data()
{
    QTest::addColumn<bool>("shift");
    QTest::newRow("Enter: next control") << false;
    QTest::newRow("Shift+Enter: previous control") << true;
}

void TstAlignEdit::exitOnReturnMovesOnce()
{
    QFETCH(bool, shift);

    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setExitOnReturn(true);
    host.edit->setText(QStringLiteral("12"));
    host.focusEdit();
    QSignalSpy exited(host.edit, &TAlignEdit::exited);

    // Shift+Return moves to the previous control, plain Return to the next.
    QTest::keyClick(host.edit, Qt::Key_Return, shift ? Qt::ShiftModifier : Qt::NoModifier);
    QVERIFY(host.edit->hasFocus()); // the Tab is posted, not sent
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // Exactly one exit, and an unchanged text, show that Return moved the focus once and inserted
    // no line break.
    QVERIFY(shift ? host.before->hasFocus() : host.after->hasFocus());
    QCOMPARE(exited.size(), 1);
    QCOMPARE(host.edit->text(), QStringLiteral("12"));
}

void TstAlignEdit::multiLineOffJoinsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("joined");

    QTest::newRow("two lines") << "ab\r\ncd"
                               << "abcd";
    // A CR removes itself and the character after it, as it would a CR LF pair. So "a\rbc" loses
    // the 'b', while a LF without a CR before it stays.
    QTest::newRow("carriage return alone takes the next character") << "a\rbc"
                                                                    << "ac";
    QTest::newRow("carriage return at the end") << "ab\r"
                                                << "ab";
    QTest::newRow("empty line between") << "a\r\n\r\nb"
                                        << "ab";
    QTest::newRow("line feed alone stays") << "a\nb"
                                           << "a\nb";
    QTest::newRow("one line") << "abc"
                              << "abc";
}

void TstAlignEdit::multiLineOffJoinsLines()
{
    QFETCH(QString, text);
    QFETCH(QString, joined);

    TAlignEdit edit;
    edit.setWordWrap(true); // turns MultiLine on
    QVERIFY(edit.MultiLine());
    edit.setText(text);
    QCOMPARE(edit.text(), text); // line breaks are kept as given

    QSignalSpy changed(&edit, &TAlignEdit::changed);
    edit.setMultiLine(false);
    QCOMPARE(edit.text(), joined);
    // A change is counted only when joining altered the text; the "line feed alone" and "one line"
    // rows expect none.
    QCOMPARE(changed.size(), text == joined ? 0 : 1);
    // Turning MultiLine off also turns WordWrap off.
    QVERIFY(!edit.WordWrap());
}

void TstAlignEdit::exitOnReturnWordWrapInterplay()
{
    // A control with no window is enough here, since these properties do not depend on the focus.
    TAlignEdit edit;
    edit.setWordWrap(true);
    edit.setText(QStringLiteral("ab\r\ncd"));
    QVERIFY(edit.MultiLine());

    // ExitOnReturn puts MultiLine off without joining the lines or unwrapping.
    edit.setExitOnReturn(true);
    QVERIFY(!edit.MultiLine());
    QVERIFY(edit.WordWrap());
    QCOMPARE(edit.text(), QStringLiteral("ab\r\ncd"));

    // Turning WordWrap off still turns MultiLine on, so ExitOnReturn off.
    edit.setWordWrap(false);
    QVERIFY(!edit.WordWrap());
    QVERIFY(edit.MultiLine());
    QVERIFY(!edit.ExitOnReturn());

    // MultiLine on turns ExitOnReturn off; ExitOnReturn off leaves the rest.
    edit.setExitOnReturn(true);
    QVERIFY(!edit.MultiLine());
    edit.setMultiLine(true);
    QVERIFY(!edit.ExitOnReturn());
    edit.setExitOnReturn(true);
    edit.setExitOnReturn(false);
    QVERIFY(!edit.MultiLine());
    // lineWrapMode follows WordWrap: NoWrap when it is off, WidgetWidth once it is on again.
    QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::NoWrap);

    edit.setWordWrap(true);
    QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

void TstAlignEdit::focusColoursAndFonts()
{
    Host host;
    QVERIFY(host.active());
    TAlignEdit *e = host.edit;
    const QColor yellow(255, 255, 0), red(255, 0, 0), blue(0, 0, 255);
    QFont big(QStringLiteral("Liberation Sans"), 14);
    QFont small(QStringLiteral("Liberation Sans"), 7);

    e->setColorOnFocus(yellow);
    e->setFontOnFocus(big, blue);
    QVERIFY(e->palette().color(QPalette::Base) != yellow); // takes effect at the focus
    e->setFontOnNoFocus(small);
    QCOMPARE(e->font().pointSize(), 7); // at once

    host.focusEdit();
    QCOMPARE(e->palette().color(QPalette::Base), yellow);
    QCOMPARE(e->font().pointSize(), 14);
    QCOMPARE(e->palette().color(QPalette::Text), blue);

    // ColorOnNoFocus colours the control at once, focus or not, and the
    // colour stays until the next focus entry.
    e->setColorOnNoFocus(red);
    QCOMPARE(e->palette().color(QPalette::Base), red);
    // Leaving gives back the no-focus font at size 7 but keeps the red set while focused.
    host.after->setFocus(Qt::TabFocusReason);
    QCOMPARE(e->palette().color(QPalette::Base), red);
    QCOMPARE(e->font().pointSize(), 7);
    e->setFocus(Qt::BacktabFocusReason);
    // Entering again applies ColorOnFocus once more.
    QCOMPARE(e->palette().color(QPalette::Base), yellow);

    // The screenshot is only saved; nothing is compared against it.
    host.window.grab().save(testOutputDir() + QStringLiteral("/alignedit-focus-colours.png"));
}

void TstAlignEdit::alignmentKeepsLongTextReachable()
{
    // A centred text wider than the control still shows its start when the
    // caret is there; a short one is centred.
    Host host;
    QVERIFY(host.active());
    // The short text is grabbed without the focus. The long one is grabbed after the entry, with
    // the caret at position 0.
    host.edit->setAlignment(TAlignEdit::taCenter);
    host.edit->setText(QStringLiteral("0.0250"));
    const QImage shortText = host.edit->grab().toImage();
    host.edit->setText(QStringLiteral("1234567890123456789"));
    host.focusEdit();
    host.setCursor(0);
    // Processing events lets the control scroll and repaint before the grab.
    QCoreApplication::processEvents();
    const QImage longText = host.edit->grab().toImage();
    shortText.save(testOutputDir() + QStringLiteral("/alignedit-centred.png"));
    longText.save(testOutputDir() + QStringLiteral("/alignedit-long-text.png"));

    // Ink columns of the text: the short text's ink is centred, the long
    // one's starts at the left edge.
    auto inkSpan = [](const QImage &img) {
        int first = img.width(), last = -1;
        // The background is sampled at the middle column, row 3. The loops skip three pixels at
        // every edge.
        const QRgb background = img.pixel(img.width() / 2, 3);
        for (int x = 3; x < img.width() - 3; ++x)
            for (int y = 3; y < img.height() - 3; ++y)
                if (qGray(img.pixel(x, y)) < qGray(background) - 80) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        return std::pair{first, last};
    };
    const auto [s0, s1] = inkSpan(shortText);
    QVERIFY(s1 > s0);
    // With a width of 58, ink from 20 to 37 leaves a left gap of 20 and a right gap of 58 - 1 - 37
    // = 20, a difference of 0. Up to 4 is allowed.
    QVERIFY2(std::abs(s0 - (shortText.width() - 1 - s1)) <= 4, qPrintable(QStringLiteral("%1..%2").arg(s0).arg(s1)));
    const auto [l0, l1] = inkSpan(longText);
    // The long text's ink starting within 6 pixels of the left shows that the start is in view.
    QVERIFY2(l0 <= 6, qPrintable(QString::number(l0)));
}

void TstAlignEdit::mainWindowEnterMovesToNextField()
{
    // The real main form is used. The recorder's entries are checked to be empty at the end.
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    TAlignEdit *edit3 = form.edit3();
    TAlignEdit *edit4 = form.edit4();
    TAlignEdit *edit5 = form.edit5();
    QCOMPARE(edit3->text(), QStringLiteral("0.0250"));
    QSignalSpy exited3(edit3, &TAlignEdit::exited);
    // An exit handler's reformatting happens without the focus: no message,
    // even for a text that is no number.
    connect(edit3, &TAlignEdit::exited, edit3, [edit3] { edit3->setText(QStringLiteral("********")); });

    edit3->setFocus(Qt::TabFocusReason);
    // The distance field drops 'x' and keeps the '2'.
    QTest::keyClicks(edit3, QStringLiteral("x2"));
    QCOMPARE(edit3->text(), QStringLiteral("2")); // a distance field
    QTest::keyClick(edit3, Qt::Key_Return);
    QCoreApplication::processEvents();

    QVERIFY(edit4->hasFocus());
    QCOMPARE(exited3.size(), 1);
    QCOMPARE(edit3->text(), QStringLiteral("********"));
    // The next field's entry selects its whole text.
    QCOMPARE(edit4->textCursor().selectedText(), QStringLiteral("0.0250"));

    QTest::keyClick(edit4, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(edit5->hasFocus());
    QTest::keyClick(edit5, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(form.sg1()->hasFocus());

    // Later moves between the other fields do not touch edit3, so it still has one exit.
    QCOMPARE(exited3.size(), 1);
    QCOMPARE(dialogs.messages.size(), 0);
    QVERIFY(errors.entries.isEmpty());

    QWidget *tolerances = edit3->parentWidget();
    tolerances->grab().save(testOutputDir() + QStringLiteral("/alignedit-tolerances.png"));
}

void TstAlignEdit::publishedEditProperties_data()
{
    // The control gets the focus by Tab (the whole text selected), then the
    // cursor goes to the end unless "replace" is set, the keys are typed
    // ('\b' is Backspace) and the paste text pasted at the cursor.
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");  // text() afterwards
    QTest::addColumn<QString>("shown"); // what the control shows

    // The enum values are wrapped in QVariant so that setProperty receives the enum type.
    const QVariant upper = QVariant::fromValue(TAlignEdit::ecUpperCase);
    const QVariant lower = QVariant::fromValue(TAlignEdit::ecLowerCase);
    QTest::newRow("CharCase upper: set text, typed, pasted") << QByteArray("CharCase") << upper << "ab" << false << "cd"
                                                             << "ef"
                                                             << "ABCDEF"
                                                             << "ABCDEF";
    QTest::newRow("CharCase lower") << QByteArray("CharCase") << lower << "Ab" << false << "CD"
                                    << "Ef"
                                    << "abcdef"
                                    << "abcdef";
    QTest::newRow("MaxLength stops typing and pasting")
        << QByteArray("MaxLength") << QVariant(4) << "12" << false << "345"
        << "6"
        << "1234"
        << "1234";
    // MaxLength does not cut a longer text that is set by code; it only blocks typing and pasting.
    QTest::newRow("MaxLength: a longer set text is kept, nothing goes in")
        << QByteArray("MaxLength") << QVariant(4) << "123456" << false << "7"
        << "8"
        << "123456"
        << "123456";
    // '4' replaces the selected "123", '5' gives "45", and of the pasted "678" only '6' fits:
    // "456".
    QTest::newRow("MaxLength: replacing the selection makes room")
        << QByteArray("MaxLength") << QVariant(3) << "123" << true << "45"
        << "678"
        << "456"
        << "456";
    QTest::newRow("MaxLength 0 is no limit") << QByteArray("MaxLength") << QVariant(0) << "12" << false << "345"
                                             << "6"
                                             << "123456"
                                             << "123456";
    // "ab", then 'c', Backspace and 'd', gives "abd". Pasting "ef" gives "abdef", shown as five
    // masks.
    QTest::newRow("PasswordChar shows masks, keeps the text")
        << QByteArray("PasswordChar") << QVariant(QChar(u'*')) << "ab" << false << "c\bd"
        << "ef"
        << "abdef"
        << "*****";
    // 'x' replaces the selected "secret", Backspace empties the text, and 'y' leaves "y", shown as
    // "#".
    QTest::newRow("PasswordChar: typing over the selection")
        << QByteArray("PasswordChar") << QVariant(QChar(u'#')) << "secret" << true << "x\by"
        << ""
        << "y"
        << "#";
    // With AutoSelect off the entry still selects everything, so '7' replaces "0.0250".
    QTest::newRow("AutoSelect off: entering still selects the whole text")
        << QByteArray("AutoSelect") << QVariant(false) << "0.0250" << true << "7"
        << ""
        << "7"
        << "7";
    QTest::newRow("AutoSelect on") << QByteArray("AutoSelect") << QVariant(true) << "0.0250" << true << "7"
                                   << ""
                                   << "7"
                                   << "7";
    QTest::newRow("ReadOnly takes no typing, pasting or Backspace")
        << QByteArray("ReadOnly") << QVariant(true) << "ab" << false << "c\b"
        << "ef"
        << "ab"
        << "ab";
}

void TstAlignEdit::publishedEditProperties()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, initial);
    QFETCH(bool, replace);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ScriptedDialogs dialogs;
    Host host;
    QVERIFY(host.active());
    host.edit->setText(initial);
    // setProperty returns true only for a declared property, so a misspelled name fails here
    // instead of adding a dynamic one.
    QVERIFY(host.edit->setProperty(property.constData(), value));
    QCOMPARE(host.edit->property(property.constData()), value);
    // The text is taken after the property is set, since CharCase may already have changed the set
    // text.
    const QString before = host.edit->text();
    QSignalSpy changed(host.edit, &TAlignEdit::changed);

    host.focusEdit();
    // The entry selection covers every shown character, masks included.
    QCOMPARE(host.edit->textCursor().selectedText().size(), host.edit->shownText().size());
    // The cursor position counts shown characters, placed at the end of the shown text.
    if (!replace)
        host.setCursor(int(host.edit->shownText().size()));
    typeText(host.edit, typed);
    if (!pasted.isEmpty())
        paste(host.edit, pasted);

    QCOMPARE(host.edit->text(), text);
    QCOMPARE(host.edit->shownText(), shown);
    // The underlying plain text holds what is shown, for example the masks.
    QCOMPARE(host.edit->toPlainText(), shown);
    // OnChange came with the changes, and not without one.
    QCOMPARE(changed.isEmpty(), text == before);
    QCOMPARE(dialogs.messages.size(), 0);
}

void TstAlignEdit::onlyAMoveToAnotherControlIsAnExit_data()
{
    QTest::addColumn<QString>("away"); // what takes the keyboard from the field
    QTest::addColumn<bool>("exit");
    QTest::newRow("Alt alone: the menu bar's keyboard mode") << "alt" << false;
    QTest::newRow("another window") << "window" << false;
    QTest::newRow("Tab to the next field") << "tab" << true;
    QTest::newRow("Alt, then a click on another field") << "alt-click" << true;
}

void TstAlignEdit::onlyAMoveToAnotherControlIsAnExit()
{
    QFETCH(QString, away);
    QFETCH(bool, exit);
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 form;
    form.setWindowState(Qt::WindowNoState);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TAlignEdit *edit3 = form.edit3();
    QSignalSpy exited(edit3, &TAlignEdit::exited);
    QSignalSpy entered(edit3, &TAlignEdit::entered);
    edit3->setFocus(Qt::TabFocusReason);
    // '3' replaces the selected entry text "0.0250".
    QTest::keyClicks(edit3, QStringLiteral("3"));
    QCOMPARE(edit3->text(), QStringLiteral("3"));

    // The window is declared at function scope so it lives until the test ends. Inside the branch
    // it would be destroyed at the end of the branch.
    QWidget other;
    if (away.startsWith(QLatin1String("alt"))) {
        // The menu bar takes the focus through later event processing, hence the polling check.
        QTest::keyClick(edit3, Qt::Key_Alt);
        QTRY_VERIFY(form.menuBar()->hasFocus());
        QCOMPARE(exited.size(), 0);
        if (away == QLatin1String("alt"))
            QTest::keyClick(form.menuBar(), Qt::Key_Escape);
        else
            form.edit4()->setFocus(Qt::MouseFocusReason);
    } else if (away == QLatin1String("window")) {
        // The form loses and regains the activation without any control taking the focus.
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QApplication::setActiveWindow(&form);
    } else {
        QTest::keyClick(edit3, Qt::Key_Tab);
    }
    // Pending focus and activation events are delivered before the exit count is read.
    QCoreApplication::processEvents();

    QCOMPARE(exited.size(), exit ? 1 : 0);
    if (exit) {
        QVERIFY(form.edit4()->hasFocus());
        // On a real exit the form's exit handler reformats "3" with four decimals.
        QCOMPARE(edit3->text(), QStringLiteral("3.0000")); // the exit handler's format
        return;
    }
    // The focus may come back to edit3 only after further events, so the check polls.
    QTRY_VERIFY(edit3->hasFocus());
    QCOMPARE(entered.size(), 1);
    QCOMPARE(edit3->text(), QStringLiteral("3"));
    // Esc still brings back the text the field had when it got the focus.
    QTest::keyClick(edit3, Qt::Key_Escape);
    QCOMPARE(edit3->text(), QStringLiteral("0.0250"));
    QCOMPARE(dialogs.messages.size(), 0);
    QVERIFY(errors.entries.isEmpty());
}

// QTEST_MAIN creates the QApplication and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(TstAlignEdit)
#include "tst_alignedit.moc"
