#pragma once

#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

namespace report {

// Places and sizes are millimetres; fonts and rule weights are points.
inline constexpr double MmPerInch = 25.4;
inline constexpr double PtPerInch = 72.0;

// Paper, orientation and margins of a report.
struct PageSetup
{
    // A paper name ("A4", "A3", "A5", "Letter", "Legal") or "Custom".
    QString paperName = QStringLiteral("A4");
    // The paper as it stands in portrait, millimetres.
    double paperWidthMm = 210.0;
    double paperHeightMm = 297.0;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Left, top, right, bottom in millimetres.
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};
    // The name print queues and PDF files carry.
    QString documentName;
    // Lay the report out twice so page totals are known on every page. The
    // layout always knows the total; the flag is kept for the designer.
    bool twoPass = true;

    // The page as printed (orientation applied), millimetres.
    QSizeF pageSizeMm() const;
    // The page for printers and PDF writers: this size and orientation, no
    // margins (the layout places everything from the paper's corner).
    QPageLayout pageLayout() const;
    // Sets paperName and the portrait size from a known paper name; returns
    // false (and changes nothing) for an unknown name.
    bool setPaperByName(const QString &name);

    bool operator==(const PageSetup &) const = default;
};

} // namespace report
