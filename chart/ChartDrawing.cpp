/*
 * Draws the deformation chart onto the host's canvas. DrawChart clears the picture, then DrawAxes
 * fits the picture and fills the process-wide plot state. Only after that can the legend and the
 * series be placed, because every pixel position goes through PixelX and PixelY on that state.
 * PlotSegment is the common path that turns point positions and millimetres into pixels for the
 * gridlines, the zero line and the data. Pen, brush and font settings are shared canvas state:
 * each step sets what it needs and leaves its changes behind.
 */
#include "chart/ChartDrawing.h"

#include "chart/Canvas.h"
#include "chart/ChartHost.h"
#include "chart/PlotState.h"
#include "comparison/ResultsTable.h"
#include "platform/Conversions.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Where the legend sits, in pixels of the picture: line from x 75 to 125 at
// the line row, text from x 130 at the text row.
struct LegendEntry
{
    int column;
    QRgb color;
    int lineY;
    int textY;
    const char *name;
};
// Each text row sits 8 pixels above its line row, and the entries are 15 pixels apart.
constexpr LegendEntry kDX{ResultsTable::ColDX, clRed, 20, 12, "DX"};
constexpr LegendEntry kDY{ResultsTable::ColDY, clBlue, 35, 27, "DY"};
constexpr LegendEntry kDZ{ResultsTable::ColDZ, clGreen, 50, 42, "DZ"};

} // namespace

ChartDrawing::ChartDrawing(ChartHost &host) : m_host(host) {}

void ChartDrawing::DrawChart()
{
    ClearCanvas();
    DrawAxes();
    const bool xy = m_host.xyDown();
    const bool xyz = m_host.xyzDown();
    const int rowCount = m_host.chartTable().rowCount();
    // The "X Y" view draws DX and DY, and "X  Y  Z" adds DZ; with neither button down only the
    // axes are drawn. All legend entries come before any series.
    if (xy || xyz) {
        DrawLegendEntry(kDX.color, kDX.lineY, kDX.textY, QString::fromLatin1(kDX.name));
        DrawLegendEntry(kDY.color, kDY.lineY, kDY.textY, QString::fromLatin1(kDY.name));
    }
    if (xyz)
        DrawLegendEntry(kDZ.color, kDZ.lineY, kDZ.textY, QString::fromLatin1(kDZ.name));
    if (xy || xyz) {
        DrawSeries(kDX.column, kDX.color, rowCount);
        DrawSeries(kDY.column, kDY.color, rowCount);
    }
    if (xyz)
        DrawSeries(kDZ.column, kDZ.color, rowCount);
}

void ChartDrawing::ClearCanvas()
{
    // The size is the control's, which may differ from the picture's until
    // the axes refit it; the rest is clipped.
    const QSize size = m_host.imageSize();
    Canvas &canvas = m_host.imageCanvas();
    canvas.setBrushStyle(Canvas::BrushStyle::Solid);
    canvas.setBrushColor(clWhite);
    canvas.setPenColor(clBlack);
    canvas.rectangle(0, 0, size.width(), size.height());
}

void ChartDrawing::DrawAxes()
{
    PlotState &p = plotState();
    const ResultsTable &table = m_host.chartTable();
    const int rowCount = table.rowCount();

    p.XMin = 0;
    // Data rows 1..rowCount-1 sit at x = 1..rowCount-1 between two empty positions; with 10 rows
    // PixelsPerPoint is the width divided by 11.
    p.XMax = rowCount + 1;
    const int V = m_host.verticalScale();
    p.YMin = -static_cast<long double>(V);
    p.YMax = V;

    // ScaleLabel reads this separator back, so the labels always use "." whatever it was before.
    rtl::setDecimalSeparator('.');

    const QSize size = m_host.fitImage();
    Canvas &canvas = m_host.imageCanvas();
    canvas.resizePicture(size);
    p.ImageWidth = size.width();
    p.ImageHeight = size.height();

    canvas.setFontName(QStringLiteral("ms sans serif"));
    canvas.setFontSize(8);
    canvas.setFontColor(clBlack);
    canvas.setBrushColor(clWhite);

    p.PixelsPerPoint = p.ImageWidth / (p.XMax - p.XMin);
    // The extra half millimetre leaves a quarter at the top and at the bottom: V = 10 and a
    // 410-pixel image give 410 / 20.5 = 20 pixels per millimetre.
    p.PixelsPerMillimetre = p.ImageHeight / ((p.YMax - p.YMin) + 0.5L);
    p.XOffset = 50.0L;

    canvas.moveTo(50, 0);
    canvas.lineTo(50, p.ImageHeight);

    canvas.setFontName(QStringLiteral("small fonts"));
    canvas.setFontSize(7);

    // ImageHeight / PixelsPerMillimetre is always 2V + 0.5, so this gives YMin - 0.25, e.g. -10.25
    // for V = 10. At height 0 that division would be by zero.
    if (p.ImageHeight > 0)
        p.BottomValue = p.YMin - (p.ImageHeight / p.PixelsPerMillimetre - (p.YMax - p.YMin)) / 2;
    else
        p.BottomValue = p.YMin - 0.25L; // nothing shows; keep the value every other height gives
    // The step is V / 10. Both loops run ten steps past their end so that off-picture levels are
    // clipped, and both draw the zero level. With V = 0 the step is 0 and no level is drawn.
    const long double step = (p.YMax - p.YMin) / 20;

    // Levels by repeated addition, as the labels are read back at one decimal.
    for (long double v = 0; v < p.YMax + std::fabs(10 * step); v += std::fabs(step))
        DrawScaleLevel(v, rowCount);
    for (long double v = 0; v > p.YMin - std::fabs(10 * step); v -= std::fabs(step))
        DrawScaleLevel(v, rowCount);

    PlotSegment(clBlack, false, 0, 0, rowCount, 0);

    // Names of rows 1..rowCount-1, turned 90 degrees just above the zero line, each with a tick
    // from 10 pixels above it to 4 below, since lineTo leaves out its end pixel.
    for (int i = 1; i <= rowCount - 1; ++i) {
        DrawRotatedText(canvas, PixelX(i) - 5, PixelY(0) - 10, 90, table.cellText(ResultsTable::ColPoint, i),
                        QStringLiteral("Arial"), 7, clBlack, 0);
        canvas.moveTo(PixelX(i), PixelY(0) - 10);
        canvas.lineTo(PixelX(i), PixelY(0) + 5);
    }

    // Setting the name and size also builds an upright face again, so the names' 90-degree
    // escapement does not reach later text.
    canvas.setFontName(QStringLiteral("ms sans serif"));
    canvas.setFontSize(10);
}

void ChartDrawing::DrawScaleLevel(long double v, int rowCount)
{
    Canvas &canvas = m_host.imageCanvas();
    canvas.setBrushColor(clWhite);
    // The brush style is still solid from ClearCanvas or the last PlotSegment, so the label sits
    // on a white cell.
    canvas.textOut(20, PixelY(v) - 5, ScaleLabel(v));
    PlotSegment(clSilver, false, 0, v, rowCount, v);
    // A short black tick, 0.2 point positions wide, across the vertical axis at x offset 50.
    PlotSegment(clBlack, false, -0.1L, v, 0.1L, v);
}

void ChartDrawing::PlotSegment(QRgb Color, bool Marker, long double X1, long double Y1, long double X2, long double Y2)
{
    Canvas &canvas = m_host.imageCanvas();
    canvas.setPenColor(Color);
    canvas.setBrushStyle(Canvas::BrushStyle::Solid);
    canvas.setBrushColor(Color);
    const int x1 = PixelX(X1), y1 = PixelY(Y1);
    const int x2 = PixelX(X2), y2 = PixelY(Y2);
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
    if (!Marker)
        return;
    // Each end gets a 5 by 5 square from x-2 to x+2, outlined in black and filled with Color; the
    // pen stays black afterwards.
    for (const QPoint &end : {QPoint(x1, y1), QPoint(x2, y2)}) {
        canvas.setPenColor(clBlack);
        canvas.setBrushStyle(Canvas::BrushStyle::Solid);
        canvas.setBrushColor(Color);
        const int x = end.x(), y = end.y();
        canvas.polygon({QPoint(x - 2, y - 2), QPoint(x + 2, y - 2), QPoint(x + 2, y + 2), QPoint(x - 2, y + 2)});
    }
}

void ChartDrawing::DrawRotatedText(Canvas &Image, int X, int Y, int Angle, const QString &Text, const QString &FontName,
                                   int Size, QRgb Color, int Style)
{
    // A clear brush draws no background, and the brush is still clear after return.
    Image.setBrushStyle(Canvas::BrushStyle::Clear);
    Image.setFontName(FontName);
    Image.setFontSize(Size);
    Image.setFontColor(Color);
    Image.setFontStyle(Style);
    Image.setFontEscapement(Angle * 10);
    Image.textOut(X, Y, Text);
}

void ChartDrawing::DrawLegendEntry(QRgb color, int lineY, int textY, const QString &name)
{
    Canvas &canvas = m_host.imageCanvas();
    canvas.setPenColor(color);
    canvas.moveTo(75, lineY);
    canvas.lineTo(125, lineY);
    canvas.setBrushColor(clWhite);
    DrawRotatedText(canvas, 130, textY, 0, name, QStringLiteral("Arial"), 9, color, 0);
}

void ChartDrawing::DrawSeries(int column, QRgb color, int rowCount)
{
    const ResultsTable &table = m_host.chartTable();
    // Each segment joins row i to row i+1, so rows 1..rowCount-1 are plotted; metres times 1000
    // give millimetres. A cell that is not a number raises and stops the drawing mid-series.
    for (int i = 1; i <= rowCount - 2; ++i) {
        const long double first = rtl::strToFloat(table.cell(column, i)) * 1000;
        const long double second = rtl::strToFloat(table.cell(column, i + 1)) * 1000;
        PlotSegment(color, true, i, first, i + 1, second);
    }
}

int ChartDrawing::InitialVerticalScale(const ResultsTable &table)
{
    long double m = 0; // metres
    for (int c : {int(ResultsTable::ColDX), int(ResultsTable::ColDY), int(ResultsTable::ColDZ)}) {
        for (int row = 1; row <= table.rowCount() - 1; ++row) {
            long double value;
            if (!rtl::tryStrToFloat(table.cell(c, row), value))
                value = 0;
            value = std::fabs(value);
            if (value > m)
                m = value;
        }
    }
    // Example: a largest value of 0.0123 m gives 1200 × m = 14.76, rounded to 15; 1.5 rounds to
    // the even 2, so V = 20.
    const long double a = roundHalfEven(1200 * m);
    const long double V = roundHalfEven(a / 10) * 10;
    return V > INT_MAX ? INT_MAX : int(V);
}

QString ChartDrawing::ScaleLabel(long double value)
{
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0.0");
    // Ten significant digits d1..d10 of 0.d1..d10 x 10^intDigits.
    char buf[64];
    // "%.9Le" writes one digit, the point and nine digits, then the exponent. The ten digits, with
    // the exponent plus one, give 0.d1..d10 × 10^intDigits.
    std::snprintf(buf, sizeof buf, "%.9Le", std::fabs(value));
    std::string digits(1, buf[0]);
    digits.append(buf + 2, 9);
    int intDigits = std::atoi(std::strchr(buf, 'e') + 1) + 1;

    // Round to one decimal on those digits, a half going away from zero.
    const int keep = intDigits + 1;
    // Magnitudes below 0.01 make intDigits -2 or less, so no digit survives and the label is
    // "0.0".
    if (keep < 0) {
        digits.clear();
    } else if (keep < int(digits.size())) {
        const bool up = digits[size_t(keep)] >= '5';
        digits.resize(size_t(keep));
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[size_t(i)] == '9'; --i)
                digits[size_t(i)] = '0';
            if (i >= 0) {
                ++digits[size_t(i)];
            } else {
                digits.insert(digits.begin(), '1');
                ++intDigits;
            }
        }
    }
    if (digits.find_first_not_of('0') == std::string::npos)
        return QStringLiteral("0.0");
    // Leading zeros for values below 1. For example, 0.05 rounds to "1" with intDigits 0, which is
    // padded to "01" and gives "0.1".
    while (intDigits < 1) {
        digits.insert(digits.begin(), '0');
        ++intDigits;
    }
    // Trailing zeros are needed only when intDigits reaches 10 or more, beyond the ten significant
    // digits.
    while (int(digits.size()) < intDigits + 1)
        digits.push_back('0');
    std::string out = value < 0 ? "-" : "";
    out.append(digits, 0, size_t(intDigits));
    out.push_back(rtl::decimalSeparator());
    out.push_back(digits[size_t(intDigits)]);
    return QString::fromLatin1(out);
}
