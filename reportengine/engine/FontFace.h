#pragma once

#include <QHash>
#include <QRawFont>
#include <QString>
#include <vector>

namespace report {

// One face of an installed font as the shaper met it, with the metrics every
// text of the face repeats: glyph advances, kerning pairs and the glyphs of
// Latin characters, read once from the font's tables. Every run of the face
// points to the same object, so a file writer can collect the glyphs it needs.
class FontFace final
{
public:
    explicit FontFace(const QRawFont &raw, const QString &key);

    const QRawFont &raw() const { return m_raw; } // at TextShaper::EmPixels pixels
    const QString &key() const { return m_key; }  // family, style and weight

    // The nominal advance of glyph, ems.
    double advance(quint32 glyph) const;
    // How much the pair left, right moves closer (negative) or apart, ems.
    double kerning(quint32 left, quint32 right) const;
    // The glyph of a character below U+0250; 0 when the face has none.
    quint32 latinGlyph(char16_t c);

private:
    QRawFont m_raw;
    QString m_key;
    std::vector<double> m_advance;    // from 'hmtx'; empty when it could not be read
    QHash<quint32, double> m_kerning; // left << 16 | right
    std::vector<quint32> m_latin;     // by character; ~0u not looked up yet
};

} // namespace report
