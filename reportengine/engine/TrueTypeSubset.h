#pragma once

#include <QByteArray>
#include <vector>

class QRawFont;

namespace report {

// A TrueType font cut down to the glyphs a document draws, for embedding: the
// outlines of other glyphs are left out, glyph numbers stay as they are (so
// text written with the original numbers draws unchanged), and composite
// glyphs bring the glyphs they are built from.
class TrueTypeSubset final
{
public:
    // used[g] tells whether glyph g is drawn. Empty when the face has no
    // TrueType outlines or its tables do not hold together.
    static QByteArray build(const QRawFont &face, const std::vector<bool> &used);

    // A face with PostScript (CFF) outlines as a whole OpenType font, which
    // is not cut down; empty when the face has none.
    static QByteArray wholeOpenType(const QRawFont &face);

    // The face's box of all glyphs from its 'head' table, in font units (x
    // min, y min, x max, y max); false when there is none.
    static bool boundingBox(const QRawFont &face, int box[4]);
};

} // namespace report
