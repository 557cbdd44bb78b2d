#include "common/TestSupport.h"
#include "platform/Exceptions.h"
#include "reportengine/engine/HtmlExporter.h"
#include "reportengine/engine/ImageExporter.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PdfExporter.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/engine/RtfExporter.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/XlsxExporter.h"
#include "report_common/SampleReport.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <zlib.h>

using namespace report;

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16 |
           quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8);
}

// One member of a zip archive, read through its central directory.
QByteArray zipMember(const QByteArray &zip, const QString &name)
{
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    qsizetype at = le32(zip, end + 16);
    const int count = le16(zip, end + 10);
    for (int i = 0; i < count; ++i) {
        const quint16 method = le16(zip, at + 10);
        const quint32 compressed = le32(zip, at + 20), size = le32(zip, at + 24);
        const quint16 nameLen = le16(zip, at + 28), extraLen = le16(zip, at + 30), commentLen = le16(zip, at + 32);
        const quint32 local = le32(zip, at + 42);
        if (zip.mid(at + 46, nameLen) == name.toUtf8()) {
            const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            if (method == 0)
                return zip.mid(data, compressed);
            QByteArray out(size, Qt::Uninitialized);
            z_stream s{};
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            s.avail_in = compressed;
            s.next_out = reinterpret_cast<Bytef *>(out.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
            return out;
        }
        at += 46 + nameLen + extraLen + commentLen;
    }
    return {};
}

PreparedReport sampleReport(int records, ReportTemplate &tpl, sample::SampleData &data)
{
    return ReportLayout::prepare(tpl, data.pipelines(), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
}

} // namespace

class TestReportOutput final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pdfReadsBack();
    void pdfMatchesPreviewScale();
    void xlsxKeepsNumbersAsNumbers();
    void picturesOnePerPage();
    void htmlAndRtfHoldTheTexts();
    void hugeSheetRendersWithinBudget();
    void unwritableFileRaises_data();
    void unwritableFileRaises();
};

void TestReportOutput::pdfReadsBack()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("poppler-utils not installed");
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(61, &tpl);
    const PreparedReport prepared = sampleReport(61, tpl, data);
    const QString pdf = folder.file(QStringLiteral("r.pdf"));
    PdfExporter().write(prepared, pdf);
    QFile::copy(pdf, testOutputDir() + QStringLiteral("/report_sample.pdf"));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("Relatório de Nivelamento")));
    const QString last = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                                                          QStringLiteral("3"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(last.contains(QStringLiteral("Página 3 de 3")), qPrintable(last));
    QVERIFY(last.contains(QStringLiteral("P61")));
    QVERIFY(last.contains(QStringLiteral("7,450,075.000")));
    QVERIFY(!last.contains(QStringLiteral("P60 ")));
    QVERIFY(last.contains(QStringLiteral("PLANILHA DE DEFORMAÇÃO")));
}

void TestReportOutput::pdfMatchesPreviewScale()
{
    // The PDF page rasterised must line up with the painter's own picture:
    // the rules of the detail table fall on the same pixel columns.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("poppler-utils not installed");
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(5, &tpl);
    const PreparedReport prepared = sampleReport(5, tpl, data);
    const QString pdf = folder.file(QStringLiteral("r.pdf"));
    PdfExporter().write(prepared, pdf);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                                     folder.file(QStringLiteral("pdfpage"))});
    const QImage fromPdf(folder.file(QStringLiteral("pdfpage-1.png")));
    QVERIFY(!fromPdf.isNull());
    const QImage own = PagePainter::render(prepared, 0, 100);
    QVERIFY(qAbs(fromPdf.width() - own.width()) <= 1 && qAbs(fromPdf.height() - own.height()) <= 1);
    // Row through the first detail band: dark pixels are the vertical rules.
    const int y = int((6.35 + 60.325 + 2.5) / 25.4 * 100);
    auto darkColumns = [&](const QImage &img) {
        QList<int> xs;
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100 && (xs.isEmpty() || x - xs.last() > 3))
                xs << x;
        return xs;
    };
    const QList<int> a = darkColumns(fromPdf), b = darkColumns(own);
    QVERIFY(a.size() >= 17);
    QVERIFY(b.size() >= 17);
    const QList<int> ruleA = {a.first(), a.last()}, ruleB = {b.first(), b.last()};
    QVERIFY2(qAbs(ruleA[0] - ruleB[0]) <= 1 && qAbs(ruleA[1] - ruleB[1]) <= 1,
             qPrintable(QStringLiteral("%1-%2 vs %3-%4").arg(ruleA[0]).arg(ruleA[1]).arg(ruleB[0]).arg(ruleB[1])));
}

void TestReportOutput::xlsxKeepsNumbersAsNumbers()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(3, &tpl);
    data.rows[1][9] = QStringLiteral("abc"); // a text in a numeric column stays text
    const PreparedReport prepared = sampleReport(3, tpl, data);
    const QString xlsx = folder.file(QStringLiteral("r.xlsx"));
    XlsxExporter().write(prepared, xlsx);
    QFile::remove(testOutputDir() + QStringLiteral("/report_sample.xlsx"));
    QFile::copy(xlsx, testOutputDir() + QStringLiteral("/report_sample.xlsx"));
    QFile file(xlsx);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray zip = file.readAll();
    const QString sheet = QString::fromUtf8(zipMember(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(zipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    const QString styles = QString::fromUtf8(zipMember(zip, QStringLiteral("xl/styles.xml")));
    QVERIFY(!sheet.isEmpty());
    // X of record 2 as the number, not its formatted text.
    QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"[A-Z]+\\d+\" s=\"\\d+\"><v>7450001.25</v></c>"))),
             qPrintable(sheet.left(3000)));
    QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<v>(-0\\.0033|-3\\.3000*\\d*E-3)</v>"))), qPrintable(sheet.left(3000)));
    QVERIFY(!strings.contains(QStringLiteral("7,450,001.250")));
    QVERIFY(strings.contains(QStringLiteral("abc")));
    QVERIFY(strings.contains(QStringLiteral("PLANILHA DE DEFORMAÇÃO")));
    QVERIFY(strings.contains(QStringLiteral("REPROVADO")) || strings.contains(QStringLiteral("OK")));
    QVERIFY(styles.contains(QStringLiteral("formatCode=\"#,##0.000;-#,##0.000\"")));
}

void TestReportOutput::picturesOnePerPage()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    const PreparedReport prepared = sampleReport(31, tpl, data);
    ImageExporter(96).write(prepared, folder.file(QStringLiteral("page.png")));
    const QImage first(folder.file(QStringLiteral("page_1.png")));
    QCOMPARE(first.size(), QSize(1123, 794));
    QVERIFY(QFile::exists(folder.file(QStringLiteral("page_2.png"))));
    QVERIFY(!QFile::exists(folder.file(QStringLiteral("page_3.png"))));
    QCOMPARE(ImageExporter::pageFileNames(QStringLiteral("/x/one.png"), 1), QStringList{QStringLiteral("/x/one.png")});
    QCOMPARE(ImageExporter::pageFileNames(QStringLiteral("/x/r"), 2),
             (QStringList{QStringLiteral("/x/r_1.png"), QStringLiteral("/x/r_2.png")}));
}

void TestReportOutput::htmlAndRtfHoldTheTexts()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    data.rows[0][4] = QStringLiteral("<b>&\"{x}\\");
    // A template file names the fonts: a family name must not end the style
    // attribute or add declarations of its own.
    tpl.findElementAs<TextElement>(QStringLiteral("ppLabel3"))
        ->setFont({QStringLiteral("Arial\"><script>alert(1)</script><i style=\"x;background:url(http://h/)'"), 11});
    const PreparedReport prepared = sampleReport(31, tpl, data);
    const QString html = QString::fromUtf8(HtmlExporter::toHtml(prepared));
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(!html.contains(QStringLiteral("url(")));
    QVERIFY(html.contains(QStringLiteral("font-family:'Arialscriptalert1scripti stylexbackgroundurlhttph'")));
    QCOMPARE(html.count(QStringLiteral("<div class=\"page\"")), 2);
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;&amp;&quot;{x}\\")));
    QVERIFY(!html.contains(QStringLiteral("<b>&")));
    QVERIFY(html.contains(QStringLiteral("PLANILHA DE DEFORMAÇÃO")));
    QVERIFY(html.contains(QStringLiteral("size:297.000mm 210.000mm")));

    const QByteArray rtf = RtfExporter::toRtf(prepared);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    QCOMPARE(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    QCOMPARE(rtf.count("\\page\n"), 1);
    QVERIFY(rtf.contains("\\landscape"));
    QVERIFY(rtf.contains("<b>&\"\\{x\\}\\\\"));
    QVERIFY(rtf.contains("PLANILHA DE DEFORMA\\u199?\\u195?O"));
    QVERIFY(rtf.contains("Arial Narrow"));
}

// A template file may name a sheet of ten metres square; its picture, in
// the preview or a picture file, must not take gigabytes.
void TestReportOutput::hugeSheetRendersWithinBudget()
{
    const ReportTemplate tpl = TemplateReader::fromJson(
        R"({"format":"rtm-json","version":1,"page":{"size":"custom","widthMm":10000,"heightMm":10000},
            "bands":[{"kind":"detail","heightMm":20,"elements":[
            {"type":"label","name":"l","rectMm":[10,5,100,10],"text":"X","font":{"pt":20}}]}]})",
        QStringLiteral("huge.rtm"));
    sample::SampleData data(1, nullptr);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    const QImage image = PagePainter::render(prepared, 0, 200);
    QVERIFY(!image.isNull());
    QVERIFY(double(image.width()) * image.height() <= PagePainter::MaxPixels);
    // The picture says the resolution it was drawn at, and the page fills it.
    const double dpi = qRound(image.dotsPerMeterX() * 0.0254);
    QVERIFY(dpi >= 20 && dpi < 200);
    QVERIFY(qAbs(image.width() - 10000 / 25.4 * dpi) <= 1.0);

    // A normal sheet keeps the resolution asked for.
    ReportTemplate a4 = sample::spreadsheetTemplate();
    sample::SampleData rows(3, &a4);
    const QImage page = PagePainter::render(sampleReport(3, a4, rows), 0, 300);
    QCOMPARE(page.width(), int(std::lround(297 / 25.4 * 300)));
}

void TestReportOutput::unwritableFileRaises_data()
{
    QTest::addColumn<int>("device");
    for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf, OutputDevice::Xlsx})
        QTest::newRow(qPrintable(OutputDeviceInfo::extension(d))) << int(d);
}

void TestReportOutput::unwritableFileRaises()
{
    QFETCH(int, device);
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2, &tpl);
    const PreparedReport prepared = sampleReport(2, tpl, data);
    const QString path = folder.file(QStringLiteral("missing/out.") + OutputDeviceInfo::extension(OutputDevice(device)));
    QVERIFY_THROWS_EXCEPTION(EInOutError, ReportExporter::create(OutputDevice(device))->write(prepared, path));
}

QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
