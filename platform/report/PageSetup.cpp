/*
 * Works out the printed page size and a Qt page layout from the paper size and orientation, and
 * can set the paper from a short list of named sizes.
 */
#include "reportengine/engine/PageSetup.h"

#include <QPageSize>
#include <algorithm>

namespace report {

QSizeF PageSetup::pageSizeMm() const
{
    const double shortSide = std::min(paperWidthMm, paperHeightMm);
    const double longSide = std::max(paperWidthMm, paperHeightMm);
    // Width and height may be stored in either order; A4 stored as 210 by 297 prints as 297 by 210
    // in landscape.
    return orientation == QPageLayout::Landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
}

QPageLayout PageSetup::pageLayout() const
{
    const QSizeF portrait(std::min(paperWidthMm, paperHeightMm), std::max(paperWidthMm, paperHeightMm));
    // The page size is always given in portrait form, and orientation is applied by the layout;
    // FuzzyMatch lets Qt snap to a standard size close to it.
    const QPageSize size(portrait, QPageSize::Millimeter, paperName, QPageSize::FuzzyMatch);
    // No margins: primitives are placed from the paper's own edge.
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool PageSetup::setPaperByName(const QString &name)
{
    struct Paper
    {
        const char *name;
        double w, h;
    };
    static const Paper papers[] = {
        {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
    };
    for (const Paper &p : papers) {
        // Matching ignores case and stores the table's spelling; an unknown name changes nothing
        // and returns false.
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            paperName = QLatin1String(p.name);
            paperWidthMm = p.w;
            paperHeightMm = p.h;
            return true;
        }
    }
    return false;
}

} // namespace report
