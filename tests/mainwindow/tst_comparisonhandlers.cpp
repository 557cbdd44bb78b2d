// The main window's comparison handlers wired to the core: the reader
// buttons (dialog answer -> reader -> table, path fields, chart button), the
// tolerance fields' exit and the grading with the fields' tolerances. What
// the readers and grading compute is tested in the core suites "readers",
// "pairing" and "grading".
#include "TableRows.h"
#include "TestSupport.h"

#include "app/TForm1.h"
#include "comparison/ResultsTable.h"
#include "controls/TAlignEdit.h"
#include "platform/gui/FileDialogSpec.h"
#include "ui_TForm1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A coordinates (".coo") point line: Y, X and Z where both readers read them.
QByteArray coo(const QByteArray &name, const QByteArray &y, const QByteArray &x, const QByteArray &z)
{
    QByteArray line(54, ' ');
    line.replace(0, name.size(), name);
    line.replace(16, y.size(), y);
    line.replace(29, x.size(), x);
    line.replace(42, z.size(), z);
    return line.trimmed();
}

QByteArray file(const QList<QByteArray> &lines) { return lines.join("\r\n") + "\r\n"; }

} // namespace

class TestComparisonHandlers : public QObject
{
    Q_OBJECT

private:
    // Answers the shared open dialog with a file of the given bytes and
    // clicks a reader button.
    QString clickReader(QAbstractButton *button, const QByteArray &bytes, int filterIndex, const QString &name)
    {
        const QString path = m_suite->write(name, bytes);
        m_dialogs->fileAnswers.push_back({true, path, filterIndex});
        button->click();
        return path;
    }
    QString readReference(const QByteArray &bytes, int filterIndex = 1, const QString &name = QStringLiteral("ref.coo"))
    {
        return clickReader(m_form->ui()->dxButton1, bytes, filterIndex, name);
    }
    QString readSurvey(const QByteArray &bytes, int filterIndex = 1, const QString &name = QStringLiteral("survey.coo"))
    {
        return clickReader(m_form->ui()->dxButton2, bytes, filterIndex, name);
    }

    std::unique_ptr<TempSuiteFolder> m_suite;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<ErrorRecorder> m_errors;
    std::unique_ptr<TForm1> m_form;

private Q_SLOTS:
    void init()
    {
        m_suite = std::make_unique<TempSuiteFolder>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_errors = std::make_unique<ErrorRecorder>();
        m_form = std::make_unique<TForm1>();
    }
    void cleanup()
    {
        m_form.reset();
        m_errors.reset();
        m_dialogs.reset();
        m_suite.reset();
    }

    // The chosen file and dialog entry reach the reader: a coordinates file
    // picked with the traverse entry is cut at the traverse positions.
    void referenceReadFillsTheWindow()
    {
        readReference(file({coo("OLD1", "1", "1", "1"), coo("OLD2", "1", "1", "1"), coo("OLD3", "1", "1", "1")}), 1,
                      QStringLiteral("old.coo"));
        m_form->Button3()->setEnabled(true);
        m_form->Edit2()->setText(QStringLiteral("survey.coo"));

        QByteArray p8(68, ' ');
        p8.replace(0, 2, "P8")
            .replace(16, 11, "7400000.123")
            .replace(31, 10, "350000.456")
            .replace(45, 7, "800.123")
            .replace(53, 9, "MARCO ACO");
        const QString path = readReference(file({"1", "2", "3", "4", "5", "6", "7", p8}), 2);

        QVERIFY2(m_errors->entries.isEmpty(), qPrintable(m_errors->messages().join('\n')));
        QCOMPARE(rowsOf(m_form->table(), 0, 14),
                 (Rows{QStringList{"P8", "CO ACO", "800.123 MAR"} + QStringList(12, QString())}));
        QVERIFY(!m_form->Button3()->isEnabled());
        QCOMPARE(m_form->Edit2()->text(), QString());
        QCOMPARE(m_form->Edit1()->text(), path);
    }

    // The survey read pairs, deletes the unpaired rows and grades with the
    // tolerance fields' texts, then shows the chart button.
    void surveyReadPairsDeletesAndGrades()
    {
        const QString reference = readReference(
            file({coo("P1", "7400000.100", "350000.200", "800.300"), coo("P2", "7400000.100", "350000.200", "800.300"),
                  coo("P3", "7400000.100", "350000.200", "800.300")}));
        m_form->edit3()->setText(QStringLiteral("0.0050"));
        const QString survey =
            readSurvey(file({coo("P3", "7400000.100", "350000.200", "800.300"),
                             coo("P1", "7400000.100", "350000.210", "800.300"), coo("P9", "1", "2", "3")}));

        QVERIFY2(m_errors->entries.isEmpty(), qPrintable(m_errors->messages().join('\n')));
        Rows got;
        for (const QStringList &r : rowsOf(m_form->table(), 0, 14))
            got << (QStringList{r.at(0), r.at(5)} + r.mid(9));
        QCOMPARE(got, (Rows{{"P1", "350000.210", "-0.01000", "0.00000", "0.00000", "REPROVADO", "OK", "OK"},
                            {"P3", "350000.200", "0.00000", "0.00000", "0.00000", "OK", "OK", "OK"}}));
        QVERIFY(m_form->Button3()->isEnabled());
        QCOMPARE(m_form->Edit1()->text(), reference);
        QCOMPARE(m_form->Edit2()->text(), survey);
    }

    // The chart button is on before grading, so a grading error leaves it on.
    void surveyAgainstFreshTableShowsTheChartButton()
    {
        readSurvey(file({coo("P1", "1", "2", "3")}));
        QCOMPARE(m_errors->entries.size(), 1);
        QCOMPARE(m_errors->entries.at(0).className, QStringLiteral("EConvertError"));
        QCOMPARE(m_errors->entries.at(0).message, QStringLiteral("'' is not a valid floating point value"));
        QVERIFY(m_form->Button3()->isEnabled());
    }

    // A file that cannot be opened is reported; the fields and the chart
    // button show the handler's steps done before the open.
    void fileNotFound()
    {
        readReference(file({coo("P1", "10", "20", "30")}));
        const QString missing = m_suite->file(QStringLiteral("missing.coo"));

        // Survey: Edit2 is set before the open; the chart button comes after
        // the read, so it stays off.
        m_dialogs->fileAnswers.push_back({true, missing, 1});
        m_form->ui()->dxButton2->click();
        QCOMPARE(m_errors->messages(), QStringList{QStringLiteral("File not found")});
        QCOMPARE(m_errors->entries.at(0).className, QStringLiteral("EInOutError"));
        QCOMPARE(m_form->Edit2()->text(), missing);
        QVERIFY(!m_form->Button3()->isEnabled());

        // ...and a failing survey read does not turn it off either.
        readSurvey(file({coo("P1", "11", "21", "31")}));
        QVERIFY(m_form->Button3()->isEnabled());
        m_dialogs->fileAnswers.push_back({true, missing, 1});
        m_form->ui()->dxButton2->click();
        QCOMPARE(m_errors->entries.size(), 2);
        QVERIFY(m_form->Button3()->isEnabled());

        // Reference: the table is reset, the chart button disabled, Edit2
        // emptied and Edit1 set before the open fails.
        m_dialogs->fileAnswers.push_back({true, missing, 1});
        m_form->ui()->dxButton1->click();
        QCOMPARE(m_errors->entries.size(), 3);
        QCOMPARE(m_errors->entries.at(2).message, QStringLiteral("File not found"));
        QCOMPARE(m_form->table().rowCount(), 4);
        QCOMPARE(rowsOf(m_form->table(), 0, 14), Rows(3, QStringList(15, QString())));
        QVERIFY(!m_form->Button3()->isEnabled());
        QCOMPARE(m_form->Edit1()->text(), missing);
        QCOMPARE(m_form->Edit2()->text(), QString());
    }

    void cancelChangesNothing()
    {
        readReference(file({coo("P1", "10", "20", "30")}));
        readSurvey(file({coo("P1", "11", "21", "31")}));
        const Rows before = rowsOf(m_form->table(), 0, 14);
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(m_form->ui()->dxButton1),
                                   static_cast<QAbstractButton *>(m_form->ui()->dxButton2)}) {
            m_dialogs->fileAnswers.push_back({false, {}, 0});
            b->click();
        }
        QCOMPARE(rowsOf(m_form->table(), 0, 14), before);
        QVERIFY(m_form->Button3()->isEnabled());
        QCOMPARE(m_form->Edit1()->text(), m_suite->file(QStringLiteral("ref.coo")));
        QCOMPARE(m_form->Edit2()->text(), m_suite->file(QStringLiteral("survey.coo")));
        QVERIFY(m_errors->entries.isEmpty());
    }

    // One open dialog serves both readers and keeps the last entry and file.
    void openDialogIsSharedAndKeepsTheChoice()
    {
        readReference(file({"POLIGONAL", "", "", "", "", "", "", "T1"}), 2, QStringLiteral("ref.pol"));
        m_dialogs->fileAnswers.push_back({false, {}, 0});
        m_form->ui()->dxButton2->click();
        QCOMPARE(m_dialogs->fileRequests.size(), 2);
        const dialogs::FileRequest first = m_dialogs->fileRequests.at(0), second = m_dialogs->fileRequests.at(1);
        QCOMPARE(
            first.filter,
            QStringLiteral("Arquivos de Coordenadas|*.coo|Arquivos de Poligonal|*.pol|Arquivos de Irradiação|*.irr"));
        QCOMPARE(first.filterIndex, 1);
        QCOMPARE(first.defaultExt, QStringLiteral("coo"));
        QCOMPARE(first.fileName, QString());
        QCOMPARE(first.title, QString());
        QVERIFY(!first.fileMustExist);
        QCOMPARE(second.filterIndex, 2);
        QCOMPARE(second.fileName, m_suite->file(QStringLiteral("ref.pol")));
    }

    // Each tolerance field reformats its own text with the kept tolerance
    // decimal count when it loses the focus (the cases of the layout itself
    // are in the suite "formatfield").
    void toleranceFieldsReformatOnExit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("more decimals") << "0.03"
                                       << "0.0300";
        QTest::newRow("emptied") << ""
                                 << "********";
    }
    void toleranceFieldsReformatOnExit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        for (TAlignEdit *field : {m_form->edit3(), m_form->edit4(), m_form->edit5()}) {
            field->setText(typed);
            Q_EMIT field->exited();
            QCOMPARE(field->text(), shown);
        }
    }

    void windowGradesWithItsFieldsAndReportsFailure()
    {
        ResultsTable &table = m_form->table();
        table.setRowCount(2);
        const char *coordinates[] = {"100", "100", "100", "99.99", "100", "100.03"};
        for (int a = 0; a < 3; ++a) {
            table.setCell(ResultsTable::ColX0 + a, 1, coordinates[a]);
            table.setCell(ResultsTable::ColX1 + a, 1, coordinates[a + 3]);
        }
        m_form->edit3()->setText(QStringLiteral("0.0050"));
        QVERIFY(errorreport::guarded([&] { m_form->ComputeDeformation(); }));
        QCOMPARE(table.cellText(ResultsTable::ColSitX, 1), QStringLiteral("REPROVADO"));
        QCOMPARE(table.cellText(ResultsTable::ColSitY, 1), QStringLiteral("OK"));
        QCOMPARE(table.cellText(ResultsTable::ColSitZ, 1), QStringLiteral("REPROVADO"));

        // A tolerance changed afterwards regrades nothing.
        m_form->edit3()->setText(QStringLiteral("0.03"));
        Q_EMIT m_form->edit3()->exited();
        QCOMPARE(m_form->edit3()->text(), QStringLiteral("0.0300"));
        QCOMPARE(table.cellText(ResultsTable::ColSitX, 1), QStringLiteral("REPROVADO"));

        // An emptied field stops the next grading before the first row.
        table.ClearCellsFrom(ResultsTable::ColDX, 1);
        m_form->edit4()->setText(QString());
        Q_EMIT m_form->edit4()->exited();
        QVERIFY(!errorreport::guarded([&] { m_form->ComputeDeformation(); }));
        QCOMPARE(m_errors->entries.size(), 1);
        QCOMPARE(m_errors->entries.first().className, QStringLiteral("EConvertError"));
        QCOMPARE(m_errors->entries.first().message, QStringLiteral("'********' is not a valid floating point value"));
        for (int c = ResultsTable::ColDX; c <= ResultsTable::ColSitZ; ++c)
            QVERIFY(table.cell(c, 1).empty());
    }
};

QTEST_MAIN(TestComparisonHandlers)
#include "tst_comparisonhandlers.moc"
