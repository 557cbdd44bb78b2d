#include "common/TestSupport.h"
#include "platform/Exceptions.h"
#include "reportengine/engine/ArchiveReader.h"
#include "reportengine/engine/ArchiveWriter.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/HtmlExporter.h"
#include "reportengine/engine/ImageExporter.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PdfExporter.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/engine/RtfExporter.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/XlsxExporter.h"
#include "report_common/SampleReport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QtEndian>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QFontMetricsF>
#include <QStandardPaths>
#include <QXmlStreamReader>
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

// The sample spreadsheet over two pages, with a chart-like picture (line art
// on white, shared by two boxes as the layout shares a picture between
// records), a filled box and a number that is not finite.
PreparedReport archiveSample(ReportTemplate &tpl, sample::SampleData &data)
{
    PreparedReport report = sampleReport(31, tpl, data);
    QImage chart(240, 120, QImage::Format_RGB32);
    chart.fill(Qt::white);
    {
        QPainter p(&chart);
        p.setPen(QPen(Qt::blue, 2));
        p.drawLine(10, 100, 230, 20);
        p.setPen(Qt::red);
        p.drawRect(5, 5, 229, 109);
    }
    PreparedPrimitive picture;
    picture.kind = PreparedPrimitive::Kind::Picture;
    picture.rectMm = QRectF(150, 150, 100, 40);
    picture.picture = chart;
    picture.elementName = QStringLiteral("ppImage1");
    report.pages[1].primitives.push_back(picture);
    picture.rectMm = QRectF(20, 150, 60, 40);
    picture.keepAspectRatio = false;
    report.pages[1].primitives.push_back(picture);
    PreparedPrimitive box;
    box.kind = PreparedPrimitive::Kind::Rectangle;
    box.rectMm = QRectF(100, 192, 40, 8);
    box.transparent = false;
    box.fillColor = QColor(255, 255, 200);
    box.weightPt = 1.5;
    box.color = QColor(0, 128, 0, 200);
    report.pages[1].primitives.push_back(box);
    PreparedPrimitive infinite = report.pages[0].primitives.back();
    infinite.kind = PreparedPrimitive::Kind::Text;
    infinite.text = QStringLiteral("INF");
    infinite.isNumber = true;
    infinite.number = std::numeric_limits<double>::infinity();
    infinite.displayFormat = QStringLiteral("#,0.000");
    report.pages[1].primitives.push_back(infinite);
    return report;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PDF without the moment it was made.
QByteArray timeless(QByteArray pdf)
{
    static const QRegularExpression date(QStringLiteral("/(CreationDate|ModDate) \\([^)]*\\)"));
    return QString::fromLatin1(pdf).remove(date).toLatin1();
}

} // namespace

class TestReportOutput final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pdfReadsBack();
    void pdfMatchesPreviewScale();
    void xlsxKeepsNumbersAsNumbers();
    void xlsxColumnsFitTheirTexts();
    void picturesOnePerPage();
    void htmlAndRtfHoldTheTexts();
    void rtfDrawingColoursReadBack();
    void hugeSheetRendersWithinBudget();
    void unwritableFileRaises_data();
    void unwritableFileRaises();
    void archiveReadsBackToTheSameOutput_data();
    void archiveReadsBackToTheSameOutput();
    void damagedArchiveRaises_data();
    void damagedArchiveRaises();
    void archiveMessagesInTheEngineLanguage();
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

// Read back as a spreadsheet program reads it: every column is at least as
// wide as each text it holds, drawn in the cell's font, so no number shows
// as "###" and no text is cut.
void TestReportOutput::xlsxColumnsFitTheirTexts()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(3, &tpl);
    data.rows[0][2] = QStringLiteral("12345678.901"); // a wide reference Y
    data.rows[1][10] = QStringLiteral("-1234.56789");
    const PreparedReport prepared = sampleReport(3, tpl, data);
    // What each cell shows and in which font, from the page itself.
    QHash<QString, FontSpec> textFont;
    QHash<double, std::pair<QString, FontSpec>> numberText;
    for (const PreparedPage &page : prepared.pages)
        for (const PreparedPrimitive &p : page.primitives)
            if (p.kind == PreparedPrimitive::Kind::Text && !p.text.isEmpty()) {
                textFont.insert(p.text, p.font);
                if (p.isNumber)
                    numberText.insert(p.number, {p.text, p.font});
            }
    const QString xlsx = folder.file(QStringLiteral("r.xlsx"));
    XlsxExporter().write(prepared, xlsx);
    const QByteArray zip = fileBytes(xlsx);

    QStringList shared;
    QXmlStreamReader strings(zipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();

    QMap<int, double> widths; // 1-based column: width in digit units
    QList<std::pair<int, QString>> cells; // column, shown text
    QHash<QString, FontSpec> cellFont;
    QXmlStreamReader sheet(zipMember(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = sheet.attributes();
        if (sheet.name() == QLatin1String("col")) {
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                widths[c] = a.value(QLatin1String("width")).toDouble();
        } else if (sheet.name() == QLatin1String("c")) {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
        } else if (sheet.name() == QLatin1String("v")) {
            int column = 0;
            for (QChar ch : ref)
                if (ch.isLetter())
                    column = column * 26 + (ch.unicode() - 'A' + 1);
            const QString v = sheet.readElementText();
            QString shown;
            if (type == QLatin1String("s")) {
                shown = shared.value(v.toInt());
                cellFont.insert(shown, textFont.value(shown));
            } else {
                QVERIFY2(numberText.contains(v.toDouble()), qPrintable(v));
                shown = numberText.value(v.toDouble()).first;
                cellFont.insert(shown, numberText.value(v.toDouble()).second);
            }
            cells.append({column, shown});
        }
    }
    QVERIFY(cells.size() > 50);
    QImage screen(1, 1, QImage::Format_RGB32);
    screen.setDotsPerMeterX(qRound(96 / 0.0254));
    screen.setDotsPerMeterY(qRound(96 / 0.0254));
    bool sawWideY = false;
    for (const auto &[column, shown] : cells) {
        // A column of width w shows 7w pixels at 96 dpi (Calibri's digit).
        const double columnPx = widths.value(column, 8.43) * 7;
        const double textPx = QFontMetricsF(cellFont.value(shown).toQFont(), &screen).horizontalAdvance(shown);
        QVERIFY2(columnPx >= textPx + 2, qPrintable(QStringLiteral("column %1 (%2 px) holds \"%3\" (%4 px)")
                                                        .arg(column).arg(columnPx).arg(shown).arg(textPx)));
        sawWideY |= shown == QLatin1String("12,345,678.901");
    }
    QVERIFY(sawWideY);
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

// Each drawing object's control words, read back the way an RTF reader
// tokenizes them: \\word and an optional signed number.
QList<QHash<QByteArray, int>> rtfDrawingObjects(const QByteArray &rtf)
{
    QList<QHash<QByteArray, int>> objects;
    static const QRegularExpression word(QStringLiteral("\\\\([a-z]+)(-?\\d+)?"));
    qsizetype at = 0;
    while ((at = rtf.indexOf("{\\do\\", at)) >= 0) {
        const qsizetype end = rtf.indexOf('}', at);
        QHash<QByteArray, int> words;
        auto it = word.globalMatch(QString::fromLatin1(rtf.mid(at, end - at)));
        while (it.hasNext()) {
            const auto m = it.next();
            words.insert(m.captured(1).toLatin1(), m.captured(2).toInt());
        }
        objects << words;
        at = end;
    }
    return objects;
}

void TestReportOutput::rtfDrawingColoursReadBack()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2, &tpl);
    const PreparedReport prepared = sampleReport(2, tpl, data);
    PreparedReport coloured;
    coloured.pageSetup = prepared.pageSetup;
    PreparedPage page;
    PreparedPrimitive rule;
    rule.kind = PreparedPrimitive::Kind::Line;
    rule.lineMm = QLineF(10, 20, 200, 20);
    rule.weightPt = 1;
    rule.color = QColor(200, 30, 7);
    PreparedPrimitive box;
    box.kind = PreparedPrimitive::Kind::Rectangle;
    box.rectMm = QRectF(10, 30, 50, 20);
    box.weightPt = 0.5;
    box.color = QColor(0, 128, 128);
    box.transparent = false;
    box.fillColor = QColor(250, 240, 1);
    page.primitives = {rule, box};
    coloured.pages.push_back(page);

    const auto objects = rtfDrawingObjects(RtfExporter::toRtf(coloured));
    QCOMPARE(objects.size(), 2);
    const auto &line = objects[0], &rect = objects[1];
    QVERIFY(line.contains("dpline"));
    QCOMPARE(line.value("dplinecor", -1), 200);
    QCOMPARE(line.value("dplinecog", -1), 30);
    QCOMPARE(line.value("dplinecob", -1), 7);
    QVERIFY(rect.contains("dprect"));
    QCOMPARE(rect.value("dplinecor", -1), 0);
    QCOMPARE(rect.value("dplinecog", -1), 128);
    QCOMPARE(rect.value("dplinecob", -1), 128);
    QCOMPARE(rect.value("dpfillbgcr", -1), 250);
    QCOMPARE(rect.value("dpfillbgcg", -1), 240);
    QCOMPARE(rect.value("dpfillbgcb", -1), 1);

    // Every drawing word the whole spreadsheet writes is one RTF knows.
    static const QSet<QByteArray> known = {"do", "dobxpage", "dobypage", "dpline", "dprect", "dpptx", "dppty", "dpx", "dpy",
                                           "dpxsize", "dpysize", "dplinew", "dplinecor", "dplinecog", "dplinecob",
                                           "dplinesolid", "dplinehollow", "dpfillbgcr", "dpfillbgcg", "dpfillbgcb",
                                           "dpfillfgcr", "dpfillfgcg", "dpfillfgcb", "dpfillpat"};
    const auto all = rtfDrawingObjects(RtfExporter::toRtf(prepared));
    QVERIFY(!all.isEmpty());
    for (const auto &object : all)
        for (auto it = object.begin(); it != object.end(); ++it)
            QVERIFY2(known.contains(it.key()), it.key().constData());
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
    for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf, OutputDevice::Xlsx,
                           OutputDevice::Archive})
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

void TestReportOutput::archiveReadsBackToTheSameOutput_data()
{
    QTest::addColumn<int>("device");
    for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf, OutputDevice::Xlsx,
                           OutputDevice::Archive})
        QTest::newRow(qPrintable(OutputDeviceInfo::extension(d))) << int(d);
}

// Archived and read back, a report gives every device what the report
// itself gives it, byte for byte (pixel for pixel for the pictures).
void TestReportOutput::archiveReadsBackToTheSameOutput()
{
    QFETCH(int, device);
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    const PreparedReport original = archiveSample(tpl, data);
    const QString archive = folder.file(QStringLiteral("r.raf"));
    ReportExporter::create(OutputDevice::Archive)->write(original, archive);
    QFile::remove(testOutputDir() + QStringLiteral("/report_sample.raf"));
    QFile::copy(archive, testOutputDir() + QStringLiteral("/report_sample.raf"));
    const PreparedReport readBack = ArchiveReader::readFile(archive);
    QCOMPARE(readBack.pageCount(), 2);
    QCOMPARE(readBack.pageSetup, original.pageSetup);

    const QString ext = OutputDeviceInfo::extension(OutputDevice(device));
    const QString direct = folder.file(QStringLiteral("direct.") + ext), again = folder.file(QStringLiteral("again.") + ext);
    ReportExporter::create(OutputDevice(device))->write(original, direct);
    ReportExporter::create(OutputDevice(device))->write(readBack, again);
    switch (OutputDevice(device)) {
    case OutputDevice::Png:
        for (int page = 1; page <= 2; ++page) {
            const QImage a(folder.file(QStringLiteral("direct_%1.png").arg(page)));
            const QImage b(folder.file(QStringLiteral("again_%1.png").arg(page)));
            QVERIFY(!a.isNull());
            QCOMPARE(b, a);
        }
        break;
    case OutputDevice::Pdf:
        QCOMPARE(timeless(fileBytes(again)), timeless(fileBytes(direct)));
        QFile::remove(testOutputDir() + QStringLiteral("/report_from_archive.pdf"));
        QFile::copy(again, testOutputDir() + QStringLiteral("/report_from_archive.pdf"));
        break;
    case OutputDevice::Xlsx: {
        const QByteArray a = fileBytes(direct), b = fileBytes(again);
        for (const char *member : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"})
            QCOMPARE(zipMember(b, QLatin1String(member)), zipMember(a, QLatin1String(member)));
        break;
    }
    default:
        QCOMPARE(fileBytes(again), fileBytes(direct));
    }
}

void TestReportOutput::damagedArchiveRaises_data()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    const QByteArray good = ArchiveWriter::toBytes(archiveSample(tpl, data));
    auto patched = [&](qsizetype at, QByteArray bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The first string of the string table: its count sits after the page
    // setup (paper name "A4" and the document name).
    const qsizetype paperName = 8;
    const qsizetype stringCount = paperName + 4 + 2 + 8 + 8 + 1 + 4 * 8 + 4 + 24 + 1; // "Relatório de Nivelamento" is 25 bytes
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "não é um relatório arquivado";
    QTest::newRow("a template") << QByteArray(R"({"format":"rtm-json","version":1})") << "não é um relatório arquivado";
    QTest::newRow("newer version") << patched(4, QByteArray("\x02\x00", 2)) << "versão mais nova";
    QTest::newRow("cut in the header") << good.left(20) << "incompleto";
    // Where the cut falls, a count may claim more than is left: damage too.
    QTest::newRow("cut in the pages") << good.left(good.size() * 2 / 3) << "incompleto|danificados";
    QTest::newRow("no trailer") << good.left(good.size() - 4) << "incompleto";
    QTest::newRow("bytes after the end") << good + "x" << "danificados";
    QTest::newRow("paper name longer than the file") << patched(paperName, u32(0x7FFFFFF0)) << "incompleto";
    QTest::newRow("more strings than bytes") << patched(stringCount + 1, u32(0x40000000)) << "danificados";
    QTest::newRow("paper width not a number") << patched(paperName + 6, QByteArray("\0\0\0\0\0\0\xf8\x7f", 8)) << "danificados";
    QTest::newRow("zero paper width") << patched(paperName + 6, QByteArray(8, '\0')) << "danificados";
}

void TestReportOutput::damagedArchiveRaises()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TempSuiteFolder folder;
    const QString path = folder.write(QStringLiteral("bad.raf"), content);
    try {
        ArchiveReader::readFile(path);
        QFAIL("no error raised");
    } catch (const EArchiveLoadError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Relatório arquivado inválido \"%1\": ").arg(path)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QRegularExpression(reason)), qPrintable(e.message()));
    }
}

void TestReportOutput::archiveMessagesInTheEngineLanguage()
{
    TempSuiteFolder folder;
    const QString missing = folder.file(QStringLiteral("nada.raf"));
    const QString bad = folder.write(QStringLiteral("bad.raf"), "TRAF\x01");
    const auto restore = qScopeGuard([] { EngineText::setLanguage(0); });
    auto message = [](const QString &path) {
        try {
            ArchiveReader::readFile(path);
        } catch (const EArchiveLoadError &e) {
            return e.message();
        }
        return QString();
    };
    QCOMPARE(message(missing), QStringLiteral("Arquivo não encontrado: ") + missing);
    QCOMPARE(message(bad), QStringLiteral("Relatório arquivado inválido \"%1\": não é um relatório arquivado.").arg(bad));
    EngineText::setLanguage(1);
    QCOMPARE(message(missing), QStringLiteral("Archivo no encontrado: ") + missing);
    QCOMPARE(message(bad), QStringLiteral("Informe archivado no válido \"%1\": no es un informe archivado.").arg(bad));
    const QString unwritable = folder.file(QStringLiteral("missing/r.raf"));
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2, &tpl);
    try {
        ArchiveWriter().write(sampleReport(2, tpl, data), unwritable);
        QFAIL("no error raised");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(), QStringLiteral("No se pudo crear el archivo \"%1\": la carpeta no existe o no permite grabar.").arg(unwritable));
    }
}

QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
