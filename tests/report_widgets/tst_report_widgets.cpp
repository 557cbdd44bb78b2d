/*
 * Qt Test cases that drive the report preview window and print dialog the way a user would, on
 * sample spreadsheet reports that are either laid out directly with ReportLayout::prepare or
 * printed through a Report. The preview and dialogs run their own modal event loops, so a test
 * queues its steps with whenModal before the blocking call (print, previewArchive). Each queued
 * callback finds the modal widget, acts on it and may queue the next step, which is how
 * preview-then-print-then-preview flows are scripted. Widgets and actions are reached by object
 * name through findChild, so those names are fixed by these tests. Process-wide hooks (printer
 * names, progress delay, engine language, an application event filter) are set inside a test and
 * undone by scope guards or destructors.
 */
#include "common/TestSupport.h"
#include "platform/gui/Dialogs.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/ArchiveReader.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/PrintDialog.h"
#include "reportengine/widgets/Report.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace report;

namespace {

// Runs fn on the next modal widget of type T once it is up (the dialogs run
// their own event loops, so the test reaches them through the event queue).
template<class T>
void whenModal(std::function<void(T &)> fn, int triesLeft = 200)
{
    // The timer uses qApp as its context and fires from whatever event loop is running, including
    // a dialog's own modal loop. Each retry waits 10 ms, so with the default 200 tries the
    // callback stops after about two seconds without running fn if no modal T appears; the test's
    // later checks then fail instead.
    QTimer::singleShot(10, qApp, [fn, triesLeft] {
        // The cast is null both when nothing is modal and when a different window is on top, such
        // as a PrintDialog while a PreviewWindow is awaited. Polling therefore continues until the
        // expected window is the active modal one.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            fn(*w);
            return;
        }
        if (triesLeft > 0)
            whenModal<T>(fn, triesLeft - 1);
    });
}

// QVERIFY returns only from this helper, so a missing action records a failure but the caller's
// callback goes on with its next lines.
void trigger(QWidget &w, const char *name)
{
    QAction *a = w.findChild<QAction *>(QLatin1String(name));
    QVERIFY(a);
    a->trigger();
}

// Counts the pages of a PDF by running the external pdfinfo tool and matching its "Pages:" line.
// It returns -1 when no such line is printed, for example when the file can't be read, so a
// comparison with a real count fails. Callers check that the tool exists first.
int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Cancels every progress dialog as it shows, noting what it said.
class CancelOnShow final : public QObject
{
public:
    // Installed on the application object, the filter sees Show events of every widget, including
    // a progress dialog created deep inside Report::output that the test has no handle on. The
    // destructor removes it, so the instance must live across the call that shows the dialog and
    // no later test is affected.
    CancelOnShow() { qApp->installEventFilter(this); }
    ~CancelOnShow() override { qApp->removeEventFilter(this); }
    // Label text of each progress dialog at the moment it showed, in order; maximum holds the last
    // shown dialog's maximum and stays -1 if none showed.
    QStringList labels;
    int maximum = -1;

protected:
    // Cancelling during the Show event, before the dialog can advance a step, makes the cancel
    // independent of timing. Returning false lets the Show event continue normally.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *progress = qobject_cast<QProgressDialog *>(watched)) {
                labels << progress->labelText();
                maximum = progress->maximum();
                progress->cancel();
            }
        return false;
    }
};

} // namespace

class TestReportWidgets final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void previewDrawsPagesOnDemand();
    void previewZoom();
    void previewHookAndPrintButton();
    void printerDeviceCancelPrintsNothing();
    void printDialogToPdfFile();
    void printDialogOffersFilesOnlyWhenAllowed();
    void previewKeysTurnPages_data();
    void previewKeysTurnPages();
    void previewArrowsScrollAPageLargerThanTheView_data();
    void previewArrowsScrollAPageLargerThanTheView();
    void noPrinterIsSaidBeforeLayout();
    void typedFileNameAsksBeforeReplacing_data();
    void typedFileNameAsksBeforeReplacing();
    void cancelledOutputLeavesNoFile_data();
    void cancelledOutputLeavesNoFile();
    void cancelWhilePagesAreLaidOutPrintsNothing();
    void windowsSpeakTheEngineLanguage();
    void archivePreviewsAndPrintsAgain();
};

// Checks that the preview draws pages lazily. 10000 rows give 334 pages, yet at most 3 are
// rendered after the first show, and the nullptr print callback leaves no "print" action.
void TestReportWidgets::previewDrawsPagesOnDemand()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(10000, &tpl);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    PreviewWindow preview(prepared, nullptr);
    preview.resize(1200, 860);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    // The page counts used in this file (40→2, 95→4, 150→5, 280→10, 10000→334) are all consistent
    // with 30 rows a page, e.g. 10000/30 rounds up to 334; changing the sample template changes
    // them together.
    QCOMPARE(preview.pageCount(), 334);
    QVERIFY2(preview.renderCount() <= 3, qPrintable(QString::number(preview.renderCount())));
    QVERIFY(!preview.findChild<QAction *>(QStringLiteral("print")));
    preview.grab().save(testOutputDir() + QStringLiteral("/report_preview.png"));

    // "next" on the last index 333 leaves it at 333, so navigation clamps at the end rather than
    // wrapping.
    trigger(preview, "last");
    QCOMPARE(preview.pageIndex(), 333);
    trigger(preview, "next");
    QCOMPARE(preview.pageIndex(), 333);
    trigger(preview, "previous");
    QCOMPARE(preview.pageIndex(), 332);
    // The spin box shows 1-based page numbers: value 10 means index 9.
    preview.findChild<QSpinBox *>(QStringLiteral("page"))->setValue(10);
    QCOMPARE(preview.pageIndex(), 9);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    QCOMPARE(preview.pageIndex(), 10);
    trigger(preview, "first");
    QCOMPARE(preview.pageIndex(), 0);
    // Visiting first, last, neighbours and page 10 keeps the count at 10 or below, so only visited
    // pages were drawn, not the ones jumped over.
    QVERIFY(preview.renderCount() <= 10);
}

void TestReportWidgets::previewZoom()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(5, &tpl);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    PreviewWindow preview(prepared, nullptr);
    preview.resize(900, 900);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    // currentPageImage is in device pixels; widths are divided by this ratio before comparing them
    // with the 900-pixel widget size.
    const double ratio = preview.devicePixelRatioF();
    const QImage whole = preview.currentPageImage();
    preview.setZoom(PreviewWindow::ZoomMode::PageWidth);
    const QImage width = preview.currentPageImage();
    QVERIFY(width.width() >= whole.width());
    // The page width fills the view's width; the whole page fits it both ways.
    QVERIFY(whole.width() / ratio <= 900 && whole.height() / ratio <= 900);
    preview.setZoom(PreviewWindow::ZoomMode::Percent, 100);
    const QImage real = preview.currentPageImage();
    // At 100% the page image is as wide as 297 mm on screen: 297 / 25.4 inches times logicalDpiX,
    // e.g. about 1122.5 px at 96 dpi, with 2 px allowed for rounding.
    QVERIFY(qAbs(real.width() / ratio - 297 / 25.4 * preview.logicalDpiX()) <= 2);
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("zoom"));
    zoom->setEditText(QStringLiteral("200%"));
    // Calling the signal emits it by hand, since setEditText alone doesn't; this is the path a
    // typed zoom entry takes.
    zoom->lineEdit()->editingFinished();
    QCOMPARE(preview.zoomMode(), PreviewWindow::ZoomMode::Percent);
    QCOMPARE(preview.zoomPercent(), 200);

    // Fitted, the page never needs a scroll bar that way, whatever the
    // window's size (to the pixel: rounding must not add the one too many)
    // and the bars the zoom before it left; at its width it fits across
    // beside the vertical bar a page taller than the view brings.
    auto *scroll = preview.findChild<QScrollArea *>();
    // QVERIFY inside the lambda returns only from the lambda, which is why the loops below test
    // currentTestFailed after each call and stop.
    auto fitted = [&](int w) {
        preview.setZoom(PreviewWindow::ZoomMode::PageWidth);
        QCoreApplication::processEvents();
        QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0, qPrintable(QStringLiteral("page width at %1").arg(w)));
        // The window is half as tall as wide, so a landscape page at its width must overflow
        // vertically; this proves the horizontal check ran with the vertical bar present.
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        preview.setZoom(PreviewWindow::ZoomMode::WholePage);
        QCoreApplication::processEvents();
        QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0 && scroll->verticalScrollBar()->maximum() == 0,
                 qPrintable(QStringLiteral("whole page at %1").arg(w)));
    };
    // Every width from 420 to 620, one pixel at a time, so a rounding error that shows only at
    // some widths adds a horizontal bar and fails there.
    for (int w = 420; w <= 620; ++w) {
        preview.resize(w, w / 2);
        fitted(w);
        if (QTest::currentTestFailed())
            return;
    }
    // Starting each time from 200%, which leaves both scroll bars up, checks that fitting ignores
    // the bars the previous zoom left behind.
    for (int w : {500, 900, 1400}) {
        preview.resize(w, w / 2);
        preview.setZoom(PreviewWindow::ZoomMode::Percent, 200);
        QCoreApplication::processEvents();
        fitted(w);
        if (QTest::currentTestFailed())
            return;
    }
}

void TestReportWidgets::previewHookAndPrintButton()
{
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    const QString xlsx = folder.file(QStringLiteral("out.xlsx"));
    // ScriptedDialogs answers file requests from this queue: one answer, accepting with the xlsx
    // path.
    dialogs.fileAnswers.push_back({true, xlsx});

    ReportTemplate tpl = sample::spreadsheetTemplate();
    Report report;
    report.reportTemplate() = tpl;
    sample::SampleData data(40, &report.reportTemplate());
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    // With the screen device, print() opens the preview modally and returns only after it closes.
    report.setDeviceType(DeviceType::Screen);

    int hooked = 0;
    bool printedFromPreview = false;
    // The hook runs before the preview is shown, as the first check asserts, so the window state
    // set here takes effect at show. The queued callbacks then script the whole session: the
    // preview appears, its print action opens the print dialog, the dialog is accepted on Xlsx,
    // and the preview is closed.
    report.setOnPreviewFormCreate([&](PreviewWindow &preview) {
        ++hooked;
        QVERIFY(!preview.isVisible()); // before it shows
        preview.setWindowState(Qt::WindowMaximized);
        whenModal<PreviewWindow>([&](PreviewWindow &shown) {
            // 40 rows lay out as 2 pages.
            QCOMPARE(shown.pageCount(), 2);
            whenModal<PrintDialog>([&](PrintDialog &dialog) {
                auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
                device->setCurrentIndex(device->findData(int(OutputDevice::Xlsx)));
                dialog.accept(); // no file name yet: asks for one through the dialog seam
                printedFromPreview = true;
                // Queued after the print dialog is accepted; once it closes the preview is the
                // modal widget again, and closing it lets report.print() return.
                whenModal<PreviewWindow>([](PreviewWindow &again) { trigger(again, "close"); });
            });
            trigger(shown, "print");
        });
    });
    report.print();
    QCOMPARE(hooked, 1);
    QVERIFY(printedFromPreview);
    // Exactly one file request, made because the dialog had no file name; its filter is in "label
    // (pattern)|pattern" form.
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QCOMPARE(dialogs.fileRequests[0].filter, QStringLiteral("Planilha XLSX (*.xlsx)|*.xlsx"));
    QVERIFY(QFileInfo(xlsx).size() > 0);
    // The settings stay for the next print.
    QCOMPARE(report.printSettings().device, OutputDevice::Xlsx);
    QCOMPARE(report.printSettings().fileName, xlsx);
}

void TestReportWidgets::printerDeviceCancelPrintsNothing()
{
    Report report;
    report.reportTemplate() = sample::spreadsheetTemplate();
    sample::SampleData data(40, &report.reportTemplate());
    int asked = 0;
    // Counts every field value the detail pipeline is asked for.
    data.detail.setOnGetFieldValue([&](const QString &) -> QVariant {
        ++asked;
        return QString();
    });
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    report.setDeviceType(DeviceType::Printer);
    bool shown = false;
    whenModal<PrintDialog>([&](PrintDialog &dialog) {
        shown = true;
        // The dialog already knows the report has 2 pages.
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("toPage"))->maximum(), 2);
        dialog.reject();
    });
    report.print();
    QVERIFY(shown);
    // Yet after the dialog is rejected no field value was ever fetched, so nothing was filled in
    // for output.
    QCOMPARE(asked, 0);
}

void TestReportWidgets::printDialogToPdfFile()
{
    // pdfPages needs the pdfinfo tool from poppler-utils.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QSKIP("poppler-utils not installed");
    TempSuiteFolder folder;
    Report report;
    report.reportTemplate() = sample::spreadsheetTemplate();
    sample::SampleData data(95, &report.reportTemplate()); // 4 pages
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    report.setDeviceType(DeviceType::Printer);
    const QString pdf = folder.file(QStringLiteral("range.pdf"));
    whenModal<PrintDialog>([&](PrintDialog &dialog) {
        auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
        device->setCurrentIndex(device->findData(int(OutputDevice::Pdf)));
        dialog.findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(pdf);
        dialog.findChild<QRadioButton *>(QStringLiteral("pageRange"))->setChecked(true);
        dialog.findChild<QSpinBox *>(QStringLiteral("fromPage"))->setValue(2);
        // Pages 2 to 3 of the 4 give a 2-page PDF: fromPage and toPage are 1-based and both
        // inclusive.
        dialog.findChild<QSpinBox *>(QStringLiteral("toPage"))->setValue(3);
        dialog.accept();
    });
    report.print();
    QCOMPARE(pdfPages(pdf), 2);
}

void TestReportWidgets::printDialogOffersFilesOnlyWhenAllowed()
{
    PrintSettings settings;
    settings.device = OutputDevice::Html;
    settings.fileName = QStringLiteral("/tmp/r.html");
    {
        // With the third argument false the device list holds one entry and the device falls back
        // to Printer, even though the settings asked for Html.
        PrintDialog dialog(settings, 3, false);
        auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
        QCOMPARE(device->count(), 1);
        QCOMPARE(dialog.settings().device, OutputDevice::Printer);
    }
    {
        PrintDialog dialog(settings, 3, true);
        // The third argument alone offers file devices but not Archive; the fourth adds it, for 7
        // devices.
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("device"))->findData(int(OutputDevice::Archive)), -1);
    }
    PrintDialog dialog(settings, 3, true, true);
    auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
    QCOMPARE(device->count(), 7);
    QVERIFY(device->findData(int(OutputDevice::Archive)) >= 0);
    QCOMPARE(dialog.settings().device, OutputDevice::Html);
    // Changing the device rewrites the file name's extension, keeping folder and base name:
    // /tmp/r.html becomes /tmp/r.rtf.
    device->setCurrentIndex(device->findData(int(OutputDevice::Rtf)));
    QCOMPARE(dialog.settings().fileName, QStringLiteral("/tmp/r.rtf"));
    QCOMPARE(dialog.settings().fromPage, 0);
}

void TestReportWidgets::previewKeysTurnPages_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // An empty focus sends the key to whatever has focus on opening (not the page number box);
    // "page" and "zoom" name the spin box and combo box.
    QTest::addColumn<int>("expected"); // page index from page 5 (index 4) of 10
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("page: Page Down") << "" << int(Qt::Key_PageDown) << none << 5;
    QTest::newRow("page: Page Up") << "" << int(Qt::Key_PageUp) << none << 3;
    QTest::newRow("page: Home") << "" << int(Qt::Key_Home) << none << 0;
    QTest::newRow("page: End") << "" << int(Qt::Key_End) << none << 9;
    QTest::newRow("page: Ctrl+End") << "" << int(Qt::Key_End) << ctrl << 9;
    QTest::newRow("page: Right") << "" << int(Qt::Key_Right) << none << 5;
    QTest::newRow("page: Left") << "" << int(Qt::Key_Left) << none << 3;
    QTest::newRow("page: Down") << "" << int(Qt::Key_Down) << none << 5;
    QTest::newRow("page: Up") << "" << int(Qt::Key_Up) << none << 3;
    QTest::newRow("page box: Page Down") << "page" << int(Qt::Key_PageDown) << none << 5;
    QTest::newRow("page box: Page Up") << "page" << int(Qt::Key_PageUp) << none << 3;
    QTest::newRow("page box: Ctrl+Home") << "page" << int(Qt::Key_Home) << ctrl << 0;
    // Editing the number: Home and the arrows move in the text.
    QTest::newRow("page box: Home edits") << "page" << int(Qt::Key_Home) << none << 4;
    QTest::newRow("page box: Left edits") << "page" << int(Qt::Key_Left) << none << 4;
    QTest::newRow("zoom box: Page Down") << "zoom" << int(Qt::Key_PageDown) << none << 5;
    QTest::newRow("zoom box: End edits") << "zoom" << int(Qt::Key_End) << none << 4;
}

void TestReportWidgets::previewKeysTurnPages()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(280, &tpl);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    // Checked first because every expected index in the data assumes 10 pages.
    QCOMPARE(prepared.pageCount(), 10);
    // A no-op print callback, unlike the nullptr in other tests.
    PreviewWindow preview(prepared, [](QWidget *) {});
    preview.resize(900, 700);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.activateWindow();
    // It opens with the focus on the page, not in the page number.
    QVERIFY(!preview.findChild<QSpinBox *>(QStringLiteral("page"))->hasFocus());
    preview.setPageIndex(4);
    // Read after setPageIndex, so the target is the focus the window has after opening and turning
    // to index 4.
    QWidget *target = QApplication::focusWidget();
    if (!focus.isEmpty()) {
        QWidget *box = preview.findChild<QWidget *>(focus);
        box->setFocus();
        // The key goes to the widget that receives typing, the spin box's inner QLineEdit or the
        // combo's line edit, so it travels the same way as typed input.
        target = box->focusProxy() ? box->focusProxy() : box;
        if (auto *spin = qobject_cast<QSpinBox *>(box))
            target = spin->findChild<QLineEdit *>();
        else if (auto *combo = qobject_cast<QComboBox *>(box))
            target = combo->lineEdit();
    }
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(preview.pageIndex(), expected);
}

void TestReportWidgets::previewArrowsScrollAPageLargerThanTheView_data()
{
    QTest::addColumn<QString>("zoom");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // top, middle or end, applied to both scroll bars alike; a bar with maximum 0 sits at 0 for
    // all three.
    QTest::addColumn<QString>("start");  // where both scroll bars stand before the key
    QTest::addColumn<int>("expected");   // page index from page 5 (index 4) of 10
    QTest::addColumn<int>("vertical");   // steps the view moves down (up when negative)
    QTest::addColumn<int>("horizontal"); // steps it moves right (left when negative)
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const QString big = QStringLiteral("400%"), width = QStringLiteral("page width"),
                  whole = QStringLiteral("whole page");
    const QString top = QStringLiteral("top"), middle = QStringLiteral("middle"), end = QStringLiteral("end");
    QTest::newRow("400%: Down scrolls") << big << int(Qt::Key_Down) << none << middle << 4 << 1 << 0;
    QTest::newRow("400%: Up scrolls") << big << int(Qt::Key_Up) << none << middle << 4 << -1 << 0;
    QTest::newRow("400%: Right scrolls") << big << int(Qt::Key_Right) << none << middle << 4 << 0 << 1;
    QTest::newRow("400%: Left scrolls") << big << int(Qt::Key_Left) << none << middle << 4 << 0 << -1;
    QTest::newRow("400%: Down from the top scrolls") << big << int(Qt::Key_Down) << none << top << 4 << 1 << 0;
    // At the page's edge the arrows stay on the page.
    QTest::newRow("400%: Down at the bottom stays") << big << int(Qt::Key_Down) << none << end << 4 << 0 << 0;
    QTest::newRow("400%: Up at the top stays") << big << int(Qt::Key_Up) << none << top << 4 << 0 << 0;
    QTest::newRow("400%: Right at the edge stays") << big << int(Qt::Key_Right) << none << end << 4 << 0 << 0;
    QTest::newRow("400%: Left at the edge stays") << big << int(Qt::Key_Left) << none << top << 4 << 0 << 0;
    QTest::newRow("400%: Page Down turns") << big << int(Qt::Key_PageDown) << none << top << 5 << 0 << 0;
    QTest::newRow("400%: Page Up turns") << big << int(Qt::Key_PageUp) << none << top << 3 << 0 << 0;
    QTest::newRow("400%: Home turns") << big << int(Qt::Key_Home) << none << top << 0 << 0 << 0;
    QTest::newRow("400%: Ctrl+End turns") << big << int(Qt::Key_End) << ctrl << top << 9 << 0 << 0;
    // A turned page shows from its top.
    QTest::newRow("400%: Page Down from the bottom turns")
        << big << int(Qt::Key_PageDown) << none << end << 5 << -1 << 0;
    // At page width only the height overflows, so Up/Down scroll while Left/Right turn pages; as a
    // whole page nothing overflows and every arrow turns.
    QTest::newRow("page width: Down scrolls") << width << int(Qt::Key_Down) << none << middle << 4 << 1 << 0;
    QTest::newRow("page width: Up scrolls") << width << int(Qt::Key_Up) << none << middle << 4 << -1 << 0;
    QTest::newRow("page width: Right turns") << width << int(Qt::Key_Right) << none << top << 5 << 0 << 0;
    QTest::newRow("page width: Left turns") << width << int(Qt::Key_Left) << none << top << 3 << 0 << 0;
    QTest::newRow("page width: Page Down turns") << width << int(Qt::Key_PageDown) << none << top << 5 << 0 << 0;
    QTest::newRow("whole page: Down turns") << whole << int(Qt::Key_Down) << none << top << 5 << 0 << 0;
    QTest::newRow("whole page: Up turns") << whole << int(Qt::Key_Up) << none << top << 3 << 0 << 0;
    QTest::newRow("whole page: Right turns") << whole << int(Qt::Key_Right) << none << top << 5 << 0 << 0;
    QTest::newRow("whole page: Left turns") << whole << int(Qt::Key_Left) << none << top << 3 << 0 << 0;
    QTest::newRow("whole page: End turns") << whole << int(Qt::Key_End) << none << top << 9 << 0 << 0;
}

void TestReportWidgets::previewArrowsScrollAPageLargerThanTheView()
{
    QFETCH(QString, zoom);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, start);
    QFETCH(int, expected);
    QFETCH(int, vertical);
    QFETCH(int, horizontal);
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(280, &tpl);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    QCOMPARE(prepared.pageCount(), 10);
    PreviewWindow preview(prepared, nullptr);
    // Wide and low: the landscape page at its width is taller than the view.
    preview.resize(900, 500);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    preview.activateWindow();
    preview.setPageIndex(4);
    if (zoom == QLatin1String("400%"))
        preview.setZoom(PreviewWindow::ZoomMode::Percent, 400);
    else if (zoom == QLatin1String("page width"))
        preview.setZoom(PreviewWindow::ZoomMode::PageWidth);
    else
        preview.setZoom(PreviewWindow::ZoomMode::WholePage);
    // Lets the scroll area lay out the new zoom before the bar maxima are read.
    QCoreApplication::processEvents();
    auto *scroll = preview.findChild<QScrollArea *>();
    QVERIFY(scroll);
    QScrollBar *vbar = scroll->verticalScrollBar(), *hbar = scroll->horizontalScrollBar();
    // The page overflows the view at 400% both ways, at its width downwards
    // only, and never as a whole page.
    QCOMPARE(vbar->maximum() > 0, zoom != QLatin1String("whole page"));
    QCOMPARE(hbar->maximum() > 0, zoom == QLatin1String("400%"));
    // middle is half of the maximum; with a maximum of 0 all three start values give 0.
    for (QScrollBar *bar : {vbar, hbar})
        bar->setValue(start == QLatin1String("top")      ? bar->minimum()
                      : start == QLatin1String("middle") ? bar->maximum() / 2
                                                         : bar->maximum());
    // Read back after setValue so the expected positions come from where the bars really stand.
    const int v = vbar->value(), h = hbar->value();

    QWidget *target = QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCoreApplication::processEvents();
    QCOMPARE(preview.pageIndex(), expected);
    // A turned page shows from its top, so rows with negative vertical and a changed page expect 0
    // rather than a step count.
    if (vertical < 0 && expected != 4)
        QCOMPARE(vbar->value(), 0);
    else
        QCOMPARE(vbar->value(), v + vertical * vbar->singleStep());
    QCOMPARE(hbar->value(), h + horizontal * hbar->singleStep());
}

void TestReportWidgets::noPrinterIsSaidBeforeLayout()
{
    const QStringList none;
    // An empty list makes the dialog see no printers. The guard is declared after none, so it runs
    // first at scope end and resets the pointer before the list is destroyed.
    PrintDialog::setPrinterNamesForTests(&none);
    const auto restore = qScopeGuard([] { PrintDialog::setPrinterNamesForTests(nullptr); });
    ScriptedDialogs dialogs;
    TempSuiteFolder folder;
    Report report;
    report.reportTemplate() = sample::spreadsheetTemplate();
    sample::SampleData data(40, &report.reportTemplate());
    int asked = 0;
    data.detail.setOnGetFieldValue([&](const QString &) -> QVariant {
        ++asked;
        return QString();
    });
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    report.setDeviceType(DeviceType::Printer);
    const QString pdf = folder.file(QStringLiteral("out.pdf"));
    int messagesWhileOpen = -1, askedWhileOpen = -1;
    whenModal<PrintDialog>([&](PrintDialog &dialog) {
        auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
        QCOMPARE(OutputDevice(device->currentData().toInt()), OutputDevice::Printer);
        // This first accept is refused because there is no printer: one message goes through the
        // dialog seam, the dialog stays visible, and no field value has been read, so the check
        // comes before any layout.
        dialog.accept(); // refused: there is no printer
        messagesWhileOpen = int(dialogs.messages.size());
        askedWhileOpen = asked;
        QVERIFY(dialog.isVisible());
        // The file devices stay usable.
        device->setCurrentIndex(device->findData(int(OutputDevice::Pdf)));
        dialog.findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(pdf);
        dialog.accept();
    });
    report.print();
    QCOMPARE(messagesWhileOpen, 1);
    QCOMPARE(askedWhileOpen, 0);
    QCOMPARE(
        dialogs.messages[0].text,
        QStringLiteral("Não há impressora instalada.\nEscolha um arquivo como destino ou instale uma impressora."));
    QVERIFY(QFileInfo(pdf).size() > 0);

    // A printer chosen earlier and gone now: said in the same words.
    PrintSettings printer;
    // Output with default PrintSettings and no printers throws EInOutError. The macro only checks
    // the type, so the second call below checks the message; if it didn't throw, the first check
    // already failed.
    QVERIFY_THROWS_EXCEPTION(EInOutError, Report::output(report.prepare(), printer));
    try {
        Report::output(report.prepare(), printer);
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), QStringLiteral("Não há impressora instalada."));
    }
}

void TestReportWidgets::typedFileNameAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("existing"); // the file already there
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("pdf, yes") << int(OutputDevice::Pdf) << "r.pdf" << int(dialogs::IdYes) << true;
    QTest::newRow("pdf, no") << int(OutputDevice::Pdf) << "r.pdf" << int(dialogs::IdNo) << false;
    QTest::newRow("archive, no") << int(OutputDevice::Archive) << "r.raf" << int(dialogs::IdNo) << false;
    // The PNG device checks its per-page names, so an existing r_2.png triggers the question even
    // though r.png is absent.
    QTest::newRow("png, second page exists") << int(OutputDevice::Png) << "r_2.png" << int(dialogs::IdNo) << false;
    // With nothing there, no question is asked and the queued IdNo answer is never used.
    QTest::newRow("nothing there") << int(OutputDevice::Pdf) << "" << int(dialogs::IdNo) << true;
}

void TestReportWidgets::typedFileNameAsksBeforeReplacing()
{
    QFETCH(int, device);
    QFETCH(QString, existing);
    QFETCH(int, answer);
    QFETCH(bool, accepted);
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    dialogs.messageAnswers.push_back(answer);
    if (!existing.isEmpty())
        folder.write(existing, "old");
    PrintSettings settings;
    settings.device = OutputDevice(device);
    PrintDialog dialog(settings, 3, true, true);
    dialog.findChild<QLineEdit *>(QStringLiteral("fileName"))
        ->setText(folder.file(QStringLiteral("r.") + OutputDeviceInfo::extension(OutputDevice(device))));
    dialog.show();
    dialog.accept();
    // Answering No keeps the dialog open, so its result is not Accepted.
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    QCOMPARE(dialogs.messages.size(), existing.isEmpty() ? 0 : 1);
    if (!existing.isEmpty()) {
        QCOMPARE(dialogs.messages[0].text,
                 QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?").arg(folder.file(existing)));
        QCOMPARE(dialogs.messages[0].flags, unsigned(dialogs::MbYesNo | dialogs::MbIconQuestion));
    }
    // A typed file name is used as it is; no file chooser is opened.
    QCOMPARE(dialogs.fileRequests.size(), 0);
}

void TestReportWidgets::cancelledOutputLeavesNoFile_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<bool>("oldFile");
    for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf,
                           OutputDevice::Xlsx, OutputDevice::Archive}) {
        // Each of the six file devices runs twice: writing a new file, and writing over an old
        // one.
        QTest::newRow(qPrintable(OutputDeviceInfo::extension(d) + QStringLiteral(", new file"))) << int(d) << false;
        QTest::newRow(qPrintable(OutputDeviceInfo::extension(d) + QStringLiteral(", over an old one")))
            << int(d) << true;
    }
}

// The progress shows the page count; its Cancel stops the output and leaves
// neither a partial file nor a changed old one.
void TestReportWidgets::cancelledOutputLeavesNoFile()
{
    QFETCH(int, device);
    QFETCH(bool, oldFile);
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(150, &tpl); // 5 pages
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    PrintSettings settings;
    settings.device = OutputDevice(device);
    settings.fileName = folder.file(QStringLiteral("r.") + OutputDeviceInfo::extension(settings.device));
    if (oldFile)
        folder.write(QFileInfo(settings.fileName).fileName(), "old");
    // Listing taken before output, so the comparison after cancel shows no partial file and no
    // leftover under any other name.
    const QStringList before = QDir(folder.path()).entryList(QDir::Files);

    // A delay of 0 makes the progress dialog show at once; the guard restores ProgressDelayMs even
    // when a check fails.
    Report::setProgressDelayForTests(0);
    const auto restore = qScopeGuard([] { Report::setProgressDelayForTests(Report::ProgressDelayMs); });
    // Cancelled the moment it shows (at once, with no delay): no timing.
    CancelOnShow canceller;
    QWidget parent;
    Report::output(prepared, settings, &parent);
    // Exactly one progress dialog showed, labelled with page 1 of 5, and its maximum equals the
    // page count.
    QCOMPARE(canceller.labels, QStringList{QStringLiteral("Página 1 de 5")});
    QCOMPARE(canceller.maximum, 5);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
    if (oldFile) {
        QFile f(settings.fileName);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The cancelled output left the old contents in place.
        QCOMPARE(f.readAll(), QByteArray("old"));
    }
}

// Here layout happens inside print() after the print dialog is accepted, and the progress dialog
// is cancelled then; no PDF appears and the folder stays empty. The canceller ignores the print
// dialog because it is not a QProgressDialog.
void TestReportWidgets::cancelWhilePagesAreLaidOutPrintsNothing()
{
    TempSuiteFolder folder;
    Report report;
    report.reportTemplate() = sample::spreadsheetTemplate();
    sample::SampleData data(150, &report.reportTemplate());
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    report.setDeviceType(DeviceType::Printer);
    const QString pdf = folder.file(QStringLiteral("r.pdf"));
    whenModal<PrintDialog>([&](PrintDialog &dialog) {
        auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
        device->setCurrentIndex(device->findData(int(OutputDevice::Pdf)));
        dialog.findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(pdf);
        dialog.accept();
    });
    Report::setProgressDelayForTests(0);
    const auto restore = qScopeGuard([] { Report::setProgressDelayForTests(Report::ProgressDelayMs); });
    CancelOnShow canceller;
    QWidget parent;
    report.print(&parent);
    QCOMPARE(canceller.labels, QStringList{QStringLiteral("Página 1 de 5")});
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

void TestReportWidgets::windowsSpeakTheEngineLanguage()
{
    // Language 1 gives the texts checked below; the guard restores language 0 and the printer-name
    // hook.
    EngineText::setLanguage(1);
    const auto restore = qScopeGuard([] {
        EngineText::setLanguage(0);
        PrintDialog::setPrinterNamesForTests(nullptr);
    });
    const QStringList none;
    PrintDialog::setPrinterNamesForTests(&none);
    ScriptedDialogs dialogs;
    PrintDialog dialog(PrintSettings{}, 3, true, true);
    auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
    QCOMPARE(device->itemText(0), QStringLiteral("Impresora"));
    QCOMPARE(device->itemText(device->findData(int(OutputDevice::Archive))),
             QStringLiteral("Archivo de informe (RAF)"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("browse"))->text(), QStringLiteral("Examinar..."));
    // With no printers, accepting gives the no-printer message in the same language.
    dialog.accept();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(
        dialogs.messages[0].text,
        QStringLiteral("No hay ninguna impresora instalada.\nElija un archivo como destino o instale una impresora."));

    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(3, &tpl);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    // The preview's action text and first zoom entry follow the engine language too.
    PreviewWindow preview(prepared, [](QWidget *) {});
    QCOMPARE(preview.findChild<QAction *>(QStringLiteral("close"))->text(), QStringLiteral("Cerrar"));
    QCOMPARE(preview.findChild<QComboBox *>(QStringLiteral("zoom"))->itemText(0), QStringLiteral("Página entera"));
}

void TestReportWidgets::archivePreviewsAndPrintsAgain()
{
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    Report report;
    report.reportTemplate() = sample::spreadsheetTemplate();
    sample::SampleData data(40, &report.reportTemplate());
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    // Allowing the archive device lets the report write its prepared pages to a .raf file.
    report.setAllowPrintToArchive(true);
    const PreparedReport original = report.prepare();
    const QString archive = folder.file(QStringLiteral("r.raf"));
    PrintSettings toArchive;
    toArchive.device = OutputDevice::Archive;
    toArchive.fileName = archive;
    Report::output(original, toArchive);

    // Another report object, later: the archive previews and prints alone.
    Report later;
    const QString pdf = folder.file(QStringLiteral("again.pdf"));
    int pages = 0;
    whenModal<PreviewWindow>([&](PreviewWindow &preview) {
        pages = preview.pageCount();
        whenModal<PrintDialog>([&](PrintDialog &dialog) {
            auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
            device->setCurrentIndex(device->findData(int(OutputDevice::Pdf)));
            dialog.findChild<QLineEdit *>(QStringLiteral("fileName"))->setText(pdf);
            dialog.accept();
            whenModal<PreviewWindow>([](PreviewWindow &again) { trigger(again, "close"); });
        });
        trigger(preview, "print");
    });
    later.previewArchive(archive);
    QCOMPARE(pages, 2);
    // The PDF page count is checked only when pdfinfo is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        QCOMPARE(pdfPages(pdf), 2);
    // A missing archive file throws EArchiveLoadError rather than opening an empty preview.
    QVERIFY_THROWS_EXCEPTION(EArchiveLoadError, later.previewArchive(folder.file(QStringLiteral("none.raf"))));
}

// QTEST_MAIN creates the QApplication the widgets need; the moc include is required because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestReportWidgets)
#include "tst_report_widgets.moc"
