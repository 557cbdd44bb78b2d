/*
 * Writes a prepared report as RTF. Text and pictures on each page become absolutely placed frames,
 * and lines and rectangles become drawing objects, both measured in twips from the page corner on
 * zero-margin paper. Fonts and colours are numbered as the pages are written, but RTF wants their
 * tables first. So the body is produced before the head: toRtf keeps it in memory, while write()
 * spools it to a temporary file and joins head, body and tail at the end. Pages are fetched one at
 * a time, with progress told after each.
 */
#include "reportengine/engine/RtfExporter.h"

#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/StreamedFile.h"

#include <QBuffer>
#include <QStringList>
#include <cmath>
#include <functional>

namespace report {

namespace {

// There are 1440 twips to the inch, with MmPerInch millimetres to the inch; if that is 25.4, then
// 10 mm gives 566.9, rounded to 567.
int twips(double mm) { return int(std::lround(mm * 1440.0 / MmPerInch)); }

QByteArray escaped(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x80) {
            // Signed 16-bit code unit, then one fallback character.
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

// Numbers fonts and colours in order of first use; asking again for the same family or colour
// returns the index it already has.
class Tables
{
public:
    int font(const QString &family)
    {
        int i = int(m_fonts.indexOf(family));
        if (i < 0) {
            m_fonts << family;
            i = int(m_fonts.size()) - 1;
        }
        return i;
    }
    int color(const QColor &c)
    {
        // Alpha is masked off, so colours that differ only in transparency share one entry.
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        int i = int(m_colors.indexOf(rgb));
        if (i < 0) {
            m_colors << rgb;
            i = int(m_colors.size()) - 1;
        }
        return i + 1; // entry 0 is the automatic colour
    }
    QByteArray header() const
    {
        QByteArray out = "{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fswiss\\fcharset0 " + escaped(m_fonts[i]) + ";}";
        // The lone ';' right after \colortbl is the empty automatic entry 0, which is why color()
        // adds one.
        out += "}\n{\\colortbl;";
        for (QRgb rgb : m_colors)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue"
                   + QByteArray::number(qBlue(rgb)) + ';';
        out += "}\n";
        return out;
    }

private:
    QStringList m_fonts;
    QList<QRgb> m_colors;
};

// A paragraph frame placed against the page (\pvpg\phpg) rather than the margins. Width and height
// are at least one twip. The minus sign after \absh makes the height exact instead of a minimum.
QByteArray frame(const QRectF &r)
{
    return "\\pard\\pvpg\\phpg\\posx" + QByteArray::number(twips(r.x())) + "\\posy" + QByteArray::number(twips(r.y()))
           + "\\absw" + QByteArray::number(qMax(1, twips(r.width()))) + "\\absh-"
           + QByteArray::number(qMax(1, twips(r.height()))) + "\\nowrap";
}

// prefix names the colour ("dpline", "dpfillbg"); RTF spells the rule's
// components \\dplinecor, \\dplinecog and \\dplinecob, the fill's
// \\dpfillbgcr ... alike with "cr", "cg", "cb".
QByteArray drawingColor(const char *prefix, const QColor &c)
{
    const bool rule = qstrcmp(prefix, "dpline") == 0;
    const char *r = rule ? "cor" : "cr", *g = rule ? "cog" : "cg", *b = rule ? "cob" : "cb";
    return QByteArray("\\") + prefix + r + QByteArray::number(c.red()) + "\\" + prefix + g
           + QByteArray::number(c.green()) + "\\" + prefix + b + QByteArray::number(c.blue());
}

void writeText(const PreparedPrimitive &p, Tables &tables, QByteArray &out)
{
    out += '{' + frame(p.rectMm);
    // Anything other than Center or Right is written left-aligned.
    out += p.alignment == TextAlignment::Center ? "\\qc" : p.alignment == TextAlignment::Right ? "\\qr" : "\\ql";
    if (!p.transparent)
        out += "\\cbpat" + QByteArray::number(tables.color(p.fillColor));
    out += "\\plain\\f" + QByteArray::number(tables.font(p.font.family)) + "\\fs"
           + QByteArray::number(int(std::lround(p.font.pointSize * 2))) + "\\cf"
           + QByteArray::number(tables.color(p.color));
    if (p.font.bold)
        out += "\\b";
    if (p.font.italic)
        out += "\\i";
    if (p.font.underline)
        out += "\\ul";
    // The space ends the last control word, so text starting with a letter is not read as part of
    // it.
    out += ' ' + escaped(p.text) + "\\par}\n";
}

void writeLine(const PreparedPrimitive &p, QByteArray &out)
{
    const double w = p.weightMm();
    // Each stroke from ruleStrokes (a double style may give more than one) becomes its own drawing
    // object. Its end points are given relative to its bounding box, normalized so a line drawn
    // leftwards or upwards still has a non-negative size. E.g. from (50,20) to (10,20): box x 10,
    // width 40, start point 40 mm in, end point 0.
    for (const QLineF &l : ruleStrokes(p.lineMm, w, p.lineStyle)) {
        const QRectF box = QRectF(l.p1(), l.p2()).normalized();
        out += "{\\do\\dobxpage\\dobypage\\dpline\\dpptx" + QByteArray::number(twips(l.x1() - box.x())) + "\\dppty"
               + QByteArray::number(twips(l.y1() - box.y())) + "\\dpptx" + QByteArray::number(twips(l.x2() - box.x()))
               + "\\dppty" + QByteArray::number(twips(l.y2() - box.y())) + "\\dpx" + QByteArray::number(twips(box.x()))
               + "\\dpy" + QByteArray::number(twips(box.y())) + "\\dpxsize" + QByteArray::number(twips(box.width()))
               + "\\dpysize" + QByteArray::number(twips(box.height())) + "\\dplinew"
               + QByteArray::number(qMax(1, twips(w))) + drawingColor("dpline", p.color) + "\\dplinesolid}\n";
    }
}

void writeRectangle(const PreparedPrimitive &p, QByteArray &out)
{
    const QRectF &r = p.rectMm;
    out += "{\\do\\dobxpage\\dobypage\\dprect\\dpx" + QByteArray::number(twips(r.x())) + "\\dpy"
           + QByteArray::number(twips(r.y())) + "\\dpxsize" + QByteArray::number(twips(r.width())) + "\\dpysize"
           + QByteArray::number(twips(r.height()));
    // A zero pen weight draws no outline at all.
    if (p.weightPt > 0)
        out += "\\dplinew" + QByteArray::number(qMax(1, twips(p.weightMm()))) + drawingColor("dpline", p.color)
               + "\\dplinesolid";
    else
        out += "\\dplinehollow";
    if (!p.transparent)
        out += drawingColor("dpfillbg", p.fillColor) + drawingColor("dpfillfg", p.fillColor) + "\\dpfillpat1";
    else
        out += "\\dpfillpat0";
    out += "}\n";
}

void writePicture(const PreparedPrimitive &p, QByteArray &out)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The picture is re-encoded as PNG whatever it was loaded from.
    p.picture.save(&buffer, "PNG");
    QSizeF goal = p.rectMm.size();
    // The goal size fits the picture inside the rectangle keeping its proportions. E.g. a 200×100
    // px picture in a 40×40 mm box gets 40×20 mm, centred by \qc. With keepAspectRatio off, or a
    // null picture, it stretches to the box.
    if (p.keepAspectRatio && !p.picture.isNull())
        goal = QSizeF(p.picture.size()).scaled(goal, Qt::KeepAspectRatio);
    out += '{' + frame(p.rectMm) + "\\qc{\\pict\\pngblip\\picw" + QByteArray::number(p.picture.width()) + "\\pich"
           + QByteArray::number(p.picture.height()) + "\\picwgoal" + QByteArray::number(twips(goal.width()))
           + "\\pichgoal" + QByteArray::number(twips(goal.height())) + '\n';
    const QByteArray hex = png.toHex();
    // The hex data is broken into lines of 128 characters.
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    out += "}\\par}\n";
}

// The pages, each handed to put as made; the tables fill as they go.
void writeBody(const PreparedReport &report, Tables &tables, const std::function<void(const QByteArray &)> &put,
               const ReportExporter::Progress &progress)
{
    // Each page is built whole into its own buffer and handed to put. Only one page's RTF, and the
    // page itself, are held at a time beyond what put keeps.
    for (int i = 0; i < report.pageCount(); ++i) {
        const std::shared_ptr<const PreparedPage> page = report.page(i);
        QByteArray body;
        for (const PreparedPrimitive &p : page->primitives) {
            switch (p.kind) {
            case PreparedPrimitive::Kind::Text: writeText(p, tables, body); break;
            case PreparedPrimitive::Kind::Line: writeLine(p, body); break;
            case PreparedPrimitive::Kind::Rectangle: writeRectangle(p, body); break;
            case PreparedPrimitive::Kind::Picture: writePicture(p, body); break;
            }
        }
        // The frames anchor to this paragraph; the break starts the next page.
        body += "\\pard\\plain\\fs2\\par\n";
        // \page goes only between pages, so no empty page follows the last.
        if (i + 1 < report.pageCount())
            body += "\\page\n";
        put(body);
        // Progress is told after put, so a page counts as done only once its bytes are passed on.
        ReportExporter::pageDone(progress, i + 1, report.pageCount());
    }
}

// What comes before the body: the tables the body filled, the title and the
// paper.
QByteArray head(const PreparedReport &report, const Tables &tables)
{
    const QSizeF size = report.pageSizeMm();
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n" + tables.header();
    out += "{\\info{\\title " + escaped(report.pageSetup.documentName) + "}}\n";
    out += "\\paperw" + QByteArray::number(twips(size.width())) + "\\paperh" + QByteArray::number(twips(size.height()))
           + "\\margl0\\margr0\\margt0\\margb0";
    // The landscape flag is set from the page's shape alone: wider than tall.
    if (size.width() > size.height())
        out += "\\landscape";
    return out + '\n';
}

const char *const Tail = "}\n";

} // namespace

QByteArray RtfExporter::toRtf(const PreparedReport &report, const Progress &progress)
{
    Tables tables;
    QByteArray body;
    // The body is written first because head() needs the tables the body fills.
    writeBody(
        report, tables, [&body](const QByteArray &part) { body += part; }, progress);
    return head(report, tables) + body + Tail;
}

void RtfExporter::write(const PreparedReport &report, const QString &fileName)
{
    // The tables come first in the file but are known only once every page is
    // written, so the body waits in a temporary file beside the output.
    StreamedFile file(fileName);
    StreamedFile::Spool body = file.spool();
    Tables tables;
    writeBody(
        report, tables, [&body](const QByteArray &part) { body.write(part); }, progress());
    // The head is known only now, but goes first in the output, then the spooled body, then the
    // closing brace. Nothing replaces the target until commit().
    file.write(head(report, tables));
    file.append(body);
    file.write(Tail);
    file.commit();
}

} // namespace report
