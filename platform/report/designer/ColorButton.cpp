/*
 * A tool button that shows a colour as a swatch and its upper-case hex name. Clicking opens a
 * colour dialog; a valid pick that differs sets the colour and emits colorChanged, while setColor
 * emits only when asked to, so the constructor's black sends no signal.
 */
#include "reportengine/designer/ColorButton.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace report {

ColorButton::ColorButton(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QToolButton::clicked, this, &ColorButton::choose);
    setColor(Qt::black);
}

void ColorButton::setColor(const QColor &color, bool emitSignal)
{
    m_color = color;
    QPixmap swatch(16, 12);
    swatch.fill(color);
    QPainter(&swatch).drawRect(0, 0, 15, 11);
    setIcon(QIcon(swatch));
    setText(color.name().toUpper());
    if (emitSignal)
        Q_EMIT colorChanged(color);
}

void ColorButton::choose()
{
    const QColor picked = QColorDialog::getColor(m_color, this, QStringLiteral("Cor"));
    // A cancelled dialog returns an invalid colour and changes nothing.
    if (picked.isValid() && picked != m_color)
        setColor(picked, true);
}

} // namespace report
