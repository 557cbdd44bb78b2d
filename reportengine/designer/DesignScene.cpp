/*
 * Keeps a QGraphicsScene in step with the design document. rebuild discards every item and
 * recreates one BandItem per band, stacked top to bottom, with an ElementItem child per element,
 * restoring the selection by element name. Every change goes through DesignDocument::edit as one
 * undoable snapshot. The document's changed signal only schedules a rebuild for a later event loop
 * turn, so several changes, or one made inside an item's mouse handler, cause a single rebuild
 * after that handler returns. The scene also holds the grid, snapping, zoom and insertion tool,
 * and turns dropped items into moves, including moves into other bands.
 */
#include "reportengine/designer/DesignScene.h"

#include "reportengine/designer/BandItem.h"
#include "reportengine/designer/DesignDocument.h"
#include "reportengine/designer/ElementItem.h"
#include "reportengine/designer/TemplateEdits.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportTemplate.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace report {

DesignScene::DesignScene(DesignDocument &document, QObject *parent) : QGraphicsScene(parent), m_document(document)
{
    // The connection goes to scheduleRebuild rather than rebuild, so the item whose handler
    // triggered an edit is not deleted while it is still running.
    connect(&m_document, &DesignDocument::changed, this, &DesignScene::scheduleRebuild);
    rebuild();
}

DesignScene::~DesignScene()
{
    // Deleting selected items announces selection changes; nobody may look
    // at a half-destroyed scene.
    blockSignals(true);
    // m_bands is emptied before clear deletes the items, so it never holds deleted pointers.
    m_bands.clear();
    clear();
}

const Pipeline *DesignScene::defaultPipeline(BandKind band, ElementKind kind) const
{
    // For pictures, only pipelines with a Graphic field are candidates, if any exist; otherwise
    // every pipeline is.
    std::vector<Pipeline *> candidates;
    if (kind == ElementKind::Picture)
        for (Pipeline *p : m_pipelines)
            if (std::any_of(p->fields().begin(), p->fields().end(),
                            [](const PipelineField &f) { return f.dataType == FieldDataType::Graphic; }))
                candidates.push_back(p);
    if (candidates.empty())
        candidates = m_pipelines;

    const ReportTemplate &tpl = m_document.reportTemplate();
    const Band *b = tpl.band(band);
    const Band *detail = tpl.band(BandKind::Detail);
    // The first choice is the pipeline the target band names. Next comes the first candidate other
    // than the detail band's pipeline, and last the first candidate. With A feeding the detail
    // band and B free, an insert into an unbound header gets B.
    for (Pipeline *p : candidates)
        if (b && !b->pipelineName().isEmpty() && p->name() == b->pipelineName())
            return p;
    for (Pipeline *p : candidates)
        if (!detail || p->name() != detail->pipelineName())
            return p;
    return candidates.empty() ? nullptr : candidates.front();
}

void DesignScene::setGridMm(double mm)
{
    // Non-positive sizes are ignored, which keeps the grid positive for the division in snap.
    if (mm > 0) {
        m_gridMm = mm;
        update();
    }
}

double DesignScene::snap(double mm) const
{
    if (!m_snap)
        return mm;
    // Rounded to the micrometre, so snapped positions are clean in the file.
    return std::round(std::round(mm / m_gridMm) * m_gridMm * 1000.0) / 1000.0;
}

void DesignScene::setPixelsPerMm(double pixels)
{
    if (pixels > 0 && pixels != m_pixelsPerMm) {
        m_pixelsPerMm = pixels;
        rebuild(); // handle margins are part of every item's geometry
    }
}

void DesignScene::scheduleRebuild()
{
    // Every call marks the scene dirty, but only the first call queues a timer until that timer
    // runs.
    m_dirty = true;
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        // rebuildIfDirty turns the queued call into a no-op when a direct rebuild, such as the one
        // in addElement, has already run in the meantime.
        rebuildIfDirty();
    });
}

void DesignScene::rebuildIfDirty()
{
    if (m_dirty)
        rebuild();
}

void DesignScene::rebuild()
{
    m_dirty = false;
    // The selection is saved by name before the items are deleted. Signals stay blocked while
    // clear drops the selection, and selectNames then announces the result once.
    const QStringList selected = selectedNames();
    blockSignals(true);
    clear();
    m_bands.clear();

    const ReportTemplate &tpl = m_document.reportTemplate();
    const PageSetup &page = tpl.pageSetup();
    const QSizeF paper = page.pageSizeMm();
    // The band width is the paper width less the left and right margins, at least 1 mm; for
    // example, 210 − 20 − 20 = 170.
    const double width = std::max(1.0, paper.width() - page.marginsMm.left() - page.marginsMm.right());
    for (Band *band : tpl.bands()) {
        auto *bandItem = new BandItem(*this, band->kind(), band->heightMm(), width);
        addItem(bandItem);
        m_bands.push_back(bandItem);
        for (int i = 0; i < band->elementCount(); ++i) {
            auto *item = new ElementItem(*this, *band->elementAt(i));
            item->setParentItem(bandItem);
            // The z value is the element's index in its band, so later elements are drawn over
            // earlier ones.
            item->setZValue(i);
        }
    }
    layoutBands();
    blockSignals(false);
    selectNames(selected);
}

void DesignScene::layoutBands()
{
    const PageSetup &page = m_document.reportTemplate().pageSetup();
    // Bands stack down from the top margin, each taking its height plus the bar. With a top margin
    // of 10 and bands of 20 and 30, the second band starts at 30 + BarHeightMm.
    double y = page.marginsMm.top();
    for (BandItem *band : m_bands) {
        band->setPos(page.marginsMm.left(), y);
        y += band->heightMm() + BarHeightMm;
    }
    // The page's height follows the stacked bands, not the paper, while its width is the paper
    // width.
    m_pageRect = QRectF(0, 0, page.pageSizeMm().width(), y + page.marginsMm.bottom());
    // Room around the page so it can be scrolled clear of the window's edge.
    setSceneRect(m_pageRect.adjusted(-10, -10, 10, 10));
    update();
}

BandItem *DesignScene::bandItem(BandKind kind) const
{
    for (BandItem *band : m_bands)
        if (band->kind() == kind)
            return band;
    return nullptr;
}

ElementItem *DesignScene::elementItem(const QString &name) const
{
    for (BandItem *band : m_bands)
        for (QGraphicsItem *child : band->childItems())
            if (auto *item = static_cast<ElementItem *>(child); item->name() == name)
                return item;
    return nullptr;
}

BandItem *DesignScene::bandAt(QPointF scenePos) const
{
    // Returns the first band whose bounding rectangle, area plus bar, holds the point.
    for (BandItem *band : m_bands)
        if (band->sceneBoundingRect().contains(scenePos))
            return band;
    return nullptr;
}

QStringList DesignScene::selectedNames() const
{
    QStringList names;
    // In print order, so copies and panels list them alike every time.
    for (BandItem *band : m_bands)
        for (QGraphicsItem *child : band->childItems())
            if (child->isSelected())
                names << static_cast<ElementItem *>(child)->name();
    return names;
}

void DesignScene::selectNames(const QStringList &names)
{
    {
        // The blocker silences the selection changes of each setSelected until the end of the
        // block, so the single emission below is the only one.
        const QSignalBlocker quiet(this);
        clearSelection();
        for (const QString &name : names)
            if (ElementItem *item = elementItem(name))
                item->setSelected(true);
    }
    Q_EMIT selectionChanged();
}

void DesignScene::setTool(std::optional<ElementKind> tool)
{
    m_tool = tool;
    // Every view showing the scene gets the crosshair while a tool is armed.
    for (QGraphicsView *view : views())
        view->setCursor(tool ? Qt::CrossCursor : Qt::ArrowCursor);
    Q_EMIT toolChanged();
}

QString DesignScene::addElement(ElementKind kind, BandKind band, QPointF topLeftMm)
{
    QString name;
    // If the template has no such band, the change does nothing, edit pushes no command, and an
    // empty name is returned.
    m_document.edit(QStringLiteral("Inserir"), [&](ReportTemplate &tpl) {
        Band *b = tpl.band(band);
        if (!b)
            return;
        name = TemplateEdits::uniqueName(tpl, kind);
        b->insertElement(TemplateEdits::createElement(kind, name, topLeftMm, defaultPipeline(band, kind)));
    });
    // The rebuild runs at once rather than being scheduled, so the new item exists when
    // selectNames looks for it.
    rebuild();
    selectNames({name});
    return name;
}

void DesignScene::editSelectedRects(const QString &text, const std::function<QRectF(const QRectF &)> &change)
{
    const QStringList names = selectedNames();
    if (names.isEmpty())
        return;
    // All selected elements change inside one edit, making one undo step. Each new rectangle is
    // computed from that element's current one, and names no longer in the template are skipped.
    m_document.edit(text, [&](ReportTemplate &tpl) {
        for (const QString &name : names)
            if (Element *e = tpl.findElement(name))
                TemplateEdits::setElementRect(tpl, name, change(e->rectMm()));
    });
}

void DesignScene::nudgeSelection(double dxMm, double dyMm)
{
    // For example, dx 1 and dy 0 moves every selected element 1 mm to the right.
    editSelectedRects(QStringLiteral("Mover"), [&](const QRectF &r) { return r.translated(dxMm, dyMm); });
}

void DesignScene::resizeSelection(double dwMm, double dhMm)
{
    // adjusted keeps the top-left fixed and adds the amounts to the width and height.
    editSelectedRects(QStringLiteral("Redimensionar"), [&](const QRectF &r) { return r.adjusted(0, 0, dwMm, dhMm); });
}

void DesignScene::commitResize(const QString &name, const QRectF &rectMm)
{
    m_document.edit(QStringLiteral("Redimensionar"),
                    [&](ReportTemplate &tpl) { TemplateEdits::setElementRect(tpl, name, rectMm); });
    scheduleRebuild();
}

void DesignScene::commitLine(const QString &name, const QLineF &lineMm)
{
    m_document.edit(QStringLiteral("Redimensionar"),
                    [&](ReportTemplate &tpl) { TemplateEdits::setLineEnds(tpl, name, lineMm); });
    scheduleRebuild();
}

void DesignScene::commitBandHeight(BandKind band, double heightMm)
{
    m_document.edit(QStringLiteral("Altura da banda"),
                    [&](ReportTemplate &tpl) { TemplateEdits::setBandHeight(tpl, band, heightMm); });
    // The rebuild is deferred because this call comes from BandItem's mouse release, and that item
    // must survive until its handler returns.
    scheduleRebuild();
}

void DesignScene::commitMoves()
{
    struct Move
    {
        QString name;
        BandKind band;
        QPointF topLeft;
    };
    std::vector<Move> moves;
    const ReportTemplate &tpl = m_document.reportTemplate();
    for (BandItem *band : m_bands) {
        for (QGraphicsItem *child : band->childItems()) {
            auto *item = static_cast<ElementItem *>(child);
            const Element *element = tpl.findElement(item->name());
            // An item still at its template position was not dragged and is skipped, so a plain
            // click commits nothing.
            if (!element || item->pos() == element->rectMm().topLeft())
                continue;
            // An element dropped on another band moves into it: the band
            // whose area or bar holds the element's middle, else the nearest.
            const QPointF scenePos = item->scenePos();
            const double middle = scenePos.y() + item->rectInBand().height() / 2;
            BandItem *target = band;
            // The last band whose area or bar holds the middle wins. A middle above the first band
            // goes to the first band, and one below the last band goes to the last.
            for (BandItem *b : m_bands) {
                const QRectF r = b->sceneBoundingRect();
                if (middle >= r.top() && middle < r.bottom())
                    target = b;
            }
            if (middle < m_bands.front()->scenePos().y())
                target = m_bands.front();
            else if (middle >= m_bands.back()->sceneBoundingRect().bottom())
                target = m_bands.back();
            QPointF local = target->mapFromScene(scenePos);
            if (target != band) {
                // Only drops into another band are clamped into that band's area and snapped. An 8
                // mm tall element dropped at local y 15 in a 20 mm band lands at 12. Within the
                // same band the dragged position is kept as it is.
                const double maxY = std::max(0.0, target->heightMm() - item->rectInBand().height());
                local.setY(snap(std::clamp(local.y(), 0.0, maxY)));
            }
            moves.push_back({item->name(), target->kind(), local});
        }
    }
    // When nothing moved, no edit is made and no rebuild is queued.
    if (moves.empty())
        return;
    m_document.edit(QStringLiteral("Mover"), [&](ReportTemplate &t) {
        for (const Move &m : moves)
            TemplateEdits::moveElement(t, m.name, m.band, m.topLeft);
    });
    scheduleRebuild();
}

void DesignScene::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (m_tool && event->button() == Qt::LeftButton) {
        if (BandItem *band = bandAt(event->scenePos())) {
            // The insertion point is snapped, and y is clamped to the band's area, so a click on
            // the bar places the element at the area's bottom edge.
            QPointF local = snap(band->mapFromScene(event->scenePos()));
            local.setY(std::clamp(local.y(), 0.0, band->heightMm()));
            const ElementKind kind = *m_tool;
            // The tool is disarmed before inserting, so one click inserts exactly one element.
            setTool(std::nullopt);
            addElement(kind, band->kind(), local);
        }
        // The press is accepted even outside every band, so an armed tool never starts a
        // selection. A miss also leaves the tool armed.
        event->accept();
        return;
    }
    QGraphicsScene::mousePressEvent(event);
}

void DesignScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // The base handler runs first so items finish their own dragging. Every left release then
    // checks for moves, and one with no drag finds none.
    QGraphicsScene::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        commitMoves();
}

void DesignScene::drawBackground(QPainter *painter, const QRectF &rect)
{
    painter->fillRect(rect, QColor(128, 134, 144));
    // With neither bands nor a page laid out, only the grey backdrop is drawn.
    if (m_bands.empty() && m_pageRect.isEmpty())
        return;
    // The page's shadow is a dark copy of the page offset 1.2 mm right and down, drawn before the
    // page itself.
    painter->fillRect(m_pageRect.translated(1.2, 1.2), QColor(70, 74, 82));
    painter->fillRect(m_pageRect, QColor(250, 250, 250));
    // The printable area's edges.
    const PageSetup &page = m_document.reportTemplate().pageSetup();
    QPen guide(QColor(170, 176, 190), 0, Qt::DashLine);
    guide.setCosmetic(true);
    painter->setPen(guide);
    // The right guide is measured from the page's right edge less the right margin.
    const double left = page.marginsMm.left(), right = m_pageRect.right() - page.marginsMm.right();
    painter->drawLine(QPointF(left, m_pageRect.top()), QPointF(left, m_pageRect.bottom()));
    painter->drawLine(QPointF(right, m_pageRect.top()), QPointF(right, m_pageRect.bottom()));
}

} // namespace report
