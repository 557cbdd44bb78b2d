#pragma once

#include <QGroupBox>

// A group box drawn as the windows were designed: an etched frame whose top
// line runs through the middle of the caption, and the caption on a gap in
// that line. Children keep the positions given to them; nothing is laid out.
class GroupBox final : public QGroupBox
{
    Q_OBJECT
public:
    explicit GroupBox(QWidget *parent = nullptr);
    explicit GroupBox(const QString &title, QWidget *parent = nullptr);

    // The y of the frame's top line, in pixels from the box's top: half the
    // caption font's height. The line is two pixels high (dark, then light).
    int frameTop() const;
    // Where the caption is drawn, gap included, in the box's pixels.
    QRect captionGap() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
