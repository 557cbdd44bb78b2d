#pragma once

#include <QRectF>
#include <QString>
#include <memory>

namespace report {

// The kinds of element a band can hold.
enum class ElementKind { Label, DataText, SystemVariable, Line, Shape, Picture };

// Horizontal placement of a text in its box.
enum class TextAlignment { Left, Center, Right };

// One named item of a band. Every element has a name unique in its template
// (so a host can find it, e.g. to recolour it per record) and a box in
// millimetres measured from its band's top-left corner, which lies on the left
// page margin. Kinds derive from this class; the designer edits them through
// the setters of each kind.
class Element
{
public:
    virtual ~Element() = default;

    virtual ElementKind kind() const = 0;
    // A deep copy (undo, designer clipboard).
    virtual std::unique_ptr<Element> clone() const = 0;

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // x, y, width, height in millimetres from the band's top-left corner. For a
    // line this is the box spanned by its two end points.
    virtual QRectF rectMm() const { return m_rectMm; }
    virtual void setRectMm(const QRectF &rectMm) { m_rectMm = rectMm; }

protected:
    Element() = default;
    Element(const Element &) = default;
    Element &operator=(const Element &) = default;

private:
    QString m_name;
    QRectF m_rectMm;
};

} // namespace report
