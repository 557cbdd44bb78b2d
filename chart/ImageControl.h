#pragma once

#include "chart/Canvas.h"

#include <QImage>
#include <QWidget>

// An image control: shows its picture at its top-left corner and offers the
// picture's canvas for drawing. The picture object lives as long as the
// control; drawing and resizing change it in place.
class ImageControl final : public QWidget
{
    Q_OBJECT
public:
    explicit ImageControl(QWidget *parent = nullptr);

    // The picture as last drawn (null until something is drawn).
    const QImage &picture() const { return m_picture; }
    // The canvas of the picture; the first use makes a white picture of the
    // control's size.
    Canvas &canvas();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    Canvas m_canvas{&m_picture};
};
