#pragma once

#include "reportengine/engine/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace report {

// Reads ".rtm" template files (see TemplateWriter). Keys it does not know are
// ignored and missing keys take their defaults, so older and newer writers of
// the same version interoperate. Everything read is checked: sizes and
// positions must be finite and within a sheet of paper's reach, names and
// texts of bounded length, counts bounded, so a damaged or hostile file ends
// in ETemplateLoadError and never in a crash, a hang or a huge allocation.
// Reading only builds data; nothing in a file is ever run.
class TemplateReader final
{
public:
    // Raises ETemplateLoadError "File not found: <path>" when path names no
    // file (an empty path included), ETemplateLoadError with the reason when
    // the file is not a valid template.
    static ReportTemplate readFile(const QString &path);
    // Raises ETemplateLoadError; source names the data in messages.
    static ReportTemplate fromJson(const QByteArray &json, const QString &source);

    static constexpr qint64 MaxFileBytes = 32 * 1024 * 1024;
    static constexpr int MaxElements = 100000;
    static constexpr int MaxTextChars = 65536;
    static constexpr double MaxMm = 10000.0;
};

} // namespace report
