// The main window's comparison handlers wired to the core: the reader
// buttons (dialog answer -> reader -> table, path fields, chart button), the
// tolerance fields' exit and the grading with the fields' tolerances. What
// the readers and grading compute is tested in the core suites "readers",
// "pairing" and "grading".
#include "TableRows.h"
#include "TestSupport.h"

#include "app/TForm1.h"
#include "comparison/ResultsTable.h"
#include "comparison/TableMemory.h"
#include "controls/StringAlignGrid.h"
#include "controls/TAlignEdit.h"
#include "platform/gui/FileDialogSpec.h"
#include "ui_TForm1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <new>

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

// The table's memory refused from its g_refuseFrom-th request on (0: never).
std::atomic<int> g_tableRequests{0};
std::atomic<int> g_refuseFrom{0};

void refuseTableMemory()
{
    if (g_refuseFrom.load() > 0 && ++g_tableRequests >= g_refuseFrom.load())
        throw std::bad_alloc();
}

// Where the grid's model shows other texts than the table holds, or empty.
QString gridAgainstTable(StringAlignGrid &grid, const ResultsTable &table)
{
    const QAbstractItemModel &m = *grid.model();
    if (m.rowCount() != table.rowCount() - 1)
        return QStringLiteral("%1 rows shown of %2").arg(m.rowCount()).arg(table.rowCount() - 1);
    for (int r = 1; r < table.rowCount(); ++r)
        for (int c = 0; c < ResultsTable::ColCount; ++c)
            if (m.index(r - 1, c).data().toString() != table.cellText(c, r))
                return QStringLiteral("row %1, column %2").arg(r).arg(c);
    return {};
}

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

    // Memory that runs out in the middle of a survey read is reported as the
    // program reports it; the grid then shows what the table holds and the
    // next read goes through. The table's memory is refused from its k-th
    // request on, for every k that the step reaches. The reference is large
    // enough that the deletion of the unpaired rows rebuilds the table's
    // texts in more than one chunk.
    void outOfMemoryLeavesAWorkingWindow()
    {
        QByteArray reference, survey;
        for (int i = 0; i < 36000; ++i) {
            const QByteArray name = "MARCO-" + QByteArray::number(i).rightJustified(9, '0');
            const QByteArray x = QByteArray::number(350000 + i * 0.21, 'f', 4);
            const QByteArray z = QByteArray::number(800 + (i % 97) * 0.013, 'f', 6);
            const QByteArray description = "  PINO ACO " + QByteArray::number(i % 1000).rightJustified(4);
            reference += coo(name, QByteArray::number(7400000 + i * 0.37, 'f', 5), x, z).leftJustified(53) + description
                         + "\r\n";
            if (i % 2)
                survey +=
                    coo(name, QByteArray::number(7400000 + i * 0.37 + (i % 3) * 0.004, 'f', 5), x, z).leftJustified(53)
                    + description + "\r\n";
        }
        for (TAlignEdit *tolerance : {m_form->edit3(), m_form->edit4(), m_form->edit5()})
            tolerance->setText(QStringLiteral("0.0050"));
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        ResultsTable &table = m_form->table();
        readReference(reference);
        readSurvey(survey);
        QVERIFY2(m_errors->entries.isEmpty(), qPrintable(m_errors->messages().join('\n')));
        const Rows graded = rowsOf(table);
        QCOMPARE(graded.size(), 18000);

        struct ProbeRemoved
        {
            ~ProbeRemoved()
            {
                g_refuseFrom = 0;
                tablememory::setAllocationProbe(nullptr);
            }
        } probeRemoved;
        tablememory::setAllocationProbe(refuseTableMemory);
        for (int k = 1;; ++k) {
            QVERIFY(k < 1000);
            readReference(reference);
            g_tableRequests = 0;
            g_refuseFrom = k;
            readSurvey(survey);
            g_refuseFrom = 0;
            if (g_tableRequests < k) {
                QVERIFY2(m_errors->entries.isEmpty(), qPrintable(m_errors->messages().join('\n')));
                break;
            }
            // A refusal that only kept memory from going back is no error.
            QVERIFY(m_errors->entries.size() <= 1);
            if (!m_errors->entries.isEmpty()) {
                QCOMPARE(m_errors->entries.first().className, QStringLiteral("EOutOfMemory"));
                QCOMPARE(m_errors->entries.first().message, QStringLiteral("Out of memory"));
            }
            m_form->sg1()->refresh();
            m_form->sg1()->viewport()->grab();
            const QString shown = gridAgainstTable(*m_form->sg1(), table);
            QVERIFY2(shown.isEmpty(), qPrintable(QStringLiteral("request %1: %2").arg(k).arg(shown)));

            m_errors->entries.clear();
            readSurvey(survey);
            QVERIFY2(m_errors->entries.isEmpty(), qPrintable(m_errors->messages().join('\n')));
            QVERIFY(rowsOf(table) == graded);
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
