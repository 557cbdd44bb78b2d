#include "chart/ImageControl.h"

#include <QPainter>

ImageControl::ImageControl(QWidget *parent) : QWidget(parent)
{
    // The control paints every pixel itself, so a redraw of the picture never
    // asks the window beneath to paint again.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Canvas &ImageControl::canvas()
{
    if (m_picture.isNull())
        m_canvas.resizePicture(size());
    return m_canvas;
}

void ImageControl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!m_picture.isNull())
        p.drawImage(0, 0, m_picture);
}
