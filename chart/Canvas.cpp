#include "chart/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Points to pixels as a 96 pixels-per-inch display rounds them (the font's
// character height, without internal leading).
int pointsToPixels(int points) { return (points * 96 + 36) / 72; }

// Smallest integer not below num / den, den > 0.
qint64 ceilDiv(__int128 num, __int128 den)
{
    __int128 q = num / den;
    if (num % den != 0 && num > 0)
        ++q;
    return qint64(q);
}

// Direct pixel access for one drawing operation, clipped to the picture.
class Pixels
{
public:
    explicit Pixels(QImage &img)
        : m_bits(reinterpret_cast<QRgb *>(img.bits())), m_stride(img.bytesPerLine() / qsizetype(sizeof(QRgb))),
          m_width(img.width()), m_height(img.height())
    {}
    void set(qint64 x, qint64 y, QRgb color)
    {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            m_bits[y * m_stride + x] = color;
    }

private:
    QRgb *m_bits;
    qsizetype m_stride;
    int m_width, m_height;
};

} // namespace

Canvas::Canvas(QImage *picture) : m_picture(picture) {}

void Canvas::resizePicture(QSize size)
{
    if (m_picture->size() == size && m_picture->format() == QImage::Format_RGB32)
        return;
    QImage resized(size, QImage::Format_RGB32);
    resized.fill(qRgb(255, 255, 255));
    // A size with no pixels (a window shrunk to nothing) gives a null
    // picture, which has nothing to paint on.
    if (!m_picture->isNull() && !resized.isNull()) {
        QPainter p(&resized);
        p.drawImage(0, 0, *m_picture);
    }
    *m_picture = std::move(resized);
}

void Canvas::setFontName(const QString &name)
{
    m_font.name = name;
    m_font.escapement = 0;
}

void Canvas::setFontSize(int points)
{
    m_font.size = points;
    m_font.escapement = 0;
}

void Canvas::setFontStyle(int style)
{
    m_font.style = style;
    m_font.escapement = 0;
}

void Canvas::line(int x0, int y0, int x1, int y1, QRgb color)
{
    if (m_picture->isNull())
        return;
    const qint64 dx = qint64(x1) - x0;
    const qint64 dy = qint64(y1) - y0;
    const qint64 adx = std::llabs(dx);
    const qint64 ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const qint64 steps = xMajor ? adx : ady; // pixels 0..steps-1; the end pixel is left out
    if (steps == 0)
        return;
    const qint64 major0 = xMajor ? x0 : y0;
    const qint64 minor0 = xMajor ? y0 : x0;
    const int majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const qint64 minorSpan = xMajor ? ady : adx;
    const qint64 majorSize = xMajor ? m_picture->width() : m_picture->height();

    // Only the steps whose major coordinate lies on the picture are walked,
    // so a segment running far off the picture costs no more than its width.
    qint64 first, last;
    if (majorSign > 0) {
        first = std::max<qint64>(0, -major0);
        last = std::min<qint64>(steps - 1, majorSize - 1 - major0);
    } else {
        first = std::max<qint64>(0, major0 - (majorSize - 1));
        last = std::min<qint64>(steps - 1, major0);
    }
    if (first > last)
        return;
    Pixels pixels(*m_picture);
    // Minor offset of step k: the nearest to k * minorSpan / steps, ties away
    // from the start, i.e. floor((2 k minorSpan + steps) / (2 steps)); kept
    // as a quotient and remainder and advanced by addition.
    const qint64 twoSteps = 2 * steps;
    const __int128 start = __int128(2) * first * minorSpan + steps;
    qint64 offset = qint64(start / twoSteps);
    qint64 remainder = qint64(start % twoSteps);
    for (qint64 k = first; k <= last; ++k) {
        const qint64 major = major0 + majorSign * k;
        const qint64 minor = minor0 + minorSign * offset;
        if (xMajor)
            pixels.set(major, minor, color);
        else
            pixels.set(minor, major, color);
        remainder += 2 * minorSpan;
        if (remainder >= twoSteps) { // minorSpan <= steps: at most one carry
            remainder -= twoSteps;
            ++offset;
        }
    }
}

void Canvas::lineTo(int x, int y)
{
    line(m_penPos.x(), m_penPos.y(), x, y, m_penColor);
    m_penPos = QPoint(x, y);
}

void Canvas::rectangle(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), right = std::max(x1, x2) - 1;
    const int top = std::min(y1, y2), bottom = std::max(y1, y2) - 1;
    if (right < left || bottom < top)
        return;
    const int w = m_picture->width(), h = m_picture->height();
    Pixels pixels(*m_picture);
    if (m_brushStyle == BrushStyle::Solid) {
        for (int y = std::max(top + 1, 0); y <= std::min(bottom - 1, h - 1); ++y)
            for (int x = std::max(left + 1, 0); x <= std::min(right - 1, w - 1); ++x)
                pixels.set(x, y, m_brushColor);
    }
    for (int x = std::max(left, 0); x <= std::min(right, w - 1); ++x) {
        pixels.set(x, top, m_penColor);
        pixels.set(x, bottom, m_penColor);
    }
    for (int y = std::max(top, 0); y <= std::min(bottom, h - 1); ++y) {
        pixels.set(left, y, m_penColor);
        pixels.set(right, y, m_penColor);
    }
}

void Canvas::polygon(const QList<QPoint> &points)
{
    if (points.isEmpty())
        return;
    if (m_brushStyle == BrushStyle::Solid && !m_picture->isNull()) {
        Pixels pixels(*m_picture);
        int minY = points.first().y(), maxY = minY;
        for (const QPoint &p : points) {
            minY = std::min(minY, p.y());
            maxY = std::max(maxY, p.y());
        }
        // A pixel is inside when its top-left corner is: left and top edges
        // belong to the polygon, right and bottom edges do not.
        QList<qint64> crossings;
        for (int y = std::max(minY, 0); y < std::min(maxY, m_picture->height()); ++y) {
            crossings.clear();
            for (qsizetype i = 0; i < points.size(); ++i) {
                QPoint a = points.at(i), b = points.at((i + 1) % points.size());
                if (a.y() == b.y())
                    continue;
                if (a.y() > b.y())
                    std::swap(a, b);
                if (y < a.y() || y >= b.y())
                    continue;
                const __int128 num = __int128(a.x()) * (b.y() - a.y()) + __int128(y - a.y()) * (b.x() - a.x());
                crossings.append(ceilDiv(num, b.y() - a.y()));
            }
            std::sort(crossings.begin(), crossings.end());
            for (qsizetype i = 0; i + 1 < crossings.size(); i += 2) {
                const qint64 from = std::max<qint64>(crossings.at(i), 0);
                const qint64 to = std::min<qint64>(crossings.at(i + 1), m_picture->width());
                for (qint64 x = from; x < to; ++x)
                    pixels.set(x, y, m_brushColor);
            }
        }
    }
    const QPoint saved = m_penPos;
    moveTo(points.first().x(), points.first().y());
    for (qsizetype i = 1; i <= points.size(); ++i) {
        const QPoint &p = points.at(i % points.size());
        lineTo(p.x(), p.y());
    }
    m_penPos = saved;
}

namespace {

QFont qtFont(const Canvas::Font &f)
{
    QFont font(f.name);
    font.setPixelSize(std::max(1, pointsToPixels(f.size)));
    font.setBold(f.style & Canvas::Bold);
    font.setItalic(f.style & Canvas::Italic);
    font.setUnderline(f.style & Canvas::Underline);
    font.setStrikeOut(f.style & Canvas::StrikeOut);
    // Crisp glyphs: the same text always gives the same pixels.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

} // namespace

QSize Canvas::textExtent(const QString &text) const
{
    const QFontMetrics metrics(qtFont(m_font), m_picture);
    return QSize(metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent());
}

void Canvas::textOut(int x, int y, const QString &text)
{
    if (m_picture->isNull() || text.isEmpty())
        return;
    const QFont font = qtFont(m_font);
    const QFontMetrics metrics(font, m_picture);
    QPainter p(m_picture);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.translate(x, y);
    if (m_font.escapement != 0)
        p.rotate(-m_font.escapement / 10.0);
    if (m_brushStyle == BrushStyle::Solid)
        p.fillRect(QRect(0, 0, metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()),
                   QColor::fromRgb(m_brushColor));
    p.setFont(font);
    p.setPen(QColor::fromRgb(m_font.color));
    p.drawText(0, metrics.ascent(), text);
}
