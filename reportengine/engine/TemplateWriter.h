#pragma once

#include <QByteArray>
#include <QString>

namespace report {

class ReportTemplate;

// Writes a template as a ".rtm" file: versioned JSON
// {"format":"rtm-json","version":1,"page":{...},"bands":[...]}, every
// element with its kind, name and properties; positions in millimetres.
class TemplateWriter final
{
public:
    static QByteArray toJson(const ReportTemplate &tpl);
    // Replaces the file as a whole (never leaves half a template); raises
    // EInOutError when it cannot be written.
    static void writeFile(const ReportTemplate &tpl, const QString &path);
};

} // namespace report
