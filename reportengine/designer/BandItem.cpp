/*
 * Draws and resizes one band on the design canvas. A band is a white area of the band's height,
 * followed by a fixed-height grey bar naming the band and showing that height. Dragging the bar
 * changes the height live and asks the scene to restack all bands at each step. On release it
 * commits the final height to the scene as one edit.
 */
#include "reportengine/designer/BandItem.h"

#include "reportengine/designer/DesignScene.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>
#include <cmath>

namespace report {

BandItem::BandItem(DesignScene &scene, BandKind kind, double heightMm, double widthMm)
    : m_scene(scene), m_kind(kind), m_heightMm(heightMm), m_widthMm(widthMm)
{
    setAcceptHoverEvents(true);
    // A z value of -1 keeps the band behind other top-level scene items.
    setZValue(-1);
}

QString BandItem::title(BandKind kind)
{
    switch (kind) {
    case BandKind::Header: return QStringLiteral("Cabeçalho");
    case BandKind::Title: return QStringLiteral("Título");
    case BandKind::Detail: return QStringLiteral("Detalhe");
    case BandKind::Summary: return QStringLiteral("Sumário");
    case BandKind::Footer: return QStringLiteral("Rodapé");
    }
    return {};
}

// The bar sits directly under the area: for a 30 mm band it runs from y 30 to 30 plus BarHeightMm.
QRectF BandItem::barRect() const { return QRectF(0, m_heightMm, m_widthMm, DesignScene::BarHeightMm); }

QRectF BandItem::boundingRect() const { return QRectF(0, 0, m_widthMm, m_heightMm + DesignScene::BarHeightMm); }

void BandItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF area(0, 0, m_widthMm, m_heightMm);
    painter->fillRect(area, Qt::white);

    // Grid lines every five steps (every step would be a grey wash at small
    // zooms); the snap itself works on every step.
    const double step = m_scene.gridMm() * 5;
    // The grid is drawn only when five grid steps span at least 6 view pixels. With a 1 mm grid,
    // the 5 mm step needs at least 1.2 pixels per mm.
    if (step * m_scene.pixelsPerMm() >= 6) {
        QPen grid(QColor(225, 230, 238), 0);
        grid.setCosmetic(true);
        painter->setPen(grid);
        const QRectF exposed = option->exposedRect.intersected(area);
        // Lines start at the first multiple of step inside the exposed part, so only the repainted
        // region is drawn and lines line up between partial repaints.
        for (double x = std::ceil(exposed.left() / step) * step; x <= exposed.right(); x += step)
            painter->drawLine(QPointF(x, exposed.top()), QPointF(x, exposed.bottom()));
        for (double y = std::ceil(exposed.top() / step) * step; y <= exposed.bottom(); y += step)
            painter->drawLine(QPointF(exposed.left(), y), QPointF(exposed.right(), y));
    }

    const QRectF bar = barRect();
    QLinearGradient shade(bar.topLeft(), bar.bottomLeft());
    shade.setColorAt(0, QColor(222, 226, 232));
    shade.setColorAt(1, QColor(196, 202, 212));
    painter->fillRect(bar, shade);
    QPen edge(QColor(120, 128, 140), 0);
    edge.setCosmetic(true);
    painter->setPen(edge);
    painter->drawLine(bar.topLeft(), bar.topRight());
    painter->drawLine(bar.bottomLeft(), bar.bottomRight());

    // The bar's words in view pixels, so they stay legible at any zoom.
    const double scale = painter->worldTransform().m11();
    painter->save();
    painter->scale(1 / scale, 1 / scale);
    QFont font = painter->font();
    // The font is 60% of the bar's height in pixels, kept between 7 and 13. For a 5 mm bar at 3
    // pixels per mm, that gives 15 × 0.6 = 9 pixels.
    font.setPixelSize(std::clamp(int(DesignScene::BarHeightMm * scale * 0.6), 7, 13));
    painter->setFont(font);
    painter->setPen(QColor(40, 44, 52));
    // The text is inset 6 pixels from each end of the bar.
    const QRectF barPixels(bar.left() * scale + 6, bar.top() * scale, bar.width() * scale - 12, bar.height() * scale);
    painter->drawText(barPixels, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("\u25B2 ") + title(m_kind));
    painter->drawText(barPixels, Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("%1 mm").arg(m_heightMm, 0, 'f', 2));
    painter->restore();
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (barRect().contains(event->pos()))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QGraphicsItem::hoverMoveEvent(event);
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Presses on the band's area fall through to the view's rubber band.
    if (event->button() != Qt::LeftButton || !barRect().contains(event->pos())) {
        event->ignore();
        return;
    }
    m_dragging = true;
    // The offset records where in the bar the press landed, so the height follows the pointer
    // without jumping. For a 30 mm band pressed at y 32, the offset is 2; the pointer at 40 then
    // gives a height of 38, before snapping.
    m_grabOffsetMm = event->pos().y() - m_heightMm;
    event->accept();
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging)
        return;
    // The new height is snapped to the grid and never negative. An unchanged height skips relayout
    // entirely.
    const double height = std::max(0.0, m_scene.snap(event->pos().y() - m_grabOffsetMm));
    if (height == m_heightMm)
        return;
    // prepareGeometryChange must precede the change of boundingRect, or the scene keeps stale item
    // indexing.
    prepareGeometryChange();
    m_heightMm = height;
    // Restacks every band, so those below this one move with the drag.
    m_scene.layoutBands();
    update();
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    // Only the release commits, so a whole drag is one undo step and intermediate heights never
    // reach the document.
    m_scene.commitBandHeight(m_kind, m_heightMm);
}

} // namespace report
