#pragma once

#include "reportengine/engine/Element.h"

#include <QColor>
#include <QLineF>

namespace report {

enum class LineStyle { Single, Double };

// A straight line between two points of its band, in any direction. A double
// line draws two strokes of the weight, one weight apart, the second one
// below (or right of) the first.
class LineElement final : public Element
{
public:
    ElementKind kind() const override { return ElementKind::Line; }
    std::unique_ptr<Element> clone() const override { return std::make_unique<LineElement>(*this); }

    // End points in millimetres from the band's top-left corner.
    const QLineF &lineMm() const { return m_lineMm; }
    void setLineMm(const QLineF &lineMm) { m_lineMm = lineMm; }
    // The box spanned by the end points; setting it moves and scales them.
    QRectF rectMm() const override;
    void setRectMm(const QRectF &rectMm) override;

    LineStyle style() const { return m_style; }
    void setStyle(LineStyle style) { m_style = style; }
    // Stroke weight in points.
    double weightPt() const { return m_weightPt; }
    void setWeightPt(double weight) { m_weightPt = weight; }
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

private:
    QLineF m_lineMm;
    LineStyle m_style = LineStyle::Single;
    double m_weightPt = 0.75;
    QColor m_color = Qt::black;
};

} // namespace report
