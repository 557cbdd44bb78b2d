/*
 * Shows a DesignScene whose units are millimetres, scaled to screen pixels by the zoom, with the
 * two RulerBar widgets placed in margin strips reserved above and to the left of the viewport.
 * Mouse events go to the base view with Shift turned into Ctrl. Presses, double-clicks and keys
 * first have the scene rebuild itself if it is dirty. Arrow keys and Escape act on the scene's
 * selection and tool directly. Ctrl+wheel changes the zoom, which resets the view transform, the
 * scene's pixels per millimetre and the rulers together.
 */
#include "reportengine/designer/DesignerView.h"

#include "reportengine/designer/DesignScene.h"
#include "reportengine/designer/RulerBar.h"
#include "reportengine/engine/PageSetup.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace report {

namespace {

// The range setZoomPercent clamps to, so wheel zooming stops at these bounds instead of running
// on.
constexpr int MinZoom = 25;
constexpr int MaxZoom = 400;

} // namespace

DesignerView::DesignerView(DesignScene *scene, QWidget *parent)
    : QGraphicsView(scene, parent), m_scene(scene), m_topRuler(new RulerBar(Qt::Horizontal, this, this)),
      m_leftRuler(new RulerBar(Qt::Vertical, this, this))
{
    setObjectName(QStringLiteral("designView"));
    setDragMode(RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(FullViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    // Leaves strips as thick as a ruler on the left and top; resizeEvent places the rulers in
    // them.
    setViewportMargins(RulerBar::Thickness, RulerBar::Thickness, 0, 0);
    // Runs after both rulers exist, since it repaints them; it is also what sets the initial
    // transform and the scene's scale.
    setZoomPercent(100);
}

void DesignerView::setZoomPercent(int percent)
{
    percent = std::clamp(percent, MinZoom, MaxZoom);
    m_zoomPercent = percent;
    // One scene millimetre becomes percent / 100 of logicalDpiX / MmPerInch pixels; the scene gets
    // the same factor so its pixel-based sizes follow the zoom.
    const double pixelsPerMm = percent / 100.0 * logicalDpiX() / MmPerInch;
    setTransform(QTransform::fromScale(pixelsPerMm, pixelsPerMm));
    m_scene->setPixelsPerMm(pixelsPerMm);
    m_topRuler->update();
    m_leftRuler->update();
    Q_EMIT zoomChanged(percent);
}

template<class Handler>
void DesignerView::withShiftAsControl(QMouseEvent *event, Handler handler)
{
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        handler(event);
        return;
    }
    // The same event with Shift replaced by Ctrl and the other modifiers kept: Shift+Alt arrives
    // as Ctrl+Alt, and Shift+Ctrl as plain Ctrl.
    QMouseEvent swapped(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                        event->button(), event->buttons(),
                        (event->modifiers() & ~Qt::ShiftModifier) | Qt::ControlModifier, event->pointingDevice());
    handler(&swapped);
    // The caller sees the copy's acceptance, so propagation goes on as if the base had handled the
    // real event.
    event->setAccepted(swapped.isAccepted());
}

void DesignerView::mousePressEvent(QMouseEvent *event)
{
    // Brings the scene up to date before the base view hit-tests, so the press lands on current
    // items.
    m_scene->rebuildIfDirty();
    withShiftAsControl(event, [this](QMouseEvent *e) { QGraphicsView::mousePressEvent(e); });
}

void DesignerView::mouseMoveEvent(QMouseEvent *event)
{
    withShiftAsControl(event, [this](QMouseEvent *e) { QGraphicsView::mouseMoveEvent(e); });
}

void DesignerView::mouseReleaseEvent(QMouseEvent *event)
{
    withShiftAsControl(event, [this](QMouseEvent *e) { QGraphicsView::mouseReleaseEvent(e); });
}

void DesignerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_scene->rebuildIfDirty();
    withShiftAsControl(event, [this](QMouseEvent *e) { QGraphicsView::mouseDoubleClickEvent(e); });
}

void DesignerView::keyPressEvent(QKeyEvent *event)
{
    m_scene->rebuildIfDirty();
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    case Qt::Key_Escape:
        if (m_scene->tool())
            m_scene->setTool(std::nullopt);
        else
            m_scene->selectNames({});
        event->accept();
        return;
    default: QGraphicsView::keyPressEvent(event); return;
    }
    // Shift takes precedence over Ctrl, so Shift+Ctrl+Right resizes by one grid step. With a 2 mm
    // grid, Right nudges 2 mm and Ctrl+Right nudges 0.1 mm.
    if (event->modifiers() & Qt::ShiftModifier) {
        m_scene->resizeSelection(dx * m_scene->gridMm(), dy * m_scene->gridMm());
    } else {
        const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : m_scene->gridMm();
        m_scene->nudgeSelection(dx * step, dy * step);
    }
    event->accept();
}

void DesignerView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Integer steps: zooming in from 100 gives 125, then 156; zooming out from 125 gives 100. A
    // vertical delta of zero, as from a horizontal wheel, zooms out.
    setZoomPercent(event->angleDelta().y() > 0 ? m_zoomPercent * 5 / 4 : m_zoomPercent * 4 / 5);
    event->accept();
}

void DesignerView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // A view larger than its window would open on the scene's centre: the
    // designer opens on the page's top-left corner, where its header is.
    m_scene->rebuildIfDirty();
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void DesignerView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // Read after the base resize, so the viewport geometry is current; each ruler sits just
    // outside one edge of it.
    const QRect area = viewport()->geometry();
    m_topRuler->setGeometry(area.left(), area.top() - RulerBar::Thickness, area.width(), RulerBar::Thickness);
    m_leftRuler->setGeometry(area.left() - RulerBar::Thickness, area.top(), RulerBar::Thickness, area.height());
}

void DesignerView::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    // The ruler marks follow the scroll position, so both rulers repaint on every scroll.
    m_topRuler->update();
    m_leftRuler->update();
}

} // namespace report
