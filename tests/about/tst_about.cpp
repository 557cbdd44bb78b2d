// The about box (TForm4) and the update history window (TaLog), reached from
// the main window's "Sobre" menu.

#include "app/TForm1.h"
#include "comparison/Dictionary.h"
#include "dialogs/PagedTextEdit.h"
#include "dialogs/TForm4.h"
#include "dialogs/TaLog.h"
#include "platform/SystemInfo.h"
#include "platform/VersionResource.h"
#include "platform/gui/Application.h"

#include "common/TestSupport.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

// This test program carries a version record of its own, as the real program
// does, so the box can read the running program's file.
TARVELO_DEFINE_VERSION_RESOURCE(4, 0, 4, 20);

namespace {

// 2^30 bytes.
constexpr qint64 GiB = qint64(1) << 30;

// Finds a label by object name; the result is null when no such label exists.
QLabel *label(QWidget *w, const char *name) { return w->findChild<QLabel *>(QLatin1String(name)); }
// The dialogs checked here all name their single button Button1.
QPushButton *button(QWidget *w) { return w->findChild<QPushButton *>(QStringLiteral("Button1")); }

// Runs `inside` once the next modal window is up, then lets it close.
void whenModal(std::function<void(QWidget *)> inside)
{
    // The zero-delay timer fires inside the event loop of the modal window that the caller opens
    // next. A failing QVERIFY returns only from this lambda.
    QTimer::singleShot(0, [inside] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        inside(modal);
    });
}

// A memory figure that changes at each reading, with a count of readings.
struct ScriptedMemory
{
    QList<qint64> figures;
    int readings = 0;
    ScriptedMemory()
    {
        // Each reading returns the next figure in turn; past the end of the list it returns 0.
        SystemInfo::setMemorySource([this] { return figures.value(readings++, 0); });
    }
    // An empty function hands reading back to the default memory source.
    ~ScriptedMemory() { SystemInfo::setMemorySource({}); }
};

} // namespace

class tst_about final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    // Resetting before and after each case keeps a language chosen in one case from leaking into
    // the next.
    void init() { Dictionary::instance().reset(); }
    void cleanup() { Dictionary::instance().reset(); }

    void freeMemoryFigure_data();
    void freeMemoryFigure();
    void eachShowingMeasuresAfresh();
    void meminfoAvailableMemory_data();
    void meminfoAvailableMemory();
    void versionOfTheProgramFile_data();
    void versionOfTheProgramFile();
    void texts_data();
    void texts();
    void linkOpensTheWebAddress();
    void historyEditsStayForTheRun();
    void historyIsTheChangeLogNewestFirst();
    void historyPages();
    void historyNeverScrollsSideways();
    void pictures();
};

void tst_about::freeMemoryFigure_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 KB");
    QTest::newRow("under one KB is truncated") << qint64(1023) << QStringLiteral("0 KB");
    // 2 GiB − 1 is 2147483647 bytes; divided by 1024 and truncated, that gives 2097151.
    QTest::newRow("just under 2 GB") << 2 * GiB - 1 << QStringLiteral("2097151 KB");
    QTest::newRow("exactly 2 GB, negative as 32 bits") << 2 * GiB << QStringLiteral("2097152 KB");
    // 4 GiB is 4194304 KB; the extra 5 KB and 1023 bytes add 5 after truncation, giving 4194309.
    QTest::newRow("above 4 GB, wraps in 32 bits") << 4 * GiB + 5 * 1024 + 1023 << QStringLiteral("4194309 KB");
    QTest::newRow("a large server") << 768 * GiB << QStringLiteral("805306368 KB");
}

void tst_about::freeMemoryFigure()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    ScriptedMemory memory;
    memory.figures = {bytes};
    TForm4 box;
    box.show();
    QCOMPARE(label(&box, "Label5")->text(), shown);
    // A single showing reads memory exactly once.
    QCOMPARE(memory.readings, 1);
}

void tst_about::eachShowingMeasuresAfresh()
{
    TempSuiteFolder suite;
    ErrorRecorder errors;
    TForm1 main;
    ScriptedMemory memory;
    // One figure per opening of the box.
    memory.figures = {1 * GiB, 3 * GiB};

    // "Sobre" twice through the menu: each opening is a new box with a new figure.
    QStringList seen;
    QList<QPointer<QWidget>> boxes;
    for (int opening = 0; opening < 2; ++opening) {
        whenModal([&](QWidget *box) {
            // While the box is open, the global Form4 points at it.
            QCOMPARE(box, static_cast<QWidget *>(Form4));
            boxes << box;
            seen << label(box, "Label5")->text();
            button(box)->click();
        });
        main.findChild<QAction *>(QStringLiteral("Sobre2"))->trigger();
        // By the time trigger returns, the box has closed and Form4 is null again.
        QVERIFY(!Form4);
    }
    QCOMPARE(seen, QStringList({QStringLiteral("1048576 KB"), QStringLiteral("3145728 KB")}));
    QCOMPARE(memory.readings, 2);
    QCOMPARE(boxes.size(), 2);
    // Both QPointers are null, so each box was deleted on closing rather than hidden.
    QVERIFY(!boxes[0] && !boxes[1]); // freed when closed
    QVERIFY(errors.entries.isEmpty());

    // A box shown again reads again; the figure is not refreshed while it is up.
    memory.figures << 5 * GiB << 7 * GiB;
    TForm4 box;
    box.show();
    QCOMPARE(label(&box, "Label5")->text(), QStringLiteral("5242880 KB"));
    QTest::qWait(20);
    QCOMPARE(memory.readings, 3);
    box.hide();
    box.show();
    QCOMPARE(label(&box, "Label5")->text(), QStringLiteral("7340032 KB"));
}

void tst_about::meminfoAvailableMemory_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<qint64>("bytes"); // -1: nothing
    // The lines before MemAvailable check that the parser searches past other keys.
    const QByteArray head = "MemTotal:       32773300 kB\nMemFree:         1203416 kB\n";
    QTest::newRow("above 2 GB") << head + "MemAvailable:   16236404 kB\nBuffers:          530236 kB\n"
                                << qint64(16236404) * 1024;
    QTest::newRow("last line, no newline") << head + "MemAvailable:        12 kB" << qint64(12 * 1024);
    QTest::newRow("old kernel without it") << head + "Buffers:          530236 kB\n" << qint64(-1);
    QTest::newRow("not a number") << head + "MemAvailable:   lots kB\n" << qint64(-1);
    QTest::newRow("other unit") << head + "MemAvailable:   16 MB\n" << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void tst_about::meminfoAvailableMemory()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(qint64, bytes);
    // An empty optional becomes −1 through value_or, matching the rows that expect nothing.
    QCOMPARE(SystemInfo::parseMemAvailable(meminfo).value_or(-1), bytes);
}

void tst_about::versionOfTheProgramFile_data()
{
    QTest::addColumn<bool>("programFile");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the running program") << true << QStringLiteral("4.0.4.20");
    QTest::newRow("a file without a version record") << false << QString();
}

void tst_about::versionOfTheProgramFile()
{
    QFETCH(bool, programFile);
    QFETCH(QString, shown);
    TempSuiteFolder suite;
    const QString plain = suite.write(QStringLiteral("plain.txt"), "no version here\n");
    // Given a path, the box reads that file's version record; by default it reads the running
    // program, whose version is declared at the top of this file.
    std::unique_ptr<TForm4> box = programFile ? std::make_unique<TForm4>() : std::make_unique<TForm4>(nullptr, plain);
    box->show();
    QCOMPARE(label(box.get(), "Label7")->text(), shown);
    // The version follows "Versão" on the same line.
    QCOMPARE(label(box.get(), "Label7")->geometry().top(), label(box.get(), "versao")->geometry().top());
}

void tst_about::texts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("about"); // caption, versao, Label1, Label3, Button1
    // The language index goes to Dictionary::setLanguage; index 2 shows the Portuguese texts.
    QTest::newRow("Portuguese") << 0
                                << QStringList{QStringLiteral("Sistema de Automação Topográfica Tarvelo"),
                                               QStringLiteral("Versão"),
                                               QStringLiteral("Módulo de Controle de Deformação"),
                                               QStringLiteral("Memória Disponível:"), QStringLiteral("OK")};
    QTest::newRow("Spanish") << 1
                             << QStringList{QStringLiteral("Sistema de Automación Topografica Tarvelo"),
                                            QStringLiteral("Versión"),
                                            QStringLiteral("Módulo de control de Deformación"),
                                            QStringLiteral("Memoria Disponible:"), QStringLiteral("OK")};
    QTest::newRow("English keeps Portuguese")
        << 2
        << QStringList{QStringLiteral("Sistema de Automação Topográfica Tarvelo"), QStringLiteral("Versão"),
                       QStringLiteral("Módulo de Controle de Deformação"), QStringLiteral("Memória Disponível:"),
                       QStringLiteral("OK")};
}

void tst_about::texts()
{
    QFETCH(int, language);
    QFETCH(QStringList, about);
    ScriptedMemory memory;
    memory.figures = {3 * GiB};

    // The history window exists before the language is chosen, as at start-up.
    TaLog history;
    Dictionary::instance().open();
    Dictionary::instance().setLanguage(language);

    TForm4 box;
    box.show();
    const QStringList shown{box.windowTitle(), label(&box, "versao")->text(), label(&box, "Label1")->text(),
                            label(&box, "Label3")->text(), button(&box)->text()};
    QCOMPARE(shown, about);
    // The web address label reads the same in every language.
    QCOMPARE(label(&box, "LMDSimpleLabel2")->text(), QStringLiteral("www.tarvelo.example"));
    // The measured figures are not texts to translate.
    QCOMPARE(label(&box, "Label5")->text(), QStringLiteral("3145728 KB"));
    QCOMPARE(label(&box, "Label7")->text(), QStringLiteral("4.0.4.20"));

    // The history window is never translated, whenever it was made.
    TaLog later;
    // Both history windows keep Portuguese, whether made before or after the language was set.
    for (TaLog *h : {&history, &later}) {
        QCOMPARE(h->windowTitle(), QStringLiteral("Histórico de Atualizações"));
        QCOMPARE(button(h)->text(), QStringLiteral("Fechar"));
    }
}

void tst_about::linkOpensTheWebAddress()
{
    QList<QUrl> opened;
    // The opener records each URL instead of opening it, and is emptied again after the box goes.
    TForm4::setUrlOpener([&](const QUrl &url) { opened << url; });
    {
        TForm4 box;
        box.show();
        QLabel *link = label(&box, "LMDSimpleLabel2");
        QVERIFY(link->font().underline());
        QVERIFY(link->width() >= link->fontMetrics().horizontalAdvance(link->text())); // not cut off
        QCOMPARE(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // A right click opens nothing; only the left click adds one URL, and the box stays up.
        QTest::mouseClick(link, Qt::RightButton);
        QVERIFY(opened.isEmpty());
        QTest::mouseClick(link, Qt::LeftButton);
        QVERIFY(box.isVisible());
    }
    TForm4::setUrlOpener({});
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://www.tarvelo.example"))});
}

void tst_about::historyEditsStayForTheRun()
{
    TempSuiteFolder suite;
    ErrorRecorder errors;
    TForm1 main;
    auto history = std::make_unique<TaLog>();
    // The global aLog points at the live history window.
    QCOMPARE(aLog, history.get());
    QVERIFY(!history->isVisible());
    const QString original = history->WPRichText1()->toPlainText();
    QAction *histrico = main.findChild<QAction *>(QStringLiteral("Histrico1"));

    // Type at the top, close with "Fechar".
    whenModal([&](QWidget *w) {
        QCOMPARE(w, static_cast<QWidget *>(history.get()));
        PagedTextEdit *view = history->WPRichText1();
        QVERIFY(!view->isReadOnly());
        view->moveCursor(QTextCursor::Start);
        // The tab goes into the text as a character instead of moving focus.
        QTest::keyClicks(view, QStringLiteral("Nota da obra\tmarco 7"));
        button(w)->click();
    });
    histrico->trigger();
    QVERIFY(!history->isVisible());
    QCOMPARE(aLog, history.get()); // hidden, not freed

    // Shown again: the edit is there (the tab went into the text); close box this time.
    QString second;
    whenModal([&](QWidget *w) {
        second = history->WPRichText1()->toPlainText();
        w->close();
    });
    histrico->trigger();
    QVERIFY(second.startsWith(QStringLiteral("Nota da obra\tmarco 7")));
    // The typed text is 20 characters long, so everything after it must equal the original text
    // unchanged.
    QCOMPARE(second.mid(20), original);
    QVERIFY(!history->isVisible());
    QVERIFY(errors.entries.isEmpty());

    // The next start shows the change log as it came.
    history.reset();
    QVERIFY(!aLog);
    TaLog nextRun;
    QCOMPARE(nextRun.WPRichText1()->toPlainText(), original);
}

void tst_about::historyIsTheChangeLogNewestFirst()
{
    TaLog history;
    const QStringList lines = history.WPRichText1()->toPlainText().split(QLatin1Char('\n'));
    // Captures day, month and year, then the four parts of the version; QDate takes them in year,
    // month, day order.
    static const QRegularExpression heading(
        QStringLiteral("(\\d\\d)/(\\d\\d)/(\\d{4}).*Versão: (\\d+)\\.(\\d+)\\.(\\d+)\\.(\\d+)"));
    static const QRegularExpression rule(QStringLiteral("^={20,}$"));

    QList<QDate> dates;
    QList<QList<int>> versions;
    for (int i = 0; i < lines.size(); ++i) {
        const auto m = heading.match(lines[i]);
        if (!m.hasMatch())
            continue;
        dates << QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
        versions << QList<int>{m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                               m.captured(7).toInt()};
        QVERIFY2(dates.last().isValid(), qPrintable(lines[i]));
        // Each entry stands between rules of equals signs and lists changes.
        QVERIFY(i > 0 && rule.match(lines[i - 1]).hasMatch());
        QVERIFY(i + 2 < lines.size() && rule.match(lines[i + 1]).hasMatch());
        QVERIFY2(lines[i + 2].trimmed().startsWith(QLatin1Char('-')), qPrintable(lines[i + 2]));
    }
    // At least ten dated entries.
    QVERIFY(dates.size() >= 10);
    // Newest first, and the newest is this program's own version.
    QCOMPARE(versions.first(), (QList<int>{4, 0, 4, 20}));
    for (int k = 1; k < dates.size(); ++k) {
        QVERIFY2(dates[k] < dates[k - 1], qPrintable(dates[k].toString()));
        // QList<int> compares element by element, so each version must be strictly lower than the
        // entry above it.
        QVERIFY2(versions[k] < versions[k - 1], qPrintable(QString::number(k)));
    }
    // It speaks of other modules of the suite too.
    const QString text = lines.join(QLatin1Char('\n'));
    QVERIFY(text.contains(QStringLiteral("Cálculo de Poligonal")));
}

void tst_about::historyPages()
{
    TaLog history;
    history.show();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    PagedTextEdit *view = history.WPRichText1();
    QCOMPARE(view->size(), QSize(822, 500));
    // The window is 50 px taller than its view.
    QCOMPARE(history.size(), QSize(822, 550));

    // US Letter at 100 %: 8.5 x 11 inches at the screen's resolution.
    const qreal dpi = view->logicalDpiY();
    QCOMPARE(view->sheetSize(), QSizeF(8.5 * view->logicalDpiX(), 11 * dpi));
    QVERIFY(view->pageCount() >= 2);

    // No line sits in the top or bottom inch of a sheet, nor in a gap.
    const qreal pitch = view->sheetSize().height() + PagedTextEdit::GapHeight;
    QAbstractTextDocumentLayout *layout = view->document()->documentLayout();
    int onSecondPage = 0;
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
        const QPointF at = layout->blockBoundingRect(b).topLeft();
        for (int i = 0; i < b.layout()->lineCount(); ++i) {
            const QTextLine line = b.layout()->lineAt(i);
            const qreal y = at.y() + line.y();
            const int page = int(y / pitch);
            const qreal top = y - page * pitch;
            QVERIFY2(top >= dpi - 0.5 && top + line.height() <= view->sheetSize().height() - dpi + 0.5,
                     qPrintable(QStringLiteral("%1 %2").arg(y).arg(b.text())));
            // No line is indented in layout coordinates.
            QCOMPARE(at.x() + line.x(), 0.0);
            onSecondPage += page == 1;
        }
    }
    QVERIFY(onSecondPage > 0);

    // Text typed in still lands on pages, and the last sheet can be scrolled to whole.
    QTest::keyClicks(view, QStringLiteral("x"));
    // The scroll range plus the viewport's height must reach the end of the last page, within 1
    // px.
    QVERIFY(view->verticalScrollBar()->maximum() + view->viewport()->height() >= view->pageCount() * pitch - 1);
}

void tst_about::historyNeverScrollsSideways()
{
    // A view narrower than its sheet, as the history window's view is by a
    // few pixels: a line typed out towards the paper's edge runs past the
    // view's right side.
    PagedTextEdit view;
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The sheet is more than 100 px wider than the viewport.
    QVERIFY(view.sheetSize().width() > view.viewport()->width() + 100);
    view.setFocus();
    QTest::keyClicks(&view, QStringLiteral("Nota"));
    const int lineStart = view.cursorRect(QTextCursor(view.document())).left();
    const auto cursorInDocument = [&view] { return view.cursorRect().left() + view.horizontalScrollBar()->value(); };
    // Types up to 300 letters, stopping once the cursor's document position lies more than 50 px
    // past the viewport's width.
    for (int typed = 0; typed < 300 && cursorInDocument() <= view.viewport()->width() + 50; ++typed)
        QTest::keyClick(&view, 'i');
    QVERIFY(cursorInDocument() > view.viewport()->width() + 50);

    // The start of every line stays in sight: nothing scrolls sideways.
    QCOMPARE(view.horizontalScrollBar()->value(), 0);
    QCOMPARE(view.cursorRect(QTextCursor(view.document())).left(), lineStart);
}

void tst_about::pictures()
{
    ScriptedMemory memory;
    memory.figures = {6 * GiB + 12345};
    TForm4 box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QPixmap logo = label(&box, "Image1")->pixmap();
    // The logo is 383 by 326 pixels, and its bottom-left pixel at (0, 325) is fully transparent.
    QCOMPARE(logo.size(), QSize(383, 326));
    QVERIFY(logo.hasAlphaChannel());
    QCOMPARE(logo.toImage().pixelColor(0, 325).alpha(), 0);
    // The grabbed pictures are saved under testOutputDir for inspection; only a failed save fails
    // the case.
    QVERIFY(box.grab().save(testOutputDir() + QStringLiteral("/about-box.png")));

    TaLog history;
    history.show();
    QVERIFY(QTest::qWaitForWindowExposed(&history));
    QVERIFY(history.grab().save(testOutputDir() + QStringLiteral("/history-window.png")));
    PagedTextEdit *view = history.WPRichText1();
    // Scrolls to 200 px above the end of the first sheet, so the gap between the sheets comes into
    // view.
    view->verticalScrollBar()->setValue(int(view->sheetSize().height()) - 200);
    QVERIFY(history.grab().save(testOutputDir() + QStringLiteral("/history-window-gap.png")));
}

QTEST_MAIN(tst_about)
#include "tst_about.moc"
