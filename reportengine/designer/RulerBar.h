#pragma once

#include <QWidget>

class QGraphicsView;

namespace report {

// A millimetre ruler along one edge of a view of a scene in millimetres,
// marked from the scene's origin (the paper's top-left corner).
class RulerBar final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Thickness = 20; // pixels

    RulerBar(Qt::Orientation orientation, QGraphicsView *view, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QGraphicsView *m_view;
};

} // namespace report
