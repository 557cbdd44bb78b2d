#pragma once

#include "reportengine/engine/TextElement.h"

namespace report {

// A text whose value a pipeline gives, by field name, for the pipeline's
// current record. Numbers are shown through the display format; text passes
// unchanged.
class DataTextElement final : public TextElement
{
public:
    ElementKind kind() const override { return ElementKind::DataText; }
    std::unique_ptr<Element> clone() const override { return std::make_unique<DataTextElement>(*this); }

    const QString &pipelineName() const { return m_pipelineName; }
    void setPipelineName(const QString &name) { m_pipelineName = name; }
    const QString &fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name) { m_fieldName = name; }
    // A number format such as "#,0.000;-#,0.000" (see DisplayFormat); empty
    // shows numbers in general format.
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // A number equal to zero prints nothing.
    bool blankWhenZero() const { return m_blankWhenZero; }
    void setBlankWhenZero(bool blank) { m_blankWhenZero = blank; }

private:
    QString m_pipelineName;
    QString m_fieldName;
    QString m_displayFormat;
    bool m_blankWhenZero = false;
};

} // namespace report
