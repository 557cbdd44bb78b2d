/*
 * Stands for one template element on the design page. It keeps a private copy of the element and
 * caches its size, line ends and painted primitives from that copy, drawing them through
 * PagePainter in millimetres. Dragging the body uses Qt's own item moving, with positions snapped
 * by the scene. Pressing a handle instead reshapes the copy on each move and repaints. On release
 * it hands the new box or line to the scene under the element's name. The selection state changes
 * the hit shape, so handles stay clickable.
 */
#include "reportengine/designer/ElementItem.h"

#include "reportengine/designer/DesignAppearance.h"
#include "reportengine/designer/DesignScene.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PageSetup.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>

namespace report {

namespace {

// How far from a line a click still picks it, view pixels.
constexpr double LinePickPixels = 6.0;

} // namespace

// Resizing reshapes this clone; the template's element stays untouched until the scene commits.
ElementItem::ElementItem(DesignScene &scene, const Element &element)
    : m_scene(scene), m_element(element.clone()), m_name(element.name()), m_kind(element.kind())
{
    // ItemSendsGeometryChanges is needed for itemChange to receive ItemPositionChange, which drag
    // snapping relies on.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges);
    // Hover events drive the cursor shapes set in hoverMoveEvent.
    setAcceptHoverEvents(true);
    refreshLook();
    setPos(element.rectMm().topLeft());
}

void ElementItem::refreshLook()
{
    // Must come before the size change, so the scene drops the old bounding rectangle.
    prepareGeometryChange();
    const QRectF box = m_element->rectMm();
    m_size = box.size();
    if (m_kind == ElementKind::Line)
        m_line = static_cast<const LineElement &>(*m_element).lineMm().translated(-box.topLeft());
    m_outline = DesignAppearance::needsOutline(*m_element);
    m_look = DesignAppearance::primitives(*m_element);
    update();
}

QRectF ElementItem::boundingRect() const
{
    // A margin of one handle size on each side covers the handle squares centred on the box edges
    // and corners.
    const double margin = m_scene.handleMm();
    return QRectF(QPointF(0, 0), m_size).adjusted(-margin, -margin, margin, margin);
}

QPainterPath ElementItem::shape() const
{
    QPainterPath path;
    if (m_kind == ElementKind::Line) {
        path.moveTo(m_line.p1());
        path.lineTo(m_line.p2());
        QPainterPathStroker stroker;
        // The stroke width is fixed in view pixels, so the pick band narrows in millimetres as the
        // zoom grows: at 4 pixels per mm it is 1.5 mm wide.
        stroker.setWidth(LinePickPixels / m_scene.pixelsPerMm());
        stroker.setCapStyle(Qt::SquareCap);
        return stroker.createStroke(path);
    }
    path.addRect(QRectF(QPointF(0, 0), m_size));
    // Handle squares join the shape only while the item is selected, so a press on a handle's
    // outer half still reaches this item.
    if (isSelected())
        for (const QPointF &h : handlePoints())
            path.addRect(QRectF(h.x() - m_scene.handleMm() / 2, h.y() - m_scene.handleMm() / 2, m_scene.handleMm(),
                                m_scene.handleMm()));
    return path;
}

void ElementItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The page painter places millimetres at the device's resolution; undoing
    // that factor here lands them on this item's millimetres, and fonts, sized
    // in points for the same device, scale along.
    const QPaintDevice *device = painter->device();
    painter->save();
    // A field name is only a stand-in for the value and often longer than
    // it: kept inside its box, neighbouring columns stay readable.
    if (m_kind == ElementKind::DataText || m_kind == ElementKind::Picture)
        painter->setClipRect(QRectF(QPointF(0, 0), m_size), Qt::IntersectClip);
    painter->scale(MmPerInch / device->logicalDpiX(), MmPerInch / device->logicalDpiY());
    PagePainter::paint(m_look, *painter);
    painter->restore();

    const QRectF box(QPointF(0, 0), m_size);
    if (m_outline) {
        // A cosmetic pen of width 0 stays one pixel thick at any zoom.
        QPen dots(QColor(128, 128, 128), 0, Qt::DotLine);
        dots.setCosmetic(true);
        painter->setPen(dots);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(box);
    }
    if (isSelected()) {
        QPen frame(QColor(0, 90, 200), 0, Qt::DashLine);
        frame.setCosmetic(true);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        // Lines get only their end handles, with no frame.
        if (m_kind != ElementKind::Line)
            painter->drawRect(box);
        const double h = m_scene.handleMm();
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 90, 200));
        for (const QPointF &p : handlePoints())
            painter->drawRect(QRectF(p.x() - h / 2, p.y() - h / 2, h, h));
    }
}

std::vector<QPointF> ElementItem::handlePoints() const
{
    if (m_kind == ElementKind::Line)
        return {m_line.p1(), m_line.p2()};
    const double w = m_size.width(), h = m_size.height();
    // Index 1 is the top middle, 3 the right middle, 5 the bottom middle and 7 the left middle;
    // hoverMoveEvent's cursors and mouseMoveEvent's edge tests depend on this order.
    return {{0, 0}, {w / 2, 0}, {w, 0}, {w, h / 2}, {w, h}, {w / 2, h}, {0, h}, {0, h / 2}};
}

int ElementItem::handleAt(QPointF localPos) const
{
    if (!isSelected())
        return -1;
    // The catch square reaches 0.75 of a handle size each way, wider than the drawn half size:
    // with a 2 mm handle, 1.5 mm. On small boxes where squares overlap, the lowest index wins.
    const double reach = m_scene.handleMm() * 0.75;
    const std::vector<QPointF> points = handlePoints();
    for (int i = 0; i < int(points.size()); ++i)
        if (std::abs(localPos.x() - points[size_t(i)].x()) <= reach
            && std::abs(localPos.y() - points[size_t(i)].y()) <= reach)
            return i;
    return -1;
}

QVariant ElementItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Only a mouse drag snaps: the scene places items from the template
    // exactly as stored.
    if (change == ItemPositionChange && scene() && scene()->mouseGrabberItem() && m_resizing < 0)
        return m_scene.snap(value.toPointF());
    if (change == ItemSelectedHasChanged)
        prepareGeometryChange(); // the shape grows handles
    return QGraphicsItem::itemChange(change, value);
}

void ElementItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    // Indexed by handle number: corners get diagonal arrows and edge middles straight ones.
    static const Qt::CursorShape boxCursors[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,   Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int handle = handleAt(event->pos());
    if (handle < 0)
        setCursor(Qt::SizeAllCursor);
    else
        setCursor(m_kind == ElementKind::Line ? Qt::CrossCursor : boxCursors[handle]);
    QGraphicsItem::hoverMoveEvent(event);
}

void ElementItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Ctrl is the selection toggle (the view turns Shift into Ctrl), so a Ctrl press goes to the
    // base item even on a handle.
    m_resizing =
        event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ControlModifier) ? handleAt(event->pos()) : -1;
    if (m_resizing < 0) {
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    // Every move rebuilds the shape from these start values, so each step uses the pointer's
    // position rather than a running sum.
    m_startRect = rectInBand();
    m_startLine = m_line;
    event->accept();
}

void ElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing < 0) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    // The pointer in band millimetres, snapped by the scene.
    const QPointF p = m_scene.snap(parentItem()->mapFromScene(event->scenePos()));
    if (m_kind == ElementKind::Line) {
        // The line goes back to band millimetres by adding the box's start corner; then only the
        // dragged end moves.
        QLineF line = m_startLine.translated(m_startRect.topLeft());
        if (m_resizing == 0)
            line.setP1(p);
        else
            line.setP2(p);
        static_cast<LineElement &>(*m_element).setLineMm(line);
    } else {
        double left = m_startRect.left(), top = m_startRect.top(), right = m_startRect.right(),
               bottom = m_startRect.bottom();
        // Handles 0, 6 and 7 move the left edge, 2 to 4 the right, 0 to 2 the top and 4 to 6 the
        // bottom; min and max stop an edge at the opposite one. Example: box (10, 10) to (50, 30)
        // with handle 4 dragged to (60, 40) gives (10, 10) to (60, 40); handle 0 dragged to (70,
        // 5) gives left 50, top 5 and width zero.
        if (m_resizing == 0 || m_resizing == 6 || m_resizing == 7)
            left = std::min(p.x(), right);
        if (m_resizing >= 2 && m_resizing <= 4)
            right = std::max(p.x(), left);
        if (m_resizing <= 2)
            top = std::min(p.y(), bottom);
        if (m_resizing >= 4 && m_resizing <= 6)
            bottom = std::max(p.y(), top);
        m_element->setRectMm(QRectF(QPointF(left, top), QPointF(right, bottom)));
    }
    refreshLook();
    // The top-left may have moved, so the item follows its box.
    setPos(m_element->rectMm().topLeft());
}

void ElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_resizing < 0) {
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    // Ends the resize before the scene takes the result; the name is the only link back to the
    // template element.
    m_resizing = -1;
    if (m_kind == ElementKind::Line)
        m_scene.commitLine(m_name, static_cast<const LineElement &>(*m_element).lineMm());
    else
        m_scene.commitResize(m_name, m_element->rectMm());
}

} // namespace report
