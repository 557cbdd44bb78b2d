#pragma once

#include "reportengine/engine/Element.h"

#include <memory>
#include <vector>

namespace report {

// Where a band prints:
//  Header  at the top of every page;
//  Title   once, below the header of the first page;
//  Detail  once per record of its pipeline (once when it has none);
//  Summary once, after the last detail band;
//  Footer  at the bottom of every page.
enum class BandKind { Header, Title, Detail, Summary, Footer };

// A strip of fixed height holding elements. Owns its elements; pointers to
// them stay valid until the element is removed or the band destroyed.
class Band final
{
public:
    explicit Band(BandKind kind, double heightMm = 0.0) : m_kind(kind), m_heightMm(heightMm) {}
    Band(const Band &other);
    Band &operator=(const Band &other);
    Band(Band &&) = default;
    Band &operator=(Band &&) = default;

    BandKind kind() const { return m_kind; }
    double heightMm() const { return m_heightMm; }
    void setHeightMm(double height) { m_heightMm = height; }
    // The pipeline whose records a detail band runs over; empty prints the
    // detail band once.
    const QString &pipelineName() const { return m_pipelineName; }
    void setPipelineName(const QString &name) { m_pipelineName = name; }

    const std::vector<std::unique_ptr<Element>> &elements() const { return m_elements; }
    int elementCount() const { return int(m_elements.size()); }
    Element *elementAt(int index) const { return m_elements.at(size_t(index)).get(); }
    // Appends (index < 0) or inserts; returns the element, now owned.
    Element *insertElement(std::unique_ptr<Element> element, int index = -1);
    // Removes and returns the element at index.
    std::unique_ptr<Element> takeElement(int index);
    int indexOf(const Element *element) const;
    // The element called name, or nullptr.
    Element *findElement(const QString &name) const;

private:
    BandKind m_kind;
    double m_heightMm;
    QString m_pipelineName;
    std::vector<std::unique_ptr<Element>> m_elements;
};

} // namespace report
