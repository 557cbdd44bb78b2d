#pragma once

#include <QColor>
#include <QToolButton>

namespace report {

// A button showing a colour; clicking it opens the colour chooser.
class ColorButton final : public QToolButton
{
    Q_OBJECT
public:
    explicit ColorButton(QWidget *parent = nullptr);

    const QColor &color() const { return m_color; }
    // Shows color; emits colorChanged only when the user picked it (or
    // emitSignal is set).
    void setColor(const QColor &color, bool emitSignal = false);

Q_SIGNALS:
    void colorChanged(const QColor &color);

private:
    void choose();

    QColor m_color = Qt::black;
};

} // namespace report
