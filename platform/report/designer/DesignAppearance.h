#pragma once

#include "reportengine/engine/PreparedReport.h"

#include <QString>

namespace report {

class Element;

// How an element looks while it is designed, as primitives for the engine's
// page painter, so the designer draws text and rules exactly as they print.
// A data text shows its field name, a picture a grey box with its field
// name, a system variable what it stands for.
class DesignAppearance final
{
public:
    // The element's primitives with (0, 0) at the top-left corner of its box
    // (a line: of the box spanned by its end points).
    static PreparedPage primitives(const Element &element);
    // The text shown for a data text, a system variable or a picture.
    static QString placeholderText(const Element &element);
    // Whether the element draws nothing along its box's edge, so the
    // designer outlines it to keep it visible.
    static bool needsOutline(const Element &element);
};

} // namespace report
