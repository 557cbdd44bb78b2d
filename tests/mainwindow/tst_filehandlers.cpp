// The main window's "Abrir", "Salvar" and "Salvar Como" wired to the
// deformation file reader and writer: dialogs, fields, table, chart button,
// caption and error reports. The file format itself is tested in the core
// suite "deformationfile".
#include "TestSupport.h"
#include "common/DeformationFileFixture.h"

#include "app/TForm1.h"
#include "comparison/Dictionary.h"
#include "comparison/Grading.h"
#include "comparison/KeptValues.h"
#include "controls/StringAlignGrid.h"
#include "controls/TAlignEdit.h"
#include "platform/gui/FileDialogSpec.h"
#include "ui_TForm1.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// Each test builds its own ScriptedDialogs, ErrorRecorder and TForm1 on the stack, so a dialog
// answer must be queued before the menu action is triggered. Only the temporary folder lives
// across init and cleanup.
class TestFileHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void salvarComoAsksAndWrites();
    void salvarComoCancelledWritesNothing();
    void salvarWithoutNameAsksLikeSalvarComo();
    void salvarWithNameWritesWithoutAsking();
    void abrirLoadsTheWindow_data();
    void abrirLoadsTheWindow();
    void abrirMissingFileKeepsTheWindow();
    void failedSaveIsReportedAndKeepsTheOldFile();
    void longAndBinaryLinesLoadIntoTheWindow();

private:
    std::unique_ptr<TempSuiteFolder> m_folder;
};

// kept() and the dictionary outlive each test. Clearing the kept file name matters because Salvar
// asks for a name only while it is empty, so a name left by an earlier test would make it write
// without asking.
void TestFileHandlers::init()
{
    m_folder = std::make_unique<TempSuiteFolder>();
    kept().currentDeformationFile.clear();
    Dictionary::instance().reset();
}

void TestFileHandlers::cleanup()
{
    // Resets the language too, since some tests switch to Spanish with setLanguage(1) and the next
    // test's titles and captions would otherwise be in Spanish.
    Dictionary::instance().reset();
    m_folder.reset();
}

// Salvar Como asks once with the deformation filter and the overwrite prompt. It keeps the chosen
// path as the current file and leaves the caption as it was.
void TestFileHandlers::salvarComoAsksAndWrites()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    w.setWindowTitle(QStringLiteral("before"));
    w.Edit6()->setText(QStringLiteral("Cliente X"));
    w.table().setCellText(0, 1, QStringLiteral("P-1"));
    const QString path = m_folder->file(QStringLiteral("novo.dff"));
    dialogs.fileAnswers.push_back({true, path});

    w.ui()->SalvarComo1->trigger();

    QVERIFY(errors.entries.isEmpty());
    QCOMPARE(dialogs.fileRequests.size(), 1);
    const dialogs::FileRequest &r = dialogs.fileRequests.first();
    QCOMPARE(r.title, QStringLiteral("Salvar Como"));
    QCOMPARE(r.filter, QStringLiteral("Arquivos de Deformação (*.dff)|*.dff"));
    QCOMPARE(r.defaultExt, QStringLiteral("dff"));
    QVERIFY(r.overwritePrompt);
    QCOMPARE(kept().currentDeformationFile, path);
    QCOMPARE(w.windowTitle(), QStringLiteral("before"));
    const QByteArray bytes = m_folder->read(QStringLiteral("novo.dff"));
    QVERIFY(
        bytes.startsWith("Deforma\xe7\xe3o V1\r\n\r\n\r\n0.0250\r\n0.0250\r\n0.0250\r\nCliente X\r\n\r\n\r\nP-1  "));
    // 15 bytes for the version line ("Deforma", two Latin-1 bytes, "o V1", CRLF), 2+2 for the
    // empty path lines, 3×8 for "0.0250" plus CRLF, 11 for "Cliente X" plus CRLF, 2+2 for the
    // empty fields, then three table rows of 227 bytes each, blank ones included.
    QCOMPARE(bytes.size(), 15 + 2 + 2 + 3 * 8 + 11 + 2 + 2 + 3 * 227);

    // In Spanish the dialog's title is the dictionary's.
    Dictionary::instance().setLanguage(1);
    dialogs.fileAnswers.push_back({true, path});
    w.ui()->SalvarComo1->trigger();
    QCOMPARE(dialogs.fileRequests.last().title, QStringLiteral("Salvar Como:"));
    QCOMPARE(dialogs.fileRequests.last().filter, QStringLiteral("Archivos de Deformación(*.dff)|*.dff"));
}

// Listing hidden files as well shows that a cancelled dialog leaves no file of any kind in the
// folder.
void TestFileHandlers::salvarComoCancelledWritesNothing()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    kept().currentDeformationFile = QStringLiteral("/kept/name.dff");
    dialogs.fileAnswers.push_back({false, {}});
    w.ui()->SalvarComo1->trigger();
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QCOMPARE(kept().currentDeformationFile, QStringLiteral("/kept/name.dff"));
    QVERIFY(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QVERIFY(errors.entries.isEmpty());
}

// With no kept name, Salvar opens the same "Salvar Como" dialog. A cancel leaves the name empty,
// and the second answer writes the file and sets the name.
void TestFileHandlers::salvarWithoutNameAsksLikeSalvarComo()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    const QString path = m_folder->file(QStringLiteral("primeiro.dff"));
    dialogs.fileAnswers.push_back({false, {}});
    w.ui()->Salvar1->trigger();
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QCOMPARE(dialogs.fileRequests.last().title, QStringLiteral("Salvar Como"));
    QVERIFY(kept().currentDeformationFile.isEmpty());
    QVERIFY(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    dialogs.fileAnswers.push_back({true, path});
    w.ui()->Salvar1->trigger();
    QCOMPARE(dialogs.fileRequests.size(), 2);
    QCOMPARE(kept().currentDeformationFile, path);
    QVERIFY(QFile::exists(path));
    QVERIFY(errors.entries.isEmpty());
}

// The file is first given the content "old" so the check sees that Salvar rewrote it. No dialog is
// requested at all.
void TestFileHandlers::salvarWithNameWritesWithoutAsking()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    const QString path = m_folder->write(QStringLiteral("atual.dff"), "old");
    kept().currentDeformationFile = path;
    w.Edit8()->setText(QStringLiteral("Trecho 9"));
    w.ui()->Salvar1->trigger();
    QCOMPARE(dialogs.fileRequests.size(), 0);
    QVERIFY(m_folder->read(QStringLiteral("atual.dff")).contains("\r\nTrecho 9\r\n"));
    QVERIFY(errors.entries.isEmpty());
}

// Cases for Button3: a non-blank survey path line turns it on. A line of only spaces and a tab
// counts as blank and leaves it off. An empty line leaves an enabled button enabled, so a blank
// path never turns it off.
void TestFileHandlers::abrirLoadsTheWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QByteArray>("surveyLine");
    QTest::addColumn<bool>("chartBefore");
    QTest::addColumn<bool>("chartAfter");
    QTest::addColumn<QString>("caption");

    const QString pt = QStringLiteral("Controle de Deformação Versão 1.0.0 - [%1]");
    QTest::newRow("survey path enables the chart") << 0 << QByteArray("lev.coo") << false << true << pt;
    QTest::newRow("blank survey path leaves it disabled") << 0 << QByteArray(" \t ") << false << false << pt;
    QTest::newRow("blank survey path leaves it enabled") << 0 << QByteArray() << true << true << pt;
    QTest::newRow("Spanish caption") << 1 << QByteArray("lev.coo") << false << true
                                     << QStringLiteral("Control de Defromación Versión 1.0.0 -[%1]");
}

void TestFileHandlers::abrirLoadsTheWindow()
{
    QFETCH(int, language);
    QFETCH(QByteArray, surveyLine);
    QFETCH(bool, chartBefore);
    QFETCH(bool, chartAfter);
    QFETCH(QString, caption);

    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    Dictionary::instance().setLanguage(language);
    w.Button3()->setEnabled(chartBefore);
    // Nine header lines: a first line that is not the version text, the reference and survey
    // paths, three tolerance texts, then client, work and stretch. "abc" is taken as it stands,
    // not reformatted as a number.
    QList<QByteArray> lines = {"qualquer coisa", "ref.coo", surveyLine, "0.0300", "0.0400", "abc",
                               "Cliente",        "Obra",    "Trecho"};
    // The first point line carries every column, grades included. The second has only the name and
    // coordinates, so with the header row the table has three rows.
    lines << pointLine({"P-1", "1", "2", "3", "Marco", "1", "2", "3", "Marco", "0.00000", "0.00000", "0.00000", "OK",
                        "REPROVADO", "OK"})
          << pointLine({"P-2", "4", "5", "6"});
    const QString path = m_folder->write(QStringLiteral("obra.dff"), dff(lines));
    dialogs.fileAnswers.push_back({true, path});

    w.ui()->Abrir2->trigger();

    QVERIFY(errors.entries.isEmpty());
    const dialogs::FileRequest &r = dialogs.fileRequests.first();
    QCOMPARE(r.defaultExt, QStringLiteral("dff"));
    QVERIFY(!r.fileMustExist);
    QVERIFY(r.title.isEmpty());
    QCOMPARE(kept().currentDeformationFile, path);
    QCOMPARE(w.Edit1()->text(), QStringLiteral("ref.coo"));
    QCOMPARE(w.Edit2()->text(), QString::fromLatin1(surveyLine));
    QCOMPARE(w.edit3()->text(), QStringLiteral("0.0300"));
    QCOMPARE(w.edit4()->text(), QStringLiteral("0.0400"));
    QCOMPARE(w.edit5()->text(), QStringLiteral("abc"));
    QCOMPARE(w.Edit6()->text(), QStringLiteral("Cliente"));
    QCOMPARE(w.Edit7()->text(), QStringLiteral("Obra"));
    QCOMPARE(w.Edit8()->text(), QStringLiteral("Trecho"));
    QCOMPARE(w.table().rowCount(), 3);
    QCOMPARE(w.table().cellText(ResultsTable::ColDesc1, 1), QStringLiteral("Marco"));
    QCOMPARE(w.table().cellText(ResultsTable::ColZ0, 2), QStringLiteral("6"));
    // OK is shown green and REPROVADO red. Row 2's SitZ cell, empty in the file, also gets the red
    // color.
    QCOMPARE(w.table().FontCell(ResultsTable::ColSitX, 1).color, quint32(kStatusGreen));
    QCOMPARE(w.table().FontCell(ResultsTable::ColSitY, 1).color, quint32(kStatusRed));
    QCOMPARE(w.table().FontCell(ResultsTable::ColSitZ, 2).color, quint32(kStatusRed));
    QCOMPARE(w.Button3()->isEnabled(), chartAfter);
    QCOMPARE(w.windowTitle(), caption.arg(path));

    // The grid shows what was read.
    w.resize(1500, 400);
    w.show();
    // Lets the shown window lay out before the model is checked. Its two rows are the table's rows
    // without the header row.
    QCoreApplication::processEvents();
    QCOMPARE(w.sg1()->model()->rowCount(), 2);
    // The screenshot is named after the data tag, with spaces turned into underscores so each case
    // gets its own file name.
    w.grab().save(testOutputDir()
                  + QStringLiteral("/deformationfile-abrir-%1.png").arg(QTest::currentDataTag()).replace(' ', '_'));
}

// A failed open still records the chosen path as the current file. The fields, table rows and
// caption all stay as they were before the trigger.
void TestFileHandlers::abrirMissingFileKeepsTheWindow()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    w.setWindowTitle(QStringLiteral("Controle de Deformação Versão 4.0.4.20"));
    w.Edit1()->setText(QStringLiteral("ref.coo"));
    w.edit3()->setText(QStringLiteral("0.0500"));
    fill(w.table(), {row({"P-1", "1"}), row({"P-2", "2"})});
    const QString missing = m_folder->file(QStringLiteral("nao-existe.dff"));
    dialogs.fileAnswers.push_back({true, missing});

    w.ui()->Abrir2->trigger();

    QCOMPARE(kept().currentDeformationFile, missing);
    QCOMPARE(errors.entries.size(), 1);
    QCOMPARE(errors.entries.first().className, QStringLiteral("EInOutError"));
    QCOMPARE(errors.entries.first().message, QStringLiteral("File not found"));
    QCOMPARE(w.Edit1()->text(), QStringLiteral("ref.coo"));
    QCOMPARE(w.edit3()->text(), QStringLiteral("0.0500"));
    QCOMPARE(rowsOf(w.table()), (Rows{row({"P-1", "1"}), row({"P-2", "2"})}));
    QCOMPARE(w.windowTitle(), QStringLiteral("Controle de Deformação Versão 4.0.4.20"));

    // Cancelling changes nothing, not even the name.
    dialogs.fileAnswers.push_back({false, {}});
    w.ui()->Abrir2->trigger();
    QCOMPARE(kept().currentDeformationFile, missing);
    QCOMPARE(errors.entries.size(), 1);
}

// FileSizeLimit lasts only for its block. Three thousand rows of 227 bytes need far more than
// 300000 bytes, so Salvar Como fails with "Disk full".
void TestFileHandlers::failedSaveIsReportedAndKeepsTheOldFile()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    const QByteArray old = dff(kHeaderLines + QList<QByteArray>{pointLine({"OLD"})});
    const QString path = m_folder->write(QStringLiteral("obra.dff"), old);
    ResultsTable &t = w.table();
    t.setRowCount(3001);
    for (int r = 1; r <= 3000; ++r)
        t.setCell(0, r, "P-" + std::to_string(r));
    dialogs.fileAnswers.push_back({true, path});
    {
        FileSizeLimit limit(300000);
        w.ui()->SalvarComo1->trigger();
    }
    // The failed write must leave the old bytes in place and no extra file beside them, yet the
    // chosen path is kept. This lets the plain Salvar below write to it without a dialog.
    QCOMPARE(errors.entries.size(), 1);
    QCOMPARE(errors.entries.first().className, QStringLiteral("EInOutError"));
    QCOMPARE(errors.entries.first().message, QStringLiteral("Disk full"));
    QCOMPARE(kept().currentDeformationFile, path);
    QCOMPARE(m_folder->read(QStringLiteral("obra.dff")), old);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("obra.dff")});

    // With room again the same name saves.
    w.ui()->Salvar1->trigger();
    QCOMPARE(errors.entries.size(), 1);
    // Nine header lines plus 3000 point rows, each ending in CRLF. Row 0 of the table is the
    // header and is not written as a point line.
    QCOMPARE(m_folder->read(QStringLiteral("obra.dff")).count("\r\n"), 9 + 3000);
}

// Header lines of 100000 characters, a survey path with an embedded NUL, and raw bytes after the
// last line must all load without an error report.
void TestFileHandlers::longAndBinaryLinesLoadIntoTheWindow()
{
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TForm1 w;
    const QByteArray longLine(100000, 'L');
    QByteArray binary(3000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 31 + 7) & 0xFF);
    const QString path = m_folder->write(
        QStringLiteral("hostil.dff"),
        dff({"x", longLine, QByteArray("a\0b", 3), "0.0250", "0.0250", "0.0250", "c", "o", "t", longLine}) + binary);
    dialogs.fileAnswers.push_back({true, path});
    w.ui()->Abrir2->trigger();
    QVERIFY(errors.entries.isEmpty());
    QCOMPARE(w.Edit1()->text().size(), 100000);
    // The long point line shows only its first 15 characters in the name column, so the name is
    // cut at that width.
    QCOMPARE(w.table().cellText(0, 1), QStringLiteral("LLLLLLLLLLLLLLL"));
    // The trailing raw bytes may add rows of their own, so only a lower bound on the row count is
    // checked.
    QVERIFY(w.table().rowCount() >= 2);
    // The survey path "a\0b" is not blank, so the chart button is turned on.
    QVERIFY(w.Button3()->isEnabled());

    // And the loaded window saves back its field texts whole.
    w.ui()->Salvar1->trigger();
    // Saving writes the 100000-character field line back in full, between two CRLFs.
    QVERIFY(errors.entries.isEmpty());
    QVERIFY(m_folder->read(QStringLiteral("hostil.dff")).contains("\r\n" + longLine + "\r\n"));
}

QTEST_MAIN(TestFileHandlers)
#include "tst_filehandlers.moc"
