/*
 * Writes a prepared report as a PDF file by turning each page's primitives into a content stream
 * of PDF operators. PdfDocument reserves the catalog, page tree, info and shared resources object
 * numbers up front, then writes each page and its deflated content as soon as that page is built.
 * The page tree, the single resource dictionary every page points to, and the fonts are written
 * only at the end, once every glyph, image and alpha state the pages use is known. A State record
 * mirrors the graphics state of the content being written, so colour, width and font operators are
 * emitted only when they change. Positions arrive in millimetres from the top-left corner and
 * leave as points from the bottom-left.
 */
#include "reportengine/engine/PdfExporter.h"

#include "reportengine/engine/PagePainter.h"
#include "reportengine/engine/PdfFont.h"
#include "reportengine/engine/PdfObjectWriter.h"
#include "reportengine/engine/PdfSyntax.h"
#include "reportengine/engine/PreparedReport.h"
#include "reportengine/engine/TextShaper.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace report {

using pdf::appendHex4;
using pdf::appendNumber;
using pdf::deflated;
using pdf::textString;

namespace {

// Points per millimetre, 72 / 25.4 ≈ 2.835; an A4 width of 210 mm becomes about 595.3 pt.
constexpr double PtPerMm = PtPerInch / MmPerInch;
// The page painter never thins a rule below one device pixel; PDF pages used
// to be drawn at 1200 dots per inch, so this is the thinnest rule.
constexpr double ThinnestRulePt = PtPerInch / 1200.0;

// Built and written once per export by PdfExporter::write; its font, image and alpha tables gather
// what the pages use until write() finishes the file.
class PdfDocument final
{
public:
    // m_out is declared before the four ids, so the file is open before they are allocated; pages
    // can then refer to the page tree and resources objects before those are written.
    PdfDocument(const PreparedReport &report, const QString &fileName, const ReportExporter::Progress &progress)
        : m_report(report), m_progress(progress), m_out(fileName), m_catalog(m_out.allocate()),
          m_pages(m_out.allocate()), m_info(m_out.allocate()), m_resources(m_out.allocate())
    {
        // One size, in points, serves every page through the single media box on the page tree.
        const QSizeF size = report.pageSizeMm();
        m_widthPt = size.width() * PtPerMm;
        m_heightPt = size.height() * PtPerMm;
    }

    void write()
    {
        std::vector<int> pageIds;
        QByteArray content;
        content.reserve(1 << 16);
        // Pages are built and written one at a time, reusing one content buffer, so only the
        // current page's operators are held in memory.
        for (int i = 0; i < m_report.pageCount(); ++i) {
            content.clear();
            pageContent(*m_report.page(i), content);
            // The page's numbers are allocated after its content is built, so images written while
            // building it get lower object numbers; order does not matter, since every offset is
            // recorded.
            const int pageId = m_out.allocate();
            const int contentId = m_out.allocate();
            QByteArray dict = "<</Type/Page/Parent " + QByteArray::number(m_pages) + " 0 R/Resources "
                              + QByteArray::number(m_resources) + " 0 R/Contents " + QByteArray::number(contentId)
                              + " 0 R>>";
            m_out.object(pageId, dict);
            // The content is deflated here; the writer adds the FlateDecode filter and length to
            // the stream dictionary.
            m_out.stream(contentId, QByteArray(), deflated(content));
            pageIds.push_back(pageId);
            // Progress is reported after each page, counted from 1.
            ReportExporter::pageDone(m_progress, int(pageIds.size()), m_report.pageCount());
        }
        // An empty report still has a page, as every other device shows.
        if (pageIds.empty()) {
            // The placeholder page has no /Contents, so it shows blank at the shared media box.
            const int pageId = m_out.allocate();
            m_out.object(pageId, "<</Type/Page/Parent " + QByteArray::number(m_pages) + " 0 R/Resources "
                                     + QByteArray::number(m_resources) + " 0 R>>");
            pageIds.push_back(pageId);
        }

        QByteArray kids;
        for (int id : pageIds)
            kids += QByteArray::number(id) + " 0 R ";
        // The media box is set once on the page tree and inherited by every page.
        QByteArray box = "[0 0 ";
        appendNumber(box, m_widthPt);
        box += ' ';
        appendNumber(box, m_heightPt);
        box += ']';
        m_out.object(m_pages, "<</Type/Pages/MediaBox" + box + "/Count " + QByteArray::number(qsizetype(pageIds.size()))
                                  + "/Kids[" + kids + "]>>");
        m_out.object(m_catalog, "<</Type/Catalog/Pages " + QByteArray::number(m_pages) + " 0 R>>");
        m_out.object(m_info, "<</Title" + textString(m_report.pageSetup.documentName) + "/Creator"
                                 + textString(QStringLiteral("Sistema Tarvelo")) + "/Producer"
                                 + textString(QStringLiteral("Tarvelo report engine")) + ">>");
        // Written after all pages so it lists every font, alpha state and image they used; every
        // page refers to this one dictionary.
        QByteArray resources = "<</ProcSet[/PDF/Text/ImageC]/Font<<";
        // Faces drawn as outlines have id 0 and no font object, so they are left out.
        for (const auto &f : m_fonts)
            if (!f->outlinesOnly())
                resources += "/F" + QByteArray::number(f->id()) + ' ' + QByteArray::number(f->id()) + " 0 R";
        resources += ">>/ExtGState<<";
        // Each name is F or S followed by an alpha 0–255: F sets the fill alpha ca, S the stroke
        // alpha CA; F128 becomes ca 0.5020.
        for (const QByteArray &name : m_alphas)
            resources += '/' + name + "<</" + (name[0] == 'F' ? "ca " : "CA ")
                         + QByteArray::number(name.mid(1).toInt() / 255.0, 'f', 4) + ">>";
        resources += ">>/XObject<<";
        for (const auto &[key, id] : m_images)
            resources += "/I" + QByteArray::number(id) + ' ' + QByteArray::number(id) + " 0 R";
        resources += ">>>>";
        m_out.object(m_resources, resources);
        // Fonts are written last, when use() has recorded every glyph they must hold.
        for (const auto &f : m_fonts)
            if (!f->outlinesOnly())
                f->write(m_out);
        // Writes the cross-reference table and trailer and closes the file; nothing may be written
        // after this.
        m_out.finish(m_catalog, m_info);
    }

private:
    // PDF's y axis rises from the bottom, so py flips: 10 mm from the top of an A4 page is 841.89
    // − 28.35 ≈ 813.5 pt.
    double px(double mm) const { return mm * PtPerMm; }
    double py(double mm) const { return m_heightPt - mm * PtPerMm; }

    // Graphics state as last set in the page's content, so that each
    // operator is written only when its value changes.
    struct State
    {
        // Whether a BT is open; paths and images must be drawn outside a text object, so those
        // callers close it first.
        bool inText = false;
        long long lineX = 0, lineY = 0; // start of the text line, thousandths of a point
        const PdfFont *font = nullptr;
        // A null font and a negative size make the first text run always write Tf.
        double fontSize = -1;
        // Opaque black and width 1 match PDF's initial graphics state, so a first colour of opaque
        // black writes nothing.
        QRgb fill = 0xff000000, stroke = 0xff000000;
        double lineWidth = 1.0;
    };

    // Closes the text object only if one is open, so callers may call it freely.
    void endText(QByteArray &c)
    {
        if (m_state.inText) {
            c += "ET\n";
            m_state.inText = false;
        }
    }
    void setFill(QByteArray &c, const QColor &color) { setColour(c, color.rgba(), m_state.fill, "rg\n", 'F'); }
    void setStroke(QByteArray &c, const QColor &color) { setColour(c, color.rgba(), m_state.stroke, "RG\n", 'S'); }
    // A template colour may carry an alpha ("#80FF0000"); the painter draws
    // it translucent, and so does the PDF, through a graphics state.
    void setColour(QByteArray &c, QRgb rgba, QRgb &current, const char *op, char kind)
    {
        // rgba holds colour and alpha together; an unchanged value writes nothing.
        if (rgba == current)
            return;
        // Colour and alpha are compared separately: a change of alpha alone writes only a gs, a
        // change of colour alone only rg or RG.
        if ((rgba & 0xffffff) != (current & 0xffffff)) {
            colour(c, rgba);
            c += op;
        }
        if (qAlpha(rgba) != qAlpha(current)) {
            // The name is kind plus alpha, e.g. a fill at alpha 128 is F128; m_alphas collects it
            // so the resource dictionary defines it.
            const QByteArray name = kind + QByteArray::number(qAlpha(rgba));
            m_alphas.insert(name);
            c += '/' + name + " gs\n";
        }
        current = rgba;
    }
    void setLineWidth(QByteArray &c, double w)
    {
        // A tolerance keeps a width that differs only by rounding from being written again.
        if (std::abs(w - m_state.lineWidth) < 1e-6)
            return;
        m_state.lineWidth = w;
        appendNumber(c, w, 3);
        c += " w\n";
    }
    // Writes the three components divided by 255, each followed by a space, ready for the rg or RG
    // operator.
    static void colour(QByteArray &c, QRgb rgb)
    {
        appendNumber(c, qRed(rgb) / 255.0, 3);
        c += ' ';
        appendNumber(c, qGreen(rgb) / 255.0, 3);
        c += ' ';
        appendNumber(c, qBlue(rgb) / 255.0, 3);
        c += ' ';
    }
    // A PDF rectangle starts at its lower-left corner, so the bottom edge of the mm box gives its
    // y.
    void rect(QByteArray &c, const QRectF &mm)
    {
        appendNumber(c, px(mm.x()));
        c += ' ';
        appendNumber(c, py(mm.bottom()));
        c += ' ';
        appendNumber(c, mm.width() * PtPerMm);
        c += ' ';
        appendNumber(c, mm.height() * PtPerMm);
        c += " re";
    }

    // State is reset per page because each content stream starts from PDF's default graphics
    // state.
    void pageContent(const PreparedPage &page, QByteArray &c)
    {
        m_state = State();
        for (const PreparedPrimitive &p : page.primitives) {
            switch (p.kind) {
            case PreparedPrimitive::Kind::Text: text(p, c); break;
            case PreparedPrimitive::Kind::Line: line(p, c); break;
            case PreparedPrimitive::Kind::Rectangle: rectangle(p, c); break;
            case PreparedPrimitive::Kind::Picture: picture(p, c); break;
            }
        }
        endText(c);
    }

    void line(const PreparedPrimitive &p, QByteArray &c)
    {
        endText(c);
        // Weights are clamped to 1/1200 inch, about 0.06 pt, so a zero-weight rule still shows as
        // the thinnest the painter draws.
        const double w = std::max(p.weightPt, ThinnestRulePt);
        setStroke(c, p.color);
        setLineWidth(c, w);
        // The width is passed to ruleStrokes in millimetres; each segment it returns is stroked as
        // a separate path.
        for (const QLineF &s : ruleStrokes(p.lineMm, w / PtPerMm, p.lineStyle)) {
            appendNumber(c, px(s.x1()));
            c += ' ';
            appendNumber(c, py(s.y1()));
            c += " m ";
            appendNumber(c, px(s.x2()));
            c += ' ';
            appendNumber(c, py(s.y2()));
            c += " l S\n";
        }
    }

    void rectangle(const PreparedPrimitive &p, QByteArray &c)
    {
        endText(c);
        // The fill comes before the border so the border is drawn on top of it.
        if (!p.transparent) {
            setFill(c, p.fillColor);
            rect(c, p.rectMm);
            c += " f\n";
        }
        if (p.weightPt > 0) {
            const double w = std::max(p.weightPt, ThinnestRulePt);
            // The border is inset by half its width so the stroke stays inside rectMm: a 1 pt
            // border moves each edge about 0.176 mm in.
            const double half = w / PtPerMm / 2;
            setStroke(c, p.color);
            setLineWidth(c, w);
            rect(c, p.rectMm.adjusted(half, half, -half, -half));
            c += " S\n";
        }
    }

    // One PdfFont per face, made on first use; a face that cannot be embedded gets id 0 and is
    // drawn as outlines. unique_ptr keeps each font's address fixed as m_fonts grows, since
    // m_fontByFace and State::font hold raw pointers.
    PdfFont &embedded(const FontFace *face)
    {
        auto it = m_fontByFace.find(face);
        if (it != m_fontByFace.end())
            return *it.value();
        m_fonts.push_back(std::make_unique<PdfFont>(face, PdfFont::embeddable(*face) ? m_out.allocate() : 0));
        PdfFont *font = m_fonts.back().get();
        m_fontByFace.insert(face, font);
        return *font;
    }

    void text(const PreparedPrimitive &p, QByteArray &c)
    {
        // An opaque background is filled before the text, outside any text object.
        if (!p.transparent) {
            endText(c);
            setFill(c, p.fillColor);
            rect(c, p.rectMm);
            c += " f\n";
        }
        if (p.text.isEmpty())
            return;
        // A zero or negative point size falls back to 1 pt.
        const double size = p.font.pointSize > 0 ? p.font.pointSize : 1.0;
        const ShapedText &shaped = m_shaper.shape(p.text, p.font);
        const QRectF &box = p.rectMm;
        // shaped.width is in ems, so width in mm is width × size / PtPerMm; 5 em at 10 pt is 50
        // pt, about 17.6 mm.
        const double widthMm = shaped.width * size / PtPerMm;
        double xMm = box.x();
        if (p.alignment == TextAlignment::Center)
            xMm += (box.width() - widthMm) / 2;
        else if (p.alignment == TextAlignment::Right)
            xMm += box.width() - widthMm;
        // The baseline sits one ascent below the top of the box.
        const double baselineMm = box.y() + shaped.ascent * size / PtPerMm;
        const bool clip = !shaped.fits(size, box.size());
        // Q restores PDF's state to what it was at q, so the mirrored state is saved here and put
        // back after Q.
        State outside;
        if (clip) {
            endText(c);
            outside = m_state;
            c += "q ";
            rect(c, box);
            c += " W n\n";
        }
        for (const ShapedText::Run &run : shaped.runs) {
            if (run.glyphs.empty())
                continue;
            PdfFont &font = embedded(run.face);
            // Outline glyphs are paths, which cannot be drawn inside BT/ET, so the text object is
            // closed first.
            if (font.outlinesOnly()) {
                endText(c);
                setFill(c, p.color);
                outlines(run, font, px(xMm), m_heightPt - baselineMm * PtPerMm, size, c);
                continue;
            }
            // BT resets the text matrix to identity, so the tracked line start goes back to 0.
            if (!m_state.inText) {
                c += "BT\n";
                m_state.inText = true;
                m_state.lineX = m_state.lineY = 0;
            }
            // Tf is written only when the font or size differs from the last one set in this text
            // object.
            if (m_state.font != &font || m_state.fontSize != size) {
                m_state.font = &font;
                m_state.fontSize = size;
                c += "/F" + QByteArray::number(font.id()) + ' ';
                appendNumber(c, size, 3);
                c += " Tf\n";
            }
            setFill(c, p.color);
            glyphs(run, font, px(xMm), m_heightPt - baselineMm * PtPerMm, size, c);
        }
        // The underline is a filled rectangle centred on underlinePosition below the baseline, as
        // wide as the shaped text.
        if (p.font.underline) {
            endText(c);
            setFill(c, p.color);
            const double thickness = std::max(shaped.lineThickness * size, ThinnestRulePt);
            const double y = m_heightPt - baselineMm * PtPerMm - shaped.underlinePosition * size;
            appendNumber(c, px(xMm));
            c += ' ';
            appendNumber(c, y - thickness / 2);
            c += ' ';
            appendNumber(c, widthMm * PtPerMm);
            c += ' ';
            appendNumber(c, thickness);
            c += " re f\n";
        }
        // Q also ends the clip set by W n, so text after this primitive is not clipped.
        if (clip) {
            endText(c);
            c += "Q\n";
            // Restoring the state undid any colour, width or font set inside.
            m_state = outside;
        }
    }

    // Outlines are in TextShaper::EmPixels units per em, so each glyph gets its own q/cm/Q that
    // scales by size / EmPixels and moves to its pen position.
    void outlines(const ShapedText::Run &run, PdfFont &font, double x, double baseline, double size, QByteArray &c)
    {
        const double scale = size / TextShaper::EmPixels;
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            const QByteArray &outline = font.outline(run.glyphs[i]);
            if (outline.isEmpty())
                continue;
            // A run without y offsets keeps every glyph on the baseline.
            const double gy = run.y.empty() ? 0.0 : run.y[i];
            c += "q ";
            appendNumber(c, scale, 5);
            c += " 0 0 ";
            appendNumber(c, scale, 5);
            c += ' ';
            appendNumber(c, x + run.x[i] * size, 3);
            c += ' ';
            appendNumber(c, baseline - gy * size, 3);
            c += " cm\n";
            c += outline;
            c += "f Q\n";
        }
    }

    void glyphs(const ShapedText::Run &run, PdfFont &font, double x, double baseline, double size, QByteArray &c)
    {
        const size_t n = run.glyphs.size();
        // Every glyph shown is recorded, so the font subset contains it and the ToUnicode map can
        // name its character.
        for (size_t i = 0; i < n; ++i)
            font.use(run.glyphs[i], run.chars[i]);
        // Moves from the previous text, in thousandths of a point so that
        // the steps add up to the places exactly.
        auto position = [&](double gx, double gy) {
            // Absolute places are rounded to thousandths before the difference is taken, so the
            // sum of the Td steps always equals the last rounded place: 10.0004 and 20.0004 give
            // steps of 10 and 10, with no drift.
            const long long tx = std::llround((x + gx * size) * 1000), ty = std::llround((baseline - gy * size) * 1000);
            appendNumber(c, double(tx - m_state.lineX) / 1000, 3);
            c += ' ';
            appendNumber(c, double(ty - m_state.lineY) / 1000, 3);
            c += " Td";
            m_state.lineX = tx;
            m_state.lineY = ty;
        };
        // With y offsets each glyph gets its own Td and Tj, since a TJ array can move glyphs only
        // along the line.
        if (!run.y.empty()) {
            // Marks placed above or below their letters: each glyph where the
            // layout put it.
            for (size_t i = 0; i < n; ++i) {
                position(run.x[i], run.y[i]);
                c += '<';
                appendHex4(c, run.glyphs[i]);
                c += ">Tj\n";
            }
            return;
        }
        // Otherwise the whole run is one string, starting at the first glyph's x on the baseline.
        position(run.x[0], 0);
        // A kerned pair moves the next glyph by the difference between the
        // nominal advance and the shaped one.
        QByteArray shown = "<";
        bool kerned = false;
        for (size_t i = 0; i < n; ++i) {
            appendHex4(shown, run.glyphs[i]);
            if (i + 1 < n) {
                // TJ numbers are thousandths of an em and are subtracted from the advance, so
                // adjust is nominal minus shaped; a nominal 600 with a shaped 0.58 em gives 20,
                // drawing the next glyph 0.02 em to the left.
                const double adjust = font.nominal(run.glyphs[i]) - (run.x[i + 1] - run.x[i]) * 1000.0;
                // Differences below 0.05 thousandths are treated as rounding and write nothing.
                if (std::abs(adjust) > 0.05) {
                    shown += '>';
                    appendNumber(shown, adjust, 1);
                    shown += '<';
                    kerned = true;
                }
            }
        }
        shown += '>';
        // TJ is used only when some pair is kerned; otherwise the plain Tj is shorter.
        if (kerned) {
            c += '[';
            c += shown;
            c += "]TJ\n";
        } else {
            c += shown;
            c += "Tj\n";
        }
    }

    void picture(const PreparedPrimitive &p, QByteArray &c)
    {
        if (p.picture.isNull())
            return;
        endText(c);
        QRectF box = p.rectMm;
        // With the aspect kept, the picture is scaled to fit inside the box and centred; a
        // zero-size picture fills the box.
        if (p.keepAspectRatio && p.picture.width() > 0 && p.picture.height() > 0) {
            const QSizeF fitted = QSizeF(p.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
            box = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        }
        const int id = image(p.picture);
        // An image fills the unit square, so one cm scales it to the box size and moves it to the
        // box's lower-left corner.
        c += "q ";
        appendNumber(c, box.width() * PtPerMm, 3);
        c += " 0 0 ";
        appendNumber(c, box.height() * PtPerMm, 3);
        c += ' ';
        appendNumber(c, px(box.x()), 3);
        c += ' ';
        appendNumber(c, py(box.bottom()), 3);
        c += " cm /I" + QByteArray::number(id) + " Do Q\n";
    }

    // A picture as an image object, losslessly: charts are line art, and
    // a lossy format blurs their rules and texts.
    int image(const QImage &picture)
    {
        // Images are shared by cacheKey, so a QImage drawn on several pages is stored once.
        const qint64 key = picture.cacheKey();
        auto it = m_images.find(key);
        if (it != m_images.end())
            return it->second;
        const bool alpha = picture.hasAlphaChannel();
        // An image with alpha is split into RGB samples and a DeviceGray soft mask of its alpha;
        // one without converts straight to packed RGB.
        const QImage rgb = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const int w = rgb.width(), h = rgb.height();
        QByteArray pixels, mask;
        pixels.reserve(qsizetype(w) * h * 3);
        if (alpha)
            mask.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y) {
            const uchar *line = rgb.constScanLine(y);
            if (!alpha) {
                // Exactly width × 3 bytes are taken from each scan line, leaving out any padding
                // at its end.
                pixels.append(reinterpret_cast<const char *>(line), qsizetype(w) * 3);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                pixels.append(reinterpret_cast<const char *>(line + 4 * x), 3);
                mask.append(char(line[4 * x + 3]));
            }
        }
        const QByteArray size = "/Width " + QByteArray::number(w) + "/Height " + QByteArray::number(h);
        int maskId = 0;
        // The mask is written first so the image dictionary can refer to its number.
        if (alpha) {
            maskId = m_out.allocate();
            m_out.stream(maskId, "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceGray/BitsPerComponent 8",
                         deflated(mask));
        }
        const int id = m_out.allocate();
        QByteArray dict = "/Type/XObject/Subtype/Image" + size + "/ColorSpace/DeviceRGB/BitsPerComponent 8";
        if (maskId)
            dict += "/SMask " + QByteArray::number(maskId) + " 0 R";
        m_out.stream(id, dict, deflated(pixels));
        m_images.emplace(key, id);
        return id;
    }

    const PreparedReport &m_report;
    const ReportExporter::Progress &m_progress;
    PdfObjectWriter m_out;
    // Fixed at construction and referred to by each page before their objects are written.
    const int m_catalog, m_pages, m_info, m_resources;
    double m_widthPt = 0, m_heightPt = 0;
    TextShaper m_shaper;
    State m_state;
    std::vector<std::unique_ptr<PdfFont>> m_fonts;
    QHash<const FontFace *, PdfFont *> m_fontByFace;
    // Keyed by QImage::cacheKey.
    std::map<qint64, int> m_images;
    std::set<QByteArray> m_alphas; // F<alpha> fills, S<alpha> strokes
};

} // namespace

void PdfExporter::write(const PreparedReport &report, const QString &fileName)
{
    // The document writes the whole file within this one call.
    PdfDocument(report, fileName, progress()).write();
}

} // namespace report
