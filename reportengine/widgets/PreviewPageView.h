#pragma once

#include <QImage>
#include <QWidget>

namespace report {

// Shows one page picture on a grey desk, centred, with a thin shadow.
class PreviewPageView final : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewPageView(QWidget *parent = nullptr);
    // image carries its device pixel ratio.
    void setImage(const QImage &image);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace report
