#pragma once

#include <QByteArray>
#include <QHash>
#include <vector>

namespace report {

class FontFace;
class PdfObjectWriter;

// One face as a PDF holds it: the glyphs the pages draw and the characters
// they stand for, written at the end as a Type 0 font with the face's
// program embedded (a TrueType subset, or a whole OpenType file for
// PostScript outlines). A face without a program a PDF can hold (Type 1
// files) has no font object: its glyphs are drawn as filled outlines, as
// Qt's own PDF engine draws them.
class PdfFont final
{
public:
    // id: the font's object number, named /F<id> in the page resources; 0
    // for a face drawn as outlines.
    PdfFont(const FontFace *face, int id);

    // Whether face has a program a PDF can embed.
    static bool embeddable(const FontFace &face);

    const FontFace *face() const { return m_face; }
    int id() const { return m_id; }
    bool outlinesOnly() const { return m_id == 0; }

    // Records that glyph is drawn for character c (0 when not known).
    void use(quint32 glyph, char32_t c);
    // The glyph's nominal advance in thousandths of an em, the unit of PDF
    // widths and kerning.
    double nominal(quint32 glyph) const;
    // The glyph's outline as path operators, TextShaper::EmPixels units to
    // the em, y up; empty for a blank glyph.
    const QByteArray &outline(quint32 glyph);

    // The font, its CID font, descriptor, program and character map.
    void write(PdfObjectWriter &out) const;

private:
    QByteArray unicodeMap() const;

    const FontFace *m_face;
    int m_id;
    std::vector<bool> m_used; // by glyph
    QHash<quint32, char32_t> m_unicode;
    QHash<quint32, QByteArray> m_outlines;
};

} // namespace report
