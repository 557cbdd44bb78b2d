/*
 * Turns a prepared report into the archive byte layout. Out appends little-endian numbers,
 * length-prefixed UTF-8 strings, rectangles and colours to one growing byte array. Tables stores
 * each distinct text, font and picture once and gives the pages indexes into them. writePages
 * encodes the pages and fills the tables as it goes, and head writes the magic, version, page
 * setup and finished tables, so head must run after writePages. toBytes and write both emit head,
 * pages, then trailer; toBytes does it in memory, write through a spooled temporary file and a
 * final commit.
 */
#include "reportengine/engine/ArchiveWriter.h"

#include "reportengine/engine/ArchiveFormat.h"
#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/StreamedFile.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QtEndian>
#include <cstring>
#include <functional>

namespace report {

namespace af = archiveformat;

namespace {

// Append-only encoder: every call adds bytes to the end of bytes, with no size limit and no way to
// go back.
class Out
{
public:
    QByteArray bytes;

    void raw(const char *data, qsizetype n) { bytes.append(data, n); }
    void u8(quint8 v) { bytes.append(char(v)); }
    // Numbers go out little-endian whatever the host's byte order, so 0x1234 is written as 0x34
    // then 0x12.
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        raw(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        raw(b, 4);
    }
    // The double's bit pattern is copied unchanged, so NaN, infinities and -0.0 are written
    // exactly as held.
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        char b[8];
        qToLittleEndian(bits, b);
        raw(b, 8);
    }
    // The length prefix counts UTF-8 bytes, not characters: "é" is written as length 2 followed by
    // two bytes.
    void str(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        u32(quint32(utf8.size()));
        bytes.append(utf8);
    }
    void rect(const QRectF &r)
    {
        f64(r.x());
        f64(r.y());
        f64(r.width());
        f64(r.height());
    }
    // One 32-bit ARGB value, so alpha is kept along with the colour.
    void color(const QColor &c) { u32(c.rgba()); }
};

// Repeated texts (font families, display formats, element names) and
// pictures are stored once and referred to by index.
class Tables
{
public:
    // The first call for a text takes the next free index, and later calls return that same index;
    // write emits m_stringOrder in order, so an index is also the text's position in the string
    // table.
    quint32 string(const QString &s)
    {
        auto it = m_strings.constFind(s);
        if (it != m_strings.constEnd())
            return *it;
        const quint32 index = quint32(m_stringOrder.size());
        m_strings.insert(s, index);
        m_stringOrder.push_back(s);
        return index;
    }
    // The family is added to the string table before the font search, so a font already in the
    // table can still be the first to use a family text. The search is linear and compares point
    // sizes exactly, so 10.0 and 10.000001 become two fonts.
    quint32 font(const FontSpec &f)
    {
        const quint8 style =
            (f.bold ? af::FontBold : 0) | (f.italic ? af::FontItalic : 0) | (f.underline ? af::FontUnderline : 0);
        const quint32 family = string(f.family);
        for (qsizetype i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i].family == family && m_fonts[i].pointSize == f.pointSize && m_fonts[i].style == style)
                return quint32(i);
        m_fonts.push_back({family, f.pointSize, style});
        return quint32(m_fonts.size() - 1);
    }
    // A null image is not stored and gives NoIndex. Pictures are matched by cacheKey, so copies of
    // one QImage share an entry, while separate images with equal pixels are each stored.
    quint32 picture(const QImage &image)
    {
        if (image.isNull())
            return af::NoIndex;
        // The layout hands every record the same shared picture.
        auto it = m_pictures.constFind(image.cacheKey());
        if (it != m_pictures.constEnd())
            return *it;
        const quint32 index = quint32(m_pictureOrder.size());
        m_pictures.insert(image.cacheKey(), index);
        m_pictureOrder.push_back(image);
        return index;
    }

    // Table order is strings, fonts, pictures, and each count comes before its entries. A picture
    // is its QImage format byte, then the PNG length, then the PNG bytes.
    void write(Out &out) const
    {
        out.u32(quint32(m_stringOrder.size()));
        for (const QString &s : m_stringOrder)
            out.str(s);
        out.u32(quint32(m_fonts.size()));
        for (const Font &f : m_fonts) {
            out.u32(f.family);
            out.f64(f.pointSize);
            out.u8(f.style);
        }
        out.u32(quint32(m_pictureOrder.size()));
        for (const QImage &image : m_pictureOrder) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            writer.write(image);
            out.u8(quint8(image.format()));
            out.u32(quint32(png.size()));
            out.bytes.append(png);
        }
    }

private:
    // An entry in the font table: family is an index into the string table, and style holds the
    // af::Font* bits.
    struct Font
    {
        quint32 family;
        double pointSize;
        quint8 style;
    };
    QHash<QString, quint32> m_strings;
    QList<QString> m_stringOrder;
    QList<Font> m_fonts;
    QHash<qint64, quint32> m_pictures;
    QList<QImage> m_pictureOrder;
};

// Every primitive starts with its kind byte and the element name's string index, followed by
// fields that depend on the kind. A Text writes its number and display format only when FlagNumber
// is set, so the flags byte decides what comes next.
void writePrimitive(const PreparedPrimitive &p, Tables &tables, Out &out)
{
    out.u8(quint8(p.kind));
    out.u32(tables.string(p.elementName));
    switch (p.kind) {
    case PreparedPrimitive::Kind::Text:
        out.rect(p.rectMm);
        out.str(p.text);
        out.u32(tables.font(p.font));
        out.u8(quint8(p.alignment));
        out.u8((p.transparent ? af::FlagTransparent : 0) | (p.isNumber ? af::FlagNumber : 0));
        out.color(p.color);
        out.color(p.fillColor);
        if (p.isNumber) {
            out.f64(p.number);
            out.u32(tables.string(p.displayFormat));
        }
        break;
    case PreparedPrimitive::Kind::Line:
        out.f64(p.lineMm.x1());
        out.f64(p.lineMm.y1());
        out.f64(p.lineMm.x2());
        out.f64(p.lineMm.y2());
        out.u8(quint8(p.lineStyle));
        out.f64(p.weightPt);
        out.color(p.color);
        break;
    case PreparedPrimitive::Kind::Rectangle:
        out.rect(p.rectMm);
        out.f64(p.weightPt);
        out.color(p.color);
        out.color(p.fillColor);
        out.u8(p.transparent ? af::FlagTransparent : 0);
        break;
    case PreparedPrimitive::Kind::Picture:
        out.rect(p.rectMm);
        out.u32(tables.picture(p.picture));
        out.u8(p.keepAspectRatio ? af::FlagKeepAspect : 0);
        break;
    }
}

// The pages section, a page to a part handed to put; the tables fill as it
// goes.
void writePages(const PreparedReport &report, Tables &tables, const std::function<void(const QByteArray &)> &put,
                const ReportExporter::Progress &progress)
{
    // The page count goes first, in its own part, so a reader knows how many pages follow.
    Out count;
    count.u32(quint32(report.pageCount()));
    put(count.bytes);
    for (int i = 0; i < report.pageCount(); ++i) {
        const std::shared_ptr<const PreparedPage> page = report.page(i);
        Out out;
        out.u32(quint32(page->primitives.size()));
        for (const PreparedPrimitive &p : page->primitives)
            writePrimitive(p, tables, out);
        put(out.bytes);
        // Progress is reported after each finished page, as 1 of n, 2 of n, and so on up to n of
        // n.
        ReportExporter::pageDone(progress, i + 1, report.pageCount());
    }
}

// What comes before the pages: the magic, the version, the page setup and
// the tables the pages filled.
QByteArray head(const PreparedReport &report, const Tables &tables)
{
    // The tables are read here only, never filled, so they must already hold everything the pages
    // referred to.
    Out out;
    out.raw(af::Magic, 4);
    out.u16(af::Version);
    // A zero u16 follows the version and fills no other field of the header.
    out.u16(0);
    const PageSetup &ps = report.pageSetup;
    out.str(ps.paperName);
    out.f64(ps.paperWidthMm);
    out.f64(ps.paperHeightMm);
    // Orientation is one byte: 1 for landscape, 0 for anything else.
    out.u8(ps.orientation == QPageLayout::Landscape ? 1 : 0);
    out.f64(ps.marginsMm.left());
    out.f64(ps.marginsMm.top());
    out.f64(ps.marginsMm.right());
    out.f64(ps.marginsMm.bottom());
    out.str(ps.documentName);
    out.u8(ps.twoPass ? 1 : 0);
    tables.write(out);
    return out.bytes;
}

} // namespace

// The pages are built first because the tables they fill must be written before them, in head.
QByteArray ArchiveWriter::toBytes(const PreparedReport &report, const Progress &progress)
{
    Tables tables;
    QByteArray pages;
    writePages(
        report, tables, [&pages](const QByteArray &part) { pages += part; }, progress);
    return head(report, tables) + pages + QByteArray(af::Trailer, 4);
}

void ArchiveWriter::write(const PreparedReport &report, const QString &fileName)
{
    // The tables come before the pages that fill them, so the pages wait in
    // a temporary file beside the output.
    StreamedFile file(fileName);
    StreamedFile::Spool pages = file.spool();
    Tables tables;
    writePages(
        report, tables, [&pages](const QByteArray &part) { pages.write(part); }, progress());
    // The output is assembled in order: head, then the spooled pages, then the trailer; commit
    // comes last, after every part is written.
    file.write(head(report, tables));
    file.append(pages);
    file.write(QByteArray(af::Trailer, 4));
    file.commit();
}

} // namespace report
