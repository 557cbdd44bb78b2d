#include "reportengine/engine/PreparedReport.h"

#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/TextElement.h"

namespace report {

void PreparedPrimitive::takeLookOf(const Element &element)
{
    switch (element.kind()) {
    case ElementKind::Label:
    case ElementKind::DataText:
    case ElementKind::SystemVariable: {
        const auto &e = static_cast<const TextElement &>(element);
        kind = Kind::Text;
        font = e.font();
        color = e.color();
        alignment = e.alignment();
        transparent = e.transparent();
        fillColor = e.backgroundColor();
        break;
    }
    case ElementKind::Line: {
        const auto &e = static_cast<const LineElement &>(element);
        kind = Kind::Line;
        lineStyle = e.style();
        weightPt = e.weightPt();
        color = e.color();
        break;
    }
    case ElementKind::Shape: {
        const auto &e = static_cast<const ShapeElement &>(element);
        kind = Kind::Rectangle;
        color = e.penColor();
        weightPt = e.penWeightPt();
        fillColor = e.fillColor();
        transparent = e.transparent();
        break;
    }
    case ElementKind::Picture: break;
    }
}

} // namespace report
