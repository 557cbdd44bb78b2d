/*
 * Reads a font face's per-glyph advances and kerning pairs straight from its OpenType tables once,
 * in ems. It also caches character-to-glyph lookups for characters below U+0250. Advances come
 * from 'hmtx', scaled by the em size in 'head'. A table too short to read leaves the advance
 * vector empty, and advance then asks QRawFont instead.
 */
#include "reportengine/engine/FontFace.h"

#include "reportengine/engine/TextShaper.h"

#include <algorithm>

namespace report {

namespace {

quint16 u16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at]) << 8 | quint8(b[at + 1])); }

} // namespace

FontFace::FontFace(const QRawFont &raw, const QString &key) : m_raw(raw), m_key(key), m_latin(0x250, ~0u)
{
    const QByteArray head = raw.fontTable("head");
    const QByteArray hhea = raw.fontTable("hhea");
    const QByteArray hmtx = raw.fontTable("hmtx");
    const QByteArray maxp = raw.fontTable("maxp");
    if (head.size() >= 54 && hhea.size() >= 36 && maxp.size() >= 6) {
        const double unitsPerEm = u16(head, 18);
        const int glyphs = u16(maxp, 4);
        const int metrics = u16(hhea, 34);
        if (unitsPerEm > 0 && metrics > 0 && hmtx.size() >= qsizetype(metrics) * 4) {
            m_advance.resize(size_t(glyphs));
            // Glyphs past the last metric entry reuse its advance: with 3 metrics, glyph 5 reads
            // entry 2. An advance of 1229 units at 2048 per em gives 0.6 em.
            for (int g = 0; g < glyphs; ++g)
                m_advance[size_t(g)] = u16(hmtx, qsizetype(std::min(g, metrics - 1)) * 4) / unitsPerEm;
        }
        // Kerning pairs of the 'kern' table's horizontal format-0 subtables,
        // the pairs QRawFont and the text layout apply to these fonts.
        const QByteArray kern = raw.fontTable("kern");
        if (unitsPerEm > 0 && kern.size() >= 4 && u16(kern, 0) == 0) {
            const int tables = u16(kern, 2);
            qsizetype at = 4;
            for (int t = 0; t < tables && at + 6 <= kern.size(); ++t) {
                const int length = u16(kern, at + 2);
                const int coverage = u16(kern, at + 4);
                if (coverage == 0x0001 && at + 14 <= kern.size()) {
                    const int pairs = u16(kern, at + 6);
                    // Each pair is 6 bytes, starting 14 bytes into the subtable; a count larger
                    // than the table holds stops at the last whole pair.
                    for (int i = 0; i < pairs && at + 14 + qsizetype(i + 1) * 6 <= kern.size(); ++i) {
                        const qsizetype pair = at + 14 + qsizetype(i) * 6;
                        // The key puts the left glyph in the high 16 bits. The value is signed, so
                        // 0xFFC0 at 1000 units per em gives -0.064 em.
                        m_kerning.insert(quint32(u16(kern, pair)) << 16 | u16(kern, pair + 2),
                                         qint16(u16(kern, pair + 4)) / unitsPerEm);
                    }
                }
                // A length under 6 would not move past the subtable header, and 0 would read the
                // same subtable forever, so the walk stops.
                if (length < 6)
                    break;
                at += length;
            }
        }
    }
}

double FontFace::advance(quint32 glyph) const
{
    if (glyph < m_advance.size())
        return m_advance[glyph];
    QPointF adv;
    m_raw.advancesForGlyphIndexes(&glyph, &adv, 1);
    // QRawFont is sized at TextShaper::EmPixels pixels, so dividing its pixel advance gives ems.
    return adv.x() / TextShaper::EmPixels;
}

double FontFace::kerning(quint32 left, quint32 right) const
{
    // Keys hold 16 bits per glyph, so a larger index can have no stored pair.
    if (m_kerning.isEmpty() || left > 0xffff || right > 0xffff)
        return 0.0;
    return m_kerning.value(left << 16 | right, 0.0);
}

quint32 FontFace::latinGlyph(char16_t c)
{
    if (c >= m_latin.size())
        return 0;
    quint32 &g = m_latin[c];
    if (g == ~0u) {
        const QChar ch(c);
        quint32 glyph = 0;
        int count = 1;
        // A failed lookup stores 0, so a missing character is not looked up again.
        if (!m_raw.glyphIndexesForChars(&ch, 1, &glyph, &count) || count != 1)
            glyph = 0;
        g = glyph;
    }
    return g;
}

} // namespace report
