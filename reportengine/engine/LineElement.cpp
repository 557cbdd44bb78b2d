#include "reportengine/engine/LineElement.h"

namespace report {

QRectF LineElement::rectMm() const { return QRectF(m_lineMm.p1(), m_lineMm.p2()).normalized(); }

void LineElement::setRectMm(const QRectF &box)
{
    // Keep the line's direction: each end keeps the corner it was nearest to.
    const QRectF old = rectMm();
    auto map = [&](const QPointF &p) {
        const double fx = old.width() > 0 ? (p.x() - old.left()) / old.width() : 0.0;
        const double fy = old.height() > 0 ? (p.y() - old.top()) / old.height() : 0.0;
        return QPointF(box.left() + fx * box.width(), box.top() + fy * box.height());
    };
    m_lineMm = QLineF(map(m_lineMm.p1()), map(m_lineMm.p2()));
}

} // namespace report
