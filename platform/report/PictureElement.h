#pragma once

#include "reportengine/engine/Element.h"

namespace report {

// A picture a pipeline gives by field name, fitted into the box.
class PictureElement final : public Element
{
public:
    ElementKind kind() const override { return ElementKind::Picture; }
    std::unique_ptr<Element> clone() const override { return std::make_unique<PictureElement>(*this); }

    const QString &pipelineName() const { return m_pipelineName; }
    void setPipelineName(const QString &name) { m_pipelineName = name; }
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }
    // Keep the picture's proportions (centred in the box) or fill the box.
    bool keepAspectRatio() const { return m_keepAspectRatio; }
    void setKeepAspectRatio(bool keep) { m_keepAspectRatio = keep; }

private:
    QString m_pipelineName;
    QString m_fieldName;
    bool m_keepAspectRatio = true;
};

} // namespace report
