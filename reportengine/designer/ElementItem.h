#pragma once

#include "reportengine/engine/Element.h"
#include "reportengine/engine/PreparedReport.h"

#include <QGraphicsItem>
#include <memory>

namespace report {

class DesignScene;

// An element on the design page, a child of its band's item: local (0, 0) is
// the top-left corner of the element's box, units are millimetres. It draws
// through the engine's page painter, outlines itself with dots when it would
// otherwise draw no edge, and shows resize handles when selected: eight on the
// box, or one on each end of a line.
class ElementItem final : public QGraphicsItem
{
public:
    ElementItem(DesignScene &scene, const Element &element);

    const QString &name() const { return m_name; }
    ElementKind kind() const { return m_kind; }
    // The box in band millimetres as the item now stands (moved or resized).
    QRectF rectInBand() const { return QRectF(pos(), m_size); }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    // Handles 0..7 clockwise from the top-left corner; for lines 0 is the
    // first end and 1 the second. -1: none.
    int handleAt(QPointF localPos) const;
    std::vector<QPointF> handlePoints() const;

    // Takes the look and the size from m_element.
    void refreshLook();

    DesignScene &m_scene;
    std::unique_ptr<Element> m_element; // a copy, reshaped while resizing
    QString m_name;
    ElementKind m_kind;
    QSizeF m_size;
    QLineF m_line; // lines: end points, local
    bool m_outline;
    PreparedPage m_look;
    int m_resizing = -1;
    QRectF m_startRect; // band millimetres, at the press
    QLineF m_startLine; // local, at the press
};

} // namespace report
