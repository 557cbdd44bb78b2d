// The chart window: opening from the main window, the initial scale, the
// redraw events and their errors, the view buttons, the clipboard and texts.

#include "app/TForm1.h"
#include "chart/Canvas.h"
#include "chart/ChartDrawing.h"
#include "chart/ChartHost.h"
#include "chart/ImageControl.h"
#include "chart/PlotState.h"
#include "chart/Tvissec.h"
#include "common/OffscreenChartHost.h"
#include "common/TestSupport.h"
#include "comparison/Dictionary.h"
#include "comparison/ResultsTable.h"
#include "controls/SpinEdit.h"
#include "platform/Conversions.h"
#include "platform/gui/Application.h"

#include <QAction>
#include <QClipboard>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <qtestspontaneevent.h>

namespace {

// Data rows of name, DX, DY, DZ (metres, as text).
void fillRows(ResultsTable &t, const QList<QStringList> &rows)
{
    t.setRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        t.setCellText(ResultsTable::ColPoint, i + 1, rows[i].value(0));
        t.setCellText(ResultsTable::ColDX, i + 1, rows[i].value(1));
        t.setCellText(ResultsTable::ColDY, i + 1, rows[i].value(2));
        t.setCellText(ResultsTable::ColDZ, i + 1, rows[i].value(3));
    }
}

const QList<QStringList> kFourPoints{{"P1", "0.0102", "-0.0375", "0.0040"},
                                     {"P2", "-0.0050", "0.0121", "-0.0080"},
                                     {"P3", "0.0031", "0.0066", "0.0012"},
                                     {"P4", "0.0007", "-0.0020", "0.0150"}};

template<typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

QRgb px(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

void loseFocus(QWidget *w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &out);
}

// Marks the plot state so that a test can tell whether a redraw happened.
void markPlotState() { plotState().YMax = -12345; }
bool redrawn() { return plotState().YMax != -12345; }

// The chart as a full redraw gives it on a picture that already has the
// window's image size, the window's scale and views: what the window must
// show, copy and print.
QImage fullRedraw(const Tvissec &w, const ResultsTable &table)
{
    OffscreenChartHost host(table, w.se1()->value(), w.bxy()->isChecked(), w.bxyz()->isChecked(), w.Image()->size());
    ChartDrawing(host).DrawChart();
    return host.picture;
}

// Lets the window system's events (show, maximise, resize, paints) run out.
void settle(QWidget *w)
{
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

class TestChartWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        installFontSubstitutions();
        // As the main window does: every locale change puts "." back.
        connect(&Dictionary::instance(), &Dictionary::localeChange, this, [] { rtl::setDecimalSeparator('.'); });
    }
    void cleanup() { Dictionary::instance().reset(); }

    void openingFromTheMainWindow();
    void menuOpensWhileButtonDisabled();
    void firstDrawBeforeShow();
    void scaleChangesRedraw();
    void viewButtonClicks();
    void drawErrorsReportedPerEvent();
    void paintErrorReportedOncePerOpening();
    void repaintsSettle();
    void paintsKeepThePictureUntilAnInputChanges();
    void copiesPictureToClipboard();
    void pictureIsAFullRedrawAtTheCurrentSize_data();
    void pictureIsAFullRedrawAtTheCurrentSize();
    void typedScaleBelowTwoDrawsNothing_data();
    void typedScaleBelowTwoDrawsNothing();
    void zeroDrawingHeightIsSilent();
    void scaleTextsFit_data();
    void scaleTextsFit();
    void spanishTexts();
    void sampleComparisonWindowPng();
};

void TestChartWindow::openingFromTheMainWindow()
{
    TempSuiteFolder suite;
    ErrorRecorder errors;
    TForm1 form;
    fillRows(form.table(), kFourPoints);
    form.Button3()->setEnabled(true);

    struct Seen
    {
        bool open = false, modal = false, maximized = false, xy = false, xyz = true, samePicture = false,
             scaleFocused = false;
        QString scale;
        QSize picture;
        double yMax = 0;
    };
    QList<Seen> seen;
    // Each opening looks, changes the view and the scale, and leaves by "Sair".
    auto lookAndLeave = [&] {
        QTRY_VERIFY(vissec && vissec->isVisible());
        Seen s;
        s.open = true;
        s.modal = vissec->isModal();
        s.maximized = vissec->windowState() & Qt::WindowMaximized;
        s.xy = vissec->bxy()->isChecked();
        s.xyz = vissec->bxyz()->isChecked();
        s.scale = vissec->se1()->text();
        s.picture = vissec->picture().size();
        s.scaleFocused = QTest::qWaitFor([] { return vissec->se1()->hasFocus(); }, 1000);
        s.samePicture = chartPicture() == &vissec->picture();
        s.yMax = double(plotState().YMax);
        seen.append(s);
        vissec->bxyz()->click();
        vissec->se1()->setValue(100);
        child<QPushButton>(vissec, "Button3")->click();
    };
    for (int opening = 0; opening < 2; ++opening) {
        QTimer::singleShot(0, this, lookAndLeave);
        form.Button3()->click();
        QVERIFY(!vissec);
        QVERIFY(!chartPicture());
    }
    QCOMPARE(seen.size(), 2);
    for (const Seen &s : seen) {
        QVERIFY(s.modal && s.maximized && s.samePicture);
        QVERIFY(s.scaleFocused); // first in the tab order
        QVERIFY(s.xy);
        QVERIFY(!s.xyz);
        QCOMPARE(s.scale, QStringLiteral("40")); // 0.0375 m: 45 -> 4.5 -> 4 -> 40
        QCOMPARE(s.yMax, 40.0);
        QVERIFY(!s.picture.isEmpty());
    }
    QCOMPARE(errors.entries.size(), 0);
}

void TestChartWindow::menuOpensWhileButtonDisabled()
{
    TempSuiteFolder suite;
    ErrorRecorder errors;
    TForm1 form; // three empty data rows, chart button disabled
    QVERIFY(!form.Button3()->isEnabled());
    QString scale;
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(vissec && vissec->isVisible());
        scale = vissec->se1()->text();
        vissec->close();
    });
    form.findChild<QAction *>(QStringLiteral("GerarGrfico1"))->trigger();
    QVERIFY(!vissec);
    QCOMPARE(scale, QStringLiteral("2"));
    // The empty displacement cells stop the drawing at the show.
    QVERIFY(!errors.entries.isEmpty());
    QCOMPARE(errors.entries.first().className, QStringLiteral("EConvertError"));
    QCOMPARE(errors.entries.first().message, QStringLiteral("'' is not a valid floating point value"));
}

void TestChartWindow::firstDrawBeforeShow()
{
    ResultsTable table;
    fillRows(table, kFourPoints);
    {
        // The initial scale changes the text from 10: one draw, at the size
        // of the whole panel, before the window shows.
        Tvissec w(table);
        QVERIFY(w.picture().isNull());
        markPlotState();
        w.InitVerticalScale();
        QVERIFY(redrawn());
        QCOMPARE(w.picture().size(), child<QWidget>(&w, "Panel1")->size());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect imageArea = w.Image()->geometry();
        QCOMPARE(w.picture().size(), imageArea.size());
        QCOMPARE(imageArea.top(), child<QWidget>(&w, "Panel2")->geometry().bottom() + 1);
        QCOMPARE(plotState().ImageHeight, imageArea.height());
    }
    {
        // A scale that stays 10 draws nothing before the show.
        ResultsTable small;
        fillRows(small, {{"A", "0.008", "0", "0"}, {"B", "0", "0", "0"}});
        Tvissec w(small);
        w.InitVerticalScale();
        QCOMPARE(w.se1()->text(), QStringLiteral("10"));
        QVERIFY(w.picture().isNull());
    }
}

void TestChartWindow::scaleChangesRedraw()
{
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    SpinEdit *se1 = w.se1();

    // Cleared text draws with the minimum.
    markPlotState();
    se1->clear();
    QVERIFY(redrawn());
    QCOMPARE(double(plotState().YMax), 2.0);

    // 20000 draws as typed; leaving the control brings it to 10000 and draws again.
    QTest::keyClicks(se1, QStringLiteral("20000"));
    QCOMPARE(double(plotState().YMax), 20000.0);
    markPlotState();
    loseFocus(se1);
    QCOMPARE(se1->text(), QStringLiteral("10000"));
    QVERIFY(redrawn());
    QCOMPARE(double(plotState().YMax), 10000.0);

    // 0 and 1 draw nothing; a later redraw uses the value as read.
    for (const QString &typed : {QStringLiteral("0"), QStringLiteral("1")}) {
        se1->selectAll();
        markPlotState();
        QTest::keyClicks(se1, typed);
        QCOMPARE(se1->text(), typed);
        QVERIFY2(!redrawn(), qPrintable(typed));
    }
    w.bxy()->click();
    QCOMPARE(double(plotState().YMax), 1.0);
    se1->selectAll();
    QTest::keyClicks(se1, QStringLiteral("0"));
    w.bxy()->click();
    QCOMPARE(double(plotState().YMax), 0.0);
}

void TestChartWindow::viewButtonClicks()
{
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale();
    QCOMPARE(w.se1()->text(), QStringLiteral("40"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(px(w.picture(), 100, 20), clRed);

    // Clicking the only view down leaves both up: axes only.
    w.bxy()->click();
    QVERIFY(!w.bxy()->isChecked() && !w.bxyz()->isChecked());
    QCOMPARE(px(w.picture(), 100, 20), clWhite);
    QCOMPARE(px(w.picture(), 100, 35), clWhite);

    // "X  Y  Z" alone shows all three, with "X Y" still up.
    w.bxyz()->click();
    QVERIFY(!w.bxy()->isChecked() && w.bxyz()->isChecked());
    QCOMPARE(px(w.picture(), 100, 20), clRed);
    QCOMPARE(px(w.picture(), 100, 50), clGreen);

    // Both down.
    w.bxy()->click();
    QVERIFY(w.bxy()->isChecked() && w.bxyz()->isChecked());
    QCOMPARE(px(w.picture(), 100, 50), clGreen);

    // "X Y" alone again: no DZ.
    w.bxyz()->click();
    QCOMPARE(px(w.picture(), 100, 35), clBlue);
    QCOMPARE(px(w.picture(), 100, 50), clWhite);
}

void TestChartWindow::drawErrorsReportedPerEvent()
{
    ErrorRecorder errors;
    ResultsTable table;
    fillRows(table, {{"A", "0.001", "0.002", "0"},
                     {"B", "0.002", "0.003", "0"},
                     {"C", "0.003", "", "0"},
                     {"D", "0.004", "0.005", "0"},
                     {"E", "0.005", "0.006", "0"}});
    Tvissec w(table);
    w.InitVerticalScale(); // the scale change drops the error
    QCOMPARE(errors.entries.size(), 0);

    w.show(); // reported once by the show; the paints stay quiet
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int i = 0; i < 3; ++i) {
        w.repaint();
        QCoreApplication::processEvents();
    }
    QCOMPARE(errors.entries.size(), 1);
    QCOMPARE(errors.messages().first(), QStringLiteral("'' is not a valid floating point value"));
    // Coming back from being minimised is no new showing: nothing reported.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    QCoreApplication::instance()->notify(&w, &restored); // as the window system delivers it
    QCOMPARE(errors.entries.size(), 1);

    // Each view click that draws the series reports, once per click.
    w.bxyz()->click();
    QCOMPARE(errors.entries.size(), 2);
    w.bxy()->click();
    QCOMPARE(errors.entries.size(), 3);
    // With both views up no series is read: nothing to report.
    w.bxyz()->click();
    QCOMPARE(errors.entries.size(), 3);
    w.bxy()->click();
    QCOMPARE(errors.entries.size(), 4);

    // The scale change drops it.
    markPlotState();
    w.se1()->setValue(30);
    QVERIFY(redrawn());
    QCOMPARE(errors.entries.size(), 4);

    // The drawing stopped at the cell: the DY point of row 2 is there, none after.
    const QImage &pic = w.picture();
    int blueRight = 0;
    for (int y = 60; y < pic.height(); ++y)
        for (int x = PixelX(2) + 3; x < pic.width(); ++x)
            blueRight += px(pic, x, y) == clBlue;
    QCOMPARE(blueRight, 0);
    QCOMPARE(px(pic, PixelX(2), PixelY(3)), clBlue);
}

void TestChartWindow::paintErrorReportedOncePerOpening()
{
    ErrorRecorder errors;
    ResultsTable table;
    fillRows(table, kFourPoints);
    for (int opening = 0; opening < 2; ++opening) {
        table.setCellText(ResultsTable::ColDX, 3, QStringLiteral("0.0031"));
        Tvissec w(table);
        w.InitVerticalScale();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(errors.entries.size(), opening);
        // A cell that stops only the paints: reported once, after the paint.
        table.setCellText(ResultsTable::ColDX, 3, QStringLiteral("********"));
        for (int i = 0; i < 4; ++i) {
            w.repaint();
            QCoreApplication::processEvents();
        }
        QCOMPARE(errors.entries.size(), opening + 1);
        QCOMPARE(errors.messages().last(), QStringLiteral("'********' is not a valid floating point value"));
    }

    // A drawing stopped silently by a scale change: the paints that follow,
    // with nothing changed, report it once and keep the picture it left.
    table.setCellText(ResultsTable::ColDX, 3, QStringLiteral("0.0031"));
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(errors.entries.size(), 2);
    table.setCellText(ResultsTable::ColDX, 3, QStringLiteral("********"));
    w.se1()->setValue(30);
    QCOMPARE(errors.entries.size(), 2);
    const QImage stopped = w.picture();
    markPlotState();
    for (int i = 0; i < 4; ++i) {
        w.repaint();
        QCoreApplication::processEvents();
    }
    QVERIFY(!redrawn());
    QCOMPARE(w.picture(), stopped);
    QCOMPARE(errors.entries.size(), 3);
    QCOMPARE(errors.messages().last(), QStringLiteral("'********' is not a valid floating point value"));
}

void TestChartWindow::repaintsSettle()
{
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);
    PaintCounter counter;
    w.installEventFilter(&counter);
    QTest::qWait(300);
    // A redraw in the paint must not make the window paint again.
    QVERIFY2(counter.paints <= 1, qPrintable(QString::number(counter.paints)));
}

void TestChartWindow::paintsKeepThePictureUntilAnInputChanges()
{
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::qWait(50);
    PaintCounter counter;
    w.installEventFilter(&counter);

    // Controls of the tool bar repaint through the window: the window paints
    // and keeps its picture; the separator is "." again all the same.
    const QImage before = w.picture();
    rtl::setDecimalSeparator(',');
    markPlotState();
    for (const char *name : {"bxy", "se1", "Button2"})
        child<QWidget>(&w, name)->repaint();
    w.repaint();
    QVERIFY(counter.paints >= 4);
    QVERIFY(!redrawn());
    QCOMPARE(w.picture(), before);
    QCOMPARE(rtl::decimalSeparator(), '.');

    // A scale typed as 1 draws nothing then, nor at the paints that follow;
    // a later redraw (a view click) uses it as read.
    w.se1()->selectAll();
    QTest::keyClicks(w.se1(), QStringLiteral("1"));
    QCoreApplication::processEvents();
    w.repaint();
    QVERIFY(!redrawn());
    w.bxy()->click();
    w.bxy()->click();
    QCOMPARE(double(plotState().YMax), 1.0);

    // A changed cell is drawn by the next paint.
    w.se1()->setValue(40);
    markPlotState();
    w.repaint();
    QVERIFY(!redrawn());
    table.setCellText(ResultsTable::ColDX, 2, QStringLiteral("0.02"));
    w.repaint();
    QVERIFY(redrawn());
    QCOMPARE(px(w.picture(), PixelX(2), PixelY(20)), clRed);

    // A new size is drawn by the next paint.
    const QSize oldSize = w.picture().size();
    w.setWindowState(Qt::WindowNoState);
    w.resize(640, 420);
    QTRY_VERIFY(w.picture().size() != oldSize);
    QCOMPARE(w.picture().size(), w.Image()->size());
}

void TestChartWindow::copiesPictureToClipboard()
{
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.bxyz()->click();
    const QImage before = w.picture();
    child<QPushButton>(&w, "Button2")->click();
    const QImage copied = QGuiApplication::clipboard()->image();
    QCOMPARE(copied.size(), w.Image()->size());
    QCOMPARE(copied.convertToFormat(QImage::Format_RGB32), before.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(px(copied, 100, 50), clGreen);
    QCOMPARE(w.picture(), before); // nothing redrawn
}

void TestChartWindow::pictureIsAFullRedrawAtTheCurrentSize_data()
{
    QTest::addColumn<bool>("maximisedFirst");
    QTest::addColumn<QSize>("resizeTo"); // empty: no resize after the show

    QTest::newRow("maximised first show") << true << QSize();
    QTest::newRow("enlarged between paints") << false << QSize(760, 560);
    QTest::newRow("shrunk between paints") << false << QSize(420, 260);
    QTest::newRow("maximised, then restored smaller") << true << QSize(500, 330);
}

void TestChartWindow::pictureIsAFullRedrawAtTheCurrentSize()
{
    QFETCH(bool, maximisedFirst);
    QFETCH(QSize, resizeTo);
    ErrorRecorder errors;
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale(); // drawn once at the definition's size
    if (!maximisedFirst) {
        w.setWindowState(Qt::WindowNoState);
        w.resize(600, 400);
    }
    w.show();
    settle(&w);
    if (resizeTo.isValid()) {
        w.setWindowState(Qt::WindowNoState);
        w.resize(resizeTo);
        settle(&w);
        QVERIFY(w.Image()->size() != QSize(542, 333));
    }
    QCOMPARE(w.picture().size(), w.Image()->size());
    const QImage expected = fullRedraw(w, table);
    QCOMPARE(w.picture(), expected);
    // The whole frame is there: right and bottom edges included.
    const QImage &pic = w.picture();
    QCOMPARE(px(pic, pic.width() - 1, pic.height() / 3), clBlack);
    QCOMPARE(px(pic, 10, pic.height() - 1), clBlack);

    child<QPushButton>(&w, "Button2")->click();
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), expected);
    QVERIFY(chartPicture());
    QCOMPARE(*chartPicture(), expected);

    // Resized with no paint in between, what leaves the window is current.
    w.setWindowState(Qt::WindowNoState);
    w.resize(w.width() - 30, w.height() - 20);
    QCOMPARE(*chartPicture(), fullRedraw(w, table));
    QCOMPARE(errors.entries.size(), 0);
}

void TestChartWindow::typedScaleBelowTwoDrawsNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("0") << "0";
    QTest::newRow("1") << "1";
    QTest::newRow("-40") << "-40";
}

void TestChartWindow::typedScaleBelowTwoDrawsNothing()
{
    QFETCH(QString, typed);
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    settle(&w);
    w.se1()->setFocus();
    settle(&w);
    const QImage before = w.picture();
    QVERIFY(!before.isNull());
    markPlotState();
    w.se1()->selectAll();
    if (typed.startsWith(QLatin1Char('-'))) {
        // The sign alone reads as the minimum, 2, and draws.
        QTest::keyClick(w.se1(), Qt::Key_Minus);
        settle(&w);
        QCOMPARE(double(plotState().YMax), 2.0);
        markPlotState();
        QTest::keyClicks(w.se1(), typed.mid(1));
    } else {
        QTest::keyClicks(w.se1(), typed);
    }
    QCOMPARE(w.se1()->text(), typed);
    // Paints of the tool bar and of the window come and go; none draws.
    const QImage shown = w.picture();
    w.update();
    settle(&w);
    w.repaint();
    QVERIFY2(!redrawn(), qPrintable(typed));
    QCOMPARE(w.picture(), shown);
}

void TestChartWindow::zeroDrawingHeightIsSilent()
{
    QStringList messages;
    static QStringList *sink = nullptr;
    sink = &messages;
    const QtMessageHandler old =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
    {
        ErrorRecorder errors;
        ResultsTable table;
        fillRows(table, kFourPoints);
        Tvissec w(table);
        w.InitVerticalScale();
        w.setWindowState(Qt::WindowNoState);
        w.show();
        settle(&w);
        // The tool bar alone: nothing of the image shows.
        w.resize(w.width(), w.height() - w.Image()->height());
        settle(&w);
        QCOMPARE(w.Image()->height(), 0);
        w.repaint();
        w.bxyz()->click();
        w.se1()->setValue(50);
        child<QPushButton>(&w, "Button2")->click();
        settle(&w);
        QVERIFY(w.picture().isNull());
        QCOMPARE(errors.entries.size(), 0);
    }
    qInstallMessageHandler(old);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
}

void TestChartWindow::scaleTextsFit_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Portuguese") << 0;
    QTest::newRow("Spanish") << 1;
}

void TestChartWindow::scaleTextsFit()
{
    QFETCH(int, language);
    Dictionary::instance().setLanguage(language);
    ResultsTable table;
    fillRows(table, kFourPoints);
    Tvissec w(table);
    // The caption keeps its place and ends clear of the spin edit.
    auto *caption = child<QLabel>(&w, "Label1");
    QCOMPARE(caption->pos(), QPoint(168, 13));
    QCOMPARE(w.se1()->geometry(), QRect(273, 9, 49, 22));
    const int textRight = caption->x() + caption->fontMetrics().horizontalAdvance(caption->text());
    QVERIFY2(textRight <= w.se1()->x() - 3, qPrintable(QString::number(textRight)));
    QVERIFY(caption->font().pointSizeF() >= 8);

    // Five digits show whole: the edit does not scroll whichever end the
    // cursor is at.
    w.se1()->setText(QStringLiteral("10000"));
    w.se1()->setCursorPosition(0);
    const QImage atStart = w.se1()->grab().toImage();
    w.se1()->setCursorPosition(5);
    QCOMPARE(w.se1()->grab().toImage(), atStart);
}

void TestChartWindow::spanishTexts()
{
    Dictionary::instance().open();
    Dictionary::instance().setLanguage(1);
    ResultsTable table;
    Tvissec w(table);
    QCOMPARE(w.windowTitle(), QStringLiteral("Gráfico de Deformación"));
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), QStringLiteral("Escala Vertical (mm)"));
    QCOMPARE(w.bxy()->text(), QStringLiteral("X Y"));
    QCOMPARE(w.bxyz()->text(), QStringLiteral("X  Y  Z"));
    QCOMPARE(child<QPushButton>(&w, "Button1")->text(), QStringLiteral("Imprimir Gráfico"));
    QCOMPARE(child<QPushButton>(&w, "Button2")->text(), QStringLiteral("Copiar para la área de transferencia"));
    QCOMPARE(child<QPushButton>(&w, "Button3")->text(), QStringLiteral("Salir"));

    Dictionary::instance().setLanguage(0);
    Tvissec native(table);
    QCOMPARE(native.windowTitle(), QStringLiteral("Gráfico de Deformação"));
    QCOMPARE(child<QLabel>(&native, "Label1")->text(), QStringLiteral("Escala Vertical  (mm)"));
    QCOMPARE(child<QPushButton>(&native, "Button2")->text(), QStringLiteral("Copiar para área de Transferência"));
}

void TestChartWindow::sampleComparisonWindowPng()
{
    ResultsTable table;
    fillRows(table, {{"M1", "0.00412", "-0.00231", "0.00105"},
                     {"M2", "0.00835", "-0.00102", "-0.00310"},
                     {"M3", "0.01210", "0.00345", "-0.00620"},
                     {"M4", "0.01580", "0.00790", "-0.00944"},
                     {"M5", "0.01105", "0.01012", "-0.01203"},
                     {"M6", "0.00620", "0.00688", "-0.00951"},
                     {"M7", "-0.00105", "0.00321", "-0.00402"},
                     {"M8", "-0.00733", "-0.00154", "0.00188"},
                     {"M9", "-0.01247", "-0.00587", "0.00613"},
                     {"M10", "-0.00921", "-0.00912", "0.00874"}});
    Tvissec w(table);
    w.InitVerticalScale();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.se1()->text(), QStringLiteral("20"));
    w.bxyz()->click();
    QCoreApplication::processEvents();
    const QString dir = testOutputDir();
    QVERIFY(w.grab().save(dir + QStringLiteral("/chart_window.png")));
    QVERIFY(w.picture().save(dir + QStringLiteral("/chart_window_picture.png")));
    qInfo("chart window written to %s/chart_window.png", qPrintable(dir));
}

QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
