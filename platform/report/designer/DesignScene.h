#pragma once

#include "reportengine/engine/Band.h"
#include "reportengine/engine/Element.h"

#include <QGraphicsScene>
#include <QLineF>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace report {

class BandItem;
class DesignDocument;
class ElementItem;
class Pipeline;

// The template as a page on a desk, in millimetres: the bands stacked from the
// top margin, each followed by a bar that names it and whose drag sets the
// band's height, and the elements inside their bands. The scene is rebuilt
// from the template after every change; selection is kept by element name.
// Item moves, resizes and band heights are committed to the document when the
// mouse is released, so one drag is one undo step.
class DesignScene final : public QGraphicsScene
{
    Q_OBJECT
public:
    // Height of the bar below each band, millimetres.
    static constexpr double BarHeightMm = 5.0;

    explicit DesignScene(DesignDocument &document, QObject *parent = nullptr);
    ~DesignScene() override;

    DesignDocument &document() const { return m_document; }

    // Pipelines that new data texts and pictures may be bound to (not owned).
    void setPipelines(std::vector<Pipeline *> pipelines) { m_pipelines = std::move(pipelines); }
    const std::vector<Pipeline *> &pipelines() const { return m_pipelines; }
    // The pipeline a new element of kind in band is bound to: the band's own,
    // else the first one that is no detail band's, else the first. Pictures
    // look only among pipelines that declare a picture field, when any does.
    const Pipeline *defaultPipeline(BandKind band, ElementKind kind = ElementKind::DataText) const;

    // Grid step in millimetres; moves, resizes and band heights snap to it
    // when snapping is on. Keys move by one step.
    double gridMm() const { return m_gridMm; }
    void setGridMm(double mm);
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool snap) { m_snap = snap; }
    double snap(double mm) const;
    QPointF snap(QPointF mm) const { return {snap(mm.x()), snap(mm.y())}; }

    // View pixels per millimetre, for handles of a constant size on screen.
    double pixelsPerMm() const { return m_pixelsPerMm; }
    void setPixelsPerMm(double pixels);
    // Side of a resize handle, millimetres.
    double handleMm() const { return 7.0 / m_pixelsPerMm; }

    // Rebuilds the items from the template now or, for changes made while an
    // item handles an event, at the next turn of the event loop.
    void rebuild();
    void rebuildIfDirty();
    void scheduleRebuild();

    BandItem *bandItem(BandKind kind) const;
    ElementItem *elementItem(const QString &name) const;
    // The band under a scene point (its bar included), or nullptr.
    BandItem *bandAt(QPointF scenePos) const;
    // The scene rectangle of the page, millimetres.
    QRectF pageRect() const { return m_pageRect; }

    QStringList selectedNames() const;
    void selectNames(const QStringList &names);

    // The tool of the next click in a band: an element kind to place, or none
    // for selecting.
    std::optional<ElementKind> tool() const { return m_tool; }
    void setTool(std::optional<ElementKind> tool);

    // Adds an element of kind to band with its top-left corner at
    // topLeftMm (band millimetres) and selects it; returns its name.
    QString addElement(ElementKind kind, BandKind band, QPointF topLeftMm);
    // Moves (dx, dy) or resizes (dw, dh) the selected elements, millimetres.
    void nudgeSelection(double dxMm, double dyMm);
    void resizeSelection(double dwMm, double dhMm);

    // Commits from the items, on mouse release.
    void commitResize(const QString &name, const QRectF &rectMm);
    void commitLine(const QString &name, const QLineF &lineMm);
    void commitBandHeight(BandKind band, double heightMm);
    // Re-stacks the bands below one whose height is being dragged.
    void layoutBands();

Q_SIGNALS:
    // The tool went back to selecting after placing an element.
    void toolChanged();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

private:
    // One undoable edit giving every selected element the box change makes
    // of its own.
    void editSelectedRects(const QString &text, const std::function<QRectF(const QRectF &)> &change);
    void commitMoves();

    DesignDocument &m_document;
    std::vector<Pipeline *> m_pipelines;
    std::vector<BandItem *> m_bands;
    QRectF m_pageRect;
    double m_gridMm = 1.0;
    bool m_snap = true;
    double m_pixelsPerMm = 96.0 / 25.4;
    bool m_dirty = false;
    bool m_rebuildQueued = false;
    std::optional<ElementKind> m_tool;
};

} // namespace report
