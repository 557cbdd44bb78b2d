/*
 * Builds font data for embedding from the tables of a QRawFont. build keeps TrueType glyph
 * numbering but drops the outlines of unused glyphs, following composite glyphs to their
 * components. It then rewrites loca with long offsets and patches a copy of head. wholeOpenType
 * repackages a CFF face whole. Both hand their tables to assemble, which writes the sfnt header,
 * the table directory and the padded table data. Small helpers read and write big-endian integers.
 */
#include "reportengine/engine/TrueTypeSubset.h"

#include <QRawFont>
#include <algorithm>
#include <array>

namespace report {

namespace {

// Big-endian read; the caller must keep at + 1 inside the array.
quint16 u16(const QByteArray &b, qsizetype at) { return quint16(quint8(b[at]) << 8 | quint8(b[at + 1])); }

quint32 u32(const QByteArray &b, qsizetype at) { return quint32(u16(b, at)) << 16 | u16(b, at + 2); }

void put16(QByteArray &b, quint16 v) { b.append(char(v >> 8)).append(char(v & 0xff)); }

void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xffff));
}

// Overwrites two bytes in place, unlike put16, which appends.
void set16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}

// Sums big-endian 32-bit words with wraparound, padding the last word with zeros; the 5 bytes 00
// 00 00 01 02 give 1 + 0x02000000 = 0x02000001.
quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < table.size() ? quint8(table[i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The glyphs a composite glyph is built from; a glyph that is not composite,
// or is cut short, adds none.
void addComponents(const QByteArray &glyph, std::vector<quint32> &out)
{
    // A negative contour count marks a composite; its components start after the 10-byte glyph
    // header.
    if (glyph.size() < 10 || qint16(u16(glyph, 0)) >= 0)
        return;
    constexpr quint16 ArgsAreWords = 0x1, HaveScale = 0x8, MoreComponents = 0x20, HaveXYScale = 0x40,
                      HaveTwoByTwo = 0x80;
    qsizetype at = 10;
    for (;;) {
        if (at + 4 > glyph.size())
            return;
        const quint16 flags = u16(glyph, at);
        // The component's glyph index follows its flags; it is pushed unchecked, and build drops
        // indices past the glyph count.
        out.push_back(u16(glyph, at + 2));
        // Skip flags and index (4), then the two offsets as words (4) or bytes (2), then a scale
        // of 2, 4 or 8 bytes.
        at += 4 + ((flags & ArgsAreWords) ? 4 : 2);
        if (flags & HaveScale)
            at += 2;
        else if (flags & HaveXYScale)
            at += 4;
        else if (flags & HaveTwoByTwo)
            at += 8;
        if (!(flags & MoreComponents))
            return;
    }
}

struct Table
{
    std::array<char, 4> tag;
    QByteArray data;
};

// A font file of tables, given in tag order; empty tables are left out.
QByteArray assemble(quint32 version, std::vector<Table> tables)
{
    // Empty tables are dropped first so the count and directory match what is written.
    tables.erase(std::remove_if(tables.begin(), tables.end(), [](const Table &t) { return t.data.isEmpty(); }),
                 tables.end());
    const quint16 count = quint16(tables.size());
    // power is the largest power of two not above count; for 9 tables power is 8 and log2 is 3,
    // giving searchRange 128 and rangeShift 16.
    quint16 power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, version);
    put16(out, count);
    put16(out, quint16(power * 16));
    put16(out, log2);
    put16(out, quint16(count * 16 - power * 16));
    // Data starts after the 12-byte header and one 16-byte directory entry per table.
    quint32 offset = 12 + 16 * quint32(count);
    for (const Table &t : tables) {
        out.append(t.tag.data(), 4);
        put32(out, checksum(t.data));
        put32(out, offset);
        put32(out, quint32(t.data.size()));
        // Lengths are recorded unpadded, but each table starts on a 4-byte boundary.
        offset += quint32((t.data.size() + 3) & ~qsizetype(3));
    }
    for (const Table &t : tables) {
        out.append(t.data);
        while (out.size() % 4)
            out.append('\0');
    }
    return out;
}

} // namespace

// Reads xMin, yMin, xMax, yMax as signed 16-bit values at offsets 36 to 42 of head.
bool TrueTypeSubset::boundingBox(const QRawFont &face, int box[4])
{
    const QByteArray head = face.fontTable("head");
    if (head.size() < 54)
        return false;
    for (int i = 0; i < 4; ++i)
        box[i] = qint16(u16(head, 36 + 2 * i));
    return true;
}

QByteArray TrueTypeSubset::build(const QRawFont &face, const std::vector<bool> &usedGlyphs)
{
    QByteArray head = face.fontTable("head");
    const QByteArray maxp = face.fontTable("maxp");
    const QByteArray loca = face.fontTable("loca");
    const QByteArray glyf = face.fontTable("glyf");
    const QByteArray hhea = face.fontTable("hhea");
    const QByteArray hmtx = face.fontTable("hmtx");
    // These minimum sizes cover every fixed offset read below: head up to 54, maxp's glyph count
    // at 4, and hhea.
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || glyf.isEmpty() || loca.isEmpty() || hmtx.isEmpty())
        return {};
    const int glyphCount = u16(maxp, 4);
    // indexToLocFormat at head offset 50: nonzero means 32-bit loca entries, zero means 16-bit
    // entries holding half the offset.
    const bool longOffsets = u16(head, 50) != 0;
    // loca needs glyphCount + 1 entries, since each glyph ends where the next begins.
    if (loca.size() < qsizetype(glyphCount + 1) * (longOffsets ? 4 : 2))
        return {};
    auto glyphRange = [&](quint32 g, quint32 &from, quint32 &to) {
        from = longOffsets ? u32(loca, g * 4) : quint32(u16(loca, g * 2)) * 2;
        to = longOffsets ? u32(loca, (g + 1) * 4) : quint32(u16(loca, (g + 1) * 2)) * 2;
        // A reversed or out-of-bounds range gives no outline; such a glyph is still kept but drawn
        // empty.
        return from <= to && to <= quint32(glyf.size());
    };

    // Glyph 0 (the missing-character box) always stays, as the format asks.
    std::vector<bool> keep(size_t(glyphCount), false);
    // used entries past the glyph count are ignored.
    std::vector<quint32> pending{0};
    for (size_t g = 0; g < usedGlyphs.size() && g < size_t(glyphCount); ++g)
        if (usedGlyphs[g])
            pending.push_back(quint32(g));
    // Depth-first walk; keep doubles as the visited set, so shared or cyclic components are
    // expanded once.
    while (!pending.empty()) {
        const quint32 g = pending.back();
        pending.pop_back();
        if (g >= quint32(glyphCount) || keep[g])
            continue;
        keep[g] = true;
        quint32 from = 0, to = 0;
        if (glyphRange(g, from, to))
            addComponents(glyf.mid(from, to - from), pending);
    }

    QByteArray newGlyf, newLoca;
    newLoca.reserve((glyphCount + 1) * 4);
    // Every glyph keeps a loca entry; dropped ones get equal consecutive offsets (zero length), so
    // glyph numbers do not change.
    for (int g = 0; g < glyphCount; ++g) {
        put32(newLoca, quint32(newGlyf.size()));
        quint32 from = 0, to = 0;
        if (keep[size_t(g)] && glyphRange(quint32(g), from, to)) {
            newGlyf.append(glyf.constData() + from, to - from);
            // Padding each outline to 4 bytes keeps offsets aligned.
            while (newGlyf.size() % 4)
                newGlyf.append('\0');
        }
    }
    put32(newLoca, quint32(newGlyf.size()));
    set16(head, 50, 1); // long loca offsets
    // checkSumAdjustment is four bytes at offset 8, cleared with two 16-bit writes.
    set16(head, 8, 0);  // checkSumAdjustment, not kept up to date
    set16(head, 10, 0);

    // Listed in ascending tag order as assemble expects; cvt, fpgm and prep are hinting tables and
    // drop out when the face has none. No cmap is written.
    return assemble(0x00010000, {{{'c', 'v', 't', ' '}, face.fontTable("cvt ")},
                                 {{'f', 'p', 'g', 'm'}, face.fontTable("fpgm")},
                                 {{'g', 'l', 'y', 'f'}, newGlyf},
                                 {{'h', 'e', 'a', 'd'}, head},
                                 {{'h', 'h', 'e', 'a'}, hhea},
                                 {{'h', 'm', 't', 'x'}, hmtx},
                                 {{'l', 'o', 'c', 'a'}, newLoca},
                                 {{'m', 'a', 'x', 'p'}, maxp},
                                 {{'p', 'r', 'e', 'p'}, face.fontTable("prep")}});
}

QByteArray TrueTypeSubset::wholeOpenType(const QRawFont &face)
{
    const QByteArray cff = face.fontTable("CFF ");
    if (cff.isEmpty())
        return {};
    // The 'OTTO' version marks CFF outlines; tags are again in ascending byte order, uppercase
    // first.
    return assemble(0x4F54544F, // 'OTTO'
                    {{{'C', 'F', 'F', ' '}, cff},
                     {{'O', 'S', '/', '2'}, face.fontTable("OS/2")},
                     {{'c', 'm', 'a', 'p'}, face.fontTable("cmap")},
                     {{'h', 'e', 'a', 'd'}, face.fontTable("head")},
                     {{'h', 'h', 'e', 'a'}, face.fontTable("hhea")},
                     {{'h', 'm', 't', 'x'}, face.fontTable("hmtx")},
                     {{'m', 'a', 'x', 'p'}, face.fontTable("maxp")},
                     {{'n', 'a', 'm', 'e'}, face.fontTable("name")},
                     {{'p', 'o', 's', 't'}, face.fontTable("post")}});
}

} // namespace report
