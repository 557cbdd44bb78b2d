/*
 * Paints a millimetre ruler strip beside a graphics view, working out its marks afresh on every
 * paint from the view's current scale and scroll position, so it keeps no state beyond its
 * orientation and the view it follows.
 */
#include "reportengine/designer/RulerBar.h"

#include <QGraphicsView>
#include <QPainter>
#include <cmath>

namespace report {

RulerBar::RulerBar(Qt::Orientation orientation, QGraphicsView *view, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_view(view)
{}

void RulerBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(236, 238, 242));
    painter.setPen(QColor(150, 156, 166));
    const bool horizontal = m_orientation == Qt::Horizontal;
    if (horizontal)
        painter.drawLine(0, height() - 1, width(), height() - 1);
    else
        painter.drawLine(width() - 1, 0, width() - 1, height());

    // Scene units are millimetres, so the horizontal scale of the view's transform gives pixels
    // per millimetre; at zero or below only the background and edge line are drawn.
    const double pixelsPerMm = m_view->transform().m11();
    if (pixelsPerMm <= 0)
        return;
    // Scene millimetres at this ruler's two ends (rulers sit beside the
    // viewport, so positions are viewport positions).
    const QPointF from = m_view->mapToScene(0, 0);
    const int length = horizontal ? width() : height();
    const double startMm = horizontal ? from.x() : from.y();
    const double endMm = startMm + length / pixelsPerMm;
    // A labelled mark every 10 mm, or 50 mm when they would crowd.
    const int labelEvery = pixelsPerMm * 10 >= 28 ? 10 : 50;
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    painter.setPen(QColor(60, 64, 72));
    // Floor and ceiling cover the partly visible millimetres at both ends; when the view shows
    // area before the origin, mm goes negative, and multiples such as -10 still give a remainder
    // of zero.
    for (int mm = int(std::floor(startMm)); mm <= int(std::ceil(endMm)); ++mm) {
        // Labelled marks are Thickness - 4 = 16 px long, every fifth millimetre 7 px, the rest 3
        // px.
        const int tick = mm % labelEvery == 0 ? Thickness - 4 : mm % 5 == 0 ? 7 : 3;
        if (mm % 5 != 0 && pixelsPerMm < 3)
            continue;
        const double at = (mm - startMm) * pixelsPerMm;
        if (horizontal) {
            painter.drawLine(QPointF(at, Thickness - tick), QPointF(at, Thickness));
            if (mm % labelEvery == 0)
                painter.drawText(QPointF(at + 2, 10), QString::number(mm));
        } else {
            painter.drawLine(QPointF(Thickness - tick, at), QPointF(Thickness, at));
            if (mm % labelEvery == 0) {
                painter.save();
                // Vertical labels are turned 90 degrees so they read along the ruler.
                painter.translate(10, at + 2);
                painter.rotate(90);
                painter.drawText(QPointF(0, 0), QString::number(mm));
                painter.restore();
            }
        }
    }
}

} // namespace report
