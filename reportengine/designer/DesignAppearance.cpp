/*
 * Supplies how elements look on the design canvas: placeholder text, whether an outline is needed,
 * and a one-element PreparedPage of primitives placed in the element's own coordinates. Data-bound
 * and variable elements show their field name or format in place of a value. Pictures become a
 * grey filled box with a centred grey caption.
 */
#include "reportengine/designer/DesignAppearance.h"

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/SystemVariableElement.h"

namespace report {

QString DesignAppearance::placeholderText(const Element &element)
{
    switch (element.kind()) {
    case ElementKind::Label: return static_cast<const LabelElement &>(element).text();
    case ElementKind::DataText: {
        const auto &e = static_cast<const DataTextElement &>(element);
        // An unbound data text falls back to the element's own name. The picture case below does
        // the same.
        return e.fieldName().isEmpty() ? e.name() : e.fieldName();
    }
    case ElementKind::Picture: {
        const auto &e = static_cast<const PictureElement &>(element);
        return e.fieldName().isEmpty() ? e.name() : e.fieldName();
    }
    case ElementKind::SystemVariable: {
        const auto &e = static_cast<const SystemVariableElement &>(element);
        switch (e.variable()) {
        case SystemVariable::PrintDate:
        case SystemVariable::PrintTime: return e.dateTimeFormat();
        // The page number and page count show as the letters N and M. The same letters are passed
        // to pageSetText for the page set description.
        case SystemVariable::PageNumber: return QStringLiteral("N");
        case SystemVariable::PageCount: return QStringLiteral("M");
        case SystemVariable::PageSetDesc: return e.pageSetText(QStringLiteral("N"), QStringLiteral("M"));
        }
        break;
    }
    case ElementKind::Line:
    case ElementKind::Shape: break;
    }
    return {};
}

bool DesignAppearance::needsOutline(const Element &element)
{
    switch (element.kind()) {
    case ElementKind::Line: return false;
    // A shape whose pen weight is zero or less draws no edge of its own, so the canvas outlines
    // it. A positive weight means no outline is needed.
    case ElementKind::Shape: return static_cast<const ShapeElement &>(element).penWeightPt() <= 0;
    default: return true;
    }
}

PreparedPage DesignAppearance::primitives(const Element &element)
{
    PreparedPage page;
    PreparedPrimitive p;
    p.elementName = element.name();
    const QRectF box = element.rectMm();
    // The rectangle is moved to the origin, since primitives are relative to the element's
    // top-left. An element at (20, 10) sized 40 × 8 gives (0, 0, 40, 8).
    p.rectMm = QRectF(QPointF(0, 0), box.size());
    switch (element.kind()) {
    case ElementKind::Label:
    case ElementKind::DataText:
    case ElementKind::SystemVariable:
        p.text = placeholderText(element);
        p.takeLookOf(element);
        break;
    case ElementKind::Line:
        p.takeLookOf(element);
        // The line's ends are shifted by the same offset as the box, keeping them inside the
        // element's own coordinates.
        p.lineMm = static_cast<const LineElement &>(element).lineMm().translated(-box.topLeft());
        break;
    case ElementKind::Shape: p.takeLookOf(element); break;
    case ElementKind::Picture: {
        // The fill is copied before any text is set, so it carries none. It is pushed first, ahead
        // of the caption in the primitive list.
        PreparedPrimitive fill = p;
        fill.kind = PreparedPrimitive::Kind::Rectangle;
        fill.transparent = false;
        fill.fillColor = QColor(235, 235, 235);
        fill.weightPt = 0;
        page.primitives.push_back(fill);
        p.text = placeholderText(element);
        p.alignment = TextAlignment::Center;
        p.color = QColor(110, 110, 110);
        p.font.pointSize = 8;
        break;
    }
    }
    page.primitives.push_back(std::move(p));
    return page;
}

} // namespace report
