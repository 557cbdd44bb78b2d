#include "reportengine/engine/TextShaper.h"

#include "reportengine/engine/PageSetup.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>

namespace report {

namespace {

// A single-line text as QPainter::drawText shows it with Qt::TextSingleLine:
// line breaks print as blanks.
QString singleLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

// Characters that shape one to one, left to right, with no marks to place:
// Latin letters, digits and punctuation. Kerning pairs are all that moves
// them, as in Qt's own layout of the same text.
bool plainLatin(char16_t u) { return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x250 && u != 0xad); }

} // namespace

bool ShapedText::fits(double pointSize, const QSizeF &boxMm) const
{
    const double mmPerEm = pointSize * MmPerInch / PtPerInch;
    constexpr double Tolerance = 1e-6; // mm
    return width * mmPerEm <= boxMm.width() + Tolerance && (ascent + descent) * mmPerEm <= boxMm.height() + Tolerance;
}

TextShaper::TextShaper() = default;
TextShaper::~TextShaper() = default;

FontFace *TextShaper::face(const QRawFont &raw)
{
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|')
                        + QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
    auto it = m_faceByKey.find(key);
    if (it != m_faceByKey.end())
        return it->second;
    m_faces.push_back(std::make_unique<FontFace>(raw, key));
    FontFace *ptr = m_faces.back().get();
    m_faceByKey.emplace(key, ptr);
    return ptr;
}

TextShaper::Primary &TextShaper::primary(const FontSpec &font)
{
    if (m_last && m_last->spec == font)
        return *m_last;
    for (const auto &p : m_primaries)
        if (p->spec == font)
            return *(m_last = p.get());
    if (m_primaries.size() >= MaxKeptFonts) {
        m_primaries.clear();
        m_last = nullptr;
        m_keptTexts = 0;
    }
    auto p = std::make_unique<Primary>();
    p->spec = font;
    p->font = font.toQFont();
    p->font.setPixelSize(int(EmPixels));
    const QRawFont raw = QRawFont::fromFont(p->font);
    p->face = face(raw);
    p->metrics.ascent = raw.ascent() / EmPixels;
    p->metrics.descent = raw.descent() / EmPixels;
    p->metrics.underlinePosition = raw.underlinePosition() / EmPixels;
    p->metrics.lineThickness = raw.lineThickness() / EmPixels;
    m_primaries.push_back(std::move(p));
    return *(m_last = m_primaries.back().get());
}

const ShapedText &TextShaper::shape(const QString &text, const FontSpec &font)
{
    Primary &p = primary(font);
    if (shapeSimply(text, p, m_scratch))
        return m_scratch;
    auto it = p.laidOut.find(text);
    if (it != p.laidOut.end())
        return *it->second;
    if (m_keptTexts >= MaxKeptTexts) {
        for (const auto &kept : m_primaries)
            kept->laidOut.clear();
        m_keptTexts = 0;
    }
    auto shaped = std::make_unique<ShapedText>(p.metrics);
    shapeFully(singleLine(text), p, *shaped);
    ++m_keptTexts;
    return *p.laidOut.emplace(text, std::move(shaped)).first->second;
}

bool TextShaper::shapeSimply(const QString &text, Primary &p, ShapedText &out)
{
    FontFace &face = *p.face;
    out.width = 0;
    out.ascent = p.metrics.ascent;
    out.descent = p.metrics.descent;
    out.underlinePosition = p.metrics.underlinePosition;
    out.lineThickness = p.metrics.lineThickness;
    out.runs.resize(1);
    ShapedText::Run &run = out.runs[0];
    run.face = p.face;
    run.glyphs.clear();
    run.x.clear();
    run.y.clear();
    run.chars.clear();
    double x = 0;
    quint32 previous = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!plainLatin(u))
            return false;
        const quint32 g = face.latinGlyph(u);
        if (g == 0) // not in this face: a fallback font draws it
            return false;
        if (!run.glyphs.empty())
            x += face.kerning(previous, g);
        run.glyphs.push_back(g);
        run.x.push_back(x);
        run.chars.push_back(u);
        x += face.advance(g);
        previous = g;
    }
    out.width = x;
    return true;
}

void TextShaper::shapeFully(const QString &text, const Primary &p, ShapedText &out)
{
    QTextLayout layout(text, p.font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    out.width = line.horizontalAdvance() / EmPixels;
    // A fallback font may be taller than the primary one; the painter sets
    // the baseline by the whole line.
    out.ascent = line.ascent() / EmPixels;
    out.descent = line.descent() / EmPixels;
    const QList<uint> ucs4 = text.toUcs4();
    for (const QGlyphRun &glyphRun : line.glyphRuns()) {
        const QRawFont raw = glyphRun.rawFont();
        // Characters that no installed font has come as a run of Qt's own
        // empty boxes, with no font file behind it: nothing to draw or embed,
        // and Qt fails when such a font is asked its family.
        if (raw.fontTable("head").isEmpty())
            continue;
        ShapedText::Run run;
        run.face = face(raw);
        const QList<quint32> glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        // The characters behind the glyphs, for copying text out of a file:
        // those that map to a glyph of this face one to one.
        QHash<quint32, char32_t> charOf;
        for (uint u : ucs4) {
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&u), 1);
            const QList<quint32> g = raw.glyphIndexesForString(one);
            if (g.size() == 1 && g[0] != 0 && !charOf.contains(g[0]))
                charOf.insert(g[0], char32_t(u));
        }
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            run.glyphs.push_back(glyphs[i]);
            run.x.push_back(positions[i].x() / EmPixels);
            run.y.push_back((positions[i].y() - line.ascent()) / EmPixels);
            run.chars.push_back(charOf.value(glyphs[i], 0));
        }
        out.runs.push_back(std::move(run));
    }
}

} // namespace report
