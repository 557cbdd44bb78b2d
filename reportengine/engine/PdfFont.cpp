/*
 * Collects, for one font face, the glyphs a PDF's pages draw and the characters they stand for,
 * and writes the face as a Type 0 font with Identity-H encoding. Pages call use() for each glyph
 * they show and nominal() for widths and kerning; write() then embeds a TrueType subset built from
 * the used set, or else the whole OpenType file, followed by the descriptor, the CID font with its
 * widths, the ToUnicode map and the Type 0 font. A face drawn as outlines calls only outline(),
 * which caches each glyph's path as PDF operators.
 */
#include "reportengine/engine/PdfFont.h"

#include "reportengine/engine/FontFace.h"
#include "reportengine/engine/PdfObjectWriter.h"
#include "reportengine/engine/PdfSyntax.h"
#include "reportengine/engine/TextShaper.h"
#include "reportengine/engine/TrueTypeSubset.h"

#include <QCryptographicHash>
#include <QPainterPath>
#include <map>

namespace report {

using pdf::appendHex4;
using pdf::appendNumber;
using pdf::deflated;

namespace {

// A PDF name from a font's family and style: letters, digits and hyphens.
QByteArray fontName(const QRawFont &raw)
{
    // Only ASCII letters, digits and hyphens are kept; family "Sans Serif" with style "Bold
    // Italic" gives SansSerif-BoldItalic.
    QByteArray name;
    auto add = [&name](const QString &s) {
        for (QChar c : s)
            if (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('-')))
                name += char(c.unicode());
    };
    add(raw.familyName());
    const QString style = raw.styleName();
    if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0) {
        name += '-';
        add(style);
    }
    // A name with nothing left falls back to Font, so /FontName is never empty.
    return name.isEmpty() ? QByteArray("Font") : name;
}

} // namespace

PdfFont::PdfFont(const FontFace *face, int id) : m_face(face), m_id(id) {}

bool PdfFont::embeddable(const FontFace &face)
{
    // A glyf table means TrueType outlines and a CFF table means PostScript outlines; either can
    // be embedded.
    return !face.raw().fontTable("glyf").isEmpty() || !face.raw().fontTable("CFF ").isEmpty();
}

void PdfFont::use(quint32 glyph, char32_t c)
{
    // m_used grows to the highest glyph index drawn; write() passes it to the subsetter as the set
    // to keep.
    if (glyph >= m_used.size())
        m_used.resize(size_t(glyph) + 1, false);
    // Only the first use decides a glyph's character; a glyph first seen with c = 0 gets no
    // ToUnicode entry.
    if (!m_used[glyph]) {
        m_used[glyph] = true;
        if (c)
            m_unicode.insert(glyph, c);
    }
}

// advance() is in ems; × 1000 gives the thousandths PDF widths and TJ numbers use, e.g. 0.6 em
// becomes 600.
double PdfFont::nominal(quint32 glyph) const { return m_face->advance(glyph) * 1000.0; }

const QByteArray &PdfFont::outline(quint32 glyph)
{
    auto it = m_outlines.find(glyph);
    if (it != m_outlines.end())
        return *it;
    const QPainterPath path = m_face->raw().pathForGlyph(glyph);
    QByteArray ops;
    auto point = [&ops](const QPainterPath::Element &p) {
        appendNumber(ops, p.x, 1);
        ops += ' ';
        // QPainterPath's y grows downwards and PDF's grows upwards, so y is negated.
        appendNumber(ops, -p.y, 1);
        ops += ' ';
    };
    for (int e = 0; e < path.elementCount(); ++e) {
        const QPainterPath::Element el = path.elementAt(e);
        if (el.isMoveTo()) {
            point(el);
            ops += "m\n";
        } else if (el.isLineTo()) {
            point(el);
            ops += "l\n";
        } else if (el.isCurveTo() && e + 2 < path.elementCount()) {
            point(el);
            point(path.elementAt(e + 1));
            point(path.elementAt(e + 2));
            ops += "c\n";
            e += 2;
        }
    }
    return *m_outlines.insert(glyph, ops);
}

void PdfFont::write(PdfObjectWriter &out) const
{
    const QRawFont &raw = m_face->raw();
    std::vector<quint32> glyphs;
    for (size_t g = 0; g < m_used.size(); ++g)
        if (m_used[g])
            glyphs.push_back(quint32(g));
    // The CID font, descriptor and ToUnicode numbers are taken whether or not a program can be
    // embedded.
    const int cid = out.allocate(), descriptor = out.allocate(), toUnicode = out.allocate();
    QByteArray program = TrueTypeSubset::build(raw, m_used);
    const bool subset = !program.isEmpty();
    QByteArray name = fontName(raw);
    int file = 0;
    QByteArray fileKey = "/FontFile2 ";
    if (subset) {
        // A subset is named with a tag of six capitals that depends on
        // its glyphs, so two different subsets never share a name.
        QCryptographicHash hash(QCryptographicHash::Sha1);
        hash.addData(
            QByteArrayView(reinterpret_cast<const char *>(glyphs.data()), qsizetype(glyphs.size() * sizeof(quint32))));
        const QByteArray digest = hash.result();
        QByteArray tag;
        for (int i = 0; i < 6; ++i)
            tag += char('A' + quint8(digest[i]) % 26);
        name = tag + '+' + name;
        file = out.allocate();
        out.stream(file, "/Length1 " + QByteArray::number(program.size()), deflated(program));
    } else {
        // PostScript outlines travel whole, as an OpenType font.
        program = TrueTypeSubset::wholeOpenType(raw);
        if (!program.isEmpty()) {
            file = out.allocate();
            fileKey = "/FontFile3 ";
            out.stream(file, "/Subtype/OpenType", deflated(program));
        }
    }
    // A face reporting no units per em is treated as having 2048.
    const double em = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 2048.0;
    // The ascent and descent come in TextShaper::EmPixels units per em and are turned into font
    // units for the default box of one em wide.
    int box[4] = {0, int(-raw.descent() / TextShaper::EmPixels * em), int(em),
                  int(raw.ascent() / TextShaper::EmPixels * em)};
    TrueTypeSubset::boundingBox(raw, box);
    // Font units become thousandths of an em: 1024 units of a 2048 em give 500.
    auto thousandths = [em](double units) { return QByteArray::number(qRound(units * 1000.0 / em)); };
    QByteArray fd = "<</Type/FontDescriptor/FontName/" + name + "/Flags "
                    + QByteArray::number(raw.style() == QFont::StyleNormal ? 32 : 32 + 64) + "/FontBBox["
                    + thousandths(box[0]) + ' ' + thousandths(box[1]) + ' ' + thousandths(box[2]) + ' '
                    + thousandths(box[3]) + "]/ItalicAngle 0/Ascent "
                    + QByteArray::number(qRound(raw.ascent() / TextShaper::EmPixels * 1000)) + "/Descent -"
                    + QByteArray::number(qRound(raw.descent() / TextShaper::EmPixels * 1000)) + "/CapHeight "
                    + QByteArray::number(qRound(raw.capHeight() / TextShaper::EmPixels * 1000)) + "/StemV 80";
    if (file)
        fd += fileKey + QByteArray::number(file) + " 0 R";
    out.object(descriptor, fd + ">>");

    // One entry per used glyph, "glyph[width]", e.g. 36[600.0].
    QByteArray widths = "[";
    for (quint32 g : glyphs) {
        widths += QByteArray::number(g) + '[';
        appendNumber(widths, nominal(g), 1);
        widths += "] ";
    }
    widths += ']';
    // Glyph numbers are the character codes: TrueType faces say so with
    // an identity map, PostScript faces without CID keys take them so.
    out.object(cid, "<</Type/Font/Subtype/" + QByteArray(fileKey == "/FontFile3 " ? "CIDFontType0" : "CIDFontType2")
                        + "/BaseFont/" + name
                        + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor "
                        + QByteArray::number(descriptor) + " 0 R"
                        + QByteArray(fileKey == "/FontFile3 " ? "" : "/CIDToGIDMap/Identity") + "/W" + widths + ">>");
    // The ToUnicode map lets viewers search and copy the text, since the codes shown are glyph
    // numbers.
    out.stream(toUnicode, QByteArray(), deflated(unicodeMap()));
    // The Type 0 font takes the id the pages already refer to as /F<id>.
    out.object(m_id, "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts["
                         + QByteArray::number(cid) + " 0 R]/ToUnicode " + QByteArray::number(toUnicode) + " 0 R>>");
}

QByteArray PdfFont::unicodeMap() const
{
    QByteArray out = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                     "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
    // A std::map puts the entries in glyph order, which the hash does not keep.
    std::map<quint32, char32_t> sorted;
    for (auto it = m_unicode.constBegin(); it != m_unicode.constEnd(); ++it)
        sorted.emplace(it.key(), it.value());
    auto it = sorted.begin();
    while (it != sorted.end()) {
        QByteArray chunk;
        int count = 0;
        // Entries go out in blocks of at most 100, the limit a PDF CMap sets on one bfchar block.
        for (; it != sorted.end() && count < 100; ++it, ++count) {
            chunk += '<';
            appendHex4(chunk, it->first);
            chunk += "><";
            const char32_t u = it->second;
            // Characters beyond U+FFFF are written as a UTF-16 surrogate pair: U+1F600 becomes
            // D83D DE00.
            if (u >= 0x10000) {
                appendHex4(chunk, 0xD800 + ((u - 0x10000) >> 10));
                appendHex4(chunk, 0xDC00 + ((u - 0x10000) & 0x3FF));
            } else {
                appendHex4(chunk, u);
            }
            chunk += ">\n";
        }
        out += QByteArray::number(count) + " beginbfchar\n" + chunk + "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
    return out;
}

} // namespace report
