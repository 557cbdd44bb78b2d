#pragma once

#include "reportengine/engine/Band.h"
#include "reportengine/engine/Element.h"

#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

class Pipeline;
class ReportTemplate;

// An element copied with the band it came from (designer clipboard).
struct CopiedElement
{
    BandKind band;
    std::shared_ptr<const Element> element;
};

// The designer's edits as plain operations on a template, so they can be
// tested without a window and undone by snapshots. Elements are found by
// name, which is unique in a template; names that are not found are skipped.
class TemplateEdits final
{
public:
    // The first free name of the form "<prefix><n>", n from 1: ppLabel,
    // ppDBText, ppSystemVariable, ppLine, ppShape, ppDBImage.
    static QString uniqueName(const ReportTemplate &tpl, ElementKind kind);

    // A new element of kind with its default look, its box's top-left corner
    // at topLeftMm. Data texts and pictures are bound to pipeline (may be
    // null): data texts to its first declared field, pictures to its first
    // picture field.
    static std::unique_ptr<Element> createElement(ElementKind kind, const QString &name, QPointF topLeftMm,
                                                  const Pipeline *pipeline);

    // Moves an element to the band of kind toBand (which must exist), its
    // box's top-left corner to topLeftMm in that band. It goes on top of the
    // other elements when it changes band.
    static void moveElement(ReportTemplate &tpl, const QString &name, BandKind toBand, QPointF topLeftMm);
    // Sets the box of an element (millimetres in its band); widths and
    // heights below zero become zero.
    static void setElementRect(ReportTemplate &tpl, const QString &name, const QRectF &rectMm);
    // Sets the end points of a line (millimetres in its band).
    static void setLineEnds(ReportTemplate &tpl, const QString &name, const QLineF &lineMm);
    static void deleteElements(ReportTemplate &tpl, const QStringList &names);
    // Draws the elements after (front) or before (back) every other element
    // of their band, keeping their own order.
    static void bringToFront(ReportTemplate &tpl, const QStringList &names);
    static void sendToBack(ReportTemplate &tpl, const QStringList &names);

    // Copies of the named elements, in print order.
    static std::vector<CopiedElement> copyElements(const ReportTemplate &tpl, const QStringList &names);
    // Adds copies under fresh names, offsetMm from the originals; each goes to
    // its own band when the template has it, else to intoBand. Returns the new
    // names.
    static QStringList pasteElements(ReportTemplate &tpl, const std::vector<CopiedElement> &copies, BandKind intoBand,
                                     QPointF offsetMm);

    // Band height in millimetres, never below zero.
    static void setBandHeight(ReportTemplate &tpl, BandKind band, double heightMm);
};

} // namespace report
