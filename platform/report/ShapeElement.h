#pragma once

#include "reportengine/engine/Element.h"

#include <QColor>

namespace report {

// A rectangle with an outline and an optional fill.
class ShapeElement final : public Element
{
public:
    ElementKind kind() const override { return ElementKind::Shape; }
    std::unique_ptr<Element> clone() const override { return std::make_unique<ShapeElement>(*this); }

    const QColor &penColor() const { return m_penColor; }
    void setPenColor(const QColor &color) { m_penColor = color; }
    // Outline weight in points; 0 draws no outline.
    double penWeightPt() const { return m_penWeightPt; }
    void setPenWeightPt(double weight) { m_penWeightPt = weight; }
    const QColor &fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color) { m_fillColor = color; }
    // A transparent shape has no fill.
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }

private:
    QColor m_penColor = Qt::black;
    double m_penWeightPt = 0.75;
    QColor m_fillColor = Qt::white;
    bool m_transparent = true;
};

} // namespace report
