#pragma once

#include "reportengine/engine/Element.h"
#include "reportengine/engine/FontSpec.h"
#include "reportengine/engine/LineElement.h"
#include "reportengine/engine/PageSetup.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVarLengthArray>
#include <memory>
#include <vector>

namespace report {

// One drawing instruction of a laid-out page, placed absolutely in
// millimetres from the paper's top-left corner.
struct PreparedPrimitive
{
    enum class Kind : quint8 { Text, Line, Rectangle, Picture };
    Kind kind = Kind::Text;

    QRectF rectMm; // Text, Rectangle, Picture: the box
    QLineF lineMm; // Line: end points

    // Text
    QString text;
    FontSpec font;
    TextAlignment alignment = TextAlignment::Left;
    bool transparent = true;
    QColor color = Qt::black;     // text colour; Line and Rectangle: pen colour
    QColor fillColor = Qt::white; // Text and Rectangle when not transparent

    // Line and Rectangle
    LineStyle lineStyle = LineStyle::Single;
    double weightPt = 0.0;
    double weightMm() const { return weightPt * MmPerInch / PtPerInch; }

    // Picture
    QImage picture;
    bool keepAspectRatio = true;

    // A data text whose value was a number: the value and its display format,
    // for outputs that keep numbers as numbers (spreadsheets).
    bool isNumber = false;
    double number = 0.0;
    QString displayFormat;

    // The element this came from, for outputs and tests that look one up.
    QString elementName;

    // Takes the look of a text, line or shape element and its kind of
    // drawing; places, texts and pictures are the caller's. A data text's
    // look is taken after its value is asked for, since the value callback
    // may recolour it.
    void takeLookOf(const Element &element);
};

// The centre lines of a rule's strokes, width wide: one, or two for a double
// rule, one width apart. The strokes lie below the line (or right of it when
// upright), so a rule at a band's top edge stays inside the band. Every output
// places strokes through this, so they agree.
inline QVarLengthArray<QLineF, 2> ruleStrokes(const QLineF &line, double width, LineStyle style)
{
    QPointF normal(0, 1);
    if (line.length() > 0)
        normal = line.normalVector().unitVector().p2() - line.p1();
    if (normal.y() < 0 || (normal.y() == 0 && normal.x() < 0))
        normal = -normal;
    QVarLengthArray<QLineF, 2> strokes;
    const int count = style == LineStyle::Double ? 2 : 1;
    for (int i = 0; i < count; ++i)
        strokes.append(line.translated(normal * (width / 2 + i * 2 * width)));
    return strokes;
}

// A laid-out page.
struct PreparedPage
{
    std::vector<PreparedPrimitive> primitives;
};

// Where a prepared report's pages come from: laid out from a template when
// asked, read from an archive, or kept whole. Pages are made one at a time, so
// a report of a million records never holds more than a page or two.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    // Page index (from 0, below pageCount()); may raise what laying out or
    // reading raises.
    virtual std::shared_ptr<const PreparedPage> page(int index) const = 0;
};

// The outcome of laying a report out: pages of placed primitives that every
// output (preview, printer, files) draws or converts alike, one page at a
// time. Copies share their pages.
class PreparedReport final
{
public:
    // An empty report: no page.
    PreparedReport() = default;
    // Pages kept whole.
    PreparedReport(const PageSetup &setup, std::vector<PreparedPage> pages);
    PreparedReport(const PageSetup &setup, std::shared_ptr<const PageSource> source);

    PageSetup pageSetup; // paper, orientation and document name of the run

    // The printed page, orientation applied, millimetres.
    QSizeF pageSizeMm() const { return pageSetup.pageSizeMm(); }

    int pageCount() const { return m_count; }
    // Page index, from 0. Laid out or read when asked; the page asked for last
    // is kept, so asking twice costs once.
    std::shared_ptr<const PreparedPage> page(int index) const;

    // The pages first to last (from 0, clamped to the report), sharing this
    // report's source.
    PreparedReport pageRange(int first, int last) const;

private:
    std::shared_ptr<const PageSource> m_source;
    int m_first = 0;
    int m_count = 0;
};

} // namespace report
