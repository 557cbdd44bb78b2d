/*
 * Turns a prepared report into one HTML document, handed in parts to a callback: a head with the
 * page size and styles, one part per page, then the closing tags. Each page is a fixed-size div in
 * millimetres. It holds an SVG layer for lines and rectangles, followed by absolutely placed text
 * blocks and PNG pictures. toHtml gathers the parts in memory, while write streams them to a
 * StreamedFile and commits it after the last part.
 */
#include "reportengine/engine/HtmlExporter.h"

#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/StreamedFile.h"

#include <QBuffer>

namespace report {

namespace {

// Fixed notation with three decimals, so CSS never sees an exponent; 12.5 becomes "12.500".
QString num(double v) { return QString::number(v, 'f', 3); }

QString cssColor(const QColor &c) { return c.name(QColor::HexRgb); }

// A family name as a quoted CSS string inside a style attribute. The name
// comes from the template file, so anything that could end the string, the
// declaration or the attribute is left out.
QString cssFamily(const QString &family)
{
    // Only letters, digits, space, hyphen, underscore and dot survive; "Arial';x" becomes
    // 'Arialx'.
    QString name;
    for (QChar c : family)
        if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char('.'))
            name += c;
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

QString fontFamilies(const FontSpec &f)
{
    QString list = cssFamily(f.family);
    const QString installed = installedFamily(f.family);
    // The installed substitute is added only when it differs from the designed name, giving e.g.
    // 'Arial','Liberation Sans',sans-serif.
    if (installed != f.family)
        list += QLatin1Char(',') + cssFamily(installed);
    return list + QStringLiteral(",sans-serif");
}

void writeText(const PreparedPrimitive &p, QString &out)
{
    const QRectF &r = p.rectMm;
    out +=
        QStringLiteral(
            "<div class=\"t\" style=\"left:%1mm;top:%2mm;width:%3mm;height:%4mm;font-size:%5pt;font-family:%6;color:%7")
            .arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()), num(p.font.pointSize), fontFamilies(p.font),
                 cssColor(p.color));
    if (p.font.bold)
        out += QStringLiteral(";font-weight:bold");
    if (p.font.italic)
        out += QStringLiteral(";font-style:italic");
    if (p.font.underline)
        out += QStringLiteral(";text-decoration:underline");
    if (p.alignment == TextAlignment::Center)
        out += QStringLiteral(";text-align:center");
    else if (p.alignment == TextAlignment::Right)
        out += QStringLiteral(";text-align:right");
    if (!p.transparent)
        out += QStringLiteral(";background:") + cssColor(p.fillColor);
    // The text is HTML-escaped; every other style value was built from numbers, colour names or
    // filtered family names.
    out += QStringLiteral("\">") + p.text.toHtmlEscaped() + QStringLiteral("</div>\n");
}

void writeShape(const PreparedPrimitive &p, QString &svg)
{
    const double w = p.weightMm();
    if (p.kind == PreparedPrimitive::Kind::Line) {
        // The viewBox makes one SVG unit a millimetre, so coordinates go out unchanged. Each
        // stroke ruleStrokes returns becomes its own line, and a rule of zero weight still gets a
        // 0.05 mm stroke.
        for (const QLineF &l : ruleStrokes(p.lineMm, w, p.lineStyle)) {
            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                       .arg(num(l.x1()), num(l.y1()), num(l.x2()), num(l.y2()), cssColor(p.color), num(qMax(w, 0.05)));
        }
    } else {
        // Inset by half the stroke so the border lies inside the box; a stroke wider than the box
        // clamps the size to zero rather than going negative.
        const QRectF r = p.rectMm.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        svg +=
            QStringLiteral(
                "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" stroke=\"%6\" stroke-width=\"%7\"/>\n")
                .arg(num(r.x()), num(r.y()), num(qMax(0.0, r.width())), num(qMax(0.0, r.height())),
                     p.transparent ? QStringLiteral("none") : cssColor(p.fillColor),
                     p.weightPt > 0 ? cssColor(p.color) : QStringLiteral("none"), num(w));
    }
}

void writePicture(const PreparedPrimitive &p, QString &out)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is PNG-encoded into memory and embedded as a base64 data URI, so the page needs
    // no side files.
    p.picture.save(&buffer, "PNG");
    const QRectF &r = p.rectMm;
    out += QStringLiteral(
               "<img style=\"left:%1mm;top:%2mm;width:%3mm;height:%4mm;object-fit:%5\" src=\"data:image/png;base64,")
               .arg(num(r.x()), num(r.y()), num(r.width()), num(r.height()),
                    p.keepAspectRatio ? QStringLiteral("contain") : QStringLiteral("fill"));
    out += QString::fromLatin1(png.toBase64()) + QStringLiteral("\" alt=\"\">\n");
}

} // namespace

void HtmlExporter::writeHtml(const PreparedReport &report, const std::function<void(const QByteArray &)> &put,
                             const Progress &progress)
{
    const QSizeF size = report.pageSizeMm();
    QString head;
    // The document name is escaped before it enters the title.
    head += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>%1</title>\n<style>\n")
                .arg(report.pageSetup.documentName.toHtmlEscaped());
    // The @page rule sets the printed sheet to the report's paper size with no margin, so each
    // page div fills one sheet.
    head += QStringLiteral("@page{size:%1mm %2mm;margin:0}\n").arg(num(size.width()), num(size.height()));
    head += QStringLiteral("body{background:#808080;margin:0;padding:4mm}\n"
                           ".page{position:relative;background:#fff;margin:0 auto 4mm auto;overflow:hidden}\n"
                           ".page>*{position:absolute}\n"
                           ".t{white-space:pre;line-height:1.15;overflow:hidden}\n"
                           "@media print{body{background:none;padding:0}.page{margin:0;break-after:page}}\n"
                           "</style></head><body>\n");
    put(head.toUtf8());
    for (int i = 0; i < report.pageCount(); ++i) {
        const std::shared_ptr<const PreparedPage> page = report.page(i);
        QString out = QStringLiteral("<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n")
                          .arg(num(size.width()), num(size.height()));
        QString svg;
        // Shapes and texts are gathered apart so the SVG can be written before them.
        QString texts;
        for (const PreparedPrimitive &p : page->primitives) {
            switch (p.kind) {
            case PreparedPrimitive::Kind::Text: writeText(p, texts); break;
            case PreparedPrimitive::Kind::Line:
            case PreparedPrimitive::Kind::Rectangle: writeShape(p, svg); break;
            case PreparedPrimitive::Kind::Picture: writePicture(p, texts); break;
            }
        }
        out += QStringLiteral("<svg style=\"left:0;top:0\" width=\"%1mm\" height=\"%2mm\" viewBox=\"0 0 %1 %2\">\n")
                   .arg(num(size.width()), num(size.height()));
        // The SVG comes first, so the texts and pictures placed after it paint over the lines and
        // boxes.
        out += svg + QStringLiteral("</svg>\n") + texts + QStringLiteral("</div>\n");
        put(out.toUtf8());
        // Progress is counted after each page has been handed to put.
        pageDone(progress, i + 1, report.pageCount());
    }
    put(QByteArrayLiteral("</body></html>\n"));
}

QByteArray HtmlExporter::toHtml(const PreparedReport &report, const Progress &progress)
{
    QByteArray html;
    writeHtml(
        report, [&html](const QByteArray &part) { html += part; }, progress);
    return html;
}

void HtmlExporter::write(const PreparedReport &report, const QString &fileName)
{
    StreamedFile file(fileName);
    writeHtml(
        report, [&file](const QByteArray &part) { file.write(part); }, progress());
    // If writeHtml throws, this commit is not reached.
    file.commit();
}

} // namespace report
