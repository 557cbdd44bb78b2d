#pragma once

#include "reportengine/engine/FontFace.h"
#include "reportengine/engine/FontSpec.h"

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QSizeF>
#include <QString>
#include <memory>
#include <unordered_map>
#include <vector>

namespace report {

// A text of one line shaped in one font, positions in ems from the start of the
// line (multiply by the font size to get lengths).
struct ShapedText
{
    struct Run
    {
        const FontFace *face = nullptr;
        std::vector<quint32> glyphs;
        std::vector<double> x;       // pen position of each glyph, ems
        std::vector<double> y;       // below the baseline, ems; empty when all are on it
        std::vector<char32_t> chars; // the character each glyph stands for, 0 when not known
    };
    std::vector<Run> runs;
    double width = 0.0;             // advance of the whole line, ems
    double ascent = 0.0;            // of the line: the primary face's, or a taller fallback's; ems
    double descent = 0.0;           // likewise, positive, ems
    double underlinePosition = 0.0; // below the baseline, ems
    double lineThickness = 0.0;     // ems

    // Whether the line, at pointSize points, fits a box of boxMm
    // millimetres. Every device clips exactly the texts that do not, by this
    // one measure in the font's own units: a device that draws fonts at
    // rounded pixel sizes would otherwise cut texts that fit on paper.
    bool fits(double pointSize, const QSizeF &boxMm) const;
};

// Shapes single-line texts the way QPainter::drawText places them (kerning on,
// no hinting). Texts of plain Latin script in fonts that hold every character
// are shaped from the face's own tables, which cost a few lookups per
// character; anything else (other scripts, characters from fallback fonts)
// goes through Qt's full text layout once per text and font, and is kept.
// What is kept is bounded: the painter's shaper lives as long as the program,
// and the texts it is given are the data of every report drawn.
class TextShaper final
{
public:
    TextShaper();
    ~TextShaper();
    TextShaper(const TextShaper &) = delete;
    TextShaper &operator=(const TextShaper &) = delete;

    // The shaped text, valid until the next call.
    const ShapedText &shape(const QString &text, const FontSpec &font);

    // The pixel size faces are shaped at: large, so rounding to 1/64 pixel is
    // far below what any device shows.
    static constexpr double EmPixels = 1000.0;

    // Texts laid out and fonts kept, at most: past either, what is kept is
    // dropped and laid out again when asked for (the faces stay).
    static constexpr size_t MaxKeptTexts = 4096;
    static constexpr size_t MaxKeptFonts = 256;
    size_t keptTexts() const { return m_keptTexts; }
    size_t keptFonts() const { return m_primaries.size(); }

private:
    struct Primary
    {
        FontSpec spec;
        QFont font; // at EmPixels pixels
        FontFace *face = nullptr;
        ShapedText metrics; // no runs: the face's vertical metrics
        std::unordered_map<QString, std::unique_ptr<ShapedText>> laidOut;
    };
    Primary &primary(const FontSpec &font);
    FontFace *face(const QRawFont &raw);
    bool shapeSimply(const QString &text, Primary &p, ShapedText &out);
    void shapeFully(const QString &text, const Primary &p, ShapedText &out);

    std::vector<std::unique_ptr<FontFace>> m_faces;
    std::unordered_map<QString, FontFace *> m_faceByKey;
    std::vector<std::unique_ptr<Primary>> m_primaries;
    Primary *m_last = nullptr; // consecutive texts mostly share a font
    size_t m_keptTexts = 0;    // in every primary's laidOut
    ShapedText m_scratch;
};

} // namespace report
