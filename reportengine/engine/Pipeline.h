#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace report {

// The data type a pipeline declares for a field (the designer lists them; the
// layout goes by the value a callback returns, not by this type).
enum class FieldDataType { String, Double, Integer, Boolean, Date, Time, DateTime, Graphic };

struct PipelineField
{
    QString name;
    FieldDataType dataType = FieldDataType::String;
};

// A just-in-time data source: it holds no data, only a record count, a current
// record and callbacks that the layout calls, field by field, for the current
// record. The layout moves the current index from initialIndex() up to
// recordCount() - 1 while it prints the detail band that runs over this
// pipeline; callbacks read currentIndex() to know which record is asked for.
// A callback may be asked for the same field of a record more than once and
// must then give the same answer.
class Pipeline final
{
public:
    // Returns a text (QString) or a number (any numeric QVariant, shown as a
    // double); an invalid QVariant or an empty text prints nothing.
    using ValueCallback = std::function<QVariant(const QString &fieldName)>;
    // Returns the picture of a picture field, or a null image for none.
    using PictureCallback = std::function<QImage(const QString &fieldName)>;

    explicit Pipeline(const QString &name = {}) : m_name(name) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // The number of records ("RecordCount").
    int recordCount() const { return m_recordCount; }
    void setRecordCount(int count) { m_recordCount = count < 0 ? 0 : count; }
    // The record the layout starts at ("InitialIndex"), from 0.
    int initialIndex() const { return m_initialIndex; }
    void setInitialIndex(int index) { m_initialIndex = index < 0 ? 0 : index; }
    // The record being printed, from 0.
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index) { m_currentIndex = index; }

    const std::vector<PipelineField> &fields() const { return m_fields; }
    void addField(const QString &name, FieldDataType type) { m_fields.push_back({name, type}); }
    // The declared field called name, or nullptr.
    const PipelineField *field(const QString &name) const;

    void setOnGetFieldValue(ValueCallback callback) { m_valueCallback = std::move(callback); }
    void setOnGetFieldAsPicture(PictureCallback callback) { m_pictureCallback = std::move(callback); }

    // The current record's value of a field: the callback's answer, or an
    // invalid QVariant without a callback.
    QVariant fieldValue(const QString &fieldName) const;
    QImage fieldPicture(const QString &fieldName) const;

private:
    QString m_name;
    int m_recordCount = 0;
    int m_initialIndex = 0;
    int m_currentIndex = 0;
    std::vector<PipelineField> m_fields;
    ValueCallback m_valueCallback;
    PictureCallback m_pictureCallback;
};

} // namespace report
