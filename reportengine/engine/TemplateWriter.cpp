/*
 * Turns a ReportTemplate into indented JSON text. The page setup becomes one object. Each band, in
 * the order the template holds them, becomes an object carrying its elements. Every element is
 * written with its type, its name and its rectangle. Text elements add their shared styling, and
 * each kind then adds its own keys. Enumerated values are written as names looked up through the
 * templateformat tables. writeFile passes the finished bytes to WholeFile::save.
 */
#include "reportengine/engine/TemplateWriter.h"

#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ReportTemplate.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/TemplateFormat.h"
#include "reportengine/engine/WholeFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace tf = templateformat;

namespace {

// Opaque colours are written as #rrggbb and any other alpha as #aarrggbb, so alpha appears only
// when it matters; QColor(255,0,0,128) gives "#80ff0000".
QString colorText(const QColor &c) { return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb); }

// Order is x, y, width, height, all in millimetres.
QJsonArray rectArray(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }

QJsonArray pointArray(const QPointF &p) { return {p.x(), p.y()}; }

void writeText(const TextElement &e, QJsonObject &o)
{
    const FontSpec &f = e.font();
    // Family and point size are always present; bold, italic and underline are written only when
    // true, so an absent key stands for false.
    QJsonObject font{{QStringLiteral("family"), f.family}, {QStringLiteral("pt"), f.pointSize}};
    if (f.bold)
        font.insert(QStringLiteral("bold"), true);
    if (f.italic)
        font.insert(QStringLiteral("italic"), true);
    if (f.underline)
        font.insert(QStringLiteral("underline"), true);
    o.insert(QStringLiteral("font"), font);
    o.insert(QStringLiteral("color"), colorText(e.color()));
    o.insert(QStringLiteral("align"), tf::nameOf(tf::Alignments, e.alignment()));
    o.insert(QStringLiteral("transparent"), e.transparent());
    // Background is written even when transparent is true.
    o.insert(QStringLiteral("background"), colorText(e.backgroundColor()));
}

QJsonObject elementObject(const Element &element)
{
    QJsonObject o{{QStringLiteral("type"), tf::nameOf(tf::ElementKinds, element.kind())},
                  {QStringLiteral("name"), element.name()}};
    // Lines carry their two endpoints instead of a rectangle.
    if (element.kind() != ElementKind::Line)
        o.insert(QStringLiteral("rectMm"), rectArray(element.rectMm()));
    // Any element deriving from TextElement gets the shared text keys before its kind-specific
    // keys.
    if (auto *text = dynamic_cast<const TextElement *>(&element))
        writeText(*text, o);

    // Each static_cast relies on kind() matching the element's concrete class; a kind without a
    // case keeps only the keys set above.
    switch (element.kind()) {
    case ElementKind::Label: o.insert(QStringLiteral("text"), static_cast<const LabelElement &>(element).text()); break;
    case ElementKind::DataText: {
        auto &e = static_cast<const DataTextElement &>(element);
        o.insert(QStringLiteral("pipeline"), e.pipelineName());
        o.insert(QStringLiteral("field"), e.fieldName());
        o.insert(QStringLiteral("displayFormat"), e.displayFormat());
        o.insert(QStringLiteral("blankWhenZero"), e.blankWhenZero());
        break;
    }
    case ElementKind::SystemVariable: {
        auto &e = static_cast<const SystemVariableElement &>(element);
        o.insert(QStringLiteral("variable"), tf::nameOf(tf::Variables, e.variable()));
        o.insert(QStringLiteral("wording"), e.wording());
        o.insert(QStringLiteral("displayFormat"), e.displayFormat());
        break;
    }
    case ElementKind::Line: {
        auto &e = static_cast<const LineElement &>(element);
        o.insert(QStringLiteral("fromMm"), pointArray(e.lineMm().p1()));
        o.insert(QStringLiteral("toMm"), pointArray(e.lineMm().p2()));
        o.insert(QStringLiteral("style"), tf::nameOf(tf::LineStyles, e.style()));
        o.insert(QStringLiteral("weightPt"), e.weightPt());
        o.insert(QStringLiteral("color"), colorText(e.color()));
        break;
    }
    case ElementKind::Shape: {
        auto &e = static_cast<const ShapeElement &>(element);
        o.insert(QStringLiteral("color"), colorText(e.penColor()));
        o.insert(QStringLiteral("weightPt"), e.penWeightPt());
        o.insert(QStringLiteral("fill"), colorText(e.fillColor()));
        o.insert(QStringLiteral("transparent"), e.transparent());
        break;
    }
    case ElementKind::Picture: {
        auto &e = static_cast<const PictureElement &>(element);
        o.insert(QStringLiteral("pipeline"), e.pipelineName());
        o.insert(QStringLiteral("field"), e.fieldName());
        o.insert(QStringLiteral("keepAspect"), e.keepAspectRatio());
        break;
    }
    }
    return o;
}

} // namespace

// Keys go into QJsonObject, so the output lists them in key order, not in the order written here.
QByteArray TemplateWriter::toJson(const ReportTemplate &tpl)
{
    const PageSetup &ps = tpl.pageSetup();
    const QMarginsF &m = ps.marginsMm;
    QJsonObject page{
        {QStringLiteral("size"), ps.paperName},
        {QStringLiteral("widthMm"), ps.paperWidthMm},
        {QStringLiteral("heightMm"), ps.paperHeightMm},
        {QStringLiteral("orientation"),
         ps.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")},
        {QStringLiteral("marginsMm"), QJsonArray{m.left(), m.top(), m.right(), m.bottom()}},
        {QStringLiteral("documentName"), ps.documentName},
        {QStringLiteral("twoPass"), ps.twoPass},
    };
    QJsonArray bands;
    for (const Band *b : tpl.bands()) {
        QJsonObject band{{QStringLiteral("kind"), tf::nameOf(tf::BandKinds, b->kind())},
                         {QStringLiteral("heightMm"), b->heightMm()}};
        // A band without a pipeline name has no "pipeline" key at all.
        if (!b->pipelineName().isEmpty())
            band.insert(QStringLiteral("pipeline"), b->pipelineName());
        QJsonArray elements;
        // Elements are written in the band's own order; an empty band still gets an empty
        // "elements" array.
        for (const auto &e : b->elements())
            elements.append(elementObject(*e));
        band.insert(QStringLiteral("elements"), elements);
        bands.append(band);
    }
    const QJsonObject root{{QStringLiteral("format"), tf::FormatName},
                           {QStringLiteral("version"), tf::Version},
                           {QStringLiteral("page"), page},
                           {QStringLiteral("bands"), bands}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// The serialisation is finished before the file is touched, so a write never sees a partly built
// template.
void TemplateWriter::writeFile(const ReportTemplate &tpl, const QString &path) { WholeFile::save(path, toJson(tpl)); }

} // namespace report
