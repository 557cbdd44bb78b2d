/*
 * Owns a band's elements as unique pointers and keeps their order; copies clone each element
 * deeply, so two bands never share one. Elements can be inserted at a position, taken back out
 * with ownership, and looked up by pointer or by name.
 */
#include "reportengine/engine/Band.h"

namespace report {

Band::Band(const Band &other) : m_kind(other.m_kind), m_heightMm(other.m_heightMm), m_pipelineName(other.m_pipelineName)
{
    m_elements.reserve(other.m_elements.size());
    for (const auto &e : other.m_elements)
        m_elements.push_back(e->clone());
}

// The copy is built in full before this band changes, so an element clone that throws leaves this
// band as it was.
Band &Band::operator=(const Band &other)
{
    if (this != &other) {
        Band copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// An index that is negative or past the end appends the element. The returned pointer stays owned
// by the band.
Element *Band::insertElement(std::unique_ptr<Element> element, int index)
{
    Element *raw = element.get();
    if (index < 0 || index >= int(m_elements.size()))
        m_elements.push_back(std::move(element));
    else
        m_elements.insert(m_elements.begin() + index, std::move(element));
    return raw;
}

// index must name an existing element; it is not checked. The caller gets ownership and later
// elements move up one place.
std::unique_ptr<Element> Band::takeElement(int index)
{
    auto it = m_elements.begin() + index;
    std::unique_ptr<Element> taken = std::move(*it);
    m_elements.erase(it);
    return taken;
}

int Band::indexOf(const Element *element) const
{
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i].get() == element)
            return int(i);
    return -1;
}

// Returns the first element with that name when names repeat, and nullptr when none matches.
Element *Band::findElement(const QString &name) const
{
    for (const auto &e : m_elements)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

} // namespace report
