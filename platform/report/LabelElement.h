/*
 * A report element that prints a text set at design time; clone returns a new LabelElement copied
 * from this one, text included.
 */
#pragma once

#include "reportengine/engine/TextElement.h"

namespace report {

// A fixed text.
class LabelElement final : public TextElement
{
public:
    ElementKind kind() const override { return ElementKind::Label; }
    std::unique_ptr<Element> clone() const override { return std::make_unique<LabelElement>(*this); }

    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

private:
    QString m_text;
};

} // namespace report
