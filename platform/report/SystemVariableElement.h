#pragma once

#include "reportengine/engine/TextElement.h"

namespace report {

// What a system variable shows.
enum class SystemVariable {
    PrintDate,   // the date of the run, through the date format
    PrintTime,   // the time of the run, through the time format
    PageNumber,  // this page's number, from 1
    PageCount,   // the number of pages of the report
    PageSetDesc, // "page N of M" in the element's wording
};

// A value the engine knows: print date and time (taken once per run), page
// number and page count.
class SystemVariableElement final : public TextElement
{
public:
    ElementKind kind() const override { return ElementKind::SystemVariable; }
    std::unique_ptr<Element> clone() const override { return std::make_unique<SystemVariableElement>(*this); }

    SystemVariable variable() const { return m_variable; }
    void setVariable(SystemVariable variable) { m_variable = variable; }
    // For PageSetDesc: the wording, "%1" standing for the page number and "%2"
    // for the page count.
    const QString &wording() const { return m_wording; }
    void setWording(const QString &wording) { m_wording = wording; }
    // For PrintDate and PrintTime: a date/time pattern (dd MM yyyy HH mm ss);
    // empty takes "dd/MM/yyyy" or "HH:mm:ss".
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // The pattern PrintDate and PrintTime print with.
    QString dateTimeFormat() const
    {
        if (!m_displayFormat.isEmpty())
            return m_displayFormat;
        return m_variable == SystemVariable::PrintTime ? QStringLiteral("HH:mm:ss") : QStringLiteral("dd/MM/yyyy");
    }
    // The wording with the page number and count put in.
    QString pageSetText(const QString &pageNumber, const QString &pageCount) const
    {
        return QString(m_wording).replace(QLatin1String("%1"), pageNumber).replace(QLatin1String("%2"), pageCount);
    }

private:
    SystemVariable m_variable = SystemVariable::PrintDate;
    QString m_wording = QStringLiteral("Página %1 de %2");
    QString m_displayFormat;
};

} // namespace report
