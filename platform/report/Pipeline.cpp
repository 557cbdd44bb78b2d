/*
 * Looks up a pipeline's fields by name and fetches values and pictures through callbacks set on
 * the pipeline.
 */
#include "reportengine/engine/Pipeline.h"

namespace report {

const PipelineField *Pipeline::field(const QString &name) const
{
    // Linear search with exact, case-sensitive names; among duplicates the first wins.
    for (const PipelineField &f : m_fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

QVariant Pipeline::fieldValue(const QString &fieldName) const
{
    // Without a callback the result is a null QVariant, and fieldPicture likewise gives a null
    // image.
    return m_valueCallback ? m_valueCallback(fieldName) : QVariant();
}

QImage Pipeline::fieldPicture(const QString &fieldName) const
{
    return m_pictureCallback ? m_pictureCallback(fieldName) : QImage();
}

} // namespace report
