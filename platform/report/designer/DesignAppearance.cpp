/*
 * Turns a template element into the prepared primitives the page painter draws, placed relative to
 * the element's own box. Text kinds get placeholder text with their font, colours, alignment and
 * background; lines and shapes carry their pen and fill; pictures become a grey filled box with
 * centred grey text on it. placeholderText decides what a data text, picture or system variable
 * shows, and needsOutline tells which elements draw no edge of their own.
 */
#include "platform/report/designer/DesignAppearance.h"

#include "platform/report/DataTextElement.h"
#include "platform/report/LabelElement.h"
#include "platform/report/LineElement.h"
#include "platform/report/PictureElement.h"
#include "platform/report/ShapeElement.h"
#include "platform/report/SystemVariableElement.h"

namespace report {

namespace {

void copyTextStyle(const TextElement &e, PreparedPrimitive &p)
{
    p.font = e.font();
    p.color = e.color();
    p.alignment = e.alignment();
    p.transparent = e.transparent();
    p.fillColor = e.backgroundColor();
}

} // namespace

QString DesignAppearance::placeholderText(const Element &element)
{
    switch (element.kind()) {
    case ElementKind::Label:
        return static_cast<const LabelElement &>(element).text();
    case ElementKind::DataText: {
        const auto &e = static_cast<const DataTextElement &>(element);
        // With no field bound, the element's own name is shown.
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
            // Date and time show their display pattern, or a default one when it is empty, in
            // place of an actual date or time.
            return e.displayFormat().isEmpty() ? QStringLiteral("dd/MM/yyyy") : e.displayFormat();
        case SystemVariable::PrintTime:
            return e.displayFormat().isEmpty() ? QStringLiteral("HH:mm:ss") : e.displayFormat();
        case SystemVariable::PageNumber:
            return QStringLiteral("N");
        case SystemVariable::PageCount:
            return QStringLiteral("M");
        case SystemVariable::PageSetDesc:
            // Replaces on a copy, so the element keeps its wording: "Page %1 of %2" shows as "Page
            // N of M".
            return QString(e.wording()).replace(QLatin1String("%1"), QLatin1String("N")).replace(QLatin1String("%2"), QLatin1String("M"));
        }
        // A variable not listed above ends with an empty text.
        break;
    }
    case ElementKind::Line:
    case ElementKind::Shape:
        break;
    }
    return {};
}

bool DesignAppearance::needsOutline(const Element &element)
{
    switch (element.kind()) {
    case ElementKind::Line:
        return false;
    case ElementKind::Shape:
        // A shape whose pen weight is zero or less draws no border.
        return static_cast<const ShapeElement &>(element).penWeightPt() <= 0;
    default:
        // Every other kind is outlined, whatever its colours.
        return true;
    }
}

PreparedPage DesignAppearance::primitives(const Element &element)
{
    PreparedPage page;
    PreparedPrimitive p;
    p.elementName = element.name();
    const QRectF box = element.rectMm();
    // The box keeps its size but starts at (0, 0).
    p.rectMm = QRectF(QPointF(0, 0), box.size());
    switch (element.kind()) {
    case ElementKind::Label:
    case ElementKind::DataText:
    case ElementKind::SystemVariable:
        p.text = placeholderText(element);
        copyTextStyle(static_cast<const TextElement &>(element), p);
        break;
    case ElementKind::Line: {
        const auto &e = static_cast<const LineElement &>(element);
        p.kind = PreparedPrimitive::Kind::Line;
        // A line moves with its box: a box at (20, 30) and a line from (20, 30) to (80, 30) give
        // (0, 0) to (60, 0).
        p.lineMm = e.lineMm().translated(-box.topLeft());
        p.lineStyle = e.style();
        p.weightPt = e.weightPt();
        p.color = e.color();
        break;
    }
    case ElementKind::Shape: {
        const auto &e = static_cast<const ShapeElement &>(element);
        p.kind = PreparedPrimitive::Kind::Rectangle;
        p.color = e.penColor();
        p.weightPt = e.penWeightPt();
        p.fillColor = e.fillColor();
        p.transparent = e.transparent();
        break;
    }
    case ElementKind::Picture: {
        // Copied before the text is set, so the grey box carries none; it comes first in the list,
        // ahead of the placeholder text.
        PreparedPrimitive fill = p;
        fill.kind = PreparedPrimitive::Kind::Rectangle;
        fill.transparent = false;
        fill.fillColor = QColor(235, 235, 235);
        fill.weightPt = 0;
        page.primitives.push_back(fill);
        p.text = placeholderText(element);
        p.alignment = TextAlignment::Center;
        p.color = QColor(110, 110, 110);
        // Only the point size changes; the rest of the font keeps FontSpec's defaults.
        p.font.pointSize = 8;
        break;
    }
    }
    page.primitives.push_back(std::move(p));
    return page;
}

} // namespace report
