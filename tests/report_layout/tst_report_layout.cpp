/*
 * Checks how ReportLayout turns the sample spreadsheet template and generated records into pages:
 * how many pages there are, where header, detail, footer, title and summary bands land, and what
 * texts, colours, numbers and pictures their primitives carry. Each test builds a template with
 * sample::spreadsheetTemplate, fills it through sample::SampleData and prepares it at the fixed
 * PrintTime. It then inspects the PreparedPage primitives by element name through named, or as
 * whole lines through drawn. Further tests check that pages fetched out of order equal the
 * in-order layout, and that a page too full is refused before any value is read.
 */
#include "common/TestSupport.h"
#include "report_common/SampleReport.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ReportLayout.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScopeGuard>
#include <QTest>

using namespace report;

namespace {

// Collects pointers into page.primitives, so the list is valid only while that page lives. Its
// order is the order of page.primitives, which the tests rely on when they take first() and last()
// as the first and last detail row of a page.
QList<const PreparedPrimitive *> named(const PreparedPage &page, const QString &name)
{
    QList<const PreparedPrimitive *> out;
    for (const PreparedPrimitive &p : page.primitives)
        if (p.elementName == name)
            out << &p;
    return out;
}

// One fixed print moment for every prepare call in this file, so the date and time system
// variables can be compared against constant texts.
const QDateTime PrintTime(QDate(2024, 3, 9), QTime(14, 5, 7));

// What a page draws, one line a primitive, for comparing pages.
QStringList drawn(const PreparedPage &page)
{
    // Each coordinate is printed with 'g' and 17 significant digits, enough to tell any two
    // different doubles apart. Two pages give equal lists only when every kind, name, rect, line,
    // text, colour, font family and number agrees down to the last bit.
    QStringList out;
    for (const PreparedPrimitive &p : page.primitives)
        out << QStringLiteral("%1 %2 [%3 %4 %5 %6] [%7 %8 %9 %10] %11 %12 %13 %14 %15")
                   .arg(int(p.kind))
                   .arg(p.elementName)
                   .arg(p.rectMm.x(), 0, 'g', 17)
                   .arg(p.rectMm.y(), 0, 'g', 17)
                   .arg(p.rectMm.width(), 0, 'g', 17)
                   .arg(p.rectMm.height(), 0, 'g', 17)
                   .arg(p.lineMm.x1(), 0, 'g', 17)
                   .arg(p.lineMm.y1(), 0, 'g', 17)
                   .arg(p.lineMm.x2(), 0, 'g', 17)
                   .arg(p.lineMm.y2(), 0, 'g', 17)
                   .arg(p.text, p.color.name(QColor::HexArgb), p.fillColor.name(QColor::HexArgb))
                   .arg(p.font.family)
                   .arg(p.isNumber ? QString::number(p.number, 'g', 17) : QStringLiteral("-"));
    return out;
}

} // namespace

// Qt Test runs each private slot as one test; a slot with a _data twin runs once for every row
// that the twin adds.
class TestReportLayout final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagination_data();
    void pagination();
    void detailRowsFollowRecords();
    void titleAndSummary();
    void oversizedBandDoesNotLoop();
    void valueBeforeFontRecolours();
    void templateWithoutRecolouredElement();
    void systemVariables();
    void valuesKeepTheirKind();
    void picturesFromPipeline();
    void samplePageRendered();
    void fontsMapToMetricTwins_data();
    void fontsMapToMetricTwins();
    void pagesInAnyOrderMatchPagesInOrder_data();
    void pagesInAnyOrderMatchPagesInOrder();
    void pageTooFullIsRefusedBeforeAnyValue_data();
    void pageTooFullIsRefusedBeforeAnyValue();
};

void TestReportLayout::pagination_data()
{
    // Each row gives the record count and the expected number of detail boxes on each page. 30
    // detail rows fill a page, so 31 spills one record onto a second page, and zero records still
    // make one page that carries header and footer.
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("perPage");
    QTest::newRow("no records, one page") << 0 << QList<int>{0};
    QTest::newRow("one record") << 1 << QList<int>{1};
    QTest::newRow("a full page") << 30 << QList<int>{30};
    QTest::newRow("one over") << 31 << QList<int>{30, 1};
    QTest::newRow("two full pages") << 60 << QList<int>{30, 30};
    QTest::newRow("three pages") << 61 << QList<int>{30, 30, 1};
}

void TestReportLayout::pagination()
{
    QFETCH(int, records);
    QFETCH(QList<int>, perPage);
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(records, &tpl);
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    QCOMPARE(out.pageCount(), perPage.size());
    // The page count asked for without keeping the pages must agree with the prepared report.
    QCOMPARE(ReportLayout::pageCount(tpl, data.pipelines()), perPage.size());
    // Band tops in page millimetres. top is the top margin; footerTop works out to 210 - 6.35 -
    // 17.463 = 186.187 mm, the base the footer label is measured from.
    const double top = 6.35, footerTop = 210 - 6.35 - 17.463;
    for (int i = 0; i < out.pageCount(); ++i) {
        const PreparedPage &page = pages[size_t(i)];
        // ppShape2 is drawn once per record, so counting it per page counts the records placed
        // there.
        QCOMPARE(named(page, QStringLiteral("ppShape2")).size(), perPage[i]); // one box per detail band
        // Header and footer on every page, where they belong.
        QCOMPARE(named(page, QStringLiteral("ppLabel3")).size(), 1);
        // The header label sits 11 mm below the top margin on every page, not only the first.
        QCOMPARE(named(page, QStringLiteral("ppLabel3")).first()->rectMm.top(), top + 11);
        QCOMPARE(named(page, QStringLiteral("ppLabel9")).size(), 1);
        QCOMPARE(named(page, QStringLiteral("ppLabel9")).first()->rectMm.top(), footerTop + 1.5);
        const auto boxes = named(page, QStringLiteral("ppShape2"));
        if (!boxes.isEmpty()) {
            // The first box starts where the header ends, 60.325 mm below the margin. The last box
            // must end, 3.969 mm lower, at or above footerTop, with 1e-9 allowing for rounding of
            // the summed heights.
            QCOMPARE(boxes.first()->rectMm.top(), top + 60.325);
            QVERIFY(boxes.last()->rectMm.top() + 3.969 <= footerTop + 1e-9);
        }
    }
}

void TestReportLayout::detailRowsFollowRecords()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    // 61 records make pages of 30, 30 and 1, so the first point on each page is record 1, 31 and
    // 61.
    sample::SampleData data(61, &tpl);
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    QCOMPARE(named(pages[0], QStringLiteral("ppDBText2")).first()->text, QStringLiteral("P1"));
    QCOMPARE(named(pages[1], QStringLiteral("ppDBText2")).first()->text, QStringLiteral("P31"));
    QCOMPARE(named(pages[2], QStringLiteral("ppDBText2")).first()->text, QStringLiteral("P61"));
    // Each detail text sits in its band: record k of a page 3.969 mm below k-1.
    const auto points = named(pages[1], QStringLiteral("ppDBText2"));
    QCOMPARE(points.size(), 30);
    // The offset of row 29 from row 0 must be exactly 29 band heights, so rows are stacked without
    // drift or per-row rounding.
    QVERIFY(qAbs(points[29]->rectMm.top() - points[0]->rectMm.top() - 29 * 3.969) < 1e-9);
}

void TestReportLayout::titleAndSummary()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    // The title is twice the 3.969 mm detail height, so on page 1 it takes the room of exactly two
    // detail rows.
    tpl.addBand(BandKind::Title, 3.969 * 2);
    Band &summary = tpl.addBand(BandKind::Summary, 10);
    sample::label(summary, QStringLiteral("total"), {12.7, 0, 50, 4}, QStringLiteral("FIM"), 8);
    sample::label(*tpl.band(BandKind::Title), QStringLiteral("intro"), {12.7, 0, 50, 4}, QStringLiteral("INÍCIO"), 8);
    sample::SampleData data(28, &tpl); // 28 records + a two-row title fill page 1 exactly
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    QCOMPARE(out.pageCount(), 2);
    QCOMPARE(named(pages[0], QStringLiteral("intro")).size(), 1);
    QCOMPARE(named(pages[0], QStringLiteral("ppShape2")).size(), 28);
    // The 10 mm summary no longer fits under the 28th row, so it is absent from page 1; the title
    // is not repeated on page 2.
    QCOMPARE(named(pages[0], QStringLiteral("total")).size(), 0);
    QCOMPARE(named(pages[1], QStringLiteral("intro")).size(), 0);
    // The summary that did not fit opens page 2, under its header.
    QCOMPARE(named(pages[1], QStringLiteral("total")).first()->rectMm.top(), 6.35 + 60.325);
    // The page that holds only the summary still gets its footer.
    QCOMPARE(named(pages[1], QStringLiteral("ppLabel9")).size(), 1);
}

void TestReportLayout::oversizedBandDoesNotLoop()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    // A 500 mm detail band is taller than any page. Each record must still advance to a page of
    // its own, so three records give three pages rather than an endless search for room.
    tpl.band(BandKind::Detail)->setHeightMm(500);
    sample::SampleData data(3, &tpl);
    QCOMPARE(ReportLayout::prepare(tpl, data.pipelines(), PrintTime).pageCount(), 3);
}

void TestReportLayout::valueBeforeFontRecolours()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(40, &tpl);
    // Column 12 cycles OK, a failing text, empty. r % 3 == 2 holds for 13 of the 40 rows (2, 5,
    // ..., 38); those are the empty ones left out below.
    for (int r = 0; r < 40; ++r)
        data.rows[size_t(r)][12] = r % 3 == 0   ? QStringLiteral("OK")
                                   : r % 3 == 1 ? QStringLiteral("REPROVADO")
                                                : QString();
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    int checked = 0;
    for (const PreparedPage &page : pages) {
        for (const PreparedPrimitive *p : named(page, QStringLiteral("ppDBText24"))) {
            // ppDBText24 takes its colour from its own text: green (0, 128, 0) for OK and red for
            // anything else.
            QCOMPARE(p->color, p->text == QLatin1String("OK") ? QColor(0, 128, 0) : QColor(255, 0, 0));
            ++checked;
        }
    }
    QCOMPARE(checked, 40 - 13); // empty statuses print nothing
    // The other status columns follow their own texts, all "OK" here.
    for (const PreparedPrimitive *p : named(pages[0], QStringLiteral("ppDBText25")))
        QCOMPARE(p->color, QColor(0, 128, 0));
}

void TestReportLayout::templateWithoutRecolouredElement()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    Band *detail = tpl.band(BandKind::Detail);
    // Renaming ppDBText24 takes away the name the layout recolours by; the status keeps the colour
    // set in the template.
    detail->findElement(QStringLiteral("ppDBText24"))->setName(QStringLiteral("other"));
    sample::SampleData data(3, &tpl);
    data.rows[1][12] = QStringLiteral("REPROVADO");
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    const auto statuses = named(pages[0], QStringLiteral("other"));
    // All three rows still print under the new name.
    QCOMPARE(statuses.size(), 3);
    QCOMPARE(statuses[1]->text, QStringLiteral("REPROVADO"));
    QCOMPARE(statuses[1]->color, QColor(Qt::red)); // as designed
}

void TestReportLayout::systemVariables()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(61, &tpl);
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    // 61 records give three pages. The page variable counts the whole report, so page i reads i +
    // 1 out of 3 on each of them.
    for (int i = 0; i < 3; ++i) {
        const PreparedPage &page = pages[size_t(i)];
        QCOMPARE(named(page, QStringLiteral("ppSystemVariable3")).first()->text,
                 QStringLiteral("Página %1 de 3").arg(i + 1));
        // Date and time come from PrintTime, the date written day first with slashes and the time
        // as hours, minutes and seconds.
        QCOMPARE(named(page, QStringLiteral("ppSystemVariable1")).first()->text, QStringLiteral("09/03/2024"));
        QCOMPARE(named(page, QStringLiteral("ppSystemVariable2")).first()->text, QStringLiteral("14:05:07"));
    }
}

void TestReportLayout::valuesKeepTheirKind()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(2, &tpl);
    data.rows[0][1] = QStringLiteral("0");   // blank when zero
    data.rows[0][3] = QStringLiteral("0");   // zero shown
    data.rows[0][9] = QStringLiteral("1,5"); // not a number: the text as it stands
    data.rows[1][2] = QStringLiteral("7459123.4565");
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    const PreparedPage &page = pages[0];
    QCOMPARE(named(page, QStringLiteral("ppDBText3")).size(), 1); // record 0's X is blank and left out
    // A zero in a column that shows zeros is formatted with three decimals, unlike the
    // blank-when-zero X above.
    QCOMPARE(named(page, QStringLiteral("ppDBText5")).first()->text, QStringLiteral("0.000"));
    const PreparedPrimitive *dx = named(page, QStringLiteral("ppDBText11")).first();
    QCOMPARE(dx->text, QStringLiteral("1,5"));
    QVERIFY(!dx->isNumber);
    // Record 1's Y is the second ppDBText4 on the page. 7459123.4565 shows rounded to three
    // decimals with thousands separators, while number keeps the full value and displayFormat the
    // pattern it was formatted by.
    const PreparedPrimitive *y = named(page, QStringLiteral("ppDBText4"))[1];
    QCOMPARE(y->text, QStringLiteral("7,459,123.457"));
    QVERIFY(y->isNumber);
    QCOMPARE(y->number, 7459123.4565);
    QCOMPARE(y->displayFormat, QStringLiteral("#,0.000;-#,0.000"));
    // Header values come from the header pipeline.
    QCOMPARE(named(page, QStringLiteral("ppDBTextT0")).first()->text, QStringLiteral("0.025"));
}

void TestReportLayout::picturesFromPipeline()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    auto picture = std::make_unique<PictureElement>();
    picture->setName(QStringLiteral("chart"));
    // The rect is relative to the detail band, so the picture moves down with each record.
    picture->setRectMm({20, 0, 40, 3});
    picture->setPipelineName(QStringLiteral("Detalhes"));
    picture->setFieldName(QStringLiteral("$Gráfico Deformação"));
    tpl.band(BandKind::Detail)->insertElement(std::move(picture));
    sample::SampleData data(2, &tpl);
    QImage chart(40, 30, QImage::Format_RGB32);
    chart.fill(Qt::green);
    QStringList asked;
    data.detail.setOnGetFieldAsPicture([&](const QString &f) {
        asked << f;
        // currentIndex tells which record the layout is on when it asks. Only record 0 gets an
        // image; record 1 gets a null one.
        return data.detail.currentIndex() == 0 ? chart : QImage();
    });
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    // The callback is asked once per record, each time with the field name exactly as set on the
    // element.
    QCOMPARE(asked, (QStringList{QStringLiteral("$Gráfico Deformação"), QStringLiteral("$Gráfico Deformação")}));
    const auto pictures = named(pages[0], QStringLiteral("chart"));
    QCOMPARE(pictures.size(), 1); // no picture, nothing drawn
    QCOMPARE(pictures.first()->picture, chart);
}

void TestReportLayout::samplePageRendered()
{
    ReportTemplate tpl = sample::spreadsheetTemplate();
    sample::SampleData data(45, &tpl);
    data.rows[3][13] = QStringLiteral("REPROVADO");
    const PreparedReport out = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    const std::vector<PreparedPage> pages = sample::pagesOf(out);
    // Page 0 at 150 dpi: 297 / 25.4 * 150 = 1753.9, giving 1754 pixels across, and 210 / 25.4 *
    // 150 = 1240.2, giving 1240 down.
    const QImage page = PagePainter::render(out, 0, 150);
    QCOMPARE(page.size(), QSize(1754, 1240)); // A4 landscape at 150 dpi
    QVERIFY(page.save(testOutputDir() + QStringLiteral("/report_sample_page1.png")));
    // The red of a failed status reaches the picture.
    bool red = false;
    // The scan stops at the first strongly red pixel; record 3 has a failing status, whose text is
    // recoloured red.
    for (int y = 0; y < page.height() && !red; ++y)
        for (int x = 0; x < page.width() && !red; ++x)
            red = page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60;
    QVERIFY(red);
}

void TestReportLayout::fontsMapToMetricTwins_data()
{
    QTest::addColumn<QString>("designed");
    QTest::addColumn<QString>("twin");
    QTest::newRow("Arial") << "Arial"
                           << "Liberation Sans";
    QTest::newRow("Arial Narrow") << "Arial Narrow"
                                  << "Liberation Sans Narrow";
}

void TestReportLayout::fontsMapToMetricTwins()
{
    QFETCH(QString, designed);
    QFETCH(QString, twin);
    // The font actually drawn is the designed one or its metric twin, never
    // a fallback of other widths.
    const QString drawn = QFontInfo(FontSpec{designed, 8}.toQFont()).family();
    QVERIFY2(drawn == designed || drawn == twin, qPrintable(drawn));
}

// Generates main() for this test object; the moc include below supplies the code behind Q_OBJECT.
QTEST_MAIN(TestReportLayout)
#include "tst_report_layout.moc"

void TestReportLayout::pagesInAnyOrderMatchPagesInOrder_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("titleAndSummary");
    QTest::addColumn<int>("pageCount");
    // 1000 records at 30 a page need 34 pages: 33 full ones and a last page of 10.
    QTest::newRow("a long table") << 1000 << false << 34;
    // 28 records and a two-row title fill page 1, leaving the summary alone on page 2, as in
    // titleAndSummary.
    QTest::newRow("summary alone on the last page") << 28 << true << 2;
    // With no records, the title and summary still fit on a single page.
    QTest::newRow("no records") << 0 << true << 1;
}

// A page is laid out from its own records alone: asked for in any order, it
// is the page the layout gives in order, with the same breaks, page totals,
// and the records its header and footer show.
void TestReportLayout::pagesInAnyOrderMatchPagesInOrder()
{
    QFETCH(int, records);
    QFETCH(bool, titleAndSummary);
    QFETCH(int, pageCount);
    ReportTemplate tpl = sample::spreadsheetTemplate();
    // The page's first point in the header, its last in the footer.
    sample::dataText(*tpl.band(BandKind::Header), QStringLiteral("firstPoint"), {150, 3, 30, 4.5},
                     QStringLiteral("Detalhes"), QStringLiteral("$Ponto"), 8);
    sample::dataText(*tpl.band(BandKind::Footer), QStringLiteral("lastPoint"), {150, 1.5, 30, 4.5},
                     QStringLiteral("Detalhes"), QStringLiteral("$Ponto"), 8);
    if (titleAndSummary) {
        tpl.addBand(BandKind::Title, 3.969 * 2);
        Band &summary = tpl.addBand(BandKind::Summary, 10);
        sample::label(summary, QStringLiteral("total"), {12.7, 0, 50, 4}, QStringLiteral("FIM"), 8);
    }
    sample::SampleData data(records, &tpl);
    // Every seventh record fails, so recoloured statuses appear on many pages and must match in
    // both layouts.
    for (int r = 0; r < records; r += 7)
        data.rows[size_t(r)][12] = QStringLiteral("REPROVADO");
    // inOrder holds the pages of a first prepare as pagesOf lists them. report below is a second,
    // separate prepare whose pages are fetched one at a time.
    const std::vector<PreparedPage> inOrder = sample::pagesOf(ReportLayout::prepare(tpl, data.pipelines(), PrintTime));
    QCOMPARE(int(inOrder.size()), pageCount);

    const PreparedReport report = ReportLayout::prepare(tpl, data.pipelines(), PrintTime);
    QCOMPARE(report.pageCount(), pageCount);
    // For 34 pages the order is 33, 31, ..., 1, then 32, 30, ..., 0, then 17. Every page is
    // reached from a later one, and the middle page is asked for a second time.
    std::vector<int> order;
    for (int i = pageCount - 1; i >= 0; i -= 2)
        order.push_back(i);
    for (int i = pageCount - 2; i >= 0; i -= 2)
        order.push_back(i);
    order.push_back(pageCount / 2);
    int recordsSeen = 0;
    for (int i : order) {
        const std::shared_ptr<const PreparedPage> page = report.page(i);
        // Page by page, the whole drawing must equal its in-order twin, not only the checked
        // texts.
        QCOMPARE(drawn(*page), drawn(inOrder[size_t(i)]));
        QCOMPARE(named(*page, QStringLiteral("ppSystemVariable3")).first()->text,
                 QStringLiteral("Página %1 de %2").arg(i + 1).arg(pageCount));
        recordsSeen += int(named(*page, QStringLiteral("ppShape2")).size());
    }
    // The middle page was fetched twice, so its boxes are subtracted once; what remains counts
    // each record exactly once.
    QCOMPARE(recordsSeen - int(named(inOrder[size_t(pageCount / 2)], QStringLiteral("ppShape2")).size()), records);

    // Header and footer show the first and the last point of their page; a
    // page without records shows the last point printed before it.
    for (int i = 0; i < pageCount; ++i) {
        const auto points = named(inOrder[size_t(i)], QStringLiteral("ppDBText2"));
        // For a page without detail rows, the expected first and last point is the lastPoint of
        // the page before.
        const QString before =
            i > 0 ? named(inOrder[size_t(i - 1)], QStringLiteral("lastPoint")).value(0)->text : QString();
        const QString first = points.isEmpty() ? before : points.first()->text;
        const QString last = points.isEmpty() ? before : points.last()->text;
        if (records == 0)
            continue; // the lone page shows record 0 of an empty pipeline
        QCOMPARE(named(inOrder[size_t(i)], QStringLiteral("firstPoint")).first()->text, first);
        QCOMPARE(named(inOrder[size_t(i)], QStringLiteral("lastPoint")).first()->text, last);
    }
}

void TestReportLayout::pageTooFullIsRefusedBeforeAnyValue_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    // Language 0 and 1 select the engine's two message languages; %1 takes the element count the
    // refused page would hold.
    QTest::newRow("Portuguese") << 0
                                << "O relatório não pode ser preparado: uma página teria %1 elementos, mais do "
                                   "que os 200000 que uma página comporta.";
    QTest::newRow("Spanish") << 1
                             << "El informe no se puede preparar: una página tendría %1 elementos, más de los "
                                "200000 que caben en una página.";
}

// A template is outside input: one whose bands would put more on a page than
// a page can hold is refused with a message, before a value is asked for or
// anything is laid out, and the same template with fewer elements lays out.
void TestReportLayout::pageTooFullIsRefusedBeforeAnyValue()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    EngineText::setLanguage(language);
    // The language is process-wide EngineText state. The scope guard puts it back to 0 even when a
    // failed comparison leaves the slot early.
    const auto restore = qScopeGuard([] { EngineText::setLanguage(0); });
    ReportTemplate tpl = sample::spreadsheetTemplate();
    Band *detail = tpl.band(BandKind::Detail);
    const int designed = detail->elementCount();
    // Pads the detail band with lines up to 100000 elements. 12 records fit on one page, so that
    // page would carry 1,200,000 detail elements.
    for (int i = designed; i < 100000; ++i) {
        auto line = std::make_unique<LineElement>();
        line->setLineMm(QLineF(12.7, 0, 273.58, 0));
        detail->insertElement(std::move(line));
    }
    // A bare pipeline of 12 records. Its value callback counts calls, so any value read before the
    // refusal shows up in asked.
    Pipeline records(QStringLiteral("Detalhes"));
    records.setRecordCount(12);
    int asked = 0;
    records.setOnGetFieldValue([&asked](const QString &) {
        ++asked;
        return QVariant(QStringLiteral("P1"));
    });
    try {
        (void)ReportLayout::prepare(tpl, {&records}, PrintTime);
        QFAIL("laid out");
    } catch (const EReportTooLarge &e) {
        const int around = tpl.band(BandKind::Header)->elementCount() + tpl.band(BandKind::Footer)->elementCount();
        // The reported count is every detail element times 12 records plus the header and footer
        // elements: 1,200,000 + around.
        QCOMPARE(e.message(), message.arg(12 * 100000 + around));
    }
    QCOMPARE(asked, 0);
    QCOMPARE(ReportLayout::pageCount(tpl, {&records}), 1); // counting pages asks for nothing either

    // Taking elements off the end removes only the added lines and restores the designed band.
    while (detail->elementCount() > designed)
        detail->takeElement(detail->elementCount() - 1);
    const PreparedReport report = ReportLayout::prepare(tpl, {&records}, PrintTime);
    QCOMPARE(report.pageCount(), 1);
    QVERIFY(!report.page(0)->primitives.empty());
    // Once laid out, the same pipeline is read, so asked staying 0 above really meant no value was
    // asked for.
    QVERIFY(asked > 0);
}
