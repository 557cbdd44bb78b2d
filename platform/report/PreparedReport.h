#pragma once

#include "platform/report/Element.h"
#include "platform/report/FontSpec.h"
#include "platform/report/LineElement.h"
#include "platform/report/PageSetup.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace report {

// One drawing instruction of a laid-out page, placed absolutely in
// millimetres from the paper's top-left corner.
struct PreparedPrimitive
{
    enum class Kind : quint8 { Text, Line, Rectangle, Picture };
    Kind kind = Kind::Text;

    QRectF rectMm;  // Text, Rectangle, Picture: the box
    QLineF lineMm;  // Line: end points

    // Text
    QString text;
    FontSpec font;
    TextAlignment alignment = TextAlignment::Left;
    bool transparent = true;
    QColor color = Qt::black;      // text colour; Line and Rectangle: pen colour
    QColor fillColor = Qt::white;  // Text and Rectangle when not transparent

    // Line and Rectangle
    LineStyle lineStyle = LineStyle::Single;
    double weightPt = 0.0;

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
};

// A laid-out page.
struct PreparedPage
{
    std::vector<PreparedPrimitive> primitives;
};

// The outcome of laying a report out: pages of placed primitives that every
// output (preview, printer, files) draws or converts alike.
struct PreparedReport
{
    PageSetup pageSetup; // paper, orientation and document name of the run
    std::vector<PreparedPage> pages;

    // The printed page, orientation applied, millimetres.
    QSizeF pageSizeMm() const { return pageSetup.pageSizeMm(); }

    int pageCount() const { return int(pages.size()); }
};

} // namespace report
