#pragma once

#include <QRgb>
#include <QString>

class Canvas;
class ChartHost;
class ResultsTable;

// Colours of the chart.
inline constexpr QRgb clBlack = qRgb(0, 0, 0);
inline constexpr QRgb clSilver = qRgb(192, 192, 192);
inline constexpr QRgb clWhite = qRgb(255, 255, 255);
inline constexpr QRgb clRed = qRgb(255, 0, 0);
inline constexpr QRgb clBlue = qRgb(0, 0, 255);
inline constexpr QRgb clGreen = qRgb(0, 128, 0);

// The deformation chart: DX, DY and, when asked, DZ of consecutive points in
// millimetres against the vertical scale, with axes, point names and legend,
// drawn on the host's image through the process-wide plot state. No widgets.
class ChartDrawing final
{
public:
    explicit ChartDrawing(ChartHost &host);

    // Redraws the whole chart from the results table. Raises EConvertError
    // at the first displacement cell that is not a number; what was drawn
    // before that cell stays on the picture.
    void DrawChart();
    // White picture with a black frame, at the image control's current size.
    void ClearCanvas();
    // Fits the picture, sets the plot state and the decimal separator, and
    // draws the vertical axis, the scale levels, the zero line and the names.
    void DrawAxes();
    // Segment from (X1, Y1) to (X2, Y2) in Color (x in point positions, y in
    // millimetres), with a 5 by 5 end marker at each end when Marker is set.
    void PlotSegment(QRgb Color, bool Marker, long double X1, long double Y1, long double X2, long double Y2);

    // Text whose cell starts at (X, Y) (its top-left corner before rotation),
    // at Angle degrees counter-clockwise, with no background. The canvas font
    // keeps the rotated face afterwards.
    static void DrawRotatedText(Canvas &Image, int X, int Y, int Angle, const QString &Text, const QString &FontName,
                                int Size, QRgb Color, int Style);

    // 1.2 times the largest absolute displacement of columns 9 to 11, in
    // millimetres, to the nearest multiple of 10 (ties to even at each
    // rounding). Cells that are not numbers count as 0. Saturates at the
    // int range; the scale control brings it into its own range.
    static int InitialVerticalScale(const ResultsTable &table);
    // A scale level's label: the value reduced to 10 significant digits, in
    // fixed notation with one decimal and "." as the separator.
    static QString ScaleLabel(long double value);

private:
    void DrawScaleLevel(long double v, int rowCount);
    void DrawLegendEntry(QRgb color, int lineY, int textY, const QString &name);
    void DrawSeries(int column, QRgb color, int rowCount);

    ChartHost &m_host;
};
