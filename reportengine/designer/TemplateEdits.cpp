/*
 * Carries out the designer's edits on a template by element name. uniqueName supplies the names
 * that createElement and pasteElements give new elements. copyElements clones elements together
 * with their band kind. pasteElements clones those copies again, so one clipboard can be pasted
 * any number of times. Band order, then the element order within a band, decides what is drawn
 * over what, and restack and moveElement change that order.
 */
#include "reportengine/designer/TemplateEdits.h"

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/Pipeline.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/SystemVariableElement.h"

#include <algorithm>

namespace report {

namespace {

// Any kind not listed falls back to the "ppElement" prefix.
QString namePrefix(ElementKind kind)
{
    switch (kind) {
    case ElementKind::Label: return QStringLiteral("ppLabel");
    case ElementKind::DataText: return QStringLiteral("ppDBText");
    case ElementKind::SystemVariable: return QStringLiteral("ppSystemVariable");
    case ElementKind::Line: return QStringLiteral("ppLine");
    case ElementKind::Shape: return QStringLiteral("ppShape");
    case ElementKind::Picture: return QStringLiteral("ppDBImage");
    }
    return QStringLiteral("ppElement");
}

// Moves the named elements of every band to the front or the back of it.
void restack(ReportTemplate &tpl, const QStringList &names, bool toFront)
{
    for (Band *band : tpl.bands()) {
        std::vector<std::unique_ptr<Element>> picked;
        // The index moves on only when nothing was taken, because taking an element shifts the
        // later ones down by one.
        for (int i = 0; i < band->elementCount();) {
            if (names.contains(band->elementAt(i)->name()))
                picked.push_back(band->takeElement(i));
            else
                ++i;
        }
        // Sending to the back inserts at 0, 1, 2 and so on, so the picked elements keep their own
        // order at the band's start; bringing to the front passes -1 for every insert.
        int at = toFront ? -1 : 0;
        for (auto &e : picked) {
            band->insertElement(std::move(e), at);
            if (at >= 0)
                ++at;
        }
    }
}

} // namespace

QString TemplateEdits::uniqueName(const ReportTemplate &tpl, ElementKind kind)
{
    const QString prefix = namePrefix(kind);
    // Gaps are filled first: if only ppLabel2 exists, the result is ppLabel1; if ppLabel1 and
    // ppLabel2 both exist, it is ppLabel3.
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!tpl.findElement(name))
            return name;
    }
}

std::unique_ptr<Element> TemplateEdits::createElement(ElementKind kind, const QString &name, QPointF topLeftMm,
                                                      const Pipeline *pipeline)
{
    std::unique_ptr<Element> element;
    // The default box is 25 × 4.5 mm; system variables, shapes and pictures replace it below.
    QSizeF sizeMm(25.0, 4.5);
    switch (kind) {
    case ElementKind::Label: {
        auto label = std::make_unique<LabelElement>();
        label->setText(QStringLiteral("Texto"));
        element = std::move(label);
        break;
    }
    case ElementKind::DataText: {
        auto text = std::make_unique<DataTextElement>();
        if (pipeline) {
            text->setPipelineName(pipeline->name());
            // A pipeline with no fields binds the pipeline name only and leaves the field unset.
            if (!pipeline->fields().empty())
                text->setFieldName(pipeline->fields().front().name);
        }
        element = std::move(text);
        break;
    }
    case ElementKind::SystemVariable:
        element = std::make_unique<SystemVariableElement>();
        sizeMm = QSizeF(30.0, 4.5);
        break;
    // A line is placed by its end points, not by a box: it is 40 mm long and horizontal from
    // topLeftMm, and it returns before the rectangle is set.
    case ElementKind::Line: {
        auto line = std::make_unique<LineElement>();
        line->setLineMm(QLineF(topLeftMm, topLeftMm + QPointF(40.0, 0.0)));
        line->setName(name);
        return line;
    }
    case ElementKind::Shape:
        element = std::make_unique<ShapeElement>();
        sizeMm = QSizeF(30.0, 15.0);
        break;
    case ElementKind::Picture: {
        auto picture = std::make_unique<PictureElement>();
        if (pipeline) {
            picture->setPipelineName(pipeline->name());
            for (const PipelineField &f : pipeline->fields()) {
                // Only the first Graphic field is used; with none, the picture has no field.
                if (f.dataType == FieldDataType::Graphic) {
                    picture->setFieldName(f.name);
                    break;
                }
            }
        }
        element = std::move(picture);
        sizeMm = QSizeF(40.0, 30.0);
        break;
    }
    }
    element->setName(name);
    element->setRectMm(QRectF(topLeftMm, sizeMm));
    return element;
}

void TemplateEdits::moveElement(ReportTemplate &tpl, const QString &name, BandKind toBand, QPointF topLeftMm)
{
    Element *element = tpl.findElement(name);
    Band *from = tpl.bandOf(element);
    Band *to = tpl.band(toBand);
    // A missing element, band or target band turns the move into a no-op.
    if (!element || !from || !to)
        return;
    const QRectF rect = element->rectMm();
    // Only the corner moves and the size is kept, so the box stays the same on a move between
    // bands.
    element->setRectMm(QRectF(topLeftMm, rect.size()));
    if (from != to)
        to->insertElement(from->takeElement(from->indexOf(element)));
}

void TemplateEdits::setElementRect(ReportTemplate &tpl, const QString &name, const QRectF &rectMm)
{
    // Negative sizes are clamped and the corner is kept: a width of -3 becomes 0.
    if (Element *element = tpl.findElement(name))
        element->setRectMm(
            QRectF(rectMm.topLeft(), QSizeF(std::max(0.0, rectMm.width()), std::max(0.0, rectMm.height()))));
}

void TemplateEdits::setLineEnds(ReportTemplate &tpl, const QString &name, const QLineF &lineMm)
{
    // The cast skips elements that are not lines, as well as names that are not found.
    if (auto *line = dynamic_cast<LineElement *>(tpl.findElement(name)))
        line->setLineMm(lineMm);
}

void TemplateEdits::deleteElements(ReportTemplate &tpl, const QStringList &names)
{
    for (const QString &name : names) {
        Element *element = tpl.findElement(name);
        // The element taken from its band is not kept anywhere, so deleting it destroys it.
        if (Band *band = tpl.bandOf(element))
            band->takeElement(band->indexOf(element));
    }
}

void TemplateEdits::bringToFront(ReportTemplate &tpl, const QStringList &names) { restack(tpl, names, true); }

void TemplateEdits::sendToBack(ReportTemplate &tpl, const QStringList &names) { restack(tpl, names, false); }

std::vector<CopiedElement> TemplateEdits::copyElements(const ReportTemplate &tpl, const QStringList &names)
{
    std::vector<CopiedElement> out;
    for (Band *band : tpl.bands())
        for (const auto &e : band->elements())
            if (names.contains(e->name()))
                out.push_back({band->kind(), std::shared_ptr<const Element>(e->clone())});
    return out;
}

QStringList TemplateEdits::pasteElements(ReportTemplate &tpl, const std::vector<CopiedElement> &copies,
                                         BandKind intoBand, QPointF offsetMm)
{
    QStringList added;
    for (const CopiedElement &copy : copies) {
        // A copy goes back to a band of its original kind when the template has one.
        Band *band = tpl.band(copy.band);
        if (!band)
            band = tpl.band(intoBand);
        if (!band)
            continue;
        std::unique_ptr<Element> element = copy.element->clone();
        // Each paste is inserted before the next name is chosen, so with ppLabel1 present, pasting
        // two labels gives ppLabel2 and ppLabel3.
        element->setName(uniqueName(tpl, element->kind()));
        element->setRectMm(element->rectMm().translated(offsetMm));
        added << element->name();
        band->insertElement(std::move(element));
    }
    return added;
}

void TemplateEdits::setBandHeight(ReportTemplate &tpl, BandKind band, double heightMm)
{
    // Negative heights become zero.
    if (Band *b = tpl.band(band))
        b->setHeightMm(std::max(0.0, heightMm));
}

} // namespace report
