#pragma once

#include "reportengine/engine/Element.h"
#include "reportengine/engine/FontSpec.h"

#include <QColor>

namespace report {

// What the text kinds (label, data text, system variable) share: font, colour,
// alignment and background. A transparent text draws no background, so rules
// under or beside it stay visible.
class TextElement : public Element
{
public:
    const FontSpec &font() const { return m_font; }
    void setFont(const FontSpec &font) { m_font = font; }
    // The font colour. A host may change it between records from its value
    // callback: the layout copies it after it asked for the value.
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment alignment) { m_alignment = alignment; }
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    // Fill colour of the box when not transparent.
    const QColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }

protected:
    TextElement() = default;

private:
    FontSpec m_font;
    QColor m_color = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_transparent = true;
    QColor m_backgroundColor = Qt::white;
};

} // namespace report
