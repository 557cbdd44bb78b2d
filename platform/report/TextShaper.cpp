/*
 * Shapes one-line texts into glyph runs whose positions and metrics are in ems (pixels divided by
 * EmPixels), and caches the result per font and per text. shape() finds or builds the Primary for
 * a FontSpec, then tries a quick path through QRawFont for plain Latin text and falls back to a
 * full QTextLayout when a character is outside that set, is missing from the font, or glyph lookup
 * fails. Faces are shared by family, style name, weight and slant, so runs in fallback fonts reuse
 * one FontFace. Primaries, faces and shaped texts are each held by a unique_ptr, so returned
 * references and pointers do not move when the caches grow.
 */
#include "platform/report/TextShaper.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QVarLengthArray>

namespace report {

namespace {

// A single-line text as QPainter::drawText shows it with Qt::TextSingleLine:
// line breaks print as blanks.
QString singleLine(const QString &text)
{
    QString line = text;
    // Each break character becomes exactly one space, so the text keeps its length and character
    // positions.
    for (QChar &c : line)
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line;
}

// Characters that shape one to one, left to right, with no marks to place:
// Latin letters, digits and punctuation. The font's kerning is all that moves
// them, and QRawFont applies it as the full layout does.
bool plainLatin(char16_t u)
{
    // Printable ASCII plus U+00A0 to U+024F, leaving out U+00AD (soft hyphen).
    return (u >= 0x20 && u < 0x7f) || (u >= 0xa0 && u < 0x250 && u != 0xad);
}

} // namespace

TextShaper::TextShaper() = default;
TextShaper::~TextShaper() = default;

const FontFace *TextShaper::face(const QRawFont &raw)
{
    // QRawFonts equal in family, style name, weight and slant share one FontFace; the first one
    // seen is the one kept.
    const QString key = raw.familyName() + QLatin1Char('|') + raw.styleName() + QLatin1Char('|') +
                        QString::number(raw.weight()) + QLatin1Char('|') + QString::number(int(raw.style()));
    auto it = m_faceByKey.find(key);
    if (it != m_faceByKey.end())
        return it->second;
    auto f = std::make_unique<FontFace>();
    f->raw = raw;
    f->key = key;
    FontFace *ptr = f.get();
    m_faces.push_back(std::move(f));
    m_faceByKey.emplace(key, ptr);
    return ptr;
}

TextShaper::Primary &TextShaper::primary(const FontSpec &font)
{
    // The last spec used is checked first, since consecutive texts usually share a font; other
    // specs are found by a linear search.
    if (m_last && m_last->spec == font)
        return *m_last;
    for (const auto &p : m_primaries)
        if (p->spec == font)
            return *(m_last = p.get());
    auto p = std::make_unique<Primary>();
    p->spec = font;
    p->font = font.toQFont();
    p->font.setPixelSize(int(EmPixels));
    const QRawFont raw = QRawFont::fromFont(p->font);
    p->face = face(raw);
    // Metrics are per em: at an em of 100 pixels, an ascent of 92 pixels is stored as 0.92.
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
    // Keyed by the text as given, before breaks become spaces, so "a\nb" and "a b" are cached
    // apart but shaped alike.
    auto it = p.shaped.find(text);
    if (it != p.shaped.end())
        return *it->second;
    auto shaped = std::make_unique<ShapedText>(p.metrics);
    const QString line = singleLine(text);
    if (!shapeSimply(line, p, *shaped)) {
        *shaped = p.metrics;
        shapeFully(line, p, *shaped);
    }
    return *p.shaped.emplace(text, std::move(shaped)).first->second;
}

bool TextShaper::shapeSimply(const QString &text, const Primary &p, ShapedText &out) const
{
    const int n = int(text.size());
    // An empty text counts as shaped: no runs, and out keeps what it was built with.
    if (n == 0)
        return true;
    for (QChar c : text)
        if (!plainLatin(c.unicode()))
            return false;
    const QRawFont &raw = p.face->raw;
    QVarLengthArray<quint32, 64> glyphs(n);
    int count = n;
    // Every plain Latin character is one UTF-16 unit, so anything other than one glyph per unit
    // means the quick path does not fit.
    if (!raw.glyphIndexesForChars(text.constData(), n, glyphs.data(), &count) || count != n)
        return false;
    for (quint32 g : glyphs)
        if (g == 0) // not in this font: a fallback font draws it
            return false;
    QVarLengthArray<QPointF, 64> advances(n);
    if (!raw.advancesForGlyphIndexes(glyphs.data(), advances.data(), n, QRawFont::KernedAdvances))
        return false;
    ShapedText::Run run;
    run.face = p.face;
    run.glyphs.assign(glyphs.begin(), glyphs.end());
    run.x.resize(size_t(n));
    run.chars.resize(size_t(n));
    double x = 0;
    // Each glyph sits at the sum of the advances before it: advances of 10 and 12 pixels at an em
    // of 100 give x = 0 and 0.1, and a width of 0.22.
    for (int i = 0; i < n; ++i) {
        run.x[size_t(i)] = x / EmPixels;
        run.chars[size_t(i)] = text[i].unicode();
        x += advances[i].x();
    }
    out.width = x / EmPixels;
    out.runs.push_back(std::move(run));
    return true;
}

void TextShaper::shapeFully(const QString &text, const Primary &p, ShapedText &out)
{
    QTextLayout layout(text, p.font);
    QTextOption option;
    // NoWrap with a single createLine() puts the whole text on one line; an invalid line leaves
    // only the metrics.
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    out.width = line.horizontalAdvance() / EmPixels;
    // Code points, not UTF-16 units, so characters outside the BMP are looked up whole.
    const QList<uint> ucs4 = text.toUcs4();
    for (const QGlyphRun &glyphRun : line.glyphRuns()) {
        ShapedText::Run run;
        const QRawFont raw = glyphRun.rawFont();
        run.face = face(raw);
        const QList<quint32> glyphs = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        // The characters behind the glyphs, for copying text out of a file:
        // those that map to a glyph of this face one to one.
        QHash<quint32, char32_t> charOf;
        // Each character is looked up alone in this run's face; glyphs that come from no single
        // character (ligatures, contextual forms) get 0, and the first character mapping to a
        // glyph wins.
        for (uint u : ucs4) {
            const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&u), 1);
            const QList<quint32> g = raw.glyphIndexesForString(one);
            if (g.size() == 1 && g[0] != 0 && !charOf.contains(g[0]))
                charOf.insert(g[0], char32_t(u));
        }
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            run.glyphs.push_back(glyphs[i]);
            run.x.push_back(positions[i].x() / EmPixels);
            // Layout positions are measured from the line's top with the baseline at its ascent;
            // subtracting the ascent makes y an offset from the baseline.
            run.y.push_back((positions[i].y() - line.ascent()) / EmPixels);
            run.chars.push_back(charOf.value(glyphs[i], 0));
        }
        out.runs.push_back(std::move(run));
    }
}

} // namespace report
