#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

// Drawing on a picture with the rules the chart was designed for, pixel for
// pixel: a line from the move-to point to the line-to point leaves out its
// end pixel; Rectangle and Polygon fill with the brush and outline with the
// pen; a text is placed by the top-left corner of its cell, on the brush
// colour when the brush is solid and with no background when it is clear; a
// rotated font stays rotated until its name, size or style is set again.
// Pens are always solid and one pixel wide. Everything outside the picture
// is clipped. Coordinates are pixels, origin top-left, y downward.
class Canvas final
{
public:
    enum class BrushStyle { Solid, Clear };
    enum FontStyle { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };

    struct Font
    {
        QString name = QStringLiteral("MS Sans Serif");
        int size = 8; // points, at 96 pixels per inch
        QRgb color = qRgb(0, 0, 0);
        int style = 0;      // FontStyle flags
        int escapement = 0; // tenths of a degree, counter-clockwise
    };

    // Draws on *picture, which the caller owns; the canvas never replaces
    // the object, only its pixels and size.
    explicit Canvas(QImage *picture);

    QImage &picture() { return *m_picture; }
    const QImage &picture() const { return *m_picture; }
    // Gives the picture a new size, keeping the pixels that still fit at the
    // top left; newly uncovered pixels are white.
    void resizePicture(QSize size);

    QRgb penColor() const { return m_penColor; }
    void setPenColor(QRgb color) { m_penColor = color; }
    QRgb brushColor() const { return m_brushColor; }
    void setBrushColor(QRgb color) { m_brushColor = color; }
    BrushStyle brushStyle() const { return m_brushStyle; }
    void setBrushStyle(BrushStyle style) { m_brushStyle = style; }

    const Font &font() const { return m_font; }
    // Name, size and style build an upright face again; colour keeps the face.
    void setFontName(const QString &name);
    void setFontSize(int points);
    void setFontStyle(int style);
    void setFontColor(QRgb color) { m_font.color = color; }
    // Makes the current face draw at the given angle (tenths of a degree).
    void setFontEscapement(int tenths) { m_font.escapement = tenths; }

    QPoint penPosition() const { return m_penPos; }
    void moveTo(int x, int y) { m_penPos = QPoint(x, y); }
    // Line in the pen colour from the pen position to (x, y), without (x, y).
    void lineTo(int x, int y);
    // Outline of the pixels x1..x2-1, y1..y2-1 in the pen colour, filled
    // inside with the brush when it is solid.
    void rectangle(int x1, int y1, int x2, int y2);
    // Closed polygon: filled with the brush (alternate rule) when solid, then
    // outlined with the pen.
    void polygon(const QList<QPoint> &points);
    // Text with the top-left corner of its cell at (x, y) before rotation.
    void textOut(int x, int y, const QString &text);
    // Width and height in pixels of a text's cell in the current font.
    QSize textExtent(const QString &text) const;

private:
    void line(int x0, int y0, int x1, int y1, QRgb color);

    QImage *m_picture;
    QPoint m_penPos;
    QRgb m_penColor = qRgb(0, 0, 0);
    QRgb m_brushColor = qRgb(255, 255, 255);
    BrushStyle m_brushStyle = BrushStyle::Solid;
    Font m_font;
};
