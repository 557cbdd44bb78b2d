// Fields that hold texts of any length (a deformation file's header lines can
// be megabytes long): the path and project fields and the tolerance fields
// keep the whole text, which saving writes back, and show only its start,
// which is all that Qt lays out.

#include "app/TForm1.h"
#include "common/TestSupport.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "controls/LongTextEdit.h"
#include "controls/ShownText.h"
#include "controls/TAlignEdit.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

namespace {

// What a line edit itself holds and lays out, whatever the subclass keeps.
QString shownOf(QLineEdit *edit) { return edit->QLineEdit::text(); }
QString shownOf(TAlignEdit *edit) { return edit->document()->toPlainText(); }

} // namespace

class TestLongTextEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsTheWholeTextAndShowsItsStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString cut(ShownTextChars, QLatin1Char('a'));
        QTest::newRow("ordinary path") << QStringLiteral("/obra/ref.coo") << QStringLiteral("/obra/ref.coo");
        QTest::newRow("as long as is shown") << cut << cut;
        QTest::newRow("one character more") << cut + QLatin1Char('b') << cut;
        QTest::newRow("a megabyte") << QString(1 << 20, QLatin1Char('m')) << QString(ShownTextChars, QLatin1Char('m'));
        // A character of two UTF-16 units is shown whole or not at all.
        const QString pair = QStringLiteral("\U0001D400");
        const QString before(ShownTextChars - 1, QLatin1Char('a'));
        QTest::newRow("surrogate pair at the cut") << before + pair + QLatin1Char('z') << before;
    }
    void keepsTheWholeTextAndShowsItsStart()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        LongTextEdit line;
        line.setMaxLength(std::numeric_limits<int>::max());
        line.setText(text);
        QCOMPARE(line.text(), text);
        QCOMPARE(shownOf(&line), shown);

        TAlignEdit align;
        align.setText(text);
        QCOMPARE(align.text(), text);
        QCOMPARE(shownOf(&align), shown);
    }

    void editingACutTextKeepsWhatIsShown()
    {
        QWidget window;
        auto *line = new LongTextEdit(&window);
        line->setMaxLength(std::numeric_limits<int>::max());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString cut(ShownTextChars, QLatin1Char('a'));
        line->setText(cut + QString(100, QLatin1Char('x')));
        line->setFocus();
        line->end(false);
        QTest::keyClicks(line, QStringLiteral("b"));
        QCOMPARE(line->text(), cut + QLatin1Char('b'));

        // Emptied through the QLineEdit interface, as "Novo" empties it.
        line->setText(cut + QLatin1Char('x'));
        static_cast<QLineEdit *>(line)->clear();
        QCOMPARE(line->text(), QString());
    }

    void hugeHeaderLinesOpenAndSaveWhole()
    {
        TempSuiteFolder folder;
        ScriptedDialogs dialogs;
        ErrorRecorder errors;
        Dictionary::instance().reset();
        kept() = KeptValues{};
        QByteArray bytes = "Deforma\xe7\xe3o V1\r\n";
        QList<QByteArray> lines;
        for (int i = 0; i < 8; ++i) {
            lines << QByteArray((2 << 20) + i, char('a' + i));
            bytes += lines.last() + "\r\n";
        }
        bytes += QByteArray("P-1").leftJustified(225, ' ') + "\r\n";
        const QString path = folder.write(QStringLiteral("huge.dff"), bytes);

        TForm1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        dialogs.fileAnswers.push_back({true, path});
        w.ui()->Abrir2->trigger();
        QVERIFY(errors.entries.isEmpty());

        const QList<LongTextEdit *> fields{w.Edit1(), w.Edit2(), w.Edit6(), w.Edit7(), w.Edit8()};
        const QList<TAlignEdit *> tolerances{w.edit3(), w.edit4(), w.edit5()};
        const int lineOf[] = {0, 1, 5, 6, 7};
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(fields[i]->text().toLatin1(), lines[lineOf[i]]);
            QCOMPARE(shownOf(fields[i]).size(), ShownTextChars);
        }
        for (int i = 0; i < tolerances.size(); ++i) {
            QCOMPARE(tolerances[i]->text().toLatin1(), lines[2 + i]);
            QCOMPARE(shownOf(tolerances[i]).size(), ShownTextChars);
        }
        QCOMPARE(w.table().cellText(0, 1), QStringLiteral("P-1"));

        // Saving writes every line whole.
        w.ui()->Salvar1->trigger();
        QVERIFY(errors.entries.isEmpty());
        QCOMPARE(folder.read(QStringLiteral("huge.dff")), bytes);
    }
};

QTEST_MAIN(TestLongTextEdit)
#include "tst_longtextedit.moc"
