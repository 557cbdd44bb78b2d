#pragma once

#include "reportengine/engine/Band.h"
#include "reportengine/engine/PageSetup.h"

#include <memory>
#include <vector>

namespace report {

// An editable report layout: page setup and up to one band of each kind,
// kept in print order (header, title, detail, summary, footer). Copying makes
// a deep copy. Element names are the link to the host: findElement() finds
// one by name in any band.
class ReportTemplate final
{
public:
    ReportTemplate() = default;
    ReportTemplate(const ReportTemplate &other);
    ReportTemplate &operator=(const ReportTemplate &other);
    ReportTemplate(ReportTemplate &&) = default;
    ReportTemplate &operator=(ReportTemplate &&) = default;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }

    // Bands in print order. Pointers stay valid until the band is removed.
    std::vector<Band *> bands() const;
    Band *band(BandKind kind) const;
    // The band of that kind, created with heightMm when missing.
    Band &addBand(BandKind kind, double heightMm = 0.0);
    void removeBand(BandKind kind);

    // The element called name in any band, or nullptr.
    Element *findElement(const QString &name) const;
    template<class T>
    T *findElementAs(const QString &name) const
    {
        return dynamic_cast<T *>(findElement(name));
    }
    // The band holding element, or nullptr.
    Band *bandOf(const Element *element) const;

    // The template file this report reads and writes.
    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // Replaces the layout by the one stored in fileName(). Raises
    // ETemplateLoadError "File not found: <path>" when there is no such file
    // (an empty name included) and ETemplateLoadError with the reason when
    // the file is not a valid template; the layout is unchanged then.
    void loadFromFile();
    // Writes the layout to fileName(); raises EInOutError when it cannot.
    void saveToFile() const;

private:
    PageSetup m_pageSetup;
    std::vector<std::unique_ptr<Band>> m_bands;
    QString m_fileName;
};

} // namespace report
