#pragma once

#include <QFont>
#include <QString>

namespace report {

// A font as a template stores it: family name as designed, size in points.
struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0; // points (1/72 inch)
    bool bold = false;
    bool italic = false;
    bool underline = false;

    // The installed font to draw with. "Arial" and "Arial Narrow" (and the
    // other classic families) map to metric-compatible installed fonts, so a
    // text keeps its designed width on every device. Hinting is off so that
    // screen, printer and PDF place glyphs alike.
    QFont toQFont() const;

    bool operator==(const FontSpec &) const = default;
};

// The installed family that draws a designed family name ("Arial" ->
// "Liberation Sans" when Arial itself is not installed).
QString installedFamily(const QString &designedFamily);

} // namespace report
