/*
 * Keeps a template's bands as owned objects in a vector sorted by the numeric value of their kind,
 * so print order follows the BandKind enum whatever order bands are added in. Lookups by kind,
 * element name or element scan that vector linearly. Copying clones every band, and
 * copy-assignment copies first and then moves. Loading from file builds a whole new template and
 * moves it in, keeping only the file name.
 */
#include "reportengine/engine/ReportTemplate.h"

#include "reportengine/engine/TemplateReader.h"
#include "reportengine/engine/TemplateWriter.h"

#include <algorithm>

namespace report {

ReportTemplate::ReportTemplate(const ReportTemplate &other)
    : m_pageSetup(other.m_pageSetup), m_fileName(other.m_fileName)
{
    // Each band is cloned through Band's copy constructor, so the copy and the original share no
    // band and editing one leaves the other alone.
    for (const auto &b : other.m_bands)
        m_bands.push_back(std::make_unique<Band>(*b));
}

ReportTemplate &ReportTemplate::operator=(const ReportTemplate &other)
{
    if (this != &other) {
        // Copying into a local first means a throw while cloning a band leaves *this as it was;
        // only the move, which replaces the members, touches it.
        ReportTemplate copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::vector<Band *> ReportTemplate::bands() const
{
    std::vector<Band *> out;
    out.reserve(m_bands.size());
    for (const auto &b : m_bands)
        out.push_back(b.get());
    return out;
}

Band *ReportTemplate::band(BandKind kind) const
{
    for (const auto &b : m_bands)
        if (b->kind() == kind)
            return b.get();
    return nullptr;
}

Band &ReportTemplate::addBand(BandKind kind, double heightMm)
{
    // At most one band per kind: asking again returns the existing band and ignores heightMm.
    if (Band *existing = band(kind))
        return *existing;
    // Inserting before the first band of a greater kind keeps the vector sorted; e.g. with kinds
    // of value 0, 2 and 4 present, a kind of value 3 goes just before the 4.
    auto it = std::find_if(m_bands.begin(), m_bands.end(), [&](const auto &b) { return int(b->kind()) > int(kind); });
    it = m_bands.insert(it, std::make_unique<Band>(kind, heightMm));
    return **it;
}

void ReportTemplate::removeBand(BandKind kind)
{
    // The band is destroyed with its unique_ptr, so any pointer from bands(), band() or addBand()
    // to it dangles afterwards.
    std::erase_if(m_bands, [&](const auto &b) { return b->kind() == kind; });
}

Element *ReportTemplate::findElement(const QString &name) const
{
    // Searched in print order, so if two bands hold the same name, the earlier band's element is
    // returned.
    for (const auto &b : m_bands)
        if (Element *e = b->findElement(name))
            return e;
    return nullptr;
}

Band *ReportTemplate::bandOf(const Element *element) const
{
    for (const auto &b : m_bands)
        if (b->indexOf(element) >= 0)
            return b.get();
    return nullptr;
}

void ReportTemplate::loadFromFile()
{
    // readFile throws before anything is assigned, so a failed load leaves this template
    // unchanged.
    ReportTemplate loaded = TemplateReader::readFile(m_fileName);
    // The loaded template carries no file name of its own, so ours is saved and put back after the
    // move.
    const QString keep = m_fileName;
    *this = std::move(loaded);
    m_fileName = keep;
}

void ReportTemplate::saveToFile() const { TemplateWriter::writeFile(*this, m_fileName); }

} // namespace report
