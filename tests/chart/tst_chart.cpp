// The chart drawing without a window: canvas rules, rounding, plot transform,
// axes, legend and series, pixel for pixel.

#include "chart/Canvas.h"
#include "chart/ChartDrawing.h"
#include "chart/ChartHost.h"
#include "chart/PlotState.h"
#include "common/OffscreenChartHost.h"
#include "common/TestSupport.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

namespace {

// An offscreen host over a table of its own, with the chart drawing on it.
class TestHost final : public OffscreenChartHost
{
public:
    // The base only keeps a reference to the table, constructed next.
    TestHost() : OffscreenChartHost(table) {}

    ResultsTable table;
    // Declared after table, so the drawing is built once the table exists; swapping the two
    // members would hand it an unconstructed table.
    ChartDrawing chart{*this};

    // Data rows of name, DX, DY, DZ (metres, as text).
    void setRows(const QList<QStringList> &rows)
    {
        // Row 0 is never written here; data go to rows 1 to n, so the row count is one more than
        // the number of data rows.
        table.setRowCount(int(rows.size()) + 1);
        for (int i = 0; i < rows.size(); ++i) {
            // value() yields an empty string when a row has fewer than four entries, leaving that
            // cell empty.
            table.setCellText(ResultsTable::ColPoint, i + 1, rows[i].value(0));
            table.setCellText(ResultsTable::ColDX, i + 1, rows[i].value(1));
            table.setCellText(ResultsTable::ColDY, i + 1, rows[i].value(2));
            table.setCellText(ResultsTable::ColDZ, i + 1, rows[i].value(3));
        }
    }
};

// A three-row table drawn at 800 x 410 with V = 10: 160 pixels per point,
// 20 pixels per millimetre, zero line at row 205.
void fillThreeRows(TestHost &h)
{
    h.setRows({{QStringLiteral("P1"), QStringLiteral("0.005"), QStringLiteral("-0.004"), QStringLiteral("0.008")},
               {QStringLiteral("P2"), QStringLiteral("-0.0025"), QStringLiteral("0.003"), QStringLiteral("-0.006")},
               {QStringLiteral("P3"), QStringLiteral("0.001"), QStringLiteral("0.0065"), QStringLiteral("0.002")}});
}

// Forces the alpha byte to opaque, so comparisons depend on the colour channels only.
QRgb px(const QImage &img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

QString rgb(QRgb c) { return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)); }

int countColor(const QImage &img, QRgb color, const QRect &area = {})
{
    // A null area means the whole image; any other area is clipped to the image, so the loops
    // never read outside it.
    const QRect r = area.isNull() ? img.rect() : area.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += px(img, x, y) == color;
    return n;
}

// Every pixel that a text drawn alone on white sets must show the same in img.
void verifyTextAt(const QImage &img, const std::function<void(Canvas &)> &draw, const QSet<int> &skipRows = {},
                  const QSet<int> &skipColumns = {})
{
    QImage alone(img.size(), QImage::Format_RGB32);
    alone.fill(clWhite);
    Canvas c(&alone);
    draw(c);
    int inked = 0;
    for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
            // Only the inked pixels of the lone rendering are checked, so img may carry extra ink
            // around the text; the skip sets exclude rows or columns that other lines overdraw.
            if (px(alone, x, y) == clWhite || skipRows.contains(y) || skipColumns.contains(x))
                continue;
            ++inked;
            QVERIFY2(px(img, x, y) == px(alone, x, y),
                     qPrintable(QStringLiteral("pixel (%1,%2) is %3, the text alone gives %4")
                                    .arg(x)
                                    .arg(y)
                                    .arg(rgb(px(img, x, y)), rgb(px(alone, x, y)))));
        }
    }
    // Guards against a vacuous pass when the text draws nothing at all.
    QVERIFY2(inked > 0, "the text left no pixel");
}

} // namespace

class TestChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // Runs before every test function, so the comma separator set by decimalSeparatorForcedToPoint
    // cannot leak into later tests.
    void init() { rtl::setDecimalSeparator('.'); }

    void roundHalfEven_data();
    void roundHalfEven();
    void fontsMapToInstalledFaces_data();
    void fontsMapToInstalledFaces();

    void lineLeavesOutEndPixel_data();
    void lineLeavesOutEndPixel();
    void lineFarOffThePictureIsClipped();
    void rectangleAndPolygon();
    void textPlacedByTopLeftCorner();
    void rotatedFontStaysUntilNameSizeOrStyle();
    void resizeKeepsTopLeftPixels();

    void initialVerticalScale_data();
    void initialVerticalScale();
    void scaleLabel_data();
    void scaleLabel();

    void threeRowsPlotState();
    void threeRowsAxes();
    void threeRowsSeriesAndLegend();
    void viewButtons_data();
    void viewButtons();
    void oneDataRow();
    void scaleZeroOrLessDrawsNoLevels_data();
    void scaleZeroOrLessDrawsNoLevels();
    void smallScaleShowsOuterLevels();
    void emptyCellStopsTheDrawing();
    void decimalSeparatorForcedToPoint();
    void sampleComparisonPng();
};

// Runs once before all tests; fontsMapToInstalledFaces and every text comparison depend on these
// substitutions.
void TestChart::initTestCase() { installFontSubstitutions(); }

void TestChart::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // Exact ties go to the even neighbour (2.5 to 2, 3.5 to 4); values just off a tie round
    // normally.
    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("3.5") << 3.5 << 4.0;
    QTest::newRow("-2.5") << -2.5 << -2.0;
    QTest::newRow("-3.5") << -3.5 << -4.0;
    QTest::newRow("0.5") << 0.5 << 0.0;
    QTest::newRow("1.5") << 1.5 << 2.0;
    QTest::newRow("2.4999999") << 2.4999999 << 2.0;
    QTest::newRow("2.5000001") << 2.5000001 << 3.0;
    QTest::newRow("-0.4") << -0.4 << 0.0;
    QTest::newRow("-15.5") << -15.5 << -16.0;
}

void TestChart::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(double(::roundHalfEven(value)), expected);
}

void TestChart::fontsMapToInstalledFaces_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("ms sans serif") << QStringLiteral("ms sans serif");
    QTest::newRow("small fonts") << QStringLiteral("small fonts");
    QTest::newRow("Arial") << QStringLiteral("Arial");
}

void TestChart::fontsMapToInstalledFaces()
{
    QFETCH(QString, family);
    // QFontInfo reports the face actually resolved, not the requested family name.
    QCOMPARE(QFontInfo(QFont(family)).family(), QStringLiteral("Liberation Sans"));
}

void TestChart::lineLeavesOutEndPixel_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::newRow("right") << QPoint(2, 5) << QPoint(12, 5);
    QTest::newRow("left") << QPoint(12, 5) << QPoint(2, 5);
    QTest::newRow("down") << QPoint(4, 1) << QPoint(4, 15);
    QTest::newRow("up") << QPoint(4, 15) << QPoint(4, 1);
    QTest::newRow("diagonal") << QPoint(1, 1) << QPoint(11, 11);
    QTest::newRow("steep") << QPoint(3, 17) << QPoint(7, 2);
    QTest::newRow("shallow") << QPoint(18, 3) << QPoint(1, 8);
}

void TestChart::lineLeavesOutEndPixel()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(clWhite);
    Canvas c(&img);
    c.setPenColor(clRed);
    c.moveTo(from.x(), from.y());
    c.lineTo(to.x(), to.y());
    QCOMPARE(px(img, from.x(), from.y()), clRed);
    QCOMPARE(px(img, to.x(), to.y()), clWhite);
    // With the end pixel left out, a line sets max(|dx|, |dy|) pixels: for "right", x 2 to 11 on
    // row 5, ten pixels.
    QCOMPARE(countColor(img, clRed), std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())));
    // The pen ends at the requested end point even though that pixel stays unpainted.
    QCOMPARE(c.penPosition(), to);
    // Continuing from the end draws the left-out pixel as the next start.
    c.lineTo(from.x(), from.y());
    QCOMPARE(px(img, to.x(), to.y()), clRed);

    // A line to its own start draws nothing.
    img.fill(clWhite);
    c.moveTo(5, 5);
    c.lineTo(5, 5);
    QCOMPARE(countColor(img, clRed), 0);
}

void TestChart::lineFarOffThePictureIsClipped()
{
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(clWhite);
    Canvas c(&img);
    c.setPenColor(clBlue);
    c.moveTo(10, 10);
    // The vertical line runs far below the picture and is clipped to rows 10 to 19.
    c.lineTo(10, 1 << 30);
    QCOMPARE(countColor(img, clBlue), 10); // rows 10..19
    c.moveTo(-(1 << 30), 5);
    c.lineTo(1 << 30, 5);
    // The horizontal line spans both sides far beyond the picture, yet covers all 30 pixels of row
    // 5.
    QCOMPARE(countColor(img, clBlue, QRect(0, 5, 30, 1)), 30);
    c.moveTo(-100, -100);
    c.lineTo(-50, 3000);
    // The third line stays at x -50, wholly left of the picture, so it adds nothing: 600 minus the
    // 10 and 30 pixels already blue.
    QCOMPARE(countColor(img, clWhite), 30 * 20 - 10 - 30);
}

void TestChart::rectangleAndPolygon()
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(clSilver);
    Canvas c(&img);
    c.setPenColor(clBlack);
    c.setBrushColor(clWhite);
    // The outline lands on columns and rows 0 and 19, so the right and bottom arguments are
    // exclusive; the fill covers the 18 by 18 inside.
    c.rectangle(0, 0, 20, 20);
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(px(img, i, 0), clBlack);
        QCOMPARE(px(img, i, 19), clBlack);
        QCOMPARE(px(img, 0, i), clBlack);
        QCOMPARE(px(img, 19, i), clBlack);
    }
    QCOMPARE(countColor(img, clWhite), 18 * 18);

    // The end marker: a 5 by 5 square, black outline around a 3 by 3 fill.
    img.fill(clWhite);
    c.setPenColor(clBlack);
    c.setBrushColor(clRed);
    // Unlike rectangle, the polygon includes its vertices: corners 8 to 12 give a 5 by 5 outline
    // of 16 pixels around 9 filled ones.
    c.polygon({QPoint(8, 8), QPoint(12, 8), QPoint(12, 12), QPoint(8, 12)});
    QCOMPARE(countColor(img, clBlack), 16);
    QCOMPARE(countColor(img, clBlack, QRect(8, 8, 5, 5)), 16);
    QCOMPARE(countColor(img, clRed), 9);
    QCOMPARE(countColor(img, clRed, QRect(9, 9, 3, 3)), 9);

    // A clear brush leaves the inside alone.
    img.fill(clWhite);
    c.setBrushStyle(Canvas::BrushStyle::Clear);
    // Arguments 2 to 7 with exclusive ends cover pixels 2 to 6, the same 5 by 5 outline of 16
    // pixels; the pen stays black and the red brush is ignored.
    c.rectangle(2, 2, 7, 7);
    QCOMPARE(countColor(img, clBlack), 16);
    QCOMPARE(countColor(img, clRed), 0);
}

void TestChart::textPlacedByTopLeftCorner()
{
    const QRgb yellow = qRgb(255, 255, 0);
    QImage img(120, 60, QImage::Format_RGB32);
    img.fill(clWhite);
    Canvas c(&img);
    c.setFontName(QStringLiteral("Arial"));
    c.setFontSize(9);
    c.setFontColor(clBlack);
    c.setBrushStyle(Canvas::BrushStyle::Solid);
    c.setBrushColor(yellow);
    c.textOut(10, 20, QStringLiteral("DX 0.5"));

    // The opaque cell starts exactly at (10, 20) and has the text's extent.
    const QSize extent = c.textExtent(QStringLiteral("DX 0.5"));
    // Loose lower bounds only; the exact extent depends on the installed face.
    QVERIFY(extent.width() > 20 && extent.height() >= 12);
    QCOMPARE(px(img, 10, 20), yellow);
    QCOMPARE(px(img, 9, 20), clWhite);
    QCOMPARE(px(img, 10, 19), clWhite);
    const QRect cell(QPoint(10, 20), extent);
    // No white inside the cell means the opaque background fills the whole extent.
    QCOMPARE(countColor(img, clWhite, cell), 0);
    // The sum equals the cell area when the cell holds only yellow and black and no yellow lies
    // outside it.
    QCOMPARE(countColor(img, yellow) + countColor(img, clBlack, cell), extent.width() * extent.height());
    QVERIFY(countColor(img, clBlack) > 10);
    // Every black glyph pixel lies inside the text's extent.
    QCOMPARE(countColor(img, clBlack, cell), countColor(img, clBlack));

    // A clear brush: the same glyph pixels and no background.
    QImage clear(img.size(), QImage::Format_RGB32);
    clear.fill(clWhite);
    Canvas cc(&clear);
    cc.setFontName(QStringLiteral("Arial"));
    cc.setFontSize(9);
    // The font colour is left at the canvas default here, so the comparison below also requires
    // that default to draw the same black pixels.
    cc.setBrushStyle(Canvas::BrushStyle::Clear);
    cc.textOut(10, 20, QStringLiteral("DX 0.5"));
    QCOMPARE(countColor(clear, yellow), 0);
    // Glyph pixels must match one for one; the brush style changes only the background.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            QCOMPARE(px(clear, x, y) == clBlack, px(img, x, y) == clBlack);
}

void TestChart::rotatedFontStaysUntilNameSizeOrStyle()
{
    const QString text = QStringLiteral("MMMMMMMM");
    auto inkBox = [&](const std::function<void(Canvas &)> &setup) {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(clWhite);
        Canvas c(&img);
        c.setBrushStyle(Canvas::BrushStyle::Clear);
        c.setFontName(QStringLiteral("Arial"));
        c.setFontSize(9);
        // 900 tenths of a degree, the 90 degree rotation tested below.
        c.setFontEscapement(900);
        setup(c);
        c.textOut(100, 100, text);
        QRect box;
        // Bounding box of every non-white pixel; OR-ing onto the initially null QRect yields the
        // first pixel's rectangle.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (px(img, x, y) != clWhite)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    // Rotated 90 degrees: reads upward from (100, 100), the cell right of x 100.
    const QRect rotated = inkBox([](Canvas &c) { c.setFontColor(clRed); });
    QVERIFY2(rotated.height() > 2 * rotated.width(), "colour alone keeps the rotated face");
    // Rotated ink starts at or right of x 100, ends at or above y 100, and eight M glyphs reach
    // above y 60.
    QVERIFY(rotated.left() >= 100 && rotated.bottom() <= 100 && rotated.top() < 60);
    // Each reset sets a value equal to the current one, which still drops the rotation.
    for (const auto &reset : std::initializer_list<std::function<void(Canvas &)>>{
             [](Canvas &c) { c.setFontName(QStringLiteral("Arial")); }, [](Canvas &c) { c.setFontSize(9); },
             [](Canvas &c) { c.setFontStyle(0); }}) {
        const QRect upright = inkBox(reset);
        QVERIFY2(upright.width() > 2 * upright.height(), "name, size or style make the face upright again");
        // Upright text grows right and down from the top-left corner at (100, 100).
        QVERIFY(upright.left() >= 100 && upright.top() >= 100);
    }
}

void TestChart::resizeKeepsTopLeftPixels()
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(clRed);
    const QImage *object = &img;
    Canvas c(&img);
    c.resizePicture(QSize(20, 5));
    // Resizing works in place on the image the canvas was given, not on a copy.
    QCOMPARE(&c.picture(), object);
    QCOMPARE(img.size(), QSize(20, 5));
    // (9, 4) lies in both the old and new sizes and keeps its red; (10, 0) is newly added and
    // comes out white.
    QCOMPARE(px(img, 9, 4), clRed);
    QCOMPARE(px(img, 10, 0), clWhite);
}

void TestChart::initialVerticalScale_data()
{
    QTest::addColumn<QStringList>("dx");
    QTest::addColumn<QStringList>("dy");
    QTest::addColumn<QStringList>("dz");
    QTest::addColumn<int>("expected");
    // The largest absolute displacement across all three columns decides the result, as the
    // negative rows show.
    QTest::newRow("0.0125 gives 20") << QStringList{"0.0125"} << QStringList{"0.001"} << QStringList{"0"} << 20;
    QTest::newRow("0.0375 gives 40, not 50")
        << QStringList{"0.001"} << QStringList{"0.0375"} << QStringList{"0.002"} << 40;
    QTest::newRow("0.031 gives 40") << QStringList{"0.010", "0.031"} << QStringList{"0", "0"} << QStringList{"0", "0"}
                                    << 40;
    QTest::newRow("0.003 gives 0") << QStringList{"0.003"} << QStringList{"-0.001"} << QStringList{"0.002"} << 0;
    QTest::newRow("9 gives 10800") << QStringList{"1"} << QStringList{"2"} << QStringList{"9"} << 10800;
    QTest::newRow("negative as positive")
        << QStringList{"-0.0375", "0.001"} << QStringList{"0", "0"} << QStringList{"0", "0"} << 40;
    QTest::newRow("negative DZ 0.0125") << QStringList{"0.002"} << QStringList{"0.002"} << QStringList{"-0.0125"} << 20;
    // Cells that do not convert as numbers count as zero instead of failing.
    QTest::newRow("no cell converts") << QStringList{""} << QStringList{"********"} << QStringList{"abc"} << 0;
    QTest::newRow("texts count as 0") << QStringList{"x", "0.0125"} << QStringList{"", ""}
                                      << QStringList{"REPROVADO", ""} << 20;
    // A result past the int range is clamped to INT_MAX.
    QTest::newRow("beyond the int range") << QStringList{"1e30"} << QStringList{"0"} << QStringList{"0"} << INT_MAX;
}

void TestChart::initialVerticalScale()
{
    QFETCH(QStringList, dx);
    QFETCH(QStringList, dy);
    QFETCH(QStringList, dz);
    QFETCH(int, expected);
    ResultsTable t;
    t.setRowCount(int(dx.size()) + 1);
    for (int i = 0; i < dx.size(); ++i) {
        t.setCellText(ResultsTable::ColDX, i + 1, dx[i]);
        t.setCellText(ResultsTable::ColDY, i + 1, dy[i]);
        t.setCellText(ResultsTable::ColDZ, i + 1, dz[i]);
        // Columns beside the displacements and rows past RowCount are not read.
        t.setCellText(ResultsTable::ColZ1, i + 1, QStringLiteral("5"));
        t.setCellText(ResultsTable::ColSitX, i + 1, QStringLiteral("5"));
    }
    // Row dx.size() + 1 equals the row count, the first row past the data; its 5 would dominate
    // the result if it were read.
    t.setCellText(ResultsTable::ColDX, int(dx.size()) + 1, QStringLiteral("5"));
    QCOMPARE(ChartDrawing::InitialVerticalScale(t), expected);
}

void TestChart::scaleLabel_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("label");
    const long double step = 0.2L;
    // Summing in long double carries rounding error, yet the label must still read 0.6.
    const long double threeSteps = step + step + step;
    QTest::newRow("three steps of 0.2") << double(threeSteps) << QStringLiteral("0.6");
    QTest::newRow("0.1+0.2 in double") << (0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("-10") << -10.0 << QStringLiteral("-10.0");
    QTest::newRow("0") << 0.0 << QStringLiteral("0.0");
    QTest::newRow("10000") << 10000.0 << QStringLiteral("10000.0");
    QTest::newRow("-2.2") << -2.2 << QStringLiteral("-2.2");
    QTest::newRow("19999.000000001") << 19999.000000001 << QStringLiteral("19999.0");
    // Labels round to one decimal: 0.95 gives 1.0, and -0.04 gives 0.0 with no minus sign.
    QTest::newRow("0.95") << 0.95 << QStringLiteral("1.0");
    QTest::newRow("-0.04") << -0.04 << QStringLiteral("0.0");
}

void TestChart::scaleLabel()
{
    QFETCH(double, value);
    QFETCH(QString, label);
    QCOMPARE(ChartDrawing::ScaleLabel(value), label);
}

void TestChart::threeRowsPlotState()
{
    TestHost h;
    fillThreeRows(h);
    h.chart.DrawChart();
    // plotState() is global state that DrawChart fills in, read here after the draw.
    const PlotState &p = plotState();
    QCOMPARE(p.ImageWidth, 800);
    QCOMPARE(p.ImageHeight, 410);
    QCOMPARE(double(p.XMin), 0.0);
    QCOMPARE(double(p.XMax), 5.0);
    QCOMPARE(double(p.YMin), -10.0);
    QCOMPARE(double(p.YMax), 10.0);
    // Five points across 800 pixels give 160 per point, so PixelX(v) = 50 + 160v: 1 gives 210,
    // -0.1 gives 34.
    QCOMPARE(double(p.PixelsPerPoint), 160.0);
    QCOMPARE(double(p.PixelsPerMillimetre), 20.0);
    QCOMPARE(double(p.XOffset), 50.0);
    QCOMPARE(double(p.BottomValue), -10.25);
    // PixelY(v) = 205 - 20v with no clamping: 10 gives 5, 11 gives -15, and the bottom value
    // -10.25 gives 410, the picture height.
    const QList<QPair<double, int>> ys{{10, 5}, {0, 205}, {-10, 405}, {11, -15}, {-11, 425}, {10.25, 0}, {-10.25, 410}};
    for (const auto &[value, pixel] : ys)
        QCOMPARE(PixelY(value), pixel);
    const QList<QPair<double, int>> xs{{0, 50}, {1, 210}, {2, 370}, {3, 530}, {4, 690}, {-0.1, 34}, {0.1, 66}};
    for (const auto &[value, pixel] : xs)
        QCOMPARE(PixelX(value), pixel);
    QCOMPARE(h.picture.size(), QSize(800, 410));
}

void TestChart::threeRowsAxes()
{
    TestHost h;
    fillThreeRows(h);
    // Leaves only the axes, grid, labels and names to check, with no series drawn over them.
    h.xy = false; // the axes alone
    h.chart.DrawChart();
    const QImage &img = h.picture;

    // Frame from the cleared picture; the vertical axis over the full height.
    QCOMPARE(px(img, 0, 100), clBlack);
    QCOMPARE(px(img, 799, 409), clBlack);
    QCOMPARE(px(img, 799, 0), clBlack);
    for (int y = 0; y < 410; ++y)
        QVERIFY2(px(img, 50, y) == clBlack, qPrintable(QStringLiteral("axis at row %1").arg(y)));

    // Grid lines from x 50 to 690 without its end pixel; silver right of the
    // axis tick, which runs from x 34 to 66 without 66.
    for (int level = -10; level <= 10; ++level) {
        // PixelY of each level at V = 10, one level per millimetre: level 10 is row 5, level -10
        // row 405.
        const int y = 205 - 20 * level;
        const QString where = QStringLiteral("level %1").arg(level);
        if (level != 0) {
            // Level 0 is skipped because the black zero line covers its silver grid line.
            QVERIFY2(px(img, 66, y) == clSilver, qPrintable(where));
            QVERIFY2(px(img, 689, y) == clSilver, qPrintable(where));
        }
        // 690 is PixelX(4) and the row count is 4, so grid lines stop one pixel short of it.
        QVERIFY2(px(img, 690, y) == clWhite, qPrintable(where));
        QVERIFY2(px(img, 34, y) == clBlack && px(img, 65, y) == clBlack, qPrintable(where));
    }
    // Levels 11 and -11 fall outside; nothing between the levels.
    QCOMPARE(countColor(img, clSilver, QRect(600, 0, 80, 410)), 20 * 80);

    // The zero line: black from the axis to position RowCount, end left out.
    QCOMPARE(countColor(img, clBlack, QRect(50, 205, 640, 1)), 640);
    QCOMPARE(px(img, 690, 205), clWhite);

    // Name ticks from y 195 to 210 without 210.
    for (int x : {210, 370, 530}) {
        for (int y = 195; y < 210; ++y)
            QVERIFY2(px(img, x, y) == clBlack, qPrintable(QStringLiteral("tick at (%1,%2)").arg(x).arg(y)));
        QCOMPARE(px(img, x, 210), clWhite);
    }

    // Labels with their top-left corner at (20, PixelY(v) - 5); the axis
    // tick is drawn over each label's row v.
    for (int level : {10, 0, -10, 3}) {
        // A label's top is five rows above its level; the skipped row y + 5 is where the axis tick
        // crosses the label.
        const int y = 205 - 20 * level - 5;
        verifyTextAt(img,
                     [&](Canvas &c) {
                         c.setFontName(QStringLiteral("small fonts"));
                         c.setFontSize(7);
                         c.setBrushColor(clWhite);
                         c.textOut(20, y, ChartDrawing::ScaleLabel(level));
                     },
                     {y + 5});
    }
    // The label of level 10 covers the top frame with its white cell.
    QCOMPARE(px(img, 20, 0), clWhite);

    // Names start at (PixelX(i) - 5, 195) and read upward.
    const QStringList names{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")};
    for (int i = 0; i < 3; ++i) {
        // PixelX(i + 1); the skipped column x is where the name tick runs through the rotated
        // text.
        const int x = 210 + 160 * i;
        verifyTextAt(img,
                     [&](Canvas &c) {
                         ChartDrawing::DrawRotatedText(c, x - 5, 195, 90, names[i], QStringLiteral("Arial"), 7, clBlack,
                                                       0);
                     },
                     {}, {x});
    }
    // After DrawChart the canvas font is left set to this family.
    QCOMPARE(h.canvas.font().name, QStringLiteral("ms sans serif"));
}

void TestChart::threeRowsSeriesAndLegend()
{
    TestHost h;
    fillThreeRows(h);
    h.chart.DrawChart();
    const QImage &img = h.picture;

    // DX 5, -2.5, 1 mm and DY -4, 3, 6.5 mm at x 210, 370, 530.
    struct Point
    {
        int x, y;
        QRgb color;
    };
    // y = 205 - 20 times the millimetres: DX 5 gives 105, DY -4 gives 285, DY 6.5 gives 75.
    const QList<Point> points{{210, 105, clRed},  {370, 255, clRed},  {530, 185, clRed},
                              {210, 285, clBlue}, {370, 145, clBlue}, {530, 75, clBlue}};
    for (const Point &p : points) {
        const QString where = QStringLiteral("marker at (%1,%2)").arg(p.x).arg(p.y);
        QVERIFY2(countColor(img, p.color, QRect(p.x - 1, p.y - 1, 3, 3)) == 9, qPrintable(where));
        // The same end marker as in rectangleAndPolygon: a 3 by 3 fill inside a 16-pixel black
        // outline.
        QVERIFY2(countColor(img, clBlack, QRect(p.x - 2, p.y - 2, 5, 5)) == 16, qPrintable(where));
    }
    // The segment joining the first two DX points passes through the middle.
    QCOMPARE(px(img, 290, 180), clRed);
    // This setup draws no DZ series and no DZ legend line.
    QCOMPARE(countColor(img, clGreen), 0);

    // Legend lines from x 75 to 125 without 125, texts from x 130.
    QCOMPARE(countColor(img, clRed, QRect(75, 20, 50, 1)), 50);
    QCOMPARE(px(img, 125, 20), clWhite);
    QCOMPARE(countColor(img, clBlue, QRect(75, 35, 50, 1)), 50);
    // The legend texts sit eight rows above their lines, at y 12 and 27 for lines at 20 and 35.
    verifyTextAt(img, [](Canvas &c) {
        ChartDrawing::DrawRotatedText(c, 130, 12, 0, QStringLiteral("DX"), QStringLiteral("Arial"), 9, clRed, 0);
    });
    verifyTextAt(img, [](Canvas &c) {
        ChartDrawing::DrawRotatedText(c, 130, 27, 0, QStringLiteral("DY"), QStringLiteral("Arial"), 9, clBlue, 0);
    });
}

void TestChart::viewButtons_data()
{
    QTest::addColumn<bool>("xy");
    QTest::addColumn<bool>("xyz");
    QTest::addColumn<bool>("showsXY");
    QTest::addColumn<bool>("showsZ");
    QTest::newRow("X Y only") << true << false << true << false;
    // With xyz alone DX and DY are still drawn, so showsXY follows xy or xyz.
    QTest::newRow("X Y Z only") << false << true << true << true;
    QTest::newRow("both") << true << true << true << true;
    QTest::newRow("neither") << false << false << false << false;
}

void TestChart::viewButtons()
{
    QFETCH(bool, xy);
    QFETCH(bool, xyz);
    QFETCH(bool, showsXY);
    QFETCH(bool, showsZ);
    TestHost h;
    fillThreeRows(h);
    h.xy = xy;
    h.xyz = xyz;
    h.chart.DrawChart();
    const QImage &img = h.picture;
    QCOMPARE(countColor(img, clRed, QRect(75, 20, 50, 1)) == 50, showsXY);
    QCOMPARE(countColor(img, clBlue, QRect(75, 35, 50, 1)) == 50, showsXY);
    QCOMPARE(countColor(img, clGreen, QRect(75, 50, 50, 1)) == 50, showsZ);
    // Series: the DZ marker at (210, PixelY(8)) and the DX one at (210, 105).
    QCOMPARE(countColor(img, clRed, QRect(209, 104, 3, 3)) == 9, showsXY);
    // DZ 8 mm gives PixelY(8) = 45, so the box from row 44 covers its marker.
    QCOMPARE(countColor(img, clGreen, QRect(209, 44, 3, 3)) == 9, showsZ);
    if (!showsXY) {
        QCOMPARE(countColor(img, clRed) + countColor(img, clBlue) + countColor(img, clGreen), 0);
    }
}

void TestChart::oneDataRow()
{
    TestHost h;
    h.setRows({{QStringLiteral("A1"), QStringLiteral("0.005"), QStringLiteral("0.002"), QStringLiteral("0.001")}});
    h.xyz = true;
    h.chart.DrawChart();
    const QImage &img = h.picture;
    const PlotState &p = plotState();
    // Two points across 800 pixels: 800 / 3 per point, so PixelX(2) = 50 + 533.33, rounded to 583.
    QCOMPARE(double(p.PixelsPerPoint), 800.0 / 3);
    QCOMPARE(PixelX(1), 317); // 266.67 + 50
    QCOMPARE(PixelX(2), 583);
    // Zero line and grid lines end at PixelX(2), which is left out.
    QCOMPARE(px(img, 582, 205), clBlack);
    QCOMPARE(px(img, 583, 205), clWhite);
    QCOMPARE(px(img, 582, 5), clSilver);
    QCOMPARE(px(img, 583, 5), clWhite);
    // The only name and its tick.
    QCOMPARE(px(img, 317, 200), clBlack);
    verifyTextAt(img,
                 [](Canvas &c) {
                     ChartDrawing::DrawRotatedText(c, 312, 195, 90, QStringLiteral("A1"), QStringLiteral("Arial"), 7,
                                                   clBlack, 0);
                 },
                 {}, {317});
    // Legend, but no series line and no marker, not even for the single point.
    QCOMPARE(countColor(img, clGreen, QRect(75, 50, 50, 1)), 50);
    // The plot area below the legend, where any series line or marker would appear.
    const QRect plot(140, 60, 660, 350);
    QCOMPARE(countColor(img, clRed, plot) + countColor(img, clBlue, plot) + countColor(img, clGreen, plot), 0);

    // A single data row left without displacements draws the same, no error.
    TestHost empty;
    // Empty displacement cells in a single data row draw without throwing, unlike the five-row
    // case in emptyCellStopsTheDrawing.
    empty.setRows({{QStringLiteral("A1"), QString(), QString(), QString()}});
    empty.chart.DrawChart();
    QCOMPARE(countColor(empty.picture, clRed, plot), 0);
}

void TestChart::scaleZeroOrLessDrawsNoLevels_data()
{
    QTest::addColumn<int>("V");
    QTest::newRow("0") << 0;
    QTest::newRow("-5") << -5;
    // INT_MIN checks that no negation or step arithmetic on the scale overflows into drawing
    // levels.
    QTest::newRow("-2147483648") << INT_MIN;
}

void TestChart::scaleZeroOrLessDrawsNoLevels()
{
    QFETCH(int, V);
    TestHost h;
    fillThreeRows(h);
    h.V = V;
    h.xy = false;
    h.chart.DrawChart();
    const QImage &img = h.picture;
    // No label, grid line or axis tick; the axis, the zero line at half the
    // height and the names still are.
    QCOMPARE(countColor(img, clSilver), 0);
    // Left of the axis and inside the frame no black at all: no label and no axis tick.
    QCOMPARE(countColor(img, clBlack, QRect(1, 1, 49, 408)), 0);
    QCOMPARE(px(img, 50, 300), clBlack);
    if (V == 0) {
        QCOMPARE(PixelY(0), 205);
        QCOMPARE(countColor(img, clBlack, QRect(50, 205, 640, 1)), 640);
        // Row 196 lies inside the name tick that runs from 195 to 209 at PixelX(1).
        QCOMPARE(px(img, 210, 196), clBlack);
    }
}

void TestChart::smallScaleShowsOuterLevels()
{
    // V = 2: levels every 0.2 mm; 2.2 and -2.2 still lie inside the picture.
    TestHost h;
    fillThreeRows(h);
    h.V = 2;
    h.xy = false;
    h.chart.DrawChart();
    int rows = 0;
    for (int y = 0; y < 410; ++y)
        rows += px(h.picture, 400, y) == clSilver;
    QCOMPARE(rows, 22); // 23 levels, level 0 under the zero line
    // Passing long double keeps the level value exact as the chart computes it, so the lookup
    // lands on the silver row.
    QCOMPARE(px(h.picture, 400, PixelY(2.2L)), clSilver);
    QCOMPARE(px(h.picture, 400, PixelY(-2.2L)), clSilver);
}

void TestChart::emptyCellStopsTheDrawing()
{
    TestHost h;
    h.setRows({{"A", "0.001", "0.002", "0"},
               {"B", "0.002", "0.003", "0"},
               {"C", "0.003", "", "0"},
               {"D", "0.004", "0.005", "0"},
               {"E", "0.005", "0.006", "0"}});
    // Starts from a null picture, so the drawing itself must size it before painting.
    h.picture = QImage();
    bool raised = false;
    try {
        h.chart.DrawChart();
    } catch (const EConvertError &e) {
        raised = true;
        // The failed conversion of row C's empty DY cell propagates out of DrawChart with this
        // message.
        QCOMPARE(e.message(), QStringLiteral("'' is not a valid floating point value"));
    }
    QVERIFY(raised);
    const QImage &img = h.picture;
    // Every DX point is drawn, the DY points of rows 1 and 2 and nothing after.
    for (int i = 1; i <= 5; ++i)
        QVERIFY2(countColor(img, clRed, QRect(PixelX(i) - 1, PixelY(i) - 1, 3, 3)) == 9,
                 qPrintable(QString::number(i)));
    QCOMPARE(countColor(img, clBlue, QRect(PixelX(1) - 1, PixelY(2) - 1, 3, 3)), 9);
    QCOMPARE(countColor(img, clBlue, QRect(PixelX(2) - 1, PixelY(3) - 1, 3, 3)), 9);
    // Nothing blue lies right of the second DY marker: the exception stopped the drawing at row C.
    QCOMPARE(countColor(img, clBlue, QRect(PixelX(2) + 3, 60, 800, 350)), 0);
    // The legend was drawn before the series.
    QCOMPARE(countColor(img, clBlue, QRect(75, 35, 50, 1)), 50);
}

void TestChart::decimalSeparatorForcedToPoint()
{
    // A comma separator would not parse the '.' cells; DrawChart must switch it back to '.' before
    // reading them.
    rtl::setDecimalSeparator(',');
    TestHost h;
    fillThreeRows(h);
    h.chart.DrawChart(); // the cells hold '.', read once the separator is '.'
    QCOMPARE(rtl::decimalSeparator(), '.');
    // The DX 5 mm marker at (210, 105) shows that the cells were read as numbers.
    QCOMPARE(countColor(h.picture, clRed, QRect(209, 104, 3, 3)), 9);
}

void TestChart::sampleComparisonPng()
{
    TestHost h;
    h.size = QSize(1000, 560);
    h.xyz = true;
    h.setRows({{"M1", "0.00412", "-0.00231", "0.00105"},
               {"M2", "0.00835", "-0.00102", "-0.00310"},
               {"M3", "0.01210", "0.00345", "-0.00620"},
               {"M4", "0.01580", "0.00790", "-0.00944"},
               {"M5", "0.01105", "0.01012", "-0.01203"},
               {"M6", "0.00620", "0.00688", "-0.00951"},
               {"M7", "-0.00105", "0.00321", "-0.00402"},
               {"M8", "-0.00733", "-0.00154", "0.00188"},
               {"M9", "-0.01247", "-0.00587", "0.00613"},
               {"M10", "-0.00921", "-0.00912", "0.00874"},
               {"M11", "-0.00410", "-0.00433", "0.00508"},
               {"M12", "0.00035", "-0.00090", "0.00042"}});
    // The largest absolute value, DX 0.01580, gives a scale of 20, compared just below.
    h.V = ChartDrawing::InitialVerticalScale(h.table);
    QCOMPARE(h.V, 20);
    h.chart.DrawChart();
    const QString file = testOutputDir() + QStringLiteral("/chart_sample_comparison.png");
    // The file is kept for inspection; only the save is checked, not the pixels.
    QVERIFY(h.picture.save(file));
    qInfo("chart written to %s", qPrintable(file));
}

QTEST_MAIN(TestChart)
#include "tst_chart.moc"
