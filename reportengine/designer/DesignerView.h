#pragma once

#include <QGraphicsView>

namespace report {

class DesignScene;
class RulerBar;

// The design page in a scrolling view with millimetre rulers along the top
// and the left. Mouse: click or rubber band selects, Shift adds to or removes
// from the selection, dragging moves. Keys: arrows move the selection by one
// grid step, Shift+arrows resize it by one step, Ctrl+arrows move it by a
// tenth of a millimetre; Escape drops the tool and the selection.
class DesignerView final : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DesignerView(DesignScene *scene, QWidget *parent = nullptr);

    DesignScene *designScene() const { return m_scene; }
    // Zoom in percent of the paper's real size on this screen.
    int zoomPercent() const { return m_zoomPercent; }
    void setZoomPercent(int percent);

Q_SIGNALS:
    void zoomChanged(int percent);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The scene's selection toggle is on Ctrl; the designer's is on Shift.
    template<class Handler>
    void withShiftAsControl(QMouseEvent *event, Handler handler);

    DesignScene *m_scene;
    RulerBar *m_topRuler;
    RulerBar *m_leftRuler;
    int m_zoomPercent = 100;
    bool m_shown = false;
};

} // namespace report
