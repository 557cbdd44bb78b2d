#pragma once

#include "reportengine/engine/Band.h"

#include <QGraphicsItem>

namespace report {

class DesignScene;

// A band on the design page: its area with the grid, then the bar naming it.
// Local coordinates are the band's millimetres (0, 0 at its top-left corner on
// the left margin). Dragging the bar sets the band's height.
class BandItem final : public QGraphicsItem
{
public:
    // widthMm: the printable width of the page.
    BandItem(DesignScene &scene, BandKind kind, double heightMm, double widthMm);

    BandKind kind() const { return m_kind; }
    double heightMm() const { return m_heightMm; }
    // The band's name on its bar.
    static QString title(BandKind kind);
    // The bar's rectangle, local millimetres.
    QRectF barRect() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    DesignScene &m_scene;
    BandKind m_kind;
    double m_heightMm;
    double m_widthMm;
    bool m_dragging = false;
    double m_grabOffsetMm = 0.0; // pointer below the band's bottom edge at the press
};

} // namespace report
