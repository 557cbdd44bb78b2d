/*
 * Drives the main window TForm1 through Qt Test, each slot on a fresh Fixture that clears the
 * shared Dictionary and kept() values and writes brelok.ini into a temporary suite folder.
 * Settings files are read when the window is shown and written back when it closes. A close that
 * cannot write returns false and leaves the window up. Tests act through keys, mouse clicks or the
 * menu handlers, then check the widgets, the ResultsTable, kept(), the files left in the folder
 * and the messages in the fixture's ErrorRecorder. ResultsTable keeps its header in row 0, while
 * the grid's model starts at the first data row, so table row r is model row r-1.
 */
#include "TestSupport.h"
#include "common/ReferencePicture.h"

#include "app/LongWork.h"
#include "app/TForm1.h"
#include "comparison/Dictionary.h"
#include "comparison/KeptValues.h"
#include "comparison/ResultsTable.h"
#include "controls/StringAlignGrid.h"
#include "controls/TAlignEdit.h"
#include "ui_TForm1.h"

#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <sys/stat.h>

namespace {

// Default brelok.ini of two CRLF lines; the second becomes kept().companyName ("Empresa") once the
// window is shown.
const QByteArray kSuite = "a\r\nEmpresa\r\n";

// Per-test state: temporary suite folder, recorded errors and the window. The constructor clears
// the global Dictionary and kept() so no test sees values an earlier one left behind.
struct Fixture
{
    TempSuiteFolder suite;
    ErrorRecorder errors;
    std::unique_ptr<TForm1> form;
    explicit Fixture(bool show = true)
    {
        Dictionary::instance().reset();
        kept() = KeptValues{};
        suite.write(QStringLiteral("brelok.ini"), kSuite);
    }
    // Creates and shows the window, then lets pending events run so the reads done on showing have
    // happened before the caller checks anything; the fixture owns the window.
    TForm1 &open()
    {
        form = std::make_unique<TForm1>();
        form->show();
        QTest::qWait(0);
        return *form;
    }
};

// Fills table rows 1..n with names P1..Pn and "OK" in column 12 with font colour 0xFF008000, then
// sets the row count to n+1 because row 0 is the header; n=6 gives 7 rows.
void fillRows(ResultsTable &t, int n)
{
    for (int r = 1; r <= n; ++r) {
        t.setCellText(0, r, QStringLiteral("P%1").arg(r));
        t.setCellText(12, r, QStringLiteral("OK"));
        t.setFontCellColor(12, r, 0xFF008000);
    }
    t.setRowCount(n + 1);
}

// Column 0 of each data row, starting after header row 0.
QStringList names(const ResultsTable &t)
{
    QStringList out;
    for (int r = 1; r < t.rowCount(); ++r)
        out << t.cellText(0, r);
    return out;
}

// Maps a table row to model row tableRow-1, so table row 3 is model row 2; column 2 is a data cell
// by default.
QPoint cellCenter(StringAlignGrid *g, int tableRow, int col = 2)
{
    return g->visualRect(g->model()->index(tableRow - 1, col)).center();
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // With only brelok.ini present the tolerance fields start at 0.0250, and closing creates
    // lumbrastel.ini as a V1 line, the three fields and two empty template paths, each ending in
    // CRLF.
    void settingsDefaultsAndFirstWrite()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        QCOMPARE(f.edit3()->text(), QStringLiteral("0.0250"));
        QVERIFY(kept().spreadsheetTemplatePath.isEmpty());
        QVERIFY(f.close());
        QCOMPARE(fx.suite.read(QStringLiteral("lumbrastel.ini")),
                 QByteArray("V1\r\n0.0250\r\n0.0250\r\n0.0250\r\n\r\n\r\n"));
        QVERIFY(fx.errors.entries.isEmpty());
    }

    // Each row pairs a lumbrastel.ini body with what must land in edit3, edit4, edit5 and the two
    // template paths: a first line other than V1 still lets the rest be read, a leading blank
    // survives, missing lines give empty strings, and an empty file empties even the fields that
    // otherwise default to 0.0250.
    void settingsRead_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected"); // edit3, edit4, edit5, spreadsheet, chart
        QTest::newRow("full") << QByteArray("V1\r\n0.0100\r\n0.0200\r\n0.0300\r\n/t/a.rtm\r\n/t/b.rtm\r\n")
                              << QStringList{"0.0100", "0.0200", "0.0300", "/t/a.rtm", "/t/b.rtm"};
        QTest::newRow("first line not V1")
            << QByteArray("V9\r\n1\r\n2\r\n3\r\n\r\n\r\n") << QStringList{"1", "2", "3", "", ""};
        QTest::newRow("leading blank kept")
            << QByteArray("V1\r\n 0.5\r\n2\r\n3\r\n") << QStringList{" 0.5", "2", "3", "", ""};
        QTest::newRow("four lines") << QByteArray("V1\r\n1\r\n2\r\n3\r\n") << QStringList{"1", "2", "3", "", ""};
        QTest::newRow("empty file") << QByteArray() << QStringList{"", "", "", "", ""};
    }
    void settingsRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        Fixture fx;
        // Preset so an empty expected path proves the read overwrote it instead of leaving it
        // alone.
        kept().spreadsheetTemplatePath = QStringLiteral("before");
        fx.suite.write(QStringLiteral("lumbrastel.ini"), file);
        TForm1 &f = fx.open();
        QCOMPARE((QStringList{f.edit3()->text(), f.edit4()->text(), f.edit5()->text(), kept().spreadsheetTemplatePath,
                              kept().chartTemplatePath}),
                 expected);
        // Written back unchanged when the fields never had the focus.
        QVERIFY(f.close());
        const QByteArray written = fx.suite.read(QStringLiteral("lumbrastel.ini"));
        // The file is always rewritten with a V1 first line, so the "V9" row comes back as V1
        // followed by the same five values.
        QCOMPARE(written, QByteArray("V1\r\n") + expected.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    }

    void companyName_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("company");
        QTest::newRow("two lines") << QByteArray("x\r\nTopo Ltda\r\n") << "Topo Ltda";
        // With no second line the company name stays empty.
        QTest::newRow("one line") << QByteArray("x\r\n") << "";
    }
    void companyName()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, company);
        Fixture fx;
        fx.suite.write(QStringLiteral("brelok.ini"), file);
        fx.open();
        QCOMPARE(kept().companyName, company);
    }

    void workingDirectory_data()
    {
        // The first line of the file; "%T" stands for a folder that exists.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("entered");
        // The first line of tarvelo.dir names the folder to enter; later lines are not used for
        // it.
        QTest::newRow("a folder") << QByteArray("%T\r\nignored\r\n") << true;
        QTest::newRow("no such folder") << QByteArray("/no/such/dir\r\n") << false;
        // The explicit length 7 keeps the NUL and the bytes after it in the data; the current
        // directory must then stay where it was.
        QTest::newRow("a NUL after the folder's name") << QByteArray("%T\0/x\r\n", 7) << false;
    }
    void workingDirectory()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, entered);
        Fixture fx;
        const QString before = QDir::currentPath();
        // The current directory is process-wide, so it is restored however the slot ends.
        const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });
        QTemporaryDir target;
        fx.suite.write(QStringLiteral("tarvelo.dir"), file.replace("%T", QFile::encodeName(target.path())));
        fx.open();
        // Compared in canonical form so a temporary path reached through a link still matches what
        // currentPath reports.
        QCOMPARE(QDir::currentPath(), entered ? QDir(target.path()).canonicalPath() : before);
        QVERIFY(fx.errors.entries.isEmpty());
    }

    void unreadableFilesAreReported_data()
    {
        QTest::addColumn<QString>("file"); // made a folder, so it exists but cannot be read
        QTest::newRow("working-directory file") << "tarvelo.dir";
        QTest::newRow("program settings file") << "lumbrastel.ini";
    }
    void unreadableFilesAreReported()
    {
        QFETCH(QString, file);
        Fixture fx;
        // A folder under the file's name exists but cannot be read as a file, which must produce
        // exactly one "File access denied".
        QVERIFY(QDir(fx.suite.path()).mkdir(file));
        const QString before = QDir::currentPath();
        TForm1 &f = fx.open();
        QCOMPARE(fx.errors.messages(), QStringList{QStringLiteral("File access denied")});
        // The failure is reported but neither hides the window nor changes the directory, and
        // toleranceDecimals is 4 whichever file failed.
        QVERIFY(f.isVisible());
        QCOMPARE(QDir::currentPath(), before);
        QCOMPARE(kept().toleranceDecimals, 4);
        // The show handler stops at the failing step: the company name comes after it.
        QCOMPARE(kept().companyName, file == QLatin1String("lumbrastel.ini") ? QString() : QStringLiteral("Empresa"));
        // edit3 keeps its 0.0250 default because no settings were read.
        QCOMPARE(f.edit3()->text(), QStringLiteral("0.0250"));
    }

    // A close that cannot write lumbrastel.ini is refused; once the file is writable again the
    // next close writes the edited edit3 value and keeps the other lines.
    void closeWithReadOnlySettings()
    {
        Fixture fx;
        const QString path = fx.suite.write(QStringLiteral("lumbrastel.ini"), "V1\r\n1\r\n2\r\n3\r\na\r\nb\r\n");
        TForm1 &f = fx.open();
        f.edit3()->setText(QStringLiteral("9"));
        ::chmod(QFile::encodeName(path).constData(), 0444);
        // The file was made read-only just before, so close() returns false, the window stays, one
        // error is recorded and the old bytes remain.
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        QCOMPARE(fx.errors.messages(), QStringList{QStringLiteral("File access denied")});
        QCOMPARE(fx.suite.read(QStringLiteral("lumbrastel.ini")), QByteArray("V1\r\n1\r\n2\r\n3\r\na\r\nb\r\n"));
        ::chmod(QFile::encodeName(path).constData(), 0644);
        QVERIFY(f.close());
        QCOMPARE(fx.suite.read(QStringLiteral("lumbrastel.ini")), QByteArray("V1\r\n9\r\n2\r\n3\r\na\r\nb\r\n"));
    }

    void closeWithMissingFolderKeepsWindow()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        const QByteArray old = qgetenv("TARVELO_HOME");
        // Set after the window opened, so the close itself reads TARVELO_HOME; a missing folder
        // makes it fail with one error and keep the window.
        qputenv("TARVELO_HOME", QByteArray("/no/such/folder"));
        QVERIFY(!f.close());
        qputenv("TARVELO_HOME", old);
        QCOMPARE(fx.errors.entries.size(), 1);
        QVERIFY(f.isVisible());
    }

    // Return moves focus to a fixed next widget: from Edit8 to Button3 only when that button is
    // enabled, otherwise to edit3; from the grid it wraps back to Edit1.
    void enterMovesFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("chartEnabled");
        QTest::addColumn<QString>("to");
        QTest::newRow("Edit1") << "Edit1" << false << "dxButton1";
        QTest::newRow("Edit8, chart disabled") << "Edit8" << false << "edit3";
        QTest::newRow("Edit8, chart enabled") << "Edit8" << true << "Button3";
        QTest::newRow("edit3") << "edit3" << false << "edit4";
        QTest::newRow("edit5") << "edit5" << false << "sg1";
        QTest::newRow("grid wraps to Edit1") << "sg1" << false << "Edit1";
    }
    void enterMovesFocus()
    {
        QFETCH(QString, from);
        QFETCH(bool, chartEnabled);
        QFETCH(QString, to);
        Fixture fx;
        TForm1 &f = fx.open();
        // Keyboard focus only goes to the active window, so the window is activated first.
        QApplication::setActiveWindow(&f);
        f.Button3()->setEnabled(chartEnabled);
        auto *w = f.findChild<QWidget *>(from);
        w->setFocus();
        QTRY_VERIFY(w->hasFocus());
        // Edit1's text is kept so Return there is shown to move focus without changing the text.
        const QString before = from == QLatin1String("Edit1") ? f.Edit1()->text() : QString();
        QTest::keyClick(w, Qt::Key_Return);
        // QTRY waits because the focus change may arrive through later events.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), to);
        if (from == QLatin1String("Edit1"))
            QCOMPARE(f.Edit1()->text(), before);
    }

    void tabFollowsTabOrder()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        QApplication::setActiveWindow(&f);
        f.Edit1()->setFocus();
        QTRY_VERIFY(f.Edit1()->hasFocus());
        QStringList visited;
        // Eleven Tab presses from Edit1 must visit every stop and come back to Edit1.
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // The disabled chart button is passed over; the grid hands the focus on.
        QCOMPARE(visited, (QStringList{"dxButton1", "Edit2", "dxButton2", "Edit6", "Edit7", "Edit8", "edit3", "edit4",
                                       "edit5", "sg1", "Edit1"}));
    }

    // A long piece of work: busy cursor and held grid at once, a progress bar
    // once it has lasted long enough, and all of it given back when it ends,
    // an error included.
    void longWorkShowsAndGivesBack()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        QStatusBar *bar = f.ui()->StatusBar1;
        QWidget *grid = f.ui()->sg1;
        {
            // With third argument 0 the first progress report already shows a bar.
            LongWork work(bar, grid, 0);
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            QVERIFY(!grid->updatesEnabled());
            // The part covering 0.5 to 1 of the work, half done, is 0.75 overall, which the bar
            // shows as 750.
            work.part(0.5, 1)(0.5);
            QVERIFY(work.progressBar());
            QVERIFY(work.progressBar()->isVisible());
            QCOMPARE(work.progressBar()->value(), 750);
            QVERIFY(!grid->updatesEnabled());
        }
        // Leaving the scope restores the cursor and grid updates and takes the bar off the status
        // bar.
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(grid->updatesEnabled());
        QVERIFY(!bar->findChild<QProgressBar *>());
        {
            LongWork work(bar, grid, 60'000);
            // With 60'000 no bar exists yet even at 0.9 progress.
            work.part(0, 1)(0.9);
            QVERIFY(!work.progressBar());
        }
        ScriptedDialogs dialogs;
        // The scripted open-file dialog answers with a file that does not exist, so the button's
        // load fails with "File not found" and must still give back cursor and grid.
        dialogs.fileAnswers.push_back({true, fx.suite.file(QStringLiteral("missing.coo")), 1});
        f.ui()->dxButton1->click();
        QCOMPARE(fx.errors.messages(), QStringList{QStringLiteral("File not found")});
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(grid->updatesEnabled());
    }

    void novoEmptiesTableAndFields()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        fillRows(f.table(), 6);
        for (QLineEdit *e : {f.Edit1(), f.Edit2(), f.Edit6(), f.Edit7(), f.Edit8()})
            e->setText(QStringLiteral("x"));
        kept().currentDeformationFile = QStringLiteral("/t/a.dff");
        f.edit3()->setText(QStringLiteral("0.1"));
        // Novo1Click leaves three blank data rows (row count 4) and clears the five project
        // fields, but keeps edit3, the current deformation file and the header text.
        f.Novo1Click();
        QCOMPARE(f.table().rowCount(), 4);
        QCOMPARE(names(f.table()), (QStringList{"", "", ""}));
        for (QLineEdit *e : {f.Edit1(), f.Edit2(), f.Edit6(), f.Edit7(), f.Edit8()})
            QVERIFY(e->text().isEmpty());
        QCOMPARE(f.edit3()->text(), QStringLiteral("0.1"));
        QCOMPARE(kept().currentDeformationFile, QStringLiteral("/t/a.dff"));
        QCOMPARE(f.table().cellText(0, 0), QStringLiteral("Ponto"));
    }

    void deleteSelectedRows_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click then shift-click below") << "down-click";
        QTest::newRow("click then shift-click above") << "up-click";
        QTest::newRow("shift and down arrow") << "down-keys";
        QTest::newRow("shift and up arrow") << "up-keys";
    }
    void deleteSelectedRows()
    {
        QFETCH(QString, how);
        Fixture fx;
        TForm1 &f = fx.open();
        fillRows(f.table(), 8);
        StringAlignGrid *g = f.sg1();
        g->refresh();
        const bool down = how.startsWith(QLatin1String("down"));
        // Starting at row 3 going down or at row 5 going up, each way must end as the selection
        // 3..5.
        const int start = down ? 3 : 5, end = down ? 5 : 3;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, start));
        if (how.endsWith(QLatin1String("click"))) {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCenter(g, end));
        } else {
            // Two shift-arrow presses extend the selection by two rows from the clicked one.
            for (int i = 0; i < 2; ++i)
                QTest::keyClick(g, down ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
        }
        QCOMPARE(f.table().selectionTop(), 3);
        QCOMPARE(f.table().selectionBottom(), 5);
        f.ApagarLinha1Click();
        QCOMPARE(names(f.table()), (QStringList{"P1", "P2", "P6", "P7", "P8"}));
        // Table row 3 now holds former row 6, whose column-12 font colour moved with it.
        QCOMPARE(f.table().FontCell(12, 3).color, 0xFF008000u);
    }

    void rightClickKeepsSelection_data()
    {
        QTest::addColumn<int>("col"); // where the right click lands: a data cell or a point name
        QTest::newRow("data cell") << 2;
        QTest::newRow("point name") << 0;
    }
    // A right click outside the selection opens PopupMenu1 without changing the selection, so the
    // delete still removes rows 3..5.
    void rightClickKeepsSelection()
    {
        QFETCH(int, col);
        Fixture fx;
        TForm1 &f = fx.open();
        fillRows(f.table(), 8);
        StringAlignGrid *g = f.sg1();
        g->refresh();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cellCenter(g, 3));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::ShiftModifier, cellCenter(g, 5));
        QSignalSpy menuRequests(g, &QWidget::customContextMenuRequested);
        auto *view =
            col == 0 ? g->findChild<QTableView *>(QStringLiteral("sg1FixedColumn")) : static_cast<QTableView *>(g);
        // Model row 6 is table row 7, outside the selected 3..5, so any change of selection would
        // show.
        const QPoint at = view->visualRect(g->model()->index(6, col)).center();
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
        // The window system follows the right press with a context menu request.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &request);
        // The grid itself must emit exactly one menu request, even when the click landed in the
        // fixed column view.
        QCOMPARE(menuRequests.size(), 1);
        QTRY_VERIFY(f.PopupMenu1()->isVisible());
        f.PopupMenu1()->close();
        QCOMPARE(f.table().selectionTop(), 3);
        QCOMPARE(f.table().selectionBottom(), 5);
        f.ApagarLinha1Click();
        QCOMPARE(names(f.table()), (QStringList{"P1", "P2", "P6", "P7", "P8"}));
    }

    void gridDrawsInTheWindowFont()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        fillRows(f.table(), 2);
        // Lets pending events run so the model reflects the filled table before its roles are
        // read.
        QTest::qWait(0);
        QAbstractItemModel *m = f.sg1()->model();
        const QFont name = m->index(0, 0).data(Qt::FontRole).value<QFont>();
        const QFont value = m->index(0, 5).data(Qt::FontRole).value<QFont>();
        const QFont header = m->headerData(5, Qt::Horizontal, Qt::FontRole).value<QFont>();
        for (const QFont &font : {name, value, header}) {
            QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(font.pointSize(), 8);
        }
        // Point names and headers are bold, values are not.
        QVERIFY(name.bold());
        QVERIFY(!value.bold());
        QVERIFY(header.bold());
    }

    void deleteEveryRowKeepsLast()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        fillRows(f.table(), 4);
        f.sg1()->refresh();
        // Selecting every data row and deleting leaves P4; a second delete with one row left keeps
        // it.
        f.sg1()->selectRows(1, 4);
        f.ApagarLinha1Click();
        QCOMPARE(names(f.table()), QStringList{"P4"});
        f.ApagarLinha1Click();
        QCOMPARE(names(f.table()), QStringList{"P4"});
    }

    void sortKeepsColours()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        ResultsTable &t = f.table();
        const QStringList n{"P9", "p1", "P10", ""};
        for (int i = 0; i < n.size(); ++i) {
            t.setCellText(0, i + 1, n[i]);
            t.setCellText(12, i + 1, i == 1 ? QStringLiteral("REPROVADO") : QStringLiteral("OK"));
            t.setFontCellColor(12, i + 1, i == 1 ? 0xFFFF0000 : 0xFF008000);
        }
        t.setRowCount(5);
        // Names sort by plain character order: "" before "P10" before "P9" before "p1", because
        // '1' precedes '9' and 'P' precedes 'p'.
        f.Classificar1Click();
        QCOMPARE(names(t), (QStringList{"", "P10", "P9", "p1"}));
        // p1's row moved from 2 to 4 and kept its font colour 0xFFFF0000.
        QCOMPARE(t.FontCell(12, 4).color, 0xFFFF0000u);
        // The grid shows the colours of the cells' own fonts.
        QTest::qWait(0);
        // Model row 3 is table row 4, the moved p1 row.
        const QModelIndex idx = f.sg1()->model()->index(3, 12);
        QCOMPARE(idx.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
        QCOMPARE(idx.data().toString(), QStringLiteral("REPROVADO"));
    }

    void menusAndButtonsPresent()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        Ui::TForm1 &ui = *f.ui();
        QStringList titles;
        for (QAction *a : ui.Abrir1->actions())
            titles << a->text();
        // Items of the Abrir1 menu in order, including the report submenu checked next.
        QCOMPARE(titles, (QStringList{"Novo", "Abrir", "Salvar", "Salvar Como", "Configurar Relatórios",
                                      "Visualizar Impressão", "Imprimir", "Sair"}));
        QStringList sub;
        for (QAction *a : ui.ConfigurarRelatrios1->actions())
            sub << a->text();
        QCOMPARE(sub, (QStringList{"Identificar Modelo de Relatório", "Editar Modelo de Relatório"}));
        // The chart button starts disabled and the window starts maximized.
        QVERIFY(!f.Button3()->isEnabled());
        QVERIFY(f.windowState() & Qt::WindowMaximized);
    }

    // The window as drawn offscreen, with the grid focused so that no caret
    // blinks, against the committed picture: fields, groups, buttons, menu
    // bar and the grid with its header, rows and status colours.
    void windowMatchesReferencePicture()
    {
        Fixture fx;
        TForm1 &f = fx.open();
        fillRows(f.table(), 5);
        // Unmaximized and sized 1000x600 so the grab has the reference picture's size; the QTRY
        // steps wait until size, focus and the grid's five rows have taken effect.
        f.setWindowState(Qt::WindowNoState);
        f.resize(1000, 600);
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        f.sg1()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(f.sg1()->hasFocus());
        QTRY_COMPARE(f.size(), QSize(1000, 600));
        QTRY_COMPARE(f.sg1()->model()->rowCount(), 5);
        // An empty result means the grab matches; otherwise the text lists the differences and
        // becomes the failure message.
        const QString differences =
            compareWithReferencePicture(f.grab().toImage(), QStringLiteral(MAINWINDOW_DATA "/mainwindow.png"));
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
