// The help hook, the application's help requests, the compiled help file
// reader and the help viewer.

#include "app/ProgramMain.h"
#include "app/TForm1.h"
#include "common/TestSupport.h"
#include "comparison/Dictionary.h"
#include "controls/TAlignEdit.h"
#include "controls/TdmHTMLHelp.h"
#include "dialogs/TaLog.h"
#include "help/ApplicationHelp.h"
#include "help/ChmFile.h"
#include "help/HelpBrowser.h"
#include "help/HelpFileBuilder.h"
#include "help/HelpViewer.h"
#include "help/HelpWindow.h"
#include "help/HtmlHelp.h"
#include "reportengine/designer/ReportDesigner.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtEndian>
#include <sys/stat.h>

using namespace apphelp;
using namespace htmlhelp;

namespace {

// Every request in these tests names this path. A test makes it open by putting tarvelo.chm in its
// TempSuiteFolder, and error messages then name that folder's file.
const QString kSuiteHelp = QStringLiteral("c:\\tarvelo\\tarvelo.chm");

// Paths fixed at build time: the sample help file, and the designer's help file built beside the
// program.
QString sampleHelpFile() { return QStringLiteral(TARVELO_SAMPLE_HELP); }
QString builtDesignerHelp() { return QStringLiteral(TARVELO_DESIGNER_HELP); }
const QString kDesignerHelpTitle = QStringLiteral("Ajuda do Designer de Relatórios");

// Every link of a page of file (an object path) leads to a page of the file
// and, with "#part", to a part that page names; returns the first that does
// not, else "".
QString brokenLinkOf(const ChmFile &file, const QString &page)
{
    // A page that cannot be read counts as broken and is returned itself.
    const std::optional<QByteArray> bytes = file.read(page);
    if (!bytes)
        return page;
    // Only double-quoted href attributes are matched; links quoted any other way are not checked.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"]+)\""));
    // The page's folder resolves relative links: for page /topicos/menus.htm and link
    // ../index.htm, cleanPath("/topicos/../index.htm") gives /index.htm.
    const QString folder = page.section(QLatin1Char('/'), 0, -2);
    for (const QRegularExpressionMatch &m : href.globalMatch(decodeHelpText(*bytes))) {
        const QString link = m.captured(1);
        const QString linkedPage = link.section(QLatin1Char('#'), 0, 0);
        // A link made only of "#part" has an empty page part, so it is checked against the page
        // itself.
        const QString target = linkedPage.isEmpty() ? page : QDir::cleanPath(folder + QLatin1Char('/') + linkedPage);
        const QString part = link.section(QLatin1Char('#'), 1);
        const std::optional<QByteArray> linked = file.read(target);
        // The part is searched for as a name="part" attribute in the raw bytes of the linked page,
        // encoded as Latin-1.
        if (!linked || (!part.isEmpty() && !linked->contains("name=\"" + part.toLatin1() + "\"")))
            return page + QStringLiteral(" -> ") + link;
    }
    return QString();
}

// Stands in for the help function and keeps every call.
class RecordingHelp final : public Provider
{
public:
    struct Call
    {
        QWidget *caller;
        QString fileName;
        unsigned command;
        quintptr data;
    };
    // Construction makes this object the provider and destruction clears the provider again, so
    // calls are recorded only while a recorder lives. A test that needs the viewer to answer has
    // to let its recorder go out of scope first.
    RecordingHelp() { setProvider(this); }
    ~RecordingHelp() override { setProvider(nullptr); }
    // Returns null, so no window is made.
    QWidget *htmlHelp(QWidget *caller, const QString &fileName, unsigned command, quintptr data) override
    {
        calls.append({caller, fileName, command, data});
        return nullptr;
    }
    QList<Call> calls;
};

// What one run of the whole program saw of the hook; filled by main() before
// the tests run, since the program owns the one application object then.
struct ProgramRun
{
    // Starts true and is overwritten only when the pre-routine runs; the test requires false, so a
    // run that never reaches the pre-routine fails.
    bool installedWithTheApplicationObject = true;
    bool installedDuringTheLoop = false;
    bool mainWindowActive = false;
    QList<RecordingHelp::Call> f1Calls;
    bool removedAfterTheLoop = false;
    bool helpWindowShown = false;
    // Set to false only by the fallback timer in duringTheLoop.
    bool loopEndedWithTheMainWindow = true;
    // A guarded pointer that reads null once the window is deleted; hookAroundTheMessageLoop
    // requires that after the loop.
    QPointer<QWidget> helpWindow;
    // Whether the window system shows each caption exactly as set: it appends
    // the application's display name to every caption when one is set.
    bool captionsShownAsSet = false;
    // The designer's "Ajuda do Designer" during the run, answered by the
    // program's own handler and the help viewer: the messages shown with no
    // help file beside the program, then with the built one there, and the
    // help window shown then.
    QStringList designerHelpMessagesWithoutFile;
    bool designerHelpWindowWithoutFile = false;
    QStringList designerHelpMessagesWithFile;
    QString designerHelpWindowTitle;
    QString designerHelpTopic;
    QString designerHelpTopicAfterClick;
    // Stays -1 until ProgramMain returns; every test of the program run first requires 0.
    int exitCode = -1;
} g_run;

// Asks for help with no caller; with no RecordingHelp alive, the tests get the viewer's HelpWindow
// or null back.
QWidget *htmlHelpOf(const QString &file, unsigned command, quintptr data)
{
    return HtmlHelp(nullptr, file, command, data);
}

// Clicks the link whose text is text in a help window's topic pane.
void clickLink(HelpBrowser *browser, const QString &text)
{
    QTextCursor found = browser->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(browser->document());
    // Placing the cursor one character inside the found text puts its rectangle on the link rather
    // than on the text before it.
    inside.setPosition(found.selectionStart() + 1);
    // Scrolling both before and after moving the cursor keeps the computed point inside the
    // viewport.
    browser->ensureCursorVisible();
    browser->setTextCursor(inside);
    browser->ensureCursorVisible();
    // Two pixels right of the cursor's centre lands on a glyph of the link rather than on the
    // boundary before it.
    const QPoint at = browser->cursorRect(inside).center() + QPoint(2, 0);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Lets HelpFileBuilder serve as a QTest data column and be read with QFETCH in damagedFile.
Q_DECLARE_METATYPE(HelpFileBuilder)

class TestHelp final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();

    void commandTable_data();
    void commandTable();
    void helpFileName_data();
    void helpFileName();
    void requestsWithoutHook();

    void f1InTheMainWindow();
    void hookAroundTheMessageLoop();
    void captionsDuringTheProgramRun();

    void sitemap();
    void sampleFile();
    void notAHelpFile();
    void notARegularFile();
    void damagedFile_data();
    void damagedFile();
    void damagedContextMap();

    void viewerAtContext();
    void viewerShowsNothing_data();
    void viewerShowsNothing();
    void unopenedHelpFileIsNamed_data();
    void unopenedHelpFileIsNamed();
    void viewerFollowsLinks();
    void viewerContentsAndIndex();
    void viewerHistoryAndContentsInStep();
    void viewerSpeaksInOneFont();
    void viewerCloseAll();

    void designerHelpFile();
    void designerHelpContents_data();
    void designerHelpContents();
    void designerHelpInTheViewer();
    void designerHelpFromItsMenu();
};

void TestHelp::cleanup()
{
    // Runs after every test: it closes every help window and delivers the deferred deletions, so
    // the windows are gone before the next test counts them. It then removes the hook and clears
    // the help file name.
    HelpViewer::instance().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TdmHTMLHelp::remove();
    setHelpFile(QString());
}

void TestHelp::commandTable_data()
{
    // Static, so its address is still valid when commandTable runs after this function has
    // returned; the rows expect that same address to arrive unchanged as data.
    static const char keyword[] = "toler\xE2ncia";
    const qintptr keywordAddress = qintptr(keyword);
    QTest::addColumn<int>("command");
    QTest::addColumn<qintptr>("data");
    QTest::addColumn<uint>("htmlCommand");
    QTest::addColumn<quintptr>("htmlData");

    // Context commands keep their number as data. HELP_QUIT and HELP_INDEX send 0 whatever data
    // they had. HELP_SETPOPUP_POS, HELP_MULTIKEY, 0 and 0xFFFF all become HH_DISPLAY_TOPIC with
    // data 0.
    QTest::newRow("HELP_CONTEXT") << int(HELP_CONTEXT) << qintptr(110) << uint(HH_HELP_CONTEXT) << quintptr(110);
    QTest::newRow("HELP_QUIT drops its data") << int(HELP_QUIT) << qintptr(55) << uint(HH_CLOSE_ALL) << quintptr(0);
    QTest::newRow("HELP_INDEX drops its data") << int(HELP_INDEX) << qintptr(9) << uint(HH_DISPLAY_TOC) << quintptr(0);
    QTest::newRow("HELP_CONTEXTPOPUP") << int(HELP_CONTEXTPOPUP) << qintptr(120) << uint(HH_HELP_CONTEXT)
                                       << quintptr(120);
    QTest::newRow("HELP_FINDER passes its data")
        << int(HELP_FINDER) << keywordAddress << uint(HH_DISPLAY_TOPIC) << quintptr(keywordAddress);
    QTest::newRow("HELP_FINDER 0") << int(HELP_FINDER) << qintptr(0) << uint(HH_DISPLAY_TOPIC) << quintptr(0);
    QTest::newRow("HELP_KEY passes the keyword address")
        << int(HELP_KEY) << keywordAddress << uint(HH_DISPLAY_INDEX) << quintptr(keywordAddress);
    QTest::newRow("HELP_SETPOPUP_POS") << int(HELP_SETPOPUP_POS) << qintptr(0x00640032) << uint(HH_DISPLAY_TOPIC)
                                       << quintptr(0);
    QTest::newRow("HELP_MULTIKEY") << int(HELP_MULTIKEY) << keywordAddress << uint(HH_DISPLAY_TOPIC) << quintptr(0);
    QTest::newRow("command 0") << 0 << qintptr(110) << uint(HH_DISPLAY_TOPIC) << quintptr(0);
    QTest::newRow("command 0xFFFF") << 0xFFFF << qintptr(110) << uint(HH_DISPLAY_TOPIC) << quintptr(0);
}

void TestHelp::commandTable()
{
    QFETCH(int, command);
    QFETCH(qintptr, data);
    QFETCH(uint, htmlCommand);
    QFETCH(quintptr, htmlData);
    RecordingHelp help;
    TdmHTMLHelp hook;
    bool callHelp = true;
    // HandleHelp must return true and set callHelp to false. The recorder must then see exactly
    // one call, with no caller and, since no help file was set, the suite's file.
    QVERIFY(hook.HandleHelp(quint16(command), data, callHelp));
    QVERIFY(!callHelp);
    QCOMPARE(help.calls.size(), 1);
    QCOMPARE(help.calls[0].caller, nullptr);
    QCOMPARE(help.calls[0].fileName, kSuiteHelp);
    QCOMPARE(help.calls[0].command, htmlCommand);
    QCOMPARE(help.calls[0].data, htmlData);
}

void TestHelp::helpFileName_data()
{
    QTest::addColumn<QString>("helpFile");
    QTest::addColumn<QString>("opened");
    // Only a lowercase "hlp" in the last three characters becomes "chm", with or without a dot
    // before it: d:\ajudahlp gives d:\ajudachm. .HLP, .Hlp, names shorter than three characters
    // and "hlp" elsewhere in the path are left as they are.
    QTest::newRow("none: the suite's file") << QString() << kSuiteHelp;
    QTest::newRow(".hlp renamed") << QStringLiteral("d:\\manual\\guide.hlp") << QStringLiteral("d:\\manual\\guide.chm");
    QTest::newRow(".HLP kept") << QStringLiteral("d:\\manual\\guide.HLP") << QStringLiteral("d:\\manual\\guide.HLP");
    QTest::newRow(".Hlp kept") << QStringLiteral("guide.Hlp") << QStringLiteral("guide.Hlp");
    QTest::newRow("exactly hlp") << QStringLiteral("hlp") << QStringLiteral("chm");
    QTest::newRow("hlp without a point") << QStringLiteral("d:\\ajudahlp") << QStringLiteral("d:\\ajudachm");
    QTest::newRow("shorter than three") << QStringLiteral("lp") << QStringLiteral("lp");
    QTest::newRow("hlp not at the end") << QStringLiteral("d:\\hlp\\guide.hlp.txt")
                                        << QStringLiteral("d:\\hlp\\guide.hlp.txt");
    QTest::newRow(".chm kept") << QStringLiteral("d:\\manual\\guide.chm") << QStringLiteral("d:\\manual\\guide.chm");
}

void TestHelp::helpFileName()
{
    QFETCH(QString, helpFile);
    QFETCH(QString, opened);
    RecordingHelp help;
    // helpContext and helpCommand reach the recorder only while the hook is installed; cleanup
    // removes it again.
    TdmHTMLHelp::install();
    setHelpFile(helpFile);
    QVERIFY(helpContext(7));
    QVERIFY(helpCommand(HELP_QUIT, 0));
    QCOMPARE(help.calls.size(), 2);
    QCOMPARE(help.calls[0].fileName, opened);
    QCOMPARE(help.calls[0].command, uint(HH_HELP_CONTEXT));
    QCOMPARE(help.calls[0].data, quintptr(7));
    // Closing names the file like every other command.
    QCOMPARE(help.calls[1].fileName, opened);
    QCOMPARE(help.calls[1].command, uint(HH_CLOSE_ALL));
}

void TestHelp::requestsWithoutHook()
{
    RecordingHelp help;
    // Without the hook, onHelp is false and helpContext reports failure. Installing sets the
    // dmHTMLHelp global and removing it nulls it again, and the recorder is never called.
    QVERIFY(!onHelp());
    QVERIFY(!helpContext(110));
    TdmHTMLHelp::install();
    QVERIFY(onHelp());
    QVERIFY(dmHTMLHelp);
    TdmHTMLHelp::remove();
    QVERIFY(!onHelp());
    QCOMPARE(dmHTMLHelp, nullptr);
    QVERIFY(!helpContext(110));
    QVERIFY(help.calls.isEmpty());
}

void TestHelp::f1InTheMainWindow()
{
    // The folder receives tarvelo.chm later on; dialogs and errors collect message boxes and error
    // reports, and both must be empty at the end.
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    TdmHTMLHelp::install();
    auto form = std::make_unique<TForm1>();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    {
        // The recorder lives only inside this block, so once it is gone the later F1 reaches the
        // viewer instead.
        RecordingHelp help;
        // F1 on the form, on edit3 and on Edit6 must each ask for the form's context 110, so child
        // controls use their window's context.
        QTest::keyClick(form.get(), Qt::Key_F1);
        form->edit3()->setFocus();
        QTest::keyClick(form->edit3(), Qt::Key_F1);
        form->Edit6()->setFocus();
        QTest::keyClick(form->Edit6(), Qt::Key_F1);
        QCOMPARE(help.calls.size(), 3);
        for (const RecordingHelp::Call &c : help.calls) {
            QCOMPARE(c.caller, nullptr);
            QCOMPARE(c.fileName, kSuiteHelp);
            QCOMPARE(c.command, uint(HH_HELP_CONTEXT));
            QCOMPARE(c.data, quintptr(110));
        }

        // Another window of the program has no help context.
        TaLog history;
        history.show();
        history.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&history));
        QTest::keyClick(&history, Qt::Key_F1);
        // Still three calls: F1 in TaLog made no request.
        QCOMPARE(help.calls.size(), 3);
        history.hide();
    }

    // With the suite's help file in the suite folder, F1 opens it at the
    // main window's topic.
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    // Exactly one window, at the topic the sample file maps context 110 to.
    QCOMPARE(HelpViewer::instance().windows().size(), 1);
    HelpWindow *window = HelpViewer::instance().windows().first();
    QVERIFY(window->isVisible());
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/deformacao.htm"));
    QVERIFY(errors.entries.isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
    form->hide();
}

void TestHelp::hookAroundTheMessageLoop()
{
    // Checks what the single ProgramMain run recorded before QTest::qExec started.
    QCOMPARE(g_run.exitCode, 0);
    QVERIFY2(!g_run.installedWithTheApplicationObject, "installed before the application object existed");
    QVERIFY(g_run.installedDuringTheLoop);
    QVERIFY(g_run.mainWindowActive);
    QCOMPARE(g_run.f1Calls.size(), 1);
    QCOMPARE(g_run.f1Calls[0].fileName, kSuiteHelp);
    QCOMPARE(g_run.f1Calls[0].command, uint(HH_HELP_CONTEXT));
    QCOMPARE(g_run.f1Calls[0].data, quintptr(110));
    QVERIFY(g_run.removedAfterTheLoop);
    QVERIFY(g_run.helpWindowShown);
    QVERIFY(g_run.loopEndedWithTheMainWindow);
    // helpWindow is a QPointer, so it is null once the window was deleted.
    QVERIFY2(!g_run.helpWindow, "the help window outlived the message loop");
}

void TestHelp::captionsDuringTheProgramRun()
{
    // captionsShownAsSet is true only if the display name equalled the application name during the
    // loop.
    QCOMPARE(g_run.exitCode, 0);
    QVERIFY2(g_run.captionsShownAsSet, "a display name is appended to every window's caption");
}

void TestHelp::sitemap()
{
    // Mixes tag and attribute case, double, single and missing quotes, and named, decimal and hex
    // entities. The site properties object is no entry, a second Local leaves the first in place,
    // an entry without Local gets an empty one, and depth counts nested UL lists.
    const QString html = QStringLiteral(
        "<HTML><BODY><OBJECT type=\"text/site properties\"><param name=\"Name\" value=\"not an entry\"></OBJECT>\n"
        "<ul><li><object TYPE='text/sitemap'><PARAM NAME='Name' VALUE='Toler&acirc;ncias &amp; situa&#231;&#xE3;o'>"
        "<param name=Local value=topicos/tolerancias.htm#situacao></object>\n"
        "  <UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Gráfico\">"
        "<param name=\"Local\" value=\"topicos\\grafico.htm\"><param name=\"Local\" value=\"outro.htm\"></OBJECT>\n"
        "  <UL><LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Pasta\"></OBJECT></UL></UL>\n"
        "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Fim\"><param name=\"Local\" "
        "value=\"ms-its:tarvelo.chm::/index.htm\"></OBJECT></UL></BODY></HTML>");
    const QList<SitemapEntry> entries = parseSitemap(html);
    QCOMPARE(entries.size(), 4);
    QCOMPARE(entries[0].name, QStringLiteral("Tolerâncias & situação"));
    QCOMPARE(entries[0].local, QStringLiteral("topicos/tolerancias.htm#situacao"));
    QCOMPARE(entries[0].depth, 0);
    QCOMPARE(entries[1].name, QStringLiteral("Gráfico"));
    QCOMPARE(entries[1].local, QStringLiteral("topicos\\grafico.htm"));
    QCOMPARE(entries[1].depth, 1);
    QCOMPARE(entries[2].name, QStringLiteral("Pasta"));
    QVERIFY(entries[2].local.isEmpty());
    QCOMPARE(entries[2].depth, 2);
    QCOMPARE(entries[3].depth, 0);

    // Many tags that never end after the entries: read once.
    const QList<SitemapEntry> afterDamage = parseSitemap(html + QStringLiteral("<ul").repeated(100000));
    // Appending 100,000 unclosed "<ul" must still end with the same four entries, the last one
    // still named Fim.
    QCOMPARE(afterDamage.size(), 4);
    QCOMPARE(afterDamage[3].name, QStringLiteral("Fim"));
    // objectPath turns backslashes into slashes, adds the leading slash and drops an
    // "ms-its:file::" prefix.
    QCOMPARE(ChmFile::objectPath(entries[1].local), QStringLiteral("/topicos/grafico.htm"));
    QCOMPARE(ChmFile::objectPath(entries[3].local), QStringLiteral("/index.htm"));

    // Code page 1252 unless the file says UTF-8.
    QCOMPARE(decodeHelpText(QByteArray("Gr\xE1"
                                       "fico")),
             QStringLiteral("Gráfico"));
    // The meta tag stays in the decoded text, and the two bytes C3 A1 decode to a single á.
    QCOMPARE(decodeHelpText(QByteArray("<meta charset=\"utf-8\">Gr\xC3\xA1"
                                       "fico")),
             QStringLiteral("<meta charset=\"utf-8\">Gráfico"));
}

void TestHelp::sampleFile()
{
    ChmFile file(sampleHelpFile());
    QVERIFY2(file.isOpen(), qPrintable(sampleHelpFile()));
    // Title and default topic come from the file's system record, which also names the contents
    // and index sitemap files.
    QCOMPARE(file.title(), QStringLiteral("Ajuda do Tarvelo"));
    QCOMPARE(file.defaultTopic(), QStringLiteral("/index.htm"));
    QCOMPARE(file.contentsFile(), QStringLiteral("/tarvelo.hhc"));
    QCOMPARE(file.indexFile(), QStringLiteral("/tarvelo.hhk"));

    // In the context map, 110 and 120 map to topics; 7 and 0 are absent and give nullopt.
    QCOMPARE(file.topicForContext(110), std::optional<QString>(QStringLiteral("/topicos/deformacao.htm")));
    QCOMPARE(file.topicForContext(120), std::optional<QString>(QStringLiteral("/topicos/grafico.htm")));
    QCOMPARE(file.topicForContext(7), std::nullopt);
    QCOMPARE(file.topicForContext(0), std::nullopt);

    // Paths are found without the leading slash and whatever their case.
    const std::optional<QByteArray> page = file.read(QStringLiteral("topicos/deformacao.htm"));
    QVERIFY(page);
    QVERIFY(decodeHelpText(*page).contains(QStringLiteral("<title>Controle de Deformação</title>")));
    QVERIFY(file.contains(QStringLiteral("/TOPICOS/Deformacao.HTM")));
    QVERIFY(!file.contains(QStringLiteral("/topicos/nada.htm")));
    QCOMPARE(file.read(QStringLiteral("/topicos/nada.htm")), std::nullopt);

    const QList<SitemapEntry> contents = file.contents();
    // contents and index parse the named sitemap files into flat lists that carry each entry's
    // depth.
    QCOMPARE(contents.size(), 7);
    QCOMPARE(contents[1].name, QStringLiteral("Controle de Deformação"));
    QCOMPARE(contents[1].depth, 0);
    QCOMPARE(contents[3].name, QStringLiteral("Tolerâncias"));
    QCOMPARE(contents[3].depth, 1);

    const QList<SitemapEntry> index = file.index();
    QCOMPARE(index.size(), 6);
    QCOMPARE(index[3].name, QStringLiteral("OK e REPROVADO"));
    QCOMPARE(index[3].local, QStringLiteral("topicos/tolerancias.htm#situacao"));
}

void TestHelp::notAHelpFile()
{
    TempSuiteFolder folder;
    // A missing file and a text file that starts with ITSF must both fail to open; every query on
    // an unopened file returns nothing.
    QVERIFY(!ChmFile(folder.file(QStringLiteral("missing.chm"))).isOpen());
    const QString text = folder.write(QStringLiteral("text.chm"), QByteArray("ITSF but not really\r\n"));
    ChmFile notChm(text);
    QVERIFY(!notChm.isOpen());
    QCOMPARE(notChm.read(QStringLiteral("/#SYSTEM")), std::nullopt);
    QCOMPARE(notChm.topicForContext(110), std::nullopt);
    QVERIFY(notChm.contents().isEmpty());
}

void TestHelp::notARegularFile()
{
    // Neither blocks on a pipe with no writer nor streams a device.
    TempSuiteFolder folder;
    const QString fifo = folder.file(QStringLiteral("fifo.chm"));
    // mkfifo must succeed so the pipe exists; opening it with no writer must then return rather
    // than wait.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!ChmFile(fifo).isOpen());
    QVERIFY(!ChmFile(QStringLiteral("/dev/zero")).isOpen());
    // A directory is refused as well.
    QVERIFY(!ChmFile(folder.path()).isOpen());
}

void TestHelp::damagedFile_data()
{
    QTest::addColumn<HelpFileBuilder>("file");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("compressedPage"); // "/index.htm", in the LZX section
    QTest::addColumn<bool>("storedPage");     // "/small.htm", uncompressed

    // 41 << 40 = 45,079,976,738,816 bytes, far more than the few kilobytes a built file holds.
    const qint64 huge = qint64(41) << 40;
    HelpFileBuilder b;
    // Every later row restarts from a default builder with b = {} and changes one field. The
    // columns say whether the file opens and whether each of the two pages can be read.
    QTest::newRow("sound") << b << true << true << true;

    // Fields a reader divides by or shifts by.
    b = {};
    b.chunkSize = 0;
    // A chunk size of 0 means nothing opens and nothing can be read, while a density of 255 leaves
    // everything readable.
    QTest::newRow("chunk size 0") << b << false << false << false;
    b = {};
    b.density = 255;
    QTest::newRow("quick reference density 255") << b << true << true << true;
    b = {};
    b.resetInterval = 0;
    // Bad control data or reset table fields lose only the compressed page; /small.htm, which is
    // in section 0, still reads.
    QTest::newRow("reset interval 0") << b << true << false << true;
    b = {};
    b.resetInterval = 0x10000; // frames: beyond an int in bytes
    // 0x10000 frames of 0x8000 bytes make 2^31 = 2,147,483,648 bytes, one past the largest int.
    QTest::newRow("reset interval 2 GB") << b << true << false << true;
    b = {};
    b.windowSize = 0;
    QTest::newRow("window size 0") << b << true << false << true;
    b = {};
    b.controlVersion = 9;
    QTest::newRow("control data version 9") << b << true << false << true;
    b = {};
    b.frameLength = 0;
    QTest::newRow("reset table frame length 0") << b << true << false << true;
    b = {};
    b.resetEntrySize = 0;
    QTest::newRow("reset table entry size 0") << b << true << false << true;

    // Directory pages pointing at each other are never followed.
    b = {};
    b.linkedChunks = true;
    // linkedChunks splits the listing into two chunks that name each other and adds an index chunk
    // that names itself; every object must still read.
    QTest::newRow("listing and index chunks in a cycle") << b << true << true << true;
    b = {};
    b.indexRoot = 7;
    // Chunk 7 does not exist, so the file must not open.
    QTest::newRow("index root beyond the chunks") << b << false << false << false;
    b = {};
    b.lastListing = 0xFFFFFFF0;
    QTest::newRow("listing chunks beyond the file") << b << false << false << false;

    // Lengths and offsets beyond what the file holds.
    b = {};
    b.smallLength = huge;
    // A huge length on the stored page loses only that page; a huge length or offset on the
    // compressed page loses only that one.
    QTest::newRow("stored object of 41 TB") << b << true << true << false;
    b = {};
    b.indexLength = huge;
    QTest::newRow("compressed object of 41 TB") << b << true << false << true;
    b = {};
    b.indexOffset = huge;
    QTest::newRow("compressed object 41 TB in") << b << true << false << true;
    b = {};
    b.uncompressedLength = huge;
    // A section length of 41 TB or of 0 loses only the compressed page.
    QTest::newRow("compressed section of 41 TB") << b << true << false << true;
    b = {};
    b.uncompressedLength = 0;
    QTest::newRow("compressed section of 0 bytes") << b << true << false << true;

    // Reset tables that give no sound starting point.
    b = {};
    b.resetEntries = 0;
    QTest::newRow("reset table without entries") << b << true << false << true;
    b.linkedChunks = true; // a reader looking elsewhere for a starting point loops
    // b is not reset before this row, so it keeps resetEntries = 0 from the row before and
    // combines both damages.
    QTest::newRow("reset table without entries, chunks in a cycle") << b << true << false << true;
    b = {};
    // 0xFFFFFFF8 as the offset of the entries inside the reset table lies far past the table's
    // end.
    b.resetTableOffset = 0xFFFFFFF8;
    QTest::newRow("reset table entries beyond the table") << b << true << false << true;
    b = {};
    b.resetPoint = huge;
    QTest::newRow("reset point beyond the content") << b << true << false << true;
    b = {};
    // put64 writes -8 as its two's complement, 0xFFFFFFFFFFFFFFF8.
    b.resetPoint = -8;
    QTest::newRow("reset point negative") << b << true << false << true;
    b = {};
    // 7 fills the whole 3-bit type field of the LZX block header.
    b.blockType = 7;
    QTest::newRow("LZX block of an unknown type") << b << true << false << true;
}

void TestHelp::damagedFile()
{
    QFETCH(HelpFileBuilder, file);
    QFETCH(bool, opens);
    QFETCH(bool, compressedPage);
    QFETCH(bool, storedPage);
    TempSuiteFolder folder;
    // Written as tarvelo.chm in the suite folder, so the kSuiteHelp request below opens the same
    // bytes.
    const QString path = folder.write(QStringLiteral("tarvelo.chm"), file.build());

    const ChmFile chm(path);
    QCOMPARE(chm.isOpen(), opens);
    // read must return exactly the page bytes the builder stored, or nullopt, as the row says.
    QCOMPARE(chm.read(QStringLiteral("/index.htm")),
             compressedPage ? std::optional<QByteArray>(HelpFileBuilder::indexPage()) : std::nullopt);
    QCOMPARE(chm.read(QStringLiteral("/small.htm")),
             storedPage ? std::optional<QByteArray>(HelpFileBuilder::smallPage()) : std::nullopt);
    // Title and default topic come from /#SYSTEM in section 0, so they must survive every damage
    // that leaves the file open.
    if (opens) {
        QCOMPARE(chm.title(), QStringLiteral("Ajuda de teste"));
        QCOMPARE(chm.defaultTopic(), QStringLiteral("/index.htm"));
    }

    // F1 with it as the suite's help file: a window when the file opens,
    // showing its page when that can be read; no error report either way.
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(kSuiteHelp, HH_DISPLAY_TOPIC, 0));
    QCOMPARE(window != nullptr, opens);
    // The window holds the index page's words only when the compressed page was readable;
    // otherwise the window still opens, just without them.
    if (window)
        QCOMPARE(window->browser()->toPlainText().contains(QStringLiteral("Página inicial")), compressedPage);
    QVERIFY(errors.entries.isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
}

void TestHelp::damagedContextMap()
{
    // One sound context, then half a million whose topics run on without an
    // end through a megabyte of string table.
    HelpFileBuilder b;
    // "index.htm" and its NUL take offsets 0-9; from offset 10 on there is 1 MiB of 'a' with no
    // NUL.
    b.strings = QByteArray("index.htm") + '\0' + QByteArray(1 << 20, 'a');
    // Four bytes reserved for the byte count, followed by 8-byte pairs of context and string
    // offset, all little-endian.
    QByteArray map(4, '\0');
    const auto pair = [&map](quint32 context, quint32 offset) {
        char bytes[8];
        qToLittleEndian(context, bytes);
        qToLittleEndian(offset, bytes + 4);
        map.append(bytes, 8);
    };
    pair(110, 0);
    // Contexts 1000 to 500999 point at offsets 10 to 1009, all inside the unterminated run;
    // context 1000, for example, gets offset 10.
    for (quint32 i = 0; i < 500000; ++i)
        pair(1000 + i, 10 + i % 1000);
    // 500,001 pairs make 4,000,008 bytes, written into the leading count.
    qToLittleEndian(quint32(map.size() - 4), map.data());
    b.contextMap = map;
    TempSuiteFolder folder;
    const ChmFile chm(folder.write(QStringLiteral("tarvelo.chm"), b.build()));
    QVERIFY(chm.isOpen());
    // The sound pair still resolves, with the leading slash added, while a topic with no
    // terminator gives nullopt.
    QCOMPARE(chm.topicForContext(110), std::optional<QString>(QStringLiteral("/index.htm")));
    QCOMPARE(chm.topicForContext(1000), std::nullopt);
}

void TestHelp::viewerAtContext()
{
    TempSuiteFolder folder;
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    // A fresh window opens at the topic that context 110 maps to, titled with the file's title.
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(kSuiteHelp, HH_HELP_CONTEXT, 110));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), QStringLiteral("Ajuda do Tarvelo"));
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/deformacao.htm"));
    QCOMPARE(window->browser()->documentTitle(), QStringLiteral("Controle de Deformação"));
    QVERIFY(window->browser()->toPlainText().contains(QStringLiteral("Passo a passo")));
    // Closing a help window must not quit the application.
    QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));

    // The sample contents have 2 top-level entries, the second with 5 children, and the index has
    // 6 entries.
    QCOMPARE(window->contentsTree()->topLevelItemCount(), 2);
    QCOMPARE(window->contentsTree()->topLevelItem(1)->childCount(), 5);
    QCOMPARE(window->indexList()->count(), 6);

    // The same file keeps its one window.
    QCOMPARE(htmlHelpOf(kSuiteHelp, HH_HELP_CONTEXT, 120), window);
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/grafico.htm"));
    QCOMPARE(HelpViewer::instance().windows().size(), 1);

    // HELP_SETPOPUP_POS then HELP_CONTEXTPOPUP: the default topic, then the context.
    QCOMPARE(htmlHelpOf(kSuiteHelp, HH_DISPLAY_TOPIC, 0), window);
    QCOMPARE(window->currentTopic(), QStringLiteral("/index.htm"));
    QCOMPARE(htmlHelpOf(kSuiteHelp, HH_HELP_CONTEXT, 110), window);
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/deformacao.htm"));

    window->grab().save(testOutputDir() + QStringLiteral("/help-context-110.png"));
}

void TestHelp::viewerShowsNothing_data()
{
    // Static, so the pointer passed as data stays valid when viewerShowsNothing runs.
    static const char unknownTopic[] = "topicos/nada.htm";
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("fileBytes"); // written as tarvelo.chm when not empty
    QTest::addColumn<bool>("copySample");
    QTest::addColumn<uint>("command");
    QTest::addColumn<quintptr>("data");
    QTest::newRow("missing file, context")
        << kSuiteHelp << QByteArray() << false << uint(HH_HELP_CONTEXT) << quintptr(110);
    QTest::newRow("missing file, contents")
        << kSuiteHelp << QByteArray() << false << uint(HH_DISPLAY_TOC) << quintptr(0);
    // Copies the sample as tarvelo.chm but asks for a different path, so the sample must not be
    // used in its place.
    QTest::newRow("missing file elsewhere")
        << QStringLiteral("d:\\manual\\guide.chm") << QByteArray() << true << uint(HH_HELP_CONTEXT) << quintptr(110);
    QTest::newRow("not a help file") << kSuiteHelp << QByteArray("texto\r\n") << false << uint(HH_DISPLAY_TOC)
                                     << quintptr(0);
    QTest::newRow("unknown context") << kSuiteHelp << QByteArray() << true << uint(HH_HELP_CONTEXT) << quintptr(999);
    QTest::newRow("unknown topic") << kSuiteHelp << QByteArray() << true << uint(HH_DISPLAY_TOPIC)
                                   << quintptr(unknownTopic);
    // HH_CLOSE_ALL and the unknown command 7 show nothing, even with a sound file present.
    QTest::newRow("close all") << kSuiteHelp << QByteArray() << true << uint(HH_CLOSE_ALL) << quintptr(0);
    QTest::newRow("unknown command") << kSuiteHelp << QByteArray() << true << 7u << quintptr(0);
}

void TestHelp::viewerShowsNothing()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, fileBytes);
    QFETCH(bool, copySample);
    QFETCH(uint, command);
    QFETCH(quintptr, data);
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    if (copySample)
        QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    if (!fileBytes.isEmpty())
        folder.write(QStringLiteral("tarvelo.chm"), fileBytes);

    // The viewer itself returns null and reports nothing: no window, no message box and no error
    // report.
    QCOMPARE(htmlHelpOf(fileName, command, data), nullptr);
    QVERIFY(HelpViewer::instance().windows().isEmpty());
    // No visible HelpWindow may exist outside the viewer's list either.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY2(!(w->isVisible() && qobject_cast<HelpWindow *>(w)), "a help window is shown");
    QVERIFY(errors.entries.isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
}

void TestHelp::unopenedHelpFileIsNamed_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("inPlace"); // "": nothing; "sample", "text", "folder"
    QTest::addColumn<uint>("command");
    QTest::addColumn<QString>("message"); // "": none; %1 is the file's path
    QTest::addColumn<QString>("caption");

    // pt goes with language 0 and es with language 1; %1 becomes the absolute path of the folder's
    // tarvelo.chm.
    const QString pt = QStringLiteral("Não foi possível abrir o arquivo de ajuda \"%1\".");
    const QString es = QStringLiteral("No fue posible abrir el archivo de ayuda \"%1\".");
    QTest::newRow("missing, F1") << 0 << "" << uint(HELP_CONTEXT) << pt << "Ajuda";
    QTest::newRow("missing, F1 in Spanish") << 1 << "" << uint(HELP_CONTEXT) << es << "Ayuda";
    QTest::newRow("missing, contents") << 0 << "" << uint(HELP_INDEX) << pt << "Ajuda";
    QTest::newRow("not a help file") << 0 << "text" << uint(HELP_CONTEXT) << pt << "Ajuda";
    QTest::newRow("a folder in its place") << 1 << "folder" << uint(HELP_CONTEXT) << es << "Ayuda";
    // An empty message and caption mean the request must show no message at all.
    QTest::newRow("unknown context shows nothing") << 0 << "sample" << uint(HELP_CONTEXT) << ""
                                                   << "";
    QTest::newRow("closing needs no file") << 0 << "" << uint(HELP_QUIT) << ""
                                           << "";
}

void TestHelp::unopenedHelpFileIsNamed()
{
    QFETCH(int, language);
    QFETCH(QString, inPlace);
    QFETCH(uint, command);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    ErrorRecorder errors;
    // The language changes for this row only; the scope guard resets the dictionary even when a
    // check fails.
    Dictionary::instance().setLanguage(language);
    const auto restore = qScopeGuard([] { Dictionary::instance().reset(); });
    const QString path = folder.file(QStringLiteral("tarvelo.chm"));
    if (inPlace == QLatin1String("sample"))
        QVERIFY(QFile::copy(sampleHelpFile(), path));
    else if (inPlace == QLatin1String("text"))
        folder.write(QStringLiteral("tarvelo.chm"), QByteArray("texto\r\n"));
    else if (inPlace == QLatin1String("folder"))
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("tarvelo.chm")));
    TdmHTMLHelp::install();

    // An unknown context: the sample file's map has no 999.
    QVERIFY(helpCommand(quint16(command), command == HELP_CONTEXT ? 999 : 0));
    QVERIFY(HelpViewer::instance().windows().isEmpty());
    QVERIFY(errors.entries.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(dialogs.messages.isEmpty());
        return;
    }
    // Exactly one message, naming the absolute path, with the localized caption, an OK button and
    // the error icon.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().text, message.arg(QFileInfo(path).absoluteFilePath()));
    QCOMPARE(dialogs.messages.first().caption, caption);
    QCOMPARE(dialogs.messages.first().flags, unsigned(dialogs::MbOk | dialogs::MbIconError));
}

void TestHelp::viewerFollowsLinks()
{
    TempSuiteFolder folder;
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(kSuiteHelp, HH_HELP_CONTEXT, 110));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    HelpBrowser *browser = window->browser();

    // This link's target carries #situacao, and the fragment must survive into the browser's
    // source.
    clickLink(browser, QStringLiteral("tolerâncias em X, Y e Z"));
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/tolerancias.htm"));
    QCOMPARE(browser->source().fragment(), QStringLiteral("situacao"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("REPROVADO")));

    clickLink(browser, QStringLiteral("Controle de Deformação"));
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/deformacao.htm"));
    clickLink(browser, QStringLiteral("início da ajuda"));
    QCOMPARE(window->currentTopic(), QStringLiteral("/index.htm"));

    // A link that leaves the file opens nothing and keeps the page.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("http://example.com/x.htm")));
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("topicos/nada.htm")));
    QCOMPARE(window->currentTopic(), QStringLiteral("/index.htm"));

    // The page's style sheet comes from the file.
    QVERIFY(browser->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("ajuda.css")))
                .toString()
                .contains(QStringLiteral("font-family")));
}

void TestHelp::viewerContentsAndIndex()
{
    TempSuiteFolder folder;
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    static const char keyword[] = "OK e";

    // HH_DISPLAY_INDEX with a keyword address opens at the default topic on the index pane. The
    // keyword is placed in the field and the first entry beginning with it is selected.
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(kSuiteHelp, HH_DISPLAY_INDEX, quintptr(keyword)));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->panes()->currentIndex(), 1);
    QCOMPARE(window->currentTopic(), QStringLiteral("/index.htm"));
    QCOMPARE(window->indexEdit()->text(), QStringLiteral("OK e"));
    QVERIFY(window->indexList()->currentItem());
    QCOMPARE(window->indexList()->currentItem()->text(), QStringLiteral("OK e REPROVADO"));
    // Return in the field opens the selected entry, here a topic with an anchor.
    QTest::keyClick(window->indexEdit(), Qt::Key_Return);
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/tolerancias.htm"));
    QCOMPARE(window->browser()->source().fragment(), QStringLiteral("situacao"));

    // Typing selects the first entry that starts with the text.
    window->indexEdit()->clear();
    QTest::keyClicks(window->indexEdit(), QStringLiteral("GR"));
    // "GR" selects "gráfico", so the match ignores case.
    QCOMPARE(window->indexList()->currentItem()->text(), QStringLiteral("gráfico"));
    window->grab().save(testOutputDir() + QStringLiteral("/help-index.png"));

    // The contents: an open window keeps its page and shows the pane.
    QCOMPARE(htmlHelpOf(kSuiteHelp, HH_DISPLAY_TOC, 0), window);
    QCOMPARE(window->panes()->currentIndex(), 0);
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/tolerancias.htm"));
    // The fourth child of the second top-level entry, opened by a click at the centre of its row.
    QTreeWidgetItem *chart = window->contentsTree()->topLevelItem(1)->child(3);
    QCOMPARE(chart->text(0), QStringLiteral("Gráfico de Deformação"));
    const QRect at = window->contentsTree()->visualItemRect(chart);
    QTest::mouseClick(window->contentsTree()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/grafico.htm"));
    window->grab().save(testOutputDir() + QStringLiteral("/help-contents.png"));

    // Clicking the index tab readies the keyword field for typing, also
    // while the page has the focus.
    window->browser()->setFocus();
    QTabBar *tabs = window->panes()->tabBar();
    // The click on the index tab must also move the focus from the page to the keyword field.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    QCOMPARE(window->panes()->currentIndex(), 1);
    QCOMPARE(window->focusWidget(), window->indexEdit());
}

void TestHelp::viewerHistoryAndContentsInStep()
{
    TempSuiteFolder folder;
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(kSuiteHelp, HH_HELP_CONTEXT, 110));
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTreeWidget *tree = window->contentsTree();
    // Text of the tree's current item, or empty when no item is current.
    const auto marked = [tree] { return tree->currentItem() ? tree->currentItem()->text(0) : QString(); };
    QCOMPARE(marked(), QStringLiteral("Controle de Deformação"));
    // The first page shown leaves both history buttons disabled.
    QVERIFY(!window->backButton()->isEnabled());
    QVERIFY(!window->forwardButton()->isEnabled());

    // Pages shown by a link, by the index, by a new request: each goes into
    // the history and the tree follows.
    clickLink(window->browser(), QStringLiteral("gráfico de deformação"));
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/grafico.htm"));
    QCOMPARE(marked(), QStringLiteral("Gráfico de Deformação"));
    QCOMPARE(htmlHelpOf(kSuiteHelp, HH_DISPLAY_TOPIC, 0), window);
    // HH_DISPLAY_TOPIC with 0 shows the default topic, whose contents entry carries the file's
    // title.
    QCOMPARE(marked(), QStringLiteral("Ajuda do Tarvelo"));
    QVERIFY(window->backButton()->isEnabled());

    window->backButton()->click();
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/grafico.htm"));
    QCOMPARE(marked(), QStringLiteral("Gráfico de Deformação"));
    QVERIFY(window->forwardButton()->isEnabled());
    // Alt+Left and Alt+Right wherever the focus is in the window.
    window->contentsTree()->setFocus();
    // History so far is deformacao, grafico, index, with the position on grafico. Alt+Left from
    // the tree goes to deformacao, the first entry, which disables Back.
    QTest::keyClick(window->contentsTree(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/deformacao.htm"));
    QCOMPARE(marked(), QStringLiteral("Controle de Deformação"));
    QVERIFY(!window->backButton()->isEnabled());
    window->indexEdit()->setFocus();
    // Alt+Right from the index field goes forward again; forwarding twice ends on index.htm and
    // disables Forward.
    QTest::keyClick(window->indexEdit(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/grafico.htm"));
    window->forwardButton()->click();
    QCOMPARE(window->currentTopic(), QStringLiteral("/index.htm"));
    QVERIFY(!window->forwardButton()->isEnabled());

    // An index entry with an anchor marks the page's entry in the tree.
    window->showIndexPane(QStringLiteral("OK e"));
    QTest::keyClick(window->indexEdit(), Qt::Key_Return);
    // The anchored path /topicos/tolerancias.htm#situacao marks the tree entry of the page itself.
    QCOMPARE(window->currentTopic(), QStringLiteral("/topicos/tolerancias.htm"));
    QCOMPARE(marked(), QStringLiteral("Tolerâncias"));
}

void TestHelp::viewerSpeaksInOneFont()
{
    TempSuiteFolder folder;
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(kSuiteHelp, HH_HELP_CONTEXT, 110));
    QVERIFY(window);
    // The page's body text, as its style sheet sets it.
    QTextBlock block = window->browser()->document()->begin();
    // Finds the first block that starts "O controle", the page's body text, and takes the family
    // its font actually resolves to.
    while (block.isValid() && !block.text().startsWith(QStringLiteral("O controle")))
        block = block.next();
    QVERIFY(block.isValid());
    const QString page = QFontInfo(block.charFormat().font()).family();
    // Each pane and the browser widget must resolve to that same family.
    for (QWidget *pane :
         std::initializer_list<QWidget *>{window->contentsTree(), window->indexList(), window->indexEdit(),
                                          window->panes()->tabBar(), window->backButton(), window->browser()})
        QCOMPARE(QFontInfo(pane->font()).family(), page);
}

void TestHelp::viewerCloseAll()
{
    TempSuiteFolder folder;
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm"))));
    QVERIFY(QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("outro.chm"))));
    QPointer<QWidget> first = htmlHelpOf(kSuiteHelp, HH_DISPLAY_TOC, 0);
    QPointer<QWidget> second = htmlHelpOf(QStringLiteral("c:\\tarvelo\\outro.chm"), HH_HELP_CONTEXT, 120);
    // Two different files make two separate windows.
    QVERIFY(first && second && first != second);
    QCOMPARE(HelpViewer::instance().windows().size(), 2);

    // Closing asks for no file of its own.
    QCOMPARE(htmlHelpOf(QStringLiteral("d:\\nada.chm"), HH_CLOSE_ALL, 0), nullptr);
    // Windows go away by deferred deletion, so the QPointers become null only after the posted
    // deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(!second);
    QVERIFY(HelpViewer::instance().windows().isEmpty());
}

void TestHelp::designerHelpFile()
{
    ChmFile file(builtDesignerHelp());
    QVERIFY2(file.isOpen(), qPrintable(builtDesignerHelp()));
    // Built beside the program, under the name the designer asks for.
    QCOMPARE(QFileInfo(builtDesignerHelp()).fileName(), QStringLiteral("ReportDesigner.chm"));
    QCOMPARE(QFileInfo(builtDesignerHelp()).absolutePath(), QFileInfo(QStringLiteral(PROGRAM_FILE)).absolutePath());
    QCOMPARE(file.title(), kDesignerHelpTitle);
    QCOMPARE(file.defaultTopic(), QStringLiteral("/index.htm"));
    QCOMPARE(file.contentsFile(), QStringLiteral("/ReportDesigner.hhc"));
    QCOMPARE(file.indexFile(), QStringLiteral("/ReportDesigner.hhk"));
    // Every link of the default page must lead somewhere inside the file.
    QVERIFY(brokenLinkOf(file, file.defaultTopic()).isEmpty());

    // Every keyword leads to a page of the file, and to a part the page names.
    const QList<SitemapEntry> index = file.index();
    QVERIFY(!index.isEmpty());
    QStringList names;
    for (const SitemapEntry &e : index) {
        names << e.name;
        // Each keyword's path must name a topic of the file; with an anchor, the page's raw bytes
        // must also hold name="anchor".
        const QString topic = ChmFile::objectPath(e.local);
        QVERIFY2(file.containsTopic(topic), qPrintable(e.name));
        const QString part = topic.section(QLatin1Char('#'), 1);
        if (!part.isEmpty())
            QVERIFY2(file.read(topic.section(QLatin1Char('#'), 0, 0))->contains("name=\"" + part.toLatin1() + "\""),
                     qPrintable(e.name));
    }
    // Keywords the index must contain, compared after UTF-8 decoding.
    for (const char *keyword : {"bandas", "desfazer", "elementos", "painel de propriedades", "salvar",
                                "visualizar impressão", "cabeçalho", "rótulo"})
        QVERIFY2(names.contains(QString::fromUtf8(keyword)), keyword);
}

void TestHelp::designerHelpContents_data()
{
    QTest::addColumn<int>("at");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("topic"); // "": a heading without a page
    // Rows in contents order; the row number becomes the at column, and an empty topic marks a
    // heading without a page.
    const QList<std::tuple<const char *, int, const char *>> entries = {
        {"Ajuda do Designer de Relatórios", 0, "/index.htm"},
        {"A Janela do Designer", 0, ""},
        {"Menus", 1, "/topicos/menus.htm"},
        {"Barra de Ferramentas", 1, "/topicos/barra-de-ferramentas.htm"},
        {"Bandas", 1, "/topicos/bandas.htm"},
        {"Elementos", 1, "/topicos/elementos.htm"},
        {"Painel de Propriedades", 1, "/topicos/propriedades.htm"},
        {"Tarefas", 0, ""},
        {"Visualizar o Relatório", 1, "/topicos/visualizar.htm"},
        {"Desfazer e Refazer", 1, "/topicos/desfazer.htm"},
        {"Salvar o Modelo", 1, "/topicos/salvar.htm"},
    };
    for (int i = 0; i < entries.size(); ++i) {
        const auto &[name, depth, topic] = entries[i];
        QTest::newRow(name) << i << QString::fromUtf8(name) << depth << QString::fromUtf8(topic);
    }
}

void TestHelp::designerHelpContents()
{
    QFETCH(int, at);
    QFETCH(QString, name);
    QFETCH(int, depth);
    QFETCH(QString, topic);
    ChmFile file(builtDesignerHelp());
    QVERIFY(file.isOpen());
    const QList<SitemapEntry> contents = file.contents();
    // 11 entries in all: 2 headings and 9 pages.
    QCOMPARE(contents.size(), 11);
    QCOMPARE(contents[at].name, name);
    QCOMPARE(contents[at].depth, depth);
    if (topic.isEmpty()) {
        QVERIFY(contents[at].local.isEmpty());
        return;
    }
    QCOMPARE(ChmFile::objectPath(contents[at].local), topic);
    // The page is in the file, read in its code page, titled as its entry,
    // and its links lead to pages of the file.
    const std::optional<QByteArray> page = file.read(topic);
    QVERIFY(page);
    // Each page declares windows-1252 and must decode that way; both its title and its h1 must
    // equal the entry's name.
    QVERIFY(page->contains("charset=windows-1252"));
    QVERIFY(decodeHelpText(*page).contains(QStringLiteral("<title>%1</title>").arg(name)));
    QVERIFY(decodeHelpText(*page).contains(QStringLiteral("<h1>%1</h1>").arg(name)));
    QCOMPARE(brokenLinkOf(file, topic), QString());
}

void TestHelp::designerHelpInTheViewer()
{
    // The built designer file, opened by its own path on the contents pane.
    auto *window = qobject_cast<HelpWindow *>(htmlHelpOf(builtDesignerHelp(), HH_DISPLAY_TOC, 0));
    QVERIFY(window);
    window->resize(900, 640);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), kDesignerHelpTitle);
    QCOMPARE(window->panes()->currentIndex(), 0);
    QCOMPARE(window->currentTopic(), QStringLiteral("/index.htm"));
    // The index list shows every keyword that the file's index holds.
    QCOMPARE(window->indexList()->count(), ChmFile(builtDesignerHelp()).index().size());
    QTreeWidget *tree = window->contentsTree();
    // 3 top-level entries: the first page and the two headings, with 5 and 3 pages.
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(1)->childCount(), 5);
    QCOMPARE(tree->topLevelItem(2)->childCount(), 3);

    // Each page of the contents, shown by a click on its entry.
    int shown = 0;
    // Walks every tree item in order and clicks each leaf after scrolling it into view. Each
    // page's title and the start of its text must equal the entry's name.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->childCount() > 0)
            continue; // a heading without a page
        tree->scrollToItem(item);
        const QRect at = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
        QCOMPARE(window->browser()->documentTitle(), item->text(0));
        QVERIFY(window->browser()->toPlainText().startsWith(item->text(0)));
        window->grab().save(testOutputDir() + QStringLiteral("/designer-help-%1.png").arg(shown++));
    }
    // 9 leaves: the first page plus 5 and 3.
    QCOMPARE(shown, 9);
}

void TestHelp::designerHelpFromItsMenu()
{
    QCOMPARE(g_run.exitCode, 0);
    // The designer looks for its help file in the application directory.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ReportDesigner.chm"));
    // Without the file, the one message naming it.
    QCOMPARE(g_run.designerHelpMessagesWithoutFile,
             QStringList{QStringLiteral("Não foi possível abrir o arquivo de ajuda \"%1\".").arg(path)});
    QVERIFY(!g_run.designerHelpWindowWithoutFile);
    // With the built file beside the program: its window, at its first page.
    QCOMPARE(g_run.designerHelpMessagesWithFile, QStringList());
    QCOMPARE(g_run.designerHelpWindowTitle, kDesignerHelpTitle);
    QCOMPARE(g_run.designerHelpTopic, QStringLiteral("/index.htm"));
    QCOMPARE(g_run.designerHelpTopicAfterClick, QStringLiteral("/topicos/menus.htm"));
}

namespace {

// Set by runTheProgramOnce for the length of the run, so askForTheDesignersHelp sees the program's
// scripted dialogs.
ScriptedDialogs *g_programDialogs = nullptr;

// Opens the report designer over the main window, as the report actions do,
// and chooses "Ajuda do Designer" twice: with no help file beside the
// program, then with the built one there. The viewer answers, not the
// recorder.
void askForTheDesignersHelp()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ReportDesigner.chm"));
    // A copy left behind earlier is removed, so the first request finds no file; the guard removes
    // the copy made below.
    QFile::remove(beside);
    const auto removeCopy = qScopeGuard([beside] { QFile::remove(beside); });
    // The recorder is taken out as provider so that the program's own handler and the viewer
    // answer; the guard puts it back for the rest of the run.
    Provider *recorder = &provider();
    setProvider(nullptr);
    const auto restore = qScopeGuard([recorder] { setProvider(recorder); });
    ScriptedDialogs &dialogs = *g_programDialogs;
    // Finds the viewer's window whose file is ReportDesigner.chm, or returns null.
    const auto designerWindow = [] {
        for (HelpWindow *w : HelpViewer::instance().windows())
            if (QFileInfo(w->file().path()).fileName() == QLatin1String("ReportDesigner.chm"))
                return w;
        return static_cast<HelpWindow *>(nullptr);
    };
    // Texts of the messages shown since the index before.
    const auto messagesAfter = [&dialogs](qsizetype before) {
        QStringList texts;
        for (qsizetype i = before; i < dialogs.messages.size(); ++i)
            texts << dialogs.messages[i].text;
        return texts;
    };

    // Made over Form1. The single-shot lambda runs inside ShowModal's own loop, triggers the help
    // action twice and ends with reject.
    report::ReportDesigner designer(Form1);
    QTimer::singleShot(0, &designer, [&] {
        QAction *help = designer.findChild<QAction *>(QStringLiteral("actionHelp"));
        qsizetype before = dialogs.messages.size();
        help->trigger();
        g_run.designerHelpMessagesWithoutFile = messagesAfter(before);
        g_run.designerHelpWindowWithoutFile = designerWindow() != nullptr;

        // The second request has the built file beside the program.
        QFile::copy(builtDesignerHelp(), beside);
        before = dialogs.messages.size();
        help->trigger();
        g_run.designerHelpMessagesWithFile = messagesAfter(before);
        if (HelpWindow *window = designerWindow()) {
            // The title is recorded only if the window is visible.
            g_run.designerHelpWindowTitle = window->isVisible() ? window->windowTitle() : QString();
            g_run.designerHelpTopic = window->currentTopic();
            // The designer stays open, modal, while its help is read.
            QTreeWidgetItem *menus = window->contentsTree()->topLevelItem(1)->child(0);
            // Menus is the first child of the second top-level entry, clicked while the designer's
            // modal loop still runs.
            const QRect at = window->contentsTree()->visualItemRect(menus);
            QTest::mouseClick(window->contentsTree()->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
            g_run.designerHelpTopicAfterClick = window->currentTopic();
        }
        // Ends the modal loop, so ShowModal returns.
        designer.reject();
    });
    designer.ShowModal();
}

// Runs while the program's message loop runs: the hook must be there, F1 in
// the main window must reach it, and closing the main window ends the loop.
void duringTheLoop(RecordingHelp *help)
{
    // Runs once the loop delivers the queued call, and by then the hook must be installed.
    g_run.installedDuringTheLoop = bool(onHelp()) && dmHTMLHelp;
    // True only when no separate display name is set, so window captions are not extended.
    g_run.captionsShownAsSet = QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName();
    // Without Form1 nothing below runs, and the defaults make the tests fail.
    if (Form1) {
        Form1->activateWindow();
        g_run.mainWindowActive = QTest::qWaitForWindowActive(Form1);
        QTest::keyClick(Form1, Qt::Key_F1);
        // Copied before the designer's requests are made.
        g_run.f1Calls = help->calls;
        askForTheDesignersHelp();
        // An open help window must not keep the program running.
        g_run.helpWindow = HelpViewer::instance().htmlHelp(nullptr, kSuiteHelp, HH_HELP_CONTEXT, 110);
        g_run.helpWindowShown = g_run.helpWindow && g_run.helpWindow->isVisible();
        // If closing Form1 does not end the loop within 10 seconds, this marks the failure and
        // quits. If it does end the loop, qApp is gone before the timer fires.
        QTimer::singleShot(10000, qApp, [] {
            g_run.loopEndedWithTheMainWindow = false;
            QCoreApplication::quit();
        });
        Form1->close();
    }
}

// Handed from runTheProgramOnce to the pre-routine, which takes it exactly once.
RecordingHelp *g_programHelp = nullptr;

void whenTheApplicationObjectIsMade()
{
    // Called from every QCoreApplication constructor after registration, including the one in
    // main; the exchange below leaves null, so only the first call does anything.
    if (!g_programHelp)
        return;
    RecordingHelp *help = std::exchange(g_programHelp, nullptr);
    // Records whether the hook was already there when the application object was made; the test
    // requires that it was not.
    g_run.installedWithTheApplicationObject = bool(onHelp());
    // Queued, so duringTheLoop runs only once the program's event loop is processing events.
    QMetaObject::invokeMethod(
        qApp, [help] { duringTheLoop(help); }, Qt::QueuedConnection);
}

void runTheProgramOnce()
{
    TempSuiteFolder folder;
    QByteArray settings = "Empresa\r\nEmpresa de Teste\r\n";
    for (int line = 3; line <= 17; ++line)
        settings += "0\r\n";
    folder.write(QStringLiteral("brelok.ini"), settings);
    // The sample help sits in the suite folder so the help window in duringTheLoop can open.
    QFile::copy(sampleHelpFile(), folder.file(QStringLiteral("tarvelo.chm")));
    ScriptedDialogs dialogs;
    g_programDialogs = &dialogs;
    ErrorRecorder errors;
    RecordingHelp help;
    g_programHelp = &help;
    // Registered before ProgramMain, so it fires when the program makes its application object.
    qAddPreRoutine(whenTheApplicationObjectIsMade);

    char name[] = "deformacao";
    char *argv[] = {name, nullptr};
    int argc = 1;
    // ProgramMain runs the program's whole life, application object and loop included, and returns
    // its exit code.
    g_run.exitCode = ProgramMain(argc, argv);
    // After ProgramMain returns, the hook must be gone again.
    g_run.removedAfterTheLoop = !onHelp() && !dmHTMLHelp;
}

} // namespace

int main(int argc, char **argv)
{
    // The program's run owns the first application object of the process.
    runTheProgramOnce();
    // The test's own application object, made only after the program's has been destroyed.
    QApplication app(argc, argv);
    TestHelp tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_help.moc"
