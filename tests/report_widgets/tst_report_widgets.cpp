#include "common/TestSupport.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/widgets/PreviewWindow.h"
#include "reportengine/widgets/PrintDialog.h"
#include "reportengine/widgets/Report.h"
#include "report_common/SampleReport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace report;

namespace {

// Runs fn on the next modal widget of type T once it is up (the dialogs run
// their own event loops, so the test reaches them through the event queue).
template<class T> void whenModal(std::function<void(T &)> fn, int triesLeft = 200)
{
    QTimer::singleShot(10, qApp, [fn, triesLeft] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            fn(*w);
            return;
        }
        if (triesLeft > 0)
            whenModal<T>(fn, triesLeft - 1);
    });
}

void trigger(QWidget &w, const char *name)
{
    QAction *a = w.findChild<QAction *>(QLatin1String(name));
    QVERIFY(a);
    a->trigger();
}

int pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished();
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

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
};

void TestReportWidgets::previewDrawsPagesOnDemand()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(10000, &tpl);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    PreviewWindow preview(prepared, nullptr);
    preview.resize(1200, 860);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(preview.pageCount(), 334);
    QVERIFY2(preview.renderCount() <= 3, qPrintable(QString::number(preview.renderCount())));
    QVERIFY(!preview.findChild<QAction *>(QStringLiteral("print")));
    preview.grab().save(testOutputDir() + QStringLiteral("/report_preview.png"));

    trigger(preview, "last");
    QCOMPARE(preview.pageIndex(), 333);
    trigger(preview, "next");
    QCOMPARE(preview.pageIndex(), 333);
    trigger(preview, "previous");
    QCOMPARE(preview.pageIndex(), 332);
    preview.findChild<QSpinBox *>(QStringLiteral("page"))->setValue(10);
    QCOMPARE(preview.pageIndex(), 9);
    QTest::keyClick(&preview, Qt::Key_PageDown);
    QCOMPARE(preview.pageIndex(), 10);
    trigger(preview, "first");
    QCOMPARE(preview.pageIndex(), 0);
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

    const double ratio = preview.devicePixelRatioF();
    const QImage whole = preview.currentPageImage();
    preview.setZoom(PreviewWindow::ZoomMode::PageWidth);
    const QImage width = preview.currentPageImage();
    QVERIFY(width.width() >= whole.width());
    // The page width fills the view's width; the whole page fits it both ways.
    QVERIFY(whole.width() / ratio <= 900 && whole.height() / ratio <= 900);
    preview.setZoom(PreviewWindow::ZoomMode::Percent, 100);
    const QImage real = preview.currentPageImage();
    QVERIFY(qAbs(real.width() / ratio - 297 / 25.4 * preview.logicalDpiX()) <= 2);
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("zoom"));
    zoom->setEditText(QStringLiteral("200%"));
    zoom->lineEdit()->editingFinished();
    QCOMPARE(preview.zoomMode(), PreviewWindow::ZoomMode::Percent);
    QCOMPARE(preview.zoomPercent(), 200);
}

void TestReportWidgets::previewHookAndPrintButton()
{
    TempSuiteFolder folder;
    ScriptedDialogs dialogs;
    const QString xlsx = folder.file(QStringLiteral("out.xlsx"));
    dialogs.fileAnswers.push_back({true, xlsx});

    ReportTemplate tpl = sample::spreadsheetTemplate();
    Report report;
    report.reportTemplate() = tpl;
    sample::SampleData data(40, &report.reportTemplate());
    report.addPipeline(&data.header);
    report.addPipeline(&data.detail);
    report.setDeviceType(DeviceType::Screen);

    int hooked = 0;
    bool printedFromPreview = false;
    report.setOnPreviewFormCreate([&](PreviewWindow &preview) {
        ++hooked;
        QVERIFY(!preview.isVisible()); // before it shows
        preview.setWindowState(Qt::WindowMaximized);
        whenModal<PreviewWindow>([&](PreviewWindow &shown) {
            QCOMPARE(shown.pageCount(), 2);
            whenModal<PrintDialog>([&](PrintDialog &dialog) {
                auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
                device->setCurrentIndex(device->findData(int(OutputDevice::Xlsx)));
                dialog.accept(); // no file name yet: asks for one through the dialog seam
                printedFromPreview = true;
                whenModal<PreviewWindow>([](PreviewWindow &again) { trigger(again, "close"); });
            });
            trigger(shown, "print");
        });
    });
    report.print();
    QCOMPARE(hooked, 1);
    QVERIFY(printedFromPreview);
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
        QCOMPARE(dialog.findChild<QSpinBox *>(QStringLiteral("toPage"))->maximum(), 2);
        dialog.reject();
    });
    report.print();
    QVERIFY(shown);
    QCOMPARE(asked, 0);
}

void TestReportWidgets::printDialogToPdfFile()
{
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
        PrintDialog dialog(settings, 3, false);
        auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
        QCOMPARE(device->count(), 1);
        QCOMPARE(dialog.settings().device, OutputDevice::Printer);
    }
    PrintDialog dialog(settings, 3, true);
    auto *device = dialog.findChild<QComboBox *>(QStringLiteral("device"));
    QCOMPARE(device->count(), 6);
    QCOMPARE(dialog.settings().device, OutputDevice::Html);
    device->setCurrentIndex(device->findData(int(OutputDevice::Rtf)));
    QCOMPARE(dialog.settings().fileName, QStringLiteral("/tmp/r.rtf"));
    QCOMPARE(dialog.settings().fromPage, 0);
}

QTEST_MAIN(TestReportWidgets)
#include "tst_report_widgets.moc"
