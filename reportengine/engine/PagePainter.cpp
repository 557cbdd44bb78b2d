#include "reportengine/engine/PagePainter.h"

#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/TextShaper.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

struct Scale
{
    double x, y; // device units per millimetre

    QPointF point(const QPointF &mm) const { return QPointF(mm.x() * x, mm.y() * y); }
    QRectF rect(const QRectF &mm) const { return QRectF(point(mm.topLeft()), QSizeF(mm.width() * x, mm.height() * y)); }
    double ptToDevice(double pt) const { return pt / PtPerInch * MmPerInch * x; }
};

QPen pen(const QColor &color, double widthDevice)
{
    QPen p(color);
    // A rule never thins below one device pixel, so hairlines stay visible
    // in a small preview; on printers and PDF a pixel is far finer.
    p.setWidthF(std::max(widthDevice, 1.0));
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    return p;
}

void drawLine(const PreparedPrimitive &p, QPainter &painter, const Scale &s)
{
    const double w = s.ptToDevice(p.weightPt);
    painter.setPen(pen(p.color, w));
    for (const QLineF &stroke : ruleStrokes(QLineF(s.point(p.lineMm.p1()), s.point(p.lineMm.p2())), w, p.lineStyle))
        painter.drawLine(stroke);
}

// Shaping tells whether a text fits its box, as the PDF writer asks it; the
// faces it reads stay loaded from page to page.
TextShaper &shaper()
{
    thread_local TextShaper shaper;
    return shaper;
}

void drawText(const PreparedPrimitive &p, QPainter &painter, const Scale &s)
{
    const QRectF box = s.rect(p.rectMm);
    if (!p.transparent)
        painter.fillRect(box, p.fillColor);
    if (p.text.isEmpty())
        return;
    painter.setFont(p.font.toQFont());
    painter.setPen(p.color);
    // A text that does not fit its box is cut at the box, so it never runs
    // over its neighbours or off the paper; one that fits is never cut. Qt's
    // own test would measure at the device's rounded pixel size instead.
    const bool fits =
        shaper().shape(p.text, p.font).fits(p.font.pointSize > 0 ? p.font.pointSize : 1.0, p.rectMm.size());
    int flags = Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    switch (p.alignment) {
    case TextAlignment::Left: flags |= Qt::AlignLeft; break;
    case TextAlignment::Center: flags |= Qt::AlignHCenter; break;
    case TextAlignment::Right: flags |= Qt::AlignRight; break;
    }
    if (!fits) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
    }
    painter.drawText(box, flags, p.text);
    if (!fits)
        painter.restore();
}

void drawPicture(const PreparedPrimitive &p, QPainter &painter, const Scale &s)
{
    QRectF box = s.rect(p.rectMm);
    if (p.keepAspectRatio && p.picture.width() > 0 && p.picture.height() > 0) {
        QSizeF fitted = QSizeF(p.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
        box = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
    }
    painter.drawImage(box, p.picture);
}

} // namespace

void PagePainter::paint(const PreparedPage &page, QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    const Scale s{device->logicalDpiX() / MmPerInch, device->logicalDpiY() / MmPerInch};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedPrimitive &p : page.primitives) {
        switch (p.kind) {
        case PreparedPrimitive::Kind::Text: drawText(p, painter, s); break;
        case PreparedPrimitive::Kind::Line: drawLine(p, painter, s); break;
        case PreparedPrimitive::Kind::Rectangle: {
            const QRectF box = s.rect(p.rectMm);
            if (!p.transparent)
                painter.fillRect(box, p.fillColor);
            if (p.weightPt > 0) {
                const double w = s.ptToDevice(p.weightPt);
                painter.setPen(pen(p.color, w));
                painter.setBrush(Qt::NoBrush);
                // Inside the box, like the rules.
                painter.drawRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2));
            }
            break;
        }
        case PreparedPrimitive::Kind::Picture: drawPicture(p, painter, s); break;
        }
    }
    painter.restore();
}

void PagePainter::paintPages(const PreparedReport &report, QPainter &painter, QPagedPaintDevice &device)
{
    for (int i = 0; i < report.pageCount(); ++i) {
        if (i > 0)
            device.newPage();
        paint(*report.page(i), painter);
    }
}

QImage PagePainter::render(const PreparedReport &report, int pageIndex, double dpi)
{
    const QSizeF mm = report.pageSizeMm();
    // The paper size comes from the template file: a huge sheet, or a big one
    // at a high zoom, is drawn at the resolution that fits the pixel budget
    // rather than exhausting memory.
    const double pixels = (mm.width() / MmPerInch * dpi) * (mm.height() / MmPerInch * dpi);
    if (pixels > MaxPixels)
        dpi = std::max(1.0, std::floor(dpi * std::sqrt(MaxPixels / pixels)));
    QImage image(qMax(1, int(std::lround(mm.width() / MmPerInch * dpi))),
                 qMax(1, int(std::lround(mm.height() / MmPerInch * dpi))), QImage::Format_RGB32);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    if (pageIndex >= 0 && pageIndex < report.pageCount()) {
        QPainter painter(&image);
        paint(*report.page(pageIndex), painter);
    }
    return image;
}

} // namespace report
