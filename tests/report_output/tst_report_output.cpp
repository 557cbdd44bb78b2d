/*
 * Checks the exporters and the report archive against a prepared sample report. PDF, picture,
 * HTML, RTF and spreadsheet outputs are read back through command-line PDF tools, zlib or XML
 * parsing, and compared with what the page painter draws or what the primitives hold. Helpers
 * unpack zip members, rasterise PDF pages, find the box of dark pixels, turn millimetres into
 * pixels and build one-label templates. Further tests lower the open-file limit or make folders
 * unwritable to check the error messages in both engine languages. Archive tests write, damage and
 * read back report archives page by page.
 */
#include "common/TestSupport.h"
#include "platform/Exceptions.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/ArchiveReader.h"
#include "reportengine/engine/ArchiveWriter.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/HtmlExporter.h"
#include "reportengine/engine/ImageExporter.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PdfExporter.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ReportLayout.h"
#include "reportengine/engine/RtfExporter.h"
#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TextShaper.h"
#include "reportengine/engine/XlsxExporter.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

using namespace report;

namespace {

// Starts the program, waits up to 60 s and returns only its standard output as UTF-8. A program
// that fails to start gives an empty string, and standard error is not read.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    // Assembles a little-endian 32-bit value byte by byte, whatever the host's byte order. Each
    // byte goes through uchar so one above 0x7f is not sign-extended into the high bits.
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }

// One member of a zip archive, read through its central directory.
QByteArray zipMember(const QByteArray &zip, const QString &name)
{
    // The end-of-central-directory record is the last structure of a zip, so the last occurrence
    // of its signature is taken. Without it the data is not read as a zip at all.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    // In that record, the central directory's offset is at +16 and its entry count at +10.
    qsizetype at = le32(zip, end + 16);
    const int count = le16(zip, end + 10);
    for (int i = 0; i < count; ++i) {
        // Central directory header fields: method at +10, compressed and real sizes at +20 and
        // +24, the three variable lengths at +28, +30 and +32, the local header's offset at +42,
        // and the name from +46.
        const quint16 method = le16(zip, at + 10);
        const quint32 compressed = le32(zip, at + 20), size = le32(zip, at + 24);
        const quint16 nameLen = le16(zip, at + 28), extraLen = le16(zip, at + 30), commentLen = le16(zip, at + 32);
        const quint32 local = le32(zip, at + 42);
        if (zip.mid(at + 46, nameLen) == name.toUtf8()) {
            // The member's data follows its 30-byte local header plus that header's own name and
            // extra lengths, which can differ from the central copy.
            const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
            // Method 0 is stored: the bytes are returned as they stand.
            if (method == 0)
                return zip.mid(data, compressed);
            QByteArray out(size, Qt::Uninitialized);
            z_stream s{};
            // Any other method is inflated as raw deflate. The negative window bits tell zlib
            // there is no zlib header, as is the case inside a zip.
            inflateInit2(&s, -MAX_WBITS);
            s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            s.avail_in = compressed;
            s.next_out = reinterpret_cast<Bytef *>(out.data());
            s.avail_out = size;
            inflate(&s, Z_FINISH);
            inflateEnd(&s);
            return out;
        }
        // Steps to the next central header: 46 fixed bytes plus the name, extra and comment
        // fields.
        at += 46 + nameLen + extraLen + commentLen;
    }
    // A member not found gives an empty array, which tests such as the large-sheet one check for
    // directly.
    return {};
}

PreparedReport sampleReport(int records, ReportTemplate &tpl, sample::SampleData &data)
{
    // Every report here is prepared at the same fixed moment, so dates and times on the pages are
    // equal between runs and between the outputs compared.
    return ReportLayout::prepare(tpl, data.pipelines(), QDateTime(QDate(2024, 3, 9), QTime(14, 5, 7)));
}

// A 100 x 40 mm sheet without margins whose one band holds one label, so
// band places are page places.
ReportTemplate oneLabel(const QString &text, const QRectF &boxMm, double pt, TextAlignment align,
                        const QString &family = QStringLiteral("Arial"))
{
    ReportTemplate tpl;
    PageSetup &ps = tpl.pageSetup();
    ps.paperName = QStringLiteral("Custom");
    ps.paperWidthMm = 100;
    ps.paperHeightMm = 40;
    ps.orientation = QPageLayout::Landscape;
    ps.marginsMm = QMarginsF(0, 0, 0, 0);
    Band &band = tpl.addBand(BandKind::Detail, 40);
    // The font is set after sample::label builds the label, so the family argument replaces
    // whatever font the label was made with.
    sample::label(band, QStringLiteral("lbl"), boxMm, text, pt, false, align).setFont({family, pt});
    return tpl;
}

// Page 1 of a PDF as pdftoppm rasterises it.
QImage pdfPage(const QString &pdf, int dpi, const QString &prefix)
{
    // Asks pdftoppm for page 1 only. It writes prefix-1.png, which is loaded back; if the program
    // failed, the image is null.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
         QStringLiteral("1"), QStringLiteral("-png"), pdf, prefix});
    return QImage(prefix + QStringLiteral("-1.png"));
}

// Gray below 160 counts as ink, so faint anti-aliased edge pixels are left out of inkBox.
bool dark(QRgb p) { return qGray(p) < 160; }

// The box of the dark pixels of image, empty when there are none.
QRect inkBox(const QImage &image)
{
    // A default QRect is null; uniting it with the first dark pixel replaces it, and later unions
    // grow the bounding box.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Scan lines are read as 32-bit pixels, which holds for the 32-bit images the painter and
        // the PNG loader give here.
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (dark(line[x]))
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

QRect pixels(const QRectF &mm, int dpi)
{
    // k is pixels per millimetre. toAlignedRect takes the smallest whole-pixel rect covering the
    // box: for example, 30 mm at 150 dpi is 177.17 px, so the box starts at pixel 177.
    const double k = dpi / 25.4;
    return QRectF(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k).toAlignedRect();
}

// The sample spreadsheet over two pages, with a chart-like picture (line art
// on white, shared by two boxes as the layout shares a picture between
// records), a filled box and a number that is not finite.
PreparedReport archiveSample(ReportTemplate &tpl, sample::SampleData &data)
{
    // 31 records give two pages; the extra primitives all go onto page 2.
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
    // pagesOf returns a vector of pages that the test can change; the report is rebuilt from it
    // with the original page setup.
    std::vector<PreparedPage> pages = sample::pagesOf(report);
    pages[1].primitives.push_back(picture);
    // The second box reuses the same image with keepAspectRatio off, so the exporters meet both
    // aspect modes and one picture drawn twice.
    picture.rectMm = QRectF(20, 150, 60, 40);
    picture.keepAspectRatio = false;
    pages[1].primitives.push_back(picture);
    PreparedPrimitive box;
    box.kind = PreparedPrimitive::Kind::Rectangle;
    // An opaque filled rectangle with a translucent green border 1.5 pt wide.
    box.rectMm = QRectF(100, 192, 40, 8);
    box.transparent = false;
    box.fillColor = QColor(255, 255, 200);
    box.weightPt = 1.5;
    box.color = QColor(0, 128, 0, 200);
    pages[1].primitives.push_back(box);
    // Copied from page 1's last primitive so it carries a real font and colour, then turned into a
    // numeric text whose number is infinity.
    PreparedPrimitive infinite = pages[0].primitives.back();
    infinite.kind = PreparedPrimitive::Kind::Text;
    infinite.text = QStringLiteral("INF");
    infinite.isNumber = true;
    infinite.number = std::numeric_limits<double>::infinity();
    infinite.displayFormat = QStringLiteral("#,0.000");
    pages[1].primitives.push_back(infinite);
    return PreparedReport(report.pageSetup, std::move(pages));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array rather than raising.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A PDF without the moment it was made.
QByteArray timeless(QByteArray pdf)
{
    // Removes the /CreationDate and /ModDate entries with their bracketed values, so two PDFs
    // written at different moments can compare equal. Latin-1 maps each byte to one character and
    // back, so binary streams survive the round trip.
    static const QRegularExpression date(QStringLiteral("/(CreationDate|ModDate) \\([^)]*\\)"));
    return QString::fromLatin1(pdf).remove(date).toLatin1();
}

// One page of a report as the archive writes it alone: equal bytes, equal
// primitives.
QByteArray pageBytes(const PreparedReport &report, int index)
{
    // *report.page(index) is copied into a one-page report with the same page setup, so single
    // pages from different reports can be compared as bytes.
    return ArchiveWriter::toBytes(PreparedReport(report.pageSetup, std::vector<PreparedPage>{*report.page(index)}));
}

// The cells of a spreadsheet's first sheet by reference ("B7"): the text a
// cell holds, shared or inline, or its number, with its style; and the width
// of each column. The rows must come in order, their cells left to right.
struct SheetCells
{
    // Keyed by cell reference. Each value is the shown text or the number as written, a bar, then
    // the style index, so a text "abc" gives a value starting "abc|".
    QMap<QString, QString> cells;
    // Width per 1-based column, one entry for each column of a <col> min..max range.
    QMap<int, double> widths;
    // Set as soon as any cell carries an inline string.
    bool inline_ = false;
    // Cleared when a row number fails to rise, or a cell is not to the right of the previous one
    // in its row.
    bool inOrder = true;
};

SheetCells sheetCells(const QByteArray &zip)
{
    QStringList shared;
    // Shared strings are collected in file order, so the index in a cell with t="s" picks
    // shared[n]. When the member is absent the list stays empty.
    QXmlStreamReader strings(zipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd())
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    SheetCells out;
    QXmlStreamReader sheet(zipMember(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref, type, style;
    int lastRow = 0, lastColumn = 0;
    while (!sheet.atEnd()) {
        if (sheet.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = sheet.attributes();
        // A <col> range such as min 2, max 4 sets the same width for columns 2, 3 and 4.
        if (sheet.name() == QLatin1String("col")) {
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                out.widths[c] = a.value(QLatin1String("width")).toDouble();
        } else if (sheet.name() == QLatin1String("row")) {
            const int row = a.value(QLatin1String("r")).toInt();
            out.inOrder &= row > lastRow;
            lastRow = row;
            // Each new row restarts the column check from the left edge.
            lastColumn = 0;
        } else if (sheet.name() == QLatin1String("c")) {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            style = a.value(QLatin1String("s")).toString();
            int column = 0;
            // Letters of the reference are read as base-26 digits with A as 1, so AB is 1 * 26 + 2
            // = 28; the row digits are skipped.
            for (QChar ch : ref)
                if (ch.isLetter())
                    column = column * 26 + (ch.unicode() - 'A' + 1);
            // The row part of the reference, from its first digit, must match the enclosing <row>.
            out.inOrder &= column > lastColumn
                           && ref.mid(ref.indexOf(QRegularExpression(QStringLiteral("\\d")))).toInt() == lastRow;
            lastColumn = column;
        } else if (sheet.name() == QLatin1String("v") || sheet.name() == QLatin1String("t")) {
            const QString v = sheet.readElementText();
            QString value = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            out.inline_ |= type == QLatin1String("inlineStr");
            out.cells.insert(ref, value + QLatin1Char('|') + style);
        }
    }
    return out;
}

// Lowers this process's open-file limit for its lifetime, as a desktop with
// many files open would leave it, and puts the old one back.
class OpenFileLimit final
{
public:
    // Only the soft limit is lowered and the hard limit stays as it was, so the destructor can
    // raise the soft limit back without privilege.
    explicit OpenFileLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = limit;
        // m_set records whether setrlimit accepted the lower limit; tests check isSet before
        // relying on it.
        m_set = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

// Takes every descriptor left under the open-file limit for its lifetime.
class DescriptorHog final
{
public:
    DescriptorHog()
    {
        // Opens /dev/null until open fails at the limit, so the next file the code under test
        // opens fails the same way. O_CLOEXEC keeps these descriptors out of any child process
        // started meanwhile.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_fds.push_back(fd);
    }
    ~DescriptorHog()
    {
        // Closing every descriptor when the hog goes gives the process its descriptors back.
        for (int fd : m_fds)
            ::close(fd);
    }

private:
    std::vector<int> m_fds;
};

} // namespace

// Each private slot is one test; a slot with a _data twin runs once for every row the twin adds.
class TestReportOutput final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pdfReadsBack();
    void pdfMatchesPreviewScale();
    void xlsxKeepsNumbersAsNumbers();
    void xlsxColumnsFitTheirTexts();
    void xlsxLargeSheetWrittenRowByRow();
    void picturesOnePerPage();
    void htmlAndRtfHoldTheTexts();
    void rtfDrawingColoursReadBack();
    void hugeSheetRendersWithinBudget();
    void textsClipToTheirBox_data();
    void textsClipToTheirBox();
    void fittingTextsAreNeverCut_data();
    void fittingTextsAreNeverCut();
    void shaperKeepsABoundedCache();
    void textNoFontHasIsDrawnWithoutIt();
    void pdfColoursOutlastAClippedText();
    void pdfTextsSitWhereThePainterPutsThem_data();
    void pdfTextsSitWhereThePainterPutsThem();
    void pdfEmbedsFontSubsets();
    void pdfStoresPicturesLosslessly();
    void unwritableFileRaises_data();
    void unwritableFileRaises();
    void picturesOutnumberTheOpenFileLimit();
    void unwritableFileSaysTheSystemsReason_data();
    void unwritableFileSaysTheSystemsReason();
    void archiveReadsBackToTheSameOutput_data();
    void archiveReadsBackToTheSameOutput();
    void damagedArchiveRaises_data();
    void damagedArchiveRaises();
    void archiveMessagesInTheEngineLanguage();
    void archivePagesReadInAnyOrder();
    void damagedArchivePageRaisesWhenReached();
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
    // 61 records make three pages at 30 a page.
    PdfExporter().write(prepared, pdf);
    QFile::copy(pdf, testOutputDir() + QStringLiteral("/report_sample.pdf"));

    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    // 297 by 210 mm is about 841.9 by 595.3 points, so the size is accepted as 841 or 842 by 595,
    // with decimals or without.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts"))),
             qPrintable(info));
    // pdfinfo prints the document title, so the report's name must have reached the PDF's
    // information.
    QVERIFY(info.contains(QStringLiteral("Relatório de Nivelamento")));
    // -layout keeps the page's columns apart, so values such as a point or a formatted number can
    // be found whole.
    const QString last =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), QStringLiteral("-l"),
                                          QStringLiteral("3"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY2(last.contains(QStringLiteral("Página 3 de 3")), qPrintable(last));
    QVERIFY(last.contains(QStringLiteral("P61")));
    QVERIFY(last.contains(QStringLiteral("7,450,075.000")));
    // Record 60 ends page 2, so it must not show up on page 3.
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
    // pdftoppm names the first page pdfpage-1.png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf,
                                     folder.file(QStringLiteral("pdfpage"))});
    const QImage fromPdf(folder.file(QStringLiteral("pdfpage-1.png")));
    QVERIFY(!fromPdf.isNull());
    const QImage own = PagePainter::render(prepared, 0, 100);
    // Both pictures must be the same size to within one pixel, or the rule positions below could
    // not be compared.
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
    // At least 17 rules must be found in each picture, so that first and last are really the
    // table's outer rules.
    QVERIFY(a.size() >= 17);
    QVERIFY(b.size() >= 17);
    // The outermost rules fix both the scale and the offset of the table, so only these two are
    // compared.
    const QList<int> ruleA = {a.first(), a.last()}, ruleB = {b.first(), b.last()};
    QVERIFY2(qAbs(ruleA[0] - ruleB[0]) <= 1 && qAbs(ruleA[1] - ruleB[1]) <= 1,
             qPrintable(QStringLiteral("%1-%2 vs %3-%4").arg(ruleA[0]).arg(ruleA[1]).arg(ruleB[0]).arg(ruleB[1])));
}

void TestReportOutput::xlsxKeepsNumbersAsNumbers()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(3, &tpl);
    // Record 1's column 9 gets a text that is not a number.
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
    // A small value may be written plainly or in exponent form; either way it must read as
    // -0.0033.
    QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<v>(-0\\.0033|-3\\.3000*\\d*E-3)</v>"))),
             qPrintable(sheet.left(3000)));
    // The formatted text of a number must not be stored as a string as well.
    QVERIFY(!strings.contains(QStringLiteral("7,450,001.250")));
    QVERIFY(strings.contains(QStringLiteral("abc")));
    QVERIFY(strings.contains(QStringLiteral("PLANILHA DE DEFORMAÇÃO")));
    QVERIFY(strings.contains(QStringLiteral("REPROVADO")) || strings.contains(QStringLiteral("OK")));
    // The display pattern #,0.000 must reach the styles as the number format #,##0.000.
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
    // Maps each number laid out to the text shown for it and its font, so a <v> number in the
    // sheet can be turned back into what the cell displays.
    QHash<double, std::pair<QString, FontSpec>> numberText;
    for (const PreparedPage &page : sample::pagesOf(prepared))
        for (const PreparedPrimitive &p : page.primitives)
            if (p.kind == PreparedPrimitive::Kind::Text && !p.text.isEmpty()) {
                // With texts shown more than once, the font of the last occurrence is the one
                // kept.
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

    QMap<int, double> widths;             // 1-based column: width in digit units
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
            // A shared-string cell shows its string; any other <v> is a number whose shown text
            // comes from the page.
            if (type == QLatin1String("s")) {
                shown = shared.value(v.toInt());
                cellFont.insert(shown, textFont.value(shown));
            } else {
                // Every numeric cell must be a number that some page showed; a value written with
                // a different precision fails here.
                QVERIFY2(numberText.contains(v.toDouble()), qPrintable(v));
                shown = numberText.value(v.toDouble()).first;
                cellFont.insert(shown, numberText.value(v.toDouble()).second);
            }
            cells.append({column, shown});
        }
    }
    QVERIFY(cells.size() > 50);
    QImage screen(1, 1, QImage::Format_RGB32);
    // Setting 96 dpi on a 1 x 1 image gives font metrics at screen resolution without opening a
    // window.
    screen.setDotsPerMeterX(qRound(96 / 0.0254));
    screen.setDotsPerMeterY(qRound(96 / 0.0254));
    bool sawWideY = false;
    for (const auto &[column, shown] : cells) {
        // A column of width w shows 7w pixels at 96 dpi (Calibri's digit).
        const double columnPx = widths.value(column, 8.43) * 7;
        const double textPx = QFontMetricsF(cellFont.value(shown).toQFont(), &screen).horizontalAdvance(shown);
        // Two pixels are kept spare beyond the text's advance.
        QVERIFY2(columnPx >= textPx + 2, qPrintable(QStringLiteral("column %1 (%2 px) holds \"%3\" (%4 px)")
                                                        .arg(column)
                                                        .arg(columnPx)
                                                        .arg(shown)
                                                        .arg(textPx)));
        // Record 0's Y, 12345678.901, shown with separators is the widest number, and it must have
        // been among the cells checked.
        sawWideY |= shown == QLatin1String("12,345,678.901");
    }
    QVERIFY(sawWideY);
}

// A sheet of more rows than are held whole is written a row at a time with
// its texts inline: read back, it holds the very cells, numbers, styles and
// column widths of the same sheet held whole, its rows in order.
void TestReportOutput::xlsxLargeSheetWrittenRowByRow()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(100, &tpl);
    data.rows[40][9] = QStringLiteral("abc");
    const PreparedReport prepared = sampleReport(100, tpl, data);
    const QString whole = folder.file(QStringLiteral("whole.xlsx")), rows = folder.file(QStringLiteral("rows.xlsx"));
    XlsxExporter().write(prepared, whole);
    // XlsxExporter(50) is given fewer than the 100 records, so this file is written row by row
    // while the default keeps the sheet whole.
    XlsxExporter(50).write(prepared, rows);
    const QByteArray a = fileBytes(whole), b = fileBytes(rows);
    const SheetCells held = sheetCells(a), streamed = sheetCells(b);
    QVERIFY(!held.inline_);
    QVERIFY(streamed.inline_);
    // Rows written as they come carry their texts inline, so no shared-string table is written at
    // all.
    QVERIFY(zipMember(b, QStringLiteral("xl/sharedStrings.xml")).isEmpty());
    QVERIFY(held.cells.size() > 400);
    // A text in a numeric column and the numbers around it.
    QCOMPARE(held.cells.values().filter(QRegularExpression(QStringLiteral("^abc\\|"))).size(), 1);
    QVERIFY(!held.cells.values().filter(QRegularExpression(QStringLiteral("^7450001\\.25\\|"))).isEmpty());
    // SheetCells turns shared and inline texts alike into plain values, so both files must give
    // identical maps, widths and styles.
    QCOMPARE(streamed.cells, held.cells);
    QCOMPARE(streamed.widths, held.widths);
    QVERIFY(streamed.inOrder);
    QCOMPARE(zipMember(b, QStringLiteral("xl/styles.xml")), zipMember(a, QStringLiteral("xl/styles.xml")));
}

void TestReportOutput::picturesOnePerPage()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    const PreparedReport prepared = sampleReport(31, tpl, data);
    // At 96 dpi, 297 mm is 1122.5 px, rounded to 1123, and 210 mm is 793.7, rounded to 794.
    ImageExporter(96).write(prepared, folder.file(QStringLiteral("page.png")));
    // Two pages become page_1.png and page_2.png from the base name page.png.
    const QImage first(folder.file(QStringLiteral("page_1.png")));
    QCOMPARE(first.size(), QSize(1123, 794));
    QVERIFY(QFile::exists(folder.file(QStringLiteral("page_2.png"))));
    // 31 records make exactly two pages, so no third file may appear.
    QVERIFY(!QFile::exists(folder.file(QStringLiteral("page_3.png"))));
    // A single page keeps the path as given; several pages get _n inserted and .png added, even
    // when the base has no extension.
    QCOMPARE(ImageExporter::pageFileNames(QStringLiteral("/x/one.png"), 1), QStringList{QStringLiteral("/x/one.png")});
    QCOMPARE(ImageExporter::pageFileNames(QStringLiteral("/x/r"), 2),
             (QStringList{QStringLiteral("/x/r_1.png"), QStringLiteral("/x/r_2.png")}));
}

void TestReportOutput::htmlAndRtfHoldTheTexts()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    // Record 0's value holds characters that HTML and RTF each treat as markup.
    data.rows[0][4] = QStringLiteral("<b>&\"{x}\\");
    // A template file names the fonts: a family name must not end the style
    // attribute or add declarations of its own.
    tpl.findElementAs<TextElement>(QStringLiteral("ppLabel3"))
        ->setFont({QStringLiteral("Arial\"><script>alert(1)</script><i style=\"x;background:url(http://h/)'"), 11});
    const PreparedReport prepared = sampleReport(31, tpl, data);
    const QString html = QString::fromUtf8(HtmlExporter::toHtml(prepared));
    QVERIFY(!html.contains(QStringLiteral("<script")));
    QVERIFY(!html.contains(QStringLiteral("url(")));
    // Only letters, digits and spaces of the family survive, leaving one quoted name that closes
    // neither the attribute nor the style.
    QVERIFY(html.contains(QStringLiteral("font-family:'Arialscriptalert1scripti stylexbackgroundurlhttph'")));
    // 31 records give two page divs.
    QCOMPARE(html.count(QStringLiteral("<div class=\"page\"")), 2);
    // <, >, & and the double quote are escaped; braces and backslash mean nothing to HTML and pass
    // through.
    QVERIFY(html.contains(QStringLiteral("&lt;b&gt;&amp;&quot;{x}\\")));
    QVERIFY(!html.contains(QStringLiteral("<b>&")));
    QVERIFY(html.contains(QStringLiteral("PLANILHA DE DEFORMAÇÃO")));
    // The page size is written in millimetres with three decimals, landscape as 297 by 210.
    QVERIFY(html.contains(QStringLiteral("size:297.000mm 210.000mm")));
    // Texts are cut at their boxes, as on paper.
    QVERIFY(html.contains(QStringLiteral(".t{white-space:pre;line-height:1.15;overflow:hidden}")));

    const QByteArray rtf = RtfExporter::toRtf(prepared);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // Unescaped braces must balance; each count subtracts its escaped form.
    QCOMPARE(rtf.count('{') - rtf.count("\\{"), rtf.count('}') - rtf.count("\\}"));
    // Two pages need exactly one page break.
    QCOMPARE(rtf.count("\\page\n"), 1);
    QVERIFY(rtf.contains("\\landscape"));
    // In RTF the braces and the backslash are escaped, while HTML's markup characters stand as
    // they are.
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
            // A word without a number maps to 0, since toInt of an empty capture gives 0; lookups
            // use -1 as the default for a missing word.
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
    // Only the page setup of the sample is reused. The page holds the two primitives alone, so
    // exactly two drawing objects come out, line first.
    const PreparedReport coloured(prepared.pageSetup, {page});

    const auto objects = rtfDrawingObjects(RtfExporter::toRtf(coloured));
    QCOMPARE(objects.size(), 2);
    const auto &line = objects[0], &rect = objects[1];
    QVERIFY(line.contains("dpline"));
    // Each colour channel is its own control word, 0 to 255, for the line and for the rectangle's
    // border and fill.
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
    static const QSet<QByteArray> known = {"do",          "dobxpage",     "dobypage",   "dpline",     "dprect",
                                           "dpptx",       "dppty",        "dpx",        "dpy",        "dpxsize",
                                           "dpysize",     "dplinew",      "dplinecor",  "dplinecog",  "dplinecob",
                                           "dplinesolid", "dplinehollow", "dpfillbgcr", "dpfillbgcg", "dpfillbgcb",
                                           "dpfillfgcr",  "dpfillfgcg",   "dpfillfgcb", "dpfillpat"};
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
    // A 10 m square sheet at 200 dpi would be 10000 / 25.4 * 200 = 78,740 pixels a side, about 6.2
    // billion pixels.
    const ReportTemplate tpl = TemplateReader::fromJson(
        R"({"format":"rtm-json","version":1,"page":{"size":"custom","widthMm":10000,"heightMm":10000},
            "bands":[{"kind":"detail","heightMm":20,"elements":[
            {"type":"label","name":"l","rectMm":[10,5,100,10],"text":"X","font":{"pt":20}}]}]})",
        QStringLiteral("huge.rtm"));
    sample::SampleData data(1, nullptr);
    const PreparedReport prepared = ReportLayout::prepare(tpl, data.pipelines());
    const QImage image = PagePainter::render(prepared, 0, 200);
    QVERIFY(!image.isNull());
    // The renderer must lower the resolution until width times height fits within MaxPixels.
    QVERIFY(double(image.width()) * image.height() <= PagePainter::MaxPixels);
    // The picture says the resolution it was drawn at, and the page fills it.
    const double dpi = qRound(image.dotsPerMeterX() * 0.0254);
    QVERIFY(dpi >= 20 && dpi < 200);
    // The width must match the page at the lowered resolution, so the whole sheet is drawn, not a
    // corner of it.
    QVERIFY(qAbs(image.width() - 10000 / 25.4 * dpi) <= 1.0);

    // A normal sheet keeps the resolution asked for.
    ReportTemplate a4 = sample::spreadsheetTemplate();
    sample::SampleData rows(3, &a4);
    const QImage page = PagePainter::render(sampleReport(3, a4, rows), 0, 300);
    // At 300 dpi, 297 mm is 3507.87 pixels, rounded to 3508; an A4 sheet stays well within the
    // budget.
    QCOMPARE(page.width(), int(std::lround(297 / 25.4 * 300)));
}

void TestReportOutput::textsClipToTheirBox_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pt");
    QTest::addColumn<int>("align");
    // A path far wider than the 40 mm box at 10 pt.
    const QString path = QStringLiteral("C:\\levantamentos\\2024\\ponte-rio-claro\\campanha-03\\medicoes-finais.coo");
    for (bool pdf : {false, true}) {
        const char *device = pdf ? "pdf" : "painter";
        QTest::newRow(qPrintable(QStringLiteral("%1 long path left").arg(QLatin1String(device))))
            << pdf << path << 10.0 << int(TextAlignment::Left);
        QTest::newRow(qPrintable(QStringLiteral("%1 long path centred").arg(QLatin1String(device))))
            << pdf << path << 10.0 << int(TextAlignment::Center);
        // A number far wider than its box, set right-aligned so it overflows to the left.
        QTest::newRow(qPrintable(QStringLiteral("%1 huge number right").arg(QLatin1String(device))))
            << pdf << QStringLiteral("1,000,000,000,000,000,000,000,000,000,000.000") << 10.0
            << int(TextAlignment::Right);
        // 40 pt is about 14 mm, taller than the 8 mm box.
        QTest::newRow(qPrintable(QStringLiteral("%1 font taller than the box").arg(QLatin1String(device))))
            << pdf << QStringLiteral("Ág") << 40.0 << int(TextAlignment::Left);
    }
}

// A text wider or taller than its box is cut at the box on every device, so
// it never runs over the next column or off the paper; the part inside stays.
void TestReportOutput::textsClipToTheirBox()
{
    QFETCH(bool, pdf);
    QFETCH(QString, text);
    QFETCH(double, pt);
    QFETCH(int, align);
    if (pdf && QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("poppler-utils not installed");
    // At 150 dpi the box covers pixels 177 to 413 across and 70 to 118 down.
    const QRectF boxMm(30, 12, 40, 8);
    const ReportTemplate tpl = oneLabel(text, boxMm, pt, TextAlignment(align));
    // No pipelines: the label's text is fixed in the template.
    const PreparedReport prepared = ReportLayout::prepare(tpl, {});
    constexpr int Dpi = 150;
    QImage page;
    TempSuiteFolder folder;
    if (pdf) {
        const QString file = folder.file(QStringLiteral("clip.pdf"));
        PdfExporter().write(prepared, file);
        page = pdfPage(file, Dpi, folder.file(QStringLiteral("clip")));
    } else {
        page = PagePainter::render(prepared, 0, Dpi);
    }
    QVERIFY(!page.isNull());
    const QRect box = pixels(boxMm, Dpi);
    const QRect ink = inkBox(page);
    QVERIFY2(!ink.isEmpty(), "the text is not drawn at all");
    // One pixel of anti-aliasing either side of the edge.
    QVERIFY2(box.adjusted(-1, -1, 1, 1).contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4 outside box %5,%6 %7x%8")
                            .arg(ink.x())
                            .arg(ink.y())
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(box.x())
                            .arg(box.y())
                            .arg(box.width())
                            .arg(box.height())));
    // Cut, not shrunk or dropped: the ink reaches the edges the text crosses.
    if (pt < 20) {
        // Within a gap between two characters.
        if (TextAlignment(align) != TextAlignment::Left)
            QVERIFY(ink.left() <= box.left() + 4);
        if (TextAlignment(align) != TextAlignment::Right)
            QVERIFY(ink.right() >= box.right() - 4);
    } else {
        // A 40 pt text overflows downward, so its ink must reach the box's bottom edge.
        QVERIFY(ink.bottom() >= box.bottom() - 1);
    }
}

void TestReportOutput::fittingTextsAreNeverCut_data()
{
    QTest::addColumn<int>("dpi");
    // 8 pt is 10.67 pixels at 96 dpi and 8.33 at 75: the screen font is a
    // few per cent wider or narrower than on paper.
    QTest::newRow("preview 96 dpi") << 96;
    QTest::newRow("preview 75 dpi") << 75;
    QTest::newRow("printer 600 dpi") << 600;
}

// A text that fits its box on paper is drawn whole on every device, however
// the device rounds the font's size.
void TestReportOutput::fittingTextsAreNeverCut()
{
    QFETCH(int, dpi);
    const QString text = QStringLiteral("7,450,000.000");
    const FontSpec font{QStringLiteral("Arial Narrow"), 8};
    TextShaper shaper;
    const ShapedText &shaped = shaper.shape(text, font);
    // The shaped width and height are scaled by the 8 pt size and 25.4 / 72 mm per point to give
    // millimetres, plus 0.01 mm spare each way.
    const QSizeF tight(shaped.width * 8 * 25.4 / 72 + 0.01, (shaped.ascent + shaped.descent) * 8 * 25.4 / 72 + 0.01);
    // The shaper's own fit test must accept the tight box before drawing is compared.
    QVERIFY(shaped.fits(8, tight));
    auto inkWidth = [&](const QSizeF &box) {
        ReportTemplate tpl = oneLabel(text, QRectF(QPointF(20, 10), box), 8, TextAlignment::Left);
        tpl.findElementAs<TextElement>(QStringLiteral("lbl"))->setFont(font);
        return inkBox(PagePainter::render(ReportLayout::prepare(tpl, {}), 0, dpi)).width();
    };
    // The same ink width in the tight box as in a 70 x 20 mm one means no glyph was cut, whatever
    // size this dpi rounds the font to.
    QCOMPARE(inkWidth(tight), inkWidth(QSizeF(70, 20)));
}

// The painter's shaper lives as long as the program: the texts of every
// report's data (an en dash takes Qt's full layout) and every font size of
// every template it draws must not pile up, and what it drops shapes again
// alike.
void TestReportOutput::textNoFontHasIsDrawnWithoutIt()
{
    // A Syriac letter: no font installed here has it.
    const QString text = QStringLiteral("Top\u071E Exemplo");
    TextShaper shaper;
    const ShapedText &shaped = shaper.shape(text, FontSpec{QStringLiteral("Arial"), 8});
    // Every run gets a face, even the one holding the letter no installed font covers.
    QVERIFY(!shaped.runs.empty());
    for (const ShapedText::Run &run : shaped.runs)
        QVERIFY(run.face);

    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(3, &tpl);
    const PreparedReport lettered = sampleReport(3, tpl, data);
    const std::shared_ptr<const PreparedPage> page = lettered.page(0);
    PreparedPage withLetter = *page;
    for (PreparedPrimitive &p : withLetter.primitives)
        if (p.kind == PreparedPrimitive::Kind::Text)
            p.text += QStringLiteral("\u071E");
    const PreparedReport report(lettered.pageSetup, std::vector<PreparedPage>{withLetter});
    const QString pdf = folder.file(QStringLiteral("r.pdf"));
    PdfExporter().write(report, pdf);
    QVERIFY(QFileInfo(pdf).size() > 0);
    // 48 dpi keeps the rendered picture small.
    QVERIFY(!PagePainter::render(report, 0, 48).isNull());
}

// Shapes more distinct texts and font sizes than the shaper keeps and checks both caches stay
// within MaxKeptTexts and MaxKeptFonts. The first text, pushed out meanwhile, must then shape
// again to the same width, runs, glyphs and positions.
void TestReportOutput::shaperKeepsABoundedCache()
{
    TextShaper shaper;
    const FontSpec font{QStringLiteral("Arial"), 8};
    const QString text = QStringLiteral("marco \u2013 1");
    // first is a copy, so it stays valid after the shaper drops the entry it came from.
    const ShapedText first = shaper.shape(text, font);
    QVERIFY(first.width > 0);
    for (size_t i = 0; i < TextShaper::MaxKeptTexts + 100; ++i)
        shaper.shape(QStringLiteral("marco \u2013 %1").arg(i), font);
    QVERIFY(shaper.keptTexts() > 0);
    QVERIFY(shaper.keptTexts() <= TextShaper::MaxKeptTexts);
    for (size_t i = 0; i < TextShaper::MaxKeptFonts + 10; ++i)
        shaper.shape(text, FontSpec{QStringLiteral("Arial"), 8.0 + 0.01 * double(i + 1)});
    QVERIFY(shaper.keptFonts() <= TextShaper::MaxKeptFonts);
    const ShapedText &again = shaper.shape(text, font);
    QCOMPARE(again.width, first.width);
    QCOMPARE(again.runs.size(), first.runs.size());
    QCOMPARE(again.runs.front().glyphs, first.runs.front().glyphs);
    QCOMPARE(again.runs.front().x, first.runs.front().x);
}

// A clipped text is drawn inside a saved graphics state; what it sets must
// not leak into, nor be assumed by, the texts after it.
void TestReportOutput::pdfColoursOutlastAClippedText()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("poppler-utils not installed");
    ReportTemplate tpl = oneLabel(QStringLiteral("HHHH"), QRectF(5, 5, 30, 8), 14, TextAlignment::Left);
    Band &band = *tpl.band(BandKind::Detail);
    tpl.findElementAs<TextElement>(QStringLiteral("lbl"))->setColor(Qt::red);
    // Ten H at 14 pt overrun the 10 mm box, so this blue label is drawn clipped.
    sample::label(band, QStringLiteral("cut"), QRectF(40, 5, 10, 8), QStringLiteral("HHHHHHHHHH"), 14)
        .setColor(Qt::blue);
    // A default-coloured label after the clipped one: black must be set again, not inherited from
    // the blue.
    sample::label(band, QStringLiteral("black"), QRectF(40, 20, 30, 8), QStringLiteral("HHHH"), 14);
    // Red set after a clipped text must still come out red.
    sample::label(band, QStringLiteral("red"), QRectF(5, 20, 30, 8), QStringLiteral("HHHH"), 14).setColor(Qt::red);
    // A template colour with an alpha ("#80FF0000") is translucent, as the
    // painter draws it; and the alpha ends with its text.
    sample::label(band, QStringLiteral("pale"), QRectF(5, 30, 30, 8), QStringLiteral("HHHH"), 14)
        .setColor(QColor(255, 0, 0, 128));
    sample::label(band, QStringLiteral("solid"), QRectF(40, 30, 30, 8), QStringLiteral("HHHH"), 14);
    TempSuiteFolder folder;
    const QString file = folder.file(QStringLiteral("c.pdf"));
    PdfExporter().write(ReportLayout::prepare(tpl, {}), file);
    constexpr int Dpi = 100;
    const QImage page = pdfPage(file, Dpi, folder.file(QStringLiteral("c")));
    QVERIFY(!page.isNull());
    // The darkest pixel of a box tells the colour its text came out in.
    auto ink = [&](const QRectF &mm) {
        const QRect r = pixels(mm, Dpi);
        QRgb darkest = qRgb(255, 255, 255);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(page.pixel(x, y)) < qGray(darkest))
                    darkest = page.pixel(x, y);
        return QColor(darkest);
    };
    // Each box is probed at its darkest pixel, the most fully inked one.
    const QColor cut = ink(QRectF(40, 5, 10, 8)), red = ink(QRectF(5, 20, 30, 8)), black = ink(QRectF(40, 20, 30, 8));
    QVERIFY2(cut.blue() > 200 && cut.red() < 60, qPrintable(cut.name()));
    QVERIFY2(red.red() > 200 && red.green() < 60, qPrintable(red.name()));
    QVERIFY2(black.red() < 60 && black.green() < 60 && black.blue() < 60, qPrintable(black.name()));
    const QColor pale = ink(QRectF(5, 30, 30, 8)), solid = ink(QRectF(40, 30, 30, 8));
    // Half-transparent red over white blends green to about 127, so it must fall between 90 and
    // 170.
    QVERIFY2(pale.red() > 200 && pale.green() > 90 && pale.green() < 170, qPrintable(pale.name()));
    // The label after the translucent one must be opaque black again.
    QVERIFY2(solid.red() < 60 && solid.green() < 60, qPrintable(solid.name()));
}

void TestReportOutput::pdfTextsSitWhereThePainterPutsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    // searchable is the text pdftotext must find; empty where the face is drawn as outlines.
    QTest::addColumn<QString>("searchable");
    QTest::addColumn<QString>("family");
    const QString arial = QStringLiteral("Arial");
    QTest::newRow("kerned pairs, left") << QStringLiteral("AVATAR Tolerância Ly") << int(TextAlignment::Left)
                                        << QStringLiteral("AVATAR Tolerância Ly") << arial;
    QTest::newRow("numbers, centred") << QStringLiteral("7,450,001.250") << int(TextAlignment::Center)
                                      << QStringLiteral("7,450,001.250") << arial;
    QTest::newRow("Greek and Cyrillic, right")
        << QStringLiteral("Δx ≤ 5 мм") << int(TextAlignment::Right) << QStringLiteral("Δx ≤ 5 мм") << arial;
    // A combining accent goes through the full text layout.
    QTest::newRow("combining accent") << QStringLiteral("Cafe\u0301 OK") << int(TextAlignment::Left)
                                      << QStringLiteral("OK") << arial;
    // Faces with PostScript outlines: embedded whole from an OpenType file,
    // drawn as outlines from a Type 1 file (not searchable then). Which file
    // a family comes from depends on the machine.
    QTest::newRow("PostScript outlines, Nimbus Sans")
        << QStringLiteral("Nimbus 0.025 m") << int(TextAlignment::Left) << QString() << QStringLiteral("Nimbus Sans");
    QTest::newRow("PostScript outlines, C059")
        << QStringLiteral("C059 Tolerância") << int(TextAlignment::Center) << QString() << QStringLiteral("C059");
}

// The PDF writer shapes and places texts itself; rasterised, its text must
// cover the same pixels as the page painter's, within anti-aliasing.
void TestReportOutput::pdfTextsSitWhereThePainterPutsThem()
{
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(QString, searchable);
    QFETCH(QString, family);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("poppler-utils not installed");
    if (!QFontDatabase::hasFamily(installedFamily(family)))
        QSKIP("font not installed");
    const ReportTemplate tpl = oneLabel(text, QRectF(5, 10, 90, 10), 16, TextAlignment(align), family);
    const PreparedReport prepared = ReportLayout::prepare(tpl, {});
    TempSuiteFolder folder;
    const QString file = folder.file(QStringLiteral("t.pdf"));
    PdfExporter().write(prepared, file);
    // 16 pt is a whole 48 pixels here: the painter draws fonts at whole pixel
    // sizes, and any other resolution would scale its text by the rounding.
    constexpr int Dpi = 216;
    const QRect fromPdf = inkBox(pdfPage(file, Dpi, folder.file(QStringLiteral("t"))));
    const QRect own = inkBox(PagePainter::render(prepared, 0, Dpi));
    QVERIFY(!own.isEmpty());
    // 2 px of slack either way covers anti-aliasing and hinting differences.
    const auto near = [](int a, int b) { return qAbs(a - b) <= 2; };
    QVERIFY2(near(fromPdf.left(), own.left()) && near(fromPdf.right(), own.right()) && near(fromPdf.top(), own.top())
                 && near(fromPdf.bottom(), own.bottom()),
             qPrintable(QStringLiteral("pdf %1,%2-%3,%4 painter %5,%6-%7,%8")
                            .arg(fromPdf.left())
                            .arg(fromPdf.top())
                            .arg(fromPdf.right())
                            .arg(fromPdf.bottom())
                            .arg(own.left())
                            .arg(own.top())
                            .arg(own.right())
                            .arg(own.bottom())));
    const QString extracted = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY2(extracted.contains(searchable), qPrintable(extracted));
    // Every face the file names travels in it.
    const QStringList fonts =
        run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(searchable.isEmpty() || !fonts.isEmpty());
    for (const QString &line : fonts)
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("\\syes\\s+(yes|no)\\s+yes\\s+\\d+\\s+0$"))),
                 qPrintable(line));
}

void TestReportOutput::pdfEmbedsFontSubsets()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        QSKIP("poppler-utils not installed");
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(61, &tpl);
    const QString pdf = folder.file(QStringLiteral("r.pdf"));
    PdfExporter().write(sampleReport(61, tpl, data), pdf);
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    // 61 records over three pages use three faces in all.
    QCOMPARE(lines.size(), 3); // Liberation Sans, its bold and Liberation Sans Narrow
    for (const QString &line : lines)
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+Liberation\\S*\\s.*yes\\s+yes\\s+yes"))),
                 qPrintable(line));
    // Three whole Liberation faces alone take over a megabyte.
    QVERIFY2(QFileInfo(pdf).size() < 300 * 1024, qPrintable(QString::number(QFileInfo(pdf).size())));
}

// The chart is line art: a lossy picture format blurs its rules and texts.
void TestReportOutput::pdfStoresPicturesLosslessly()
{
    ReportTemplate tpl = oneLabel(QStringLiteral("Gráfico"), QRectF(5, 2, 50, 6), 10, TextAlignment::Left);
    auto picture = std::make_unique<PictureElement>();
    picture->setName(QStringLiteral("chart"));
    picture->setFieldName(QStringLiteral("$Gráfico Deformação"));
    picture->setRectMm(QRectF(5, 10, 60, 25));
    tpl.band(BandKind::Detail)->insertElement(std::move(picture));
    // The band reads records from the Detalhes pipeline, so its one record makes one picture.
    tpl.band(BandKind::Detail)->setPipelineName(QStringLiteral("Detalhes"));
    QImage chart(97, 41, QImage::Format_RGB32);
    // Red, white and navy alternate at single-pixel pitch, which any lossy format would smear.
    for (int y = 0; y < chart.height(); ++y)
        for (int x = 0; x < chart.width(); ++x)
            chart.setPixel(x, y,
                           (x * 7 + y * 3) % 5 == 0 ? qRgb(255, 0, 0)
                           : (x + y) % 2            ? qRgb(255, 255, 255)
                                                    : qRgb(0, 0, 128));
    Pipeline detail;
    detail.setName(QStringLiteral("Detalhes"));
    detail.setRecordCount(1);
    detail.setOnGetFieldAsPicture([&chart](const QString &) { return chart; });
    TempSuiteFolder folder;
    const QString file = folder.file(QStringLiteral("chart.pdf"));
    PdfExporter().write(ReportLayout::prepare(tpl, {&detail}), file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    // DCTDecode is the JPEG filter, so no picture may be stored that way.
    QVERIFY(!pdf.contains("DCTDecode"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("<<([^>]*/Subtype/Image[^>]*)>>\nstream\n")).match(QString::fromLatin1(pdf));
    QVERIFY2(m.hasMatch(), "no image in the PDF");
    const QString dict = m.captured(1);
    QVERIFY2(dict.contains(QStringLiteral("/Filter/FlateDecode")), qPrintable(dict));
    QVERIFY(dict.contains(QStringLiteral("/Width 97/Height 41")));
    // /Length gives the compressed byte count to hand to uncompress.
    const qsizetype length = QRegularExpression(QStringLiteral("/Length (\\d+)")).match(dict).captured(1).toLongLong();
    // Every pixel comes back as it was drawn.
    QByteArray out(qsizetype(97) * 41 * 3, Qt::Uninitialized);
    uLongf outSize = uLongf(out.size());
    QCOMPARE(uncompress(reinterpret_cast<Bytef *>(out.data()), &outSize,
                        reinterpret_cast<const Bytef *>(pdf.constData() + m.capturedEnd()), uLong(length)),
             Z_OK);
    QCOMPARE(qsizetype(outSize), out.size());
    // RGB888 rows hold 97 * 3 = 291 bytes of pixels but are padded to 4-byte lines, so each row is
    // compared on its own.
    const QImage rgb = chart.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < rgb.height(); ++y)
        QVERIFY(memcmp(out.constData() + qsizetype(y) * 97 * 3, rgb.constScanLine(y), 97 * 3) == 0);
}

void TestReportOutput::unwritableFileRaises_data()
{
    QTest::addColumn<int>("device");
    for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf,
                           OutputDevice::Xlsx, OutputDevice::Archive})
        QTest::newRow(qPrintable(OutputDeviceInfo::extension(d))) << int(d);
}

void TestReportOutput::unwritableFileRaises()
{
    QFETCH(int, device);
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2, &tpl);
    const PreparedReport prepared = sampleReport(2, tpl, data);
    // The folder missing is never made, so no device can create the file.
    const QString path =
        folder.file(QStringLiteral("missing/out.") + OutputDeviceInfo::extension(OutputDevice(device)));
    QVERIFY_THROWS_EXCEPTION(EInOutError, ReportExporter::create(OutputDevice(device))->write(prepared, path));
}

void TestReportOutput::picturesOutnumberTheOpenFileLimit()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2800, &tpl);
    // 2800 records at 30 a page make 94 pages, more than the 64 descriptors allowed below.
    const PreparedReport prepared = sampleReport(2800, tpl, data);
    const int pages = prepared.pageCount();
    QVERIFY2(pages > 80, qPrintable(QString::number(pages)));
    const QString path = folder.file(QStringLiteral("page.png"));
    {
        // The limit holds only inside this block; the destructor restores it before the pages are
        // read back.
        const OpenFileLimit limit(64);
        QVERIFY(limit.isSet());
        try {
            // 10 dpi keeps the 94 pictures small.
            ImageExporter(10).write(prepared, path);
        } catch (const EInOutError &e) {
            QFAIL(qPrintable(e.message()));
        }
    }
    const QStringList names = ImageExporter::pageFileNames(path, pages);
    for (const QString &name : names)
        QVERIFY2(!QImage(name).isNull(), qPrintable(name));
    // Nothing but the pages: no temporary file was left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), pages);
}

void TestReportOutput::unwritableFileSaysTheSystemsReason_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("portuguese");
    QTest::addColumn<QString>("spanish");
    const struct
    {
        const char *situation, *portuguese, *spanish;
    } reasons[] = {
        {"no such folder", "a pasta não existe", "la carpeta no existe"},
        {"folder is a file", "a pasta não existe", "la carpeta no existe"},
        {"read-only folder", "sem permissão", "sin permiso"},
        {"too many open files", "arquivos abertos demais", "demasiados archivos abiertos"},
    };
    // Six devices times four situations make 24 rows.
    for (OutputDevice d :
         {OutputDevice::Png, OutputDevice::Pdf, OutputDevice::Html, OutputDevice::Rtf, OutputDevice::Archive,
          OutputDevice::Xlsx})
        for (const auto &r : reasons)
            QTest::newRow(
                qPrintable(OutputDeviceInfo::extension(d) + QStringLiteral(", ") + QLatin1String(r.situation)))
                << int(d) << QString::fromLatin1(r.situation) << QString::fromUtf8(r.portuguese)
                << QString::fromUtf8(r.spanish);
}

void TestReportOutput::unwritableFileSaysTheSystemsReason()
{
    QFETCH(int, device);
    QFETCH(QString, situation);
    QFETCH(QString, portuguese);
    QFETCH(QString, spanish);
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(40, &tpl);
    const PreparedReport prepared = sampleReport(40, tpl, data);
    QCOMPARE(prepared.pageCount(), 2);
    const QString extension = OutputDeviceInfo::extension(OutputDevice(device));
    QString path = folder.file(QStringLiteral("out/r.") + extension);
    if (situation == QLatin1String("folder is a file")) {
        // A file named out makes the path run through a file instead of a folder.
        folder.write(QStringLiteral("out"), "not a folder");
    } else if (situation != QLatin1String("no such folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("out")));
    }
    if (situation == QLatin1String("read-only folder")) {
        // Root ignores permission bits, so the write would succeed there.
        if (geteuid() == 0)
            QSKIP("root writes into a read-only folder all the same");
        QVERIFY(
            QFile::setPermissions(folder.file(QStringLiteral("out")), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    // Puts the language and the folder's write permission back however the slot ends.
    const auto restore = qScopeGuard([&] {
        EngineText::setLanguage(0);
        QFile::setPermissions(folder.file(QStringLiteral("out")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    });
    auto message = [&]() {
        // The exporter is made, and so are the fonts it reads, before the
        // descriptors run out.
        std::unique_ptr<ReportExporter> exporter = ReportExporter::create(OutputDevice(device));
        auto write = [&] {
            try {
                exporter->write(prepared, path);
            } catch (const EInOutError &e) {
                return e.message();
            }
            return QStringLiteral("no error raised");
        };
        if (situation != QLatin1String("too many open files"))
            return write();
        // The limit and the hog live only for this call. They go in reverse order, so the hog
        // closes its descriptors before the old limit returns.
        const OpenFileLimit limit(64);
        const DescriptorHog hog;
        return write();
    };
    // A picture export names the page that could not be made.
    const QString named = ImageExporter::pageFileNames(path, OutputDevice(device) == OutputDevice::Png ? 2 : 1)[0];
    QCOMPARE(message(), QStringLiteral("Não foi possível criar o arquivo \"%1\": %2.").arg(named, portuguese));
    EngineText::setLanguage(1);
    QCOMPARE(message(), QStringLiteral("No se pudo crear el archivo \"%1\": %2.").arg(named, spanish));
    // Only what the test set up is left in the folder: out itself, or nothing when no folder was
    // made.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).size(),
             situation == QLatin1String("no such folder") ? 0 : 1);
}

void TestReportOutput::archiveReadsBackToTheSameOutput_data()
{
    QTest::addColumn<int>("device");
    for (OutputDevice d : {OutputDevice::Pdf, OutputDevice::Png, OutputDevice::Html, OutputDevice::Rtf,
                           OutputDevice::Xlsx, OutputDevice::Archive})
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
    // Reads back the archive just written.
    const PreparedReport readBack = ArchiveReader::readFile(archive);
    QCOMPARE(readBack.pageCount(), 2);
    QCOMPARE(readBack.pageSetup, original.pageSetup);

    const QString ext = OutputDeviceInfo::extension(OutputDevice(device));
    const QString direct = folder.file(QStringLiteral("direct.") + ext),
                  again = folder.file(QStringLiteral("again.") + ext);
    ReportExporter::create(OutputDevice(device))->write(original, direct);
    ReportExporter::create(OutputDevice(device))->write(readBack, again);
    switch (OutputDevice(device)) {
    case OutputDevice::Png:
        // Pictures are compared as images, pixel for pixel.
        for (int page = 1; page <= 2; ++page) {
            const QImage a(folder.file(QStringLiteral("direct_%1.png").arg(page)));
            const QImage b(folder.file(QStringLiteral("again_%1.png").arg(page)));
            QVERIFY(!a.isNull());
            QCOMPARE(b, a);
        }
        break;
    case OutputDevice::Pdf:
        // PDFs are compared without their creation and modification times.
        QCOMPARE(timeless(fileBytes(again)), timeless(fileBytes(direct)));
        QFile::remove(testOutputDir() + QStringLiteral("/report_from_archive.pdf"));
        QFile::copy(again, testOutputDir() + QStringLiteral("/report_from_archive.pdf"));
        break;
    case OutputDevice::Xlsx: {
        const QByteArray a = fileBytes(direct), b = fileBytes(again);
        // Only the three members holding the content are compared; the rest of the zip is left
        // out.
        for (const char *member : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml"})
            QCOMPARE(zipMember(b, QLatin1String(member)), zipMember(a, QLatin1String(member)));
        break;
    }
    // HTML, RTF and the archive itself must match byte for byte.
    default: QCOMPARE(fileBytes(again), fileBytes(direct));
    }
}

void TestReportOutput::damagedArchiveRaises_data()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(31, &tpl);
    const QByteArray good = ArchiveWriter::toBytes(archiveSample(tpl, data));
    // Copies good and overwrites bytes.size() bytes at the offset, so the damaged file keeps its
    // length.
    auto patched = [&](qsizetype at, QByteArray bytes) { return QByteArray(good).replace(at, bytes.size(), bytes); };
    // Gives the four little-endian bytes of v.
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The first string of the string table: its count sits after the page
    // setup (paper name "A4" and the document name).
    const qsizetype paperName = 8;
    // The sum is 8 + 4 + 2 + 8 + 8 + 1 + 32 + 4 + 24 + 1 = 92.
    const qsizetype stringCount =
        paperName + 4 + 2 + 8 + 8 + 1 + 4 * 8 + 4 + 24 + 1; // "Relatório de Nivelamento" is 25 bytes
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "não é um relatório arquivado";
    QTest::newRow("a template") << QByteArray(R"({"format":"rtm-json","version":1})") << "não é um relatório arquivado";
    QTest::newRow("newer version") << patched(4, QByteArray("\x02\x00", 2)) << "versão mais nova";
    QTest::newRow("cut in the header") << good.left(20) << "incompleto";
    // Where the cut falls, a count may claim more than is left: damage too.
    QTest::newRow("cut in the pages") << good.left(good.size() * 2 / 3) << "incompleto|danificados";
    QTest::newRow("no trailer") << good.left(good.size() - 4) << "incompleto";
    QTest::newRow("bytes after the end") << good + "x"
                                         << "danificados";
    // A length near 2^31 at the paper name asks for more bytes than the file holds.
    QTest::newRow("paper name longer than the file") << patched(paperName, u32(0x7FFFFFF0)) << "incompleto";
    QTest::newRow("more strings than bytes") << patched(stringCount + 1, u32(0x40000000)) << "danificados";
    QTest::newRow("paper width not a number")
        << patched(paperName + 6, QByteArray("\0\0\0\0\0\0\xf8\x7f", 8)) << "danificados";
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
        // Every damage message starts with the same prefix naming the file.
        QVERIFY2(e.message().startsWith(QStringLiteral("Relatório arquivado inválido \"%1\": ").arg(path)),
                 qPrintable(e.message()));
        // reason is a regular expression, so incompleto|danificados accepts either word.
        QVERIFY2(e.message().contains(QRegularExpression(reason)), qPrintable(e.message()));
    }
}

void TestReportOutput::archiveMessagesInTheEngineLanguage()
{
    TempSuiteFolder folder;
    const QString missing = folder.file(QStringLiteral("nada.raf"));
    // A five-byte file, too short to hold an archive's header.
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
    // A missing file has its own message, without the invalid-archive prefix.
    QCOMPARE(message(missing), QStringLiteral("Arquivo não encontrado: ") + missing);
    QCOMPARE(message(bad),
             QStringLiteral("Relatório arquivado inválido \"%1\": não é um relatório arquivado.").arg(bad));
    EngineText::setLanguage(1);
    QCOMPARE(message(missing), QStringLiteral("Archivo no encontrado: ") + missing);
    QCOMPARE(message(bad), QStringLiteral("Informe archivado no válido \"%1\": no es un informe archivado.").arg(bad));
    const QString unwritable = folder.file(QStringLiteral("missing/r.raf"));
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2, &tpl);
    try {
        // The writer's error follows the language too, here Spanish.
        ArchiveWriter().write(sampleReport(2, tpl, data), unwritable);
        QFAIL("no error raised");
    } catch (const EInOutError &e) {
        QCOMPARE(e.message(),
                 QStringLiteral("No se pudo crear el archivo \"%1\": la carpeta no existe.").arg(unwritable));
    }
}

// Read from its file, an archive gives each page alike in whatever order
// the pages are asked for, and alike to the page written.
void TestReportOutput::archivePagesReadInAnyOrder()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(200, &tpl);
    const PreparedReport original = sampleReport(200, tpl, data);
    const QString archive = folder.file(QStringLiteral("r.raf"));
    ArchiveWriter().write(original, archive);
    // Two readers of the same file: one read in order as the reference, the other jumped around,
    // so the jumps cannot rely on the first's reading.
    const PreparedReport inOrder = ArchiveReader::readFile(archive), anyOrder = ArchiveReader::readFile(archive);
    QCOMPARE(inOrder.pageCount(), original.pageCount());
    QVERIFY(original.pageCount() >= 5);
    QList<QByteArray> pages;
    for (int i = 0; i < inOrder.pageCount(); ++i) {
        pages << pageBytes(inOrder, i);
        QCOMPARE(pages.last(), pageBytes(original, i));
    }
    const int last = inOrder.pageCount() - 1;
    // Repeats and jumps back to page 0 check that reading one page never disturbs another.
    for (int i : {last, 0, last / 2, last, 1, 1, last - 1, 0})
        QCOMPARE(pageBytes(anyOrder, i), pages[i]);
    // A range starting at page 2 has page 3 at its index 1.
    QCOMPARE(pageBytes(anyOrder.pageRange(2, 3), 1), pages[3]);
}

// A page whose values are damaged (here a text's font beyond the font
// table) opens, and raises only when it is reached, naming the place; the
// pages around it still read as written.
void TestReportOutput::damagedArchivePageRaisesWhenReached()
{
    TempSuiteFolder folder;
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(200, &tpl);
    const PreparedReport original = sampleReport(200, tpl, data);
    int damagedPage = -1;
    // Finds the page holding P100. At 30 a page that is page index 3 of 7, with a page on each
    // side.
    for (int i = 0; i < original.pageCount() && damagedPage < 0; ++i)
        for (const PreparedPrimitive &p : original.page(i)->primitives)
            if (p.text == QLatin1String("P100"))
                damagedPage = i;
    QVERIFY(damagedPage > 0 && damagedPage < original.pageCount() - 1);

    QByteArray bytes = ArchiveWriter::toBytes(original);
    // The text "P100" (its length, then its bytes); its font index follows.
    const qsizetype text = bytes.indexOf(QByteArray("\x04\0\0\0P100", 8));
    QVERIFY(text > 0);
    // The font index follows the 8 bytes of length and text.
    const qsizetype font = text + 8;
    // 0xFFFFFFF0 lies far beyond any font table.
    qToLittleEndian(quint32(0xFFFFFFF0), bytes.data() + font);
    const QString path = folder.write(QStringLiteral("bad.raf"), bytes);

    // Opening must succeed even though one page is damaged.
    const PreparedReport report = ArchiveReader::readFile(path);
    QCOMPARE(report.pageCount(), original.pageCount());
    // The damaged page is asked for twice and must raise both times; the pages around it must read
    // as written.
    for (int i : {report.pageCount() - 1, 0, damagedPage, damagedPage - 1, damagedPage + 1, damagedPage}) {
        if (i != damagedPage) {
            QCOMPARE(pageBytes(report, i), pageBytes(original, i));
            continue;
        }
        try {
            report.page(i);
            QFAIL("no error raised");
        } catch (const EArchiveLoadError &e) {
            // The position in the message is the byte offset of the damaged font index.
            QCOMPARE(e.message(),
                     QStringLiteral("Relatório arquivado inválido \"%1\": dados danificados na posição %2.")
                         .arg(path)
                         .arg(font));
        }
    }
}

// Generates main() for this test object; the moc include below supplies the code behind Q_OBJECT.
QTEST_MAIN(TestReportOutput)
#include "tst_report_output.moc"
