#include "reportengine/widgets/PreviewPageView.h"

#include <QPainter>

namespace report {

namespace {
constexpr int DeskMargin = 12;
}

PreviewPageView::PreviewPageView(QWidget *parent) : QWidget(parent) { setAutoFillBackground(false); }

void PreviewPageView::setImage(const QImage &image)
{
    m_image = image;
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    // The minimum first: a resize never goes below the one a larger zoom
    // left, and the desk would keep its size, scroll bars and all.
    setMinimumSize(logical + QSize(2 * DeskMargin, 2 * DeskMargin));
    resize(minimumSize());
    update();
}

QSize PreviewPageView::sizeHint() const
{
    return (QSizeF(m_image.size()) / qMax(1.0, m_image.devicePixelRatio())).toSize()
           + QSize(2 * DeskMargin, 2 * DeskMargin);
}

void PreviewPageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    if (m_image.isNull())
        return;
    const QSizeF logical = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    const QPointF topLeft(qMax(double(DeskMargin), (width() - logical.width()) / 2),
                          qMax(double(DeskMargin), (height() - logical.height()) / 2));
    painter.fillRect(QRectF(topLeft + QPointF(3, 3), logical), QColor(64, 64, 64));
    painter.drawImage(topLeft, m_image);
}

} // namespace report
