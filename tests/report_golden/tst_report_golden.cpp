#include "common/CoreTestSupport.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/ImageExporter.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ReportExporter.h"
#include "reportengine/engine/ReportLayout.h"

#include <QDir>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <zlib.h>

// Every output of a few reports, byte for byte (pictures pixel for pixel),
// against files kept in data/. Run with TARVELO_WRITE_GOLDEN=1 to write those
// files from the outputs of today's build instead of comparing; any change
// they then show in git is a change of output to be explained.

using namespace report;

namespace {

const QDateTime PrintTime(QDate(2024, 3, 9), QTime(14, 5, 7));
// Low resolutions keep the kept pictures small while every text, rule and
// colour still leaves pixels of its own.
constexpr double ExporterDpi = 30;
constexpr double PageDpi = 40;

bool writingGoldens() { return qgetenv("TARVELO_WRITE_GOLDEN") == "1"; }

QString goldenPath(const QString &name) { return QStringLiteral(REPORT_GOLDEN_DATA "/") + name; }

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Where a mismatching output is left for a person to diff against its golden.
QString keepActual(const QString &name, const QByteArray &bytes)
{
    const QString dir = testOutputDir() + QStringLiteral("/report_golden");
    QDir().mkpath(dir);
    writeBytes(dir + QLatin1Char('/') + name, bytes);
    return dir + QLatin1Char('/') + name;
}

// Empty when equal, else where the bytes part and what each side holds there.
QString byteDifference(const QByteArray &expected, const QByteArray &actual)
{
    if (expected == actual)
        return {};
    qsizetype at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 40);
    return QStringLiteral("%1 bytes expected, %2 written, first difference at byte %3:\n  expected: %4\n  written:  %5")
        .arg(expected.size())
        .arg(actual.size())
        .arg(at)
        .arg(QString::fromLatin1(expected.mid(from, 100).toPercentEncoding(" /<>=\"#:;.,()[]{}\\")),
             QString::fromLatin1(actual.mid(from, 100).toPercentEncoding(" /<>=\"#:;.,()[]{}\\")));
}

// Empty when equal, else how the pictures differ.
QString imageDifference(const QImage &expected, const QImage &actual)
{
    if (expected.isNull())
        return QStringLiteral("golden picture missing or unreadable");
    if (actual.isNull())
        return QStringLiteral("no picture written");
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2 expected, %3x%4 written")
            .arg(expected.width())
            .arg(expected.height())
            .arg(actual.width())
            .arg(actual.height());
    const QImage a = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage b = actual.convertToFormat(QImage::Format_ARGB32);
    if (a == b)
        return {};
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
    return QStringLiteral("%1 pixels differ, the first at (%2, %3): #%4 expected, #%5 drawn")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(a.pixel(first), 8, 16, QLatin1Char('0'))
        .arg(b.pixel(first), 8, 16, QLatin1Char('0'));
}

quint32 le32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8 | quint32(uchar(b[at + 2])) << 16
           | quint32(uchar(b[at + 3])) << 24;
}

quint16 le16(const QByteArray &b, qsizetype at) { return quint16(uchar(b[at]) | uchar(b[at + 1]) << 8); }

// Every member of a zip archive by name, unpacked; ok is false when the
// archive is damaged or uses what this reader does not (anything but stored
// and deflated members).
QMap<QString, QByteArray> zipMembers(const QByteArray &zip, bool &ok)
{
    QMap<QString, QByteArray> members;
    ok = false;
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return members;
    qsizetype at = le32(zip, end + 16);
    const int count = le16(zip, end + 10);
    for (int i = 0; i < count; ++i) {
        if (at < 0 || at + 46 > zip.size() || le32(zip, at) != 0x02014b50)
            return members;
        const quint16 method = le16(zip, at + 10);
        const quint32 compressed = le32(zip, at + 20), size = le32(zip, at + 24);
        const quint16 nameLen = le16(zip, at + 28), extraLen = le16(zip, at + 30), commentLen = le16(zip, at + 32);
        const qsizetype local = le32(zip, at + 42);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLen));
        if (local + 30 > zip.size())
            return members;
        const qsizetype data = local + 30 + le16(zip, local + 26) + le16(zip, local + 28);
        if (data + qsizetype(compressed) > zip.size() || size > 64u * 1024 * 1024)
            return members;
        QByteArray out;
        if (method == 0) {
            out = zip.mid(data, compressed);
        } else if (method == 8) {
            out.resize(size);
            z_stream s{};
            if (inflateInit2(&s, -MAX_WBITS) != Z_OK)
                return members;
            s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
            s.avail_in = compressed;
            s.next_out = reinterpret_cast<Bytef *>(out.data());
            s.avail_out = size;
            const int rc = inflate(&s, Z_FINISH);
            inflateEnd(&s);
            if (rc != Z_STREAM_END || s.avail_out != 0)
                return members;
        } else {
            return members;
        }
        members.insert(name, out);
        at += 46 + nameLen + extraLen + commentLen;
    }
    ok = true;
    return members;
}

// The document properties less the moment the workbook was written, which
// the spreadsheet writer takes from the clock.
QByteArray withoutWorkbookDates(QByteArray coreXml)
{
    static const QRegularExpression dates(
        QStringLiteral("<dcterms:(created|modified)[^>]*>[^<]*</dcterms:(created|modified)>"));
    return QString::fromUtf8(coreXml).remove(dates).toUtf8();
}

// Empty when the two workbooks hold the same members with the same contents.
QString workbookDifference(const QByteArray &expected, const QByteArray &actual)
{
    bool okExpected = false, okActual = false;
    const QMap<QString, QByteArray> a = zipMembers(expected, okExpected);
    const QMap<QString, QByteArray> b = zipMembers(actual, okActual);
    if (!okExpected)
        return QStringLiteral("golden workbook missing or unreadable");
    if (!okActual)
        return QStringLiteral("written workbook unreadable");
    if (a.keys() != b.keys())
        return QStringLiteral("members %1 expected, %2 written")
            .arg(a.keys().join(QLatin1Char(' ')), b.keys().join(QLatin1Char(' ')));
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const bool core = it.key() == QLatin1String("docProps/core.xml");
        const QByteArray x = core ? withoutWorkbookDates(it.value()) : it.value();
        const QByteArray y = core ? withoutWorkbookDates(b.value(it.key())) : b.value(it.key());
        const QString d = byteDifference(x, y);
        if (!d.isEmpty())
            return it.key() + QStringLiteral(": ") + d;
    }
    return {};
}

// ---- the reports ----

LineElement &line(Band &band, const QString &name, const QLineF &mm, LineStyle style, double weightPt,
                  const QColor &color = Qt::black)
{
    auto owned = std::make_unique<LineElement>();
    owned->setName(name);
    auto &e = static_cast<LineElement &>(*band.insertElement(std::move(owned)));
    e.setLineMm(mm);
    e.setStyle(style);
    e.setWeightPt(weightPt);
    e.setColor(color);
    return e;
}

SystemVariableElement &variable(Band &band, const QString &name, const QRectF &mm, SystemVariable v,
                                TextAlignment align = TextAlignment::Left)
{
    auto &e = sample::add<SystemVariableElement>(band, name, mm);
    e.setVariable(v);
    e.setFont({QStringLiteral("Arial"), 8});
    e.setAlignment(align);
    return e;
}

// A 100 x 120 mm sheet with 5 mm margins: header 10, title 25, detail 10,
// summary 20 and footer 8 mm. The body runs from 15 to 107 mm, so the first
// page holds 6 records below the title and each later page 9: 15 records fill
// two pages to the brim and the summary goes to a third page of its own.
// Header and footer name the first and the last record of their page.
ReportTemplate summaryTemplate()
{
    ReportTemplate tpl;
    PageSetup &ps = tpl.pageSetup();
    ps.paperName = QStringLiteral("Custom");
    ps.paperWidthMm = 100;
    ps.paperHeightMm = 120;
    ps.orientation = QPageLayout::Portrait;
    ps.marginsMm = QMarginsF(5, 5, 5, 5);
    ps.documentName = QStringLiteral("Resumo de Medições");

    Band &header = tpl.addBand(BandKind::Header, 10);
    sample::label(header, QStringLiteral("hdrTitle"), {0, 1, 30, 5}, QStringLiteral("Medições"), 9, true);
    sample::dataText(header, QStringLiteral("hdrFirst"), {30, 1, 25, 5}, QStringLiteral("Itens"),
                     QStringLiteral("$Nome"), 8);
    sample::label(header, QStringLiteral("hdrPage"), {56, 1, 14, 5}, QStringLiteral("Página"), 8, false,
                  TextAlignment::Right);
    variable(header, QStringLiteral("hdrNumber"), {70, 1, 6, 5}, SystemVariable::PageNumber, TextAlignment::Center);
    sample::label(header, QStringLiteral("hdrOf"), {76, 1, 6, 5}, QStringLiteral("de"), 8, false,
                  TextAlignment::Center);
    variable(header, QStringLiteral("hdrCount"), {82, 1, 8, 5}, SystemVariable::PageCount);
    line(header, QStringLiteral("hdrRule"), {0, 7, 90, 7}, LineStyle::Double, 0.5);

    Band &title = tpl.addBand(BandKind::Title, 25);
    auto &box = sample::add<ShapeElement>(title, QStringLiteral("ttlBox"), {0, 1, 50, 20});
    box.setTransparent(false);
    box.setFillColor(QColor(255, 255, 200));
    box.setPenColor(Qt::blue);
    box.setPenWeightPt(1);
    sample::label(title, QStringLiteral("ttlName"), {2, 3, 46, 6}, QStringLiteral("RESUMO"), 12, true,
                  TextAlignment::Center);
    auto &work = sample::label(title, QStringLiteral("ttlWork"), {2, 12, 46, 5}, QStringLiteral("Obra: Ponte"), 9);
    work.setFont({QStringLiteral("Arial"), 9, false, true, true});
    work.setTransparent(false);
    work.setBackgroundColor(QColor(220, 220, 220));
    auto &chart = sample::add<PictureElement>(title, QStringLiteral("ttlChart"), {55, 1, 35, 20});
    chart.setPipelineName(QStringLiteral("Figuras"));
    chart.setFieldName(QStringLiteral("$Grafico"));
    line(title, QStringLiteral("ttlRule"), {0, 23, 90, 23}, LineStyle::Single, 0.5, Qt::red);

    Band &detail = tpl.addBand(BandKind::Detail, 10);
    detail.setPipelineName(QStringLiteral("Itens"));
    sample::dataText(detail, QStringLiteral("detName"), {0, 2, 30, 5}, QString(), QStringLiteral("$Nome"), 9);
    auto &value =
        sample::dataText(detail, QStringLiteral("detValue"), {30, 2, 28, 5}, QString(), QStringLiteral("$Valor"), 9);
    value.setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    value.setAlignment(TextAlignment::Right);
    sample::dataText(detail, QStringLiteral("detStatus"), {62, 2, 28, 5}, QString(), QStringLiteral("$Situacao"), 9,
                     QStringLiteral("Arial Narrow"))
        .setAlignment(TextAlignment::Center);
    line(detail, QStringLiteral("detSplit"), {60, 0, 60, 10}, LineStyle::Single, 0.25);
    line(detail, QStringLiteral("detRule"), {0, 9.5, 90, 9.5}, LineStyle::Single, 0.25, Qt::darkGray);

    Band &summary = tpl.addBand(BandKind::Summary, 20);
    line(summary, QStringLiteral("sumRule"), {0, 1, 90, 1}, LineStyle::Double, 0.75);
    sample::label(summary, QStringLiteral("sumLabel"), {0, 4, 30, 5}, QStringLiteral("TOTAL"), 10, true);
    auto &total = sample::dataText(summary, QStringLiteral("sumTotal"), {30, 4, 28, 5}, QStringLiteral("Figuras"),
                                   QStringLiteral("$Total"), 10);
    total.setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
    total.setAlignment(TextAlignment::Right);
    auto &frame = sample::add<ShapeElement>(summary, QStringLiteral("sumFrame"), {62, 3, 28, 15});
    frame.setPenColor(QColor(0, 128, 0));
    frame.setPenWeightPt(0.5);
    auto &stretched = sample::add<PictureElement>(summary, QStringLiteral("sumChart"), {63, 4, 26, 13});
    stretched.setPipelineName(QStringLiteral("Figuras"));
    stretched.setFieldName(QStringLiteral("$Grafico"));
    stretched.setKeepAspectRatio(false);

    Band &footer = tpl.addBand(BandKind::Footer, 8);
    line(footer, QStringLiteral("ftrRule"), {0, 0.5, 90, 0.5}, LineStyle::Single, 0.5);
    sample::dataText(footer, QStringLiteral("ftrLast"), {0, 2, 30, 5}, QStringLiteral("Itens"), QStringLiteral("$Nome"),
                     8);
    variable(footer, QStringLiteral("ftrDate"), {50, 2, 20, 5}, SystemVariable::PrintDate);
    variable(footer, QStringLiteral("ftrTime"), {70, 2, 20, 5}, SystemVariable::PrintTime, TextAlignment::Right)
        .setDisplayFormat(QStringLiteral("HH:mm"));
    return tpl;
}

// The records of summaryTemplate(): values of both signs, failed ones shown
// in red by recolouring the status element as the report host does, and one
// chart picture that the title and the summary share.
class SummaryData final
{
public:
    SummaryData(int records, ReportTemplate &tpl) : m_tpl(tpl)
    {
        m_chart = QImage(80, 40, QImage::Format_RGB32);
        m_chart.fill(Qt::white);
        {
            QPainter p(&m_chart);
            p.setPen(QPen(Qt::blue, 2));
            p.drawLine(4, 34, 76, 6);
            p.setPen(Qt::red);
            p.drawRect(1, 1, 77, 37);
            p.fillRect(30, 20, 10, 10, QColor(0, 160, 0));
        }
        m_items.setName(QStringLiteral("Itens"));
        m_items.setRecordCount(records);
        m_items.setOnGetFieldValue([this](const QString &f) -> QVariant {
            const int r = m_items.currentIndex();
            if (f == QLatin1String("$Nome"))
                return QStringLiteral("Item %1").arg(r + 1);
            if (f == QLatin1String("$Valor"))
                return value(r);
            if (f == QLatin1String("$Situacao")) {
                const bool ok = qAbs(value(r)) < 1000;
                if (auto *e = m_tpl.findElementAs<TextElement>(QStringLiteral("detStatus")))
                    e->setColor(ok ? QColor(0, 128, 0) : QColor(255, 0, 0));
                return ok ? QStringLiteral("OK") : QStringLiteral("REPROVADO");
            }
            return {};
        });
        m_figures.setName(QStringLiteral("Figuras"));
        m_figures.setRecordCount(1);
        m_figures.setOnGetFieldValue([records](const QString &f) -> QVariant {
            double sum = 0;
            for (int r = 0; r < records; ++r)
                sum += value(r);
            return f == QLatin1String("$Total") ? QVariant(sum) : QVariant();
        });
        m_figures.setOnGetFieldAsPicture(
            [this](const QString &f) { return f == QLatin1String("$Grafico") ? m_chart : QImage(); });
    }

    std::vector<Pipeline *> pipelines() { return {&m_items, &m_figures}; }

private:
    static double value(int r) { return (r - 5) * 1234.5 / 7; }

    ReportTemplate &m_tpl;
    QImage m_chart;
    Pipeline m_items;
    Pipeline m_figures;
};

enum class Sample { Spreadsheet, Summary };
enum class Output { Pdf, Png, Html, Rtf, Xlsx, Archive, Pages };

// A report laid out with the fixed print time, with the template and data its
// pages are laid out from when they are read.
struct LaidOut
{
    std::shared_ptr<void> source;
    PreparedReport report;
};

LaidOut layOut(Sample kind, int records)
{
    if (kind == Sample::Summary) {
        struct Source
        {
            ReportTemplate tpl = summaryTemplate();
            SummaryData data;
            explicit Source(int records) : data(records, tpl) {}
        };
        auto source = std::make_shared<Source>(records);
        return {source, ReportLayout::prepare(source->tpl, source->data.pipelines(), PrintTime)};
    }
    struct Source
    {
        ReportTemplate tpl = sample::spreadsheetTemplate();
        sample::SampleData data;
        explicit Source(int records) : data(records, &tpl) {}
    };
    auto source = std::make_shared<Source>(records);
    // Some axes fail, so the status colour changes from record to record.
    for (int r = 0; r < records; ++r) {
        if (r % 4 == 1)
            source->data.rows[size_t(r)][12] = QStringLiteral("REPROVADO");
        if (r % 7 == 3)
            source->data.rows[size_t(r)][14] = QStringLiteral("REPROVADO");
    }
    return {source, ReportLayout::prepare(source->tpl, source->data.pipelines(), PrintTime)};
}

// The golden files of a picture output, by name, sorted: "<base>.png" and
// "<base>_<n>.png".
QStringList goldenPictures(const QString &base)
{
    return QDir(QStringLiteral(REPORT_GOLDEN_DATA))
        .entryList({base + QStringLiteral(".png"), base + QStringLiteral("_*.png")}, QDir::Files, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(Sample)
Q_DECLARE_METATYPE(Output)

class TestReportGolden final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void outputsMatchTheirGoldens_data();
    void outputsMatchTheirGoldens();
};

void TestReportGolden::outputsMatchTheirGoldens_data()
{
    QTest::addColumn<Sample>("kind");
    QTest::addColumn<int>("records");
    QTest::addColumn<Output>("output");
    QTest::addColumn<QString>("base");

    struct Case
    {
        const char *name;
        Sample kind;
        int records;
    };
    // No record (one page of header and footer), one short page, three pages
    // with a short last one, and the small sheet whose summary goes alone to
    // its last page.
    const Case cases[] = {{"spreadsheet-0", Sample::Spreadsheet, 0},
                          {"spreadsheet-3", Sample::Spreadsheet, 3},
                          {"spreadsheet-70", Sample::Spreadsheet, 70},
                          {"summary-15", Sample::Summary, 15}};
    const struct
    {
        const char *name;
        Output output;
    } outputs[] = {{"pdf", Output::Pdf},   {"png", Output::Png},     {"html", Output::Html},  {"rtf", Output::Rtf},
                   {"xlsx", Output::Xlsx}, {"raf", Output::Archive}, {"pages", Output::Pages}};
    for (const Case &c : cases)
        for (const auto &o : outputs)
            QTest::addRow("%s/%s", c.name, o.name) << c.kind << c.records << o.output << QString::fromLatin1(c.name);
}

void TestReportGolden::outputsMatchTheirGoldens()
{
    QFETCH(Sample, kind);
    QFETCH(int, records);
    QFETCH(Output, output);
    QFETCH(QString, base);

    const LaidOut laidOut = layOut(kind, records);
    const PreparedReport &report = laidOut.report;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const bool write = writingGoldens();

    if (output == Output::Pages || output == Output::Png) {
        // Pictures: compared as pixels, since the bytes of a PNG file are the
        // encoder's business.
        QStringList written;
        if (output == Output::Png) {
            ImageExporter(ExporterDpi).write(report, dir.filePath(base + QStringLiteral(".png")));
            written = QDir(dir.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        } else {
            for (int i = 0; i < report.pageCount(); ++i) {
                const QString name = base + QStringLiteral("-page_%1.png").arg(i + 1);
                QVERIFY(PagePainter::render(report, i, PageDpi).save(dir.filePath(name)));
                written << name;
            }
        }
        const QString goldenBase = output == Output::Png ? base : base + QStringLiteral("-page");
        if (write) {
            for (const QString &old : goldenPictures(goldenBase))
                QFile::remove(goldenPath(old));
            for (const QString &name : written)
                QVERIFY(QFile::copy(dir.filePath(name), goldenPath(name)));
            return;
        }
        QCOMPARE(written, goldenPictures(goldenBase));
        for (const QString &name : written) {
            const QImage expected(goldenPath(name)), actual(dir.filePath(name));
            const QString d = imageDifference(expected, actual);
            if (!d.isEmpty())
                QFAIL(qPrintable(name + QStringLiteral(": ") + d + QStringLiteral("; kept as ")
                                 + keepActual(name, fileBytes(dir.filePath(name)))));
            QCOMPARE(actual.dotsPerMeterX(), expected.dotsPerMeterX());
        }
        return;
    }

    const struct
    {
        Output output;
        OutputDevice device;
        const char *extension;
    } devices[] = {{Output::Pdf, OutputDevice::Pdf, "pdf"},
                   {Output::Html, OutputDevice::Html, "html"},
                   {Output::Rtf, OutputDevice::Rtf, "rtf"},
                   {Output::Xlsx, OutputDevice::Xlsx, "xlsx"},
                   {Output::Archive, OutputDevice::Archive, "raf"}};
    const auto *device =
        std::find_if(std::begin(devices), std::end(devices), [&](const auto &d) { return d.output == output; });
    QVERIFY(device != std::end(devices));
    const QString name = base + QLatin1Char('.') + QLatin1String(device->extension);
    const std::unique_ptr<ReportExporter> exporter = ReportExporter::create(device->device);
    QVERIFY(exporter);
    exporter->write(report, dir.filePath(name));
    const QByteArray actual = fileBytes(dir.filePath(name));
    QVERIFY(!actual.isEmpty());
    const QByteArray expected = fileBytes(goldenPath(name));
    if (write) {
        // A workbook that differs only in its dates is left alone, so that
        // writing the goldens again changes no file when no output changed.
        if (output != Output::Xlsx || !workbookDifference(expected, actual).isEmpty())
            QVERIFY(writeBytes(goldenPath(name), actual));
        return;
    }
    QVERIFY2(!expected.isEmpty(),
             qPrintable(name + QStringLiteral(": no golden file; run with TARVELO_WRITE_GOLDEN=1")));
    // The PDF writer puts no date in its files, so a PDF compares whole; the
    // spreadsheet writer does, so a workbook compares member by member.
    const QString d = output == Output::Xlsx ? workbookDifference(expected, actual) : byteDifference(expected, actual);
    if (!d.isEmpty())
        QFAIL(qPrintable(name + QStringLiteral(": ") + d + QStringLiteral("; kept as ") + keepActual(name, actual)));
}

QTEST_MAIN(TestReportGolden)
#include "tst_report_golden.moc"
