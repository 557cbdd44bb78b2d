#include "platform/report/PdfExporter.h"

#include "platform/Exceptions.h"
#include "platform/report/PreparedReport.h"
#include "platform/report/TextShaper.h"
#include "platform/report/TrueTypeSubset.h"

#include <QCryptographicHash>
#include <QHash>
#include <QPainterPath>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <zlib.h>

namespace report {

namespace {

constexpr double PtPerMm = PtPerInch / MmPerInch;
// The page painter never thins a rule below one device pixel; PDF pages used
// to be drawn at 1200 dots per inch, so this is the thinnest rule.
constexpr double ThinnestRulePt = PtPerInch / 1200.0;

// Numbers with at most `decimals` decimals and no trailing zeros, the way
// PDF content streams are usually written; far cheaper than QString.
void appendNumber(QByteArray &out, double v, int decimals = 2)
{
    static constexpr long long Powers[] = {1, 10, 100, 1000, 10000, 100000};
    const long long scale = Powers[decimals];
    if (!std::isfinite(v) || std::abs(v) > 1e12) // beyond any paper; keeps llround defined
        v = std::isfinite(v) ? std::copysign(1e12, v) : 0.0;
    long long n = std::llround(v * double(scale));
    if (n < 0) {
        out += '-';
        n = -n;
    }
    long long whole = n / scale, frac = n % scale;
    char digits[24];
    int len = 0;
    do {
        digits[len++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (len > 0)
        out += digits[--len];
    if (frac == 0)
        return;
    int shown = decimals;
    while (frac % 10 == 0) {
        frac /= 10;
        --shown;
    }
    out += '.';
    char fd[8];
    for (int i = shown - 1; i >= 0; --i) {
        fd[i] = char('0' + frac % 10);
        frac /= 10;
    }
    out.append(fd, shown);
}

void appendHex4(QByteArray &out, quint32 v)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    const char c[4] = {Hex[(v >> 12) & 15], Hex[(v >> 8) & 15], Hex[(v >> 4) & 15], Hex[v & 15]};
    out.append(c, 4);
}

QByteArray deflated(const QByteArray &data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), PdfExporter::CompressionLevel) != Z_OK)
        throw EInOutError(QStringLiteral("Cannot compress a PDF stream."));
    out.resize(qsizetype(size));
    return out;
}

// A text string of the document information: UTF-16 with its byte order mark.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (QChar c : text)
        appendHex4(out, c.unicode());
    return out + '>';
}

// A PDF name from a font's family and style: letters, digits and hyphens.
QByteArray fontName(const QRawFont &raw)
{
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
    return name.isEmpty() ? QByteArray("Font") : name;
}

// The objects of the file, written as they come, their offsets kept for the
// cross-reference table. QSaveFile: a failed export leaves no partial file.
class ObjectWriter
{
public:
    explicit ObjectWriter(const QString &fileName) : m_file(fileName), m_fileName(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, m_file.errorString()));
        m_buffer.reserve(BufferSize + 65536);
        // 1.6 for OpenType font files.
        m_buffer += "%PDF-1.6\n%\xe2\xe3\xcf\xd3\n";
        m_offsets.push_back(0);
    }

    int allocate()
    {
        m_offsets.push_back(-1);
        return int(m_offsets.size()) - 1;
    }

    void object(int id, const QByteArray &body)
    {
        begin(id);
        m_buffer += body;
        m_buffer += "\nendobj\n";
        flushIfFull();
    }

    void stream(int id, const QByteArray &dictionary, const QByteArray &compressed)
    {
        begin(id);
        m_buffer += "<<";
        m_buffer += dictionary;
        m_buffer += "/Filter/FlateDecode/Length ";
        m_buffer += QByteArray::number(compressed.size());
        m_buffer += ">>\nstream\n";
        m_buffer += compressed;
        m_buffer += "\nendstream\nendobj\n";
        flushIfFull();
    }

    void finish(int catalog, int info)
    {
        const qint64 xref = m_written + m_buffer.size();
        m_buffer += "xref\n0 " + QByteArray::number(qsizetype(m_offsets.size())) + "\n0000000000 65535 f \n";
        char line[32];
        for (size_t i = 1; i < m_offsets.size(); ++i) {
            std::snprintf(line, sizeof line, "%010lld 00000 n \n", static_cast<long long>(std::max<qint64>(0, m_offsets[i])));
            m_buffer.append(line, 20);
        }
        m_buffer += "trailer\n<</Size " + QByteArray::number(qsizetype(m_offsets.size())) + "/Root " +
                    QByteArray::number(catalog) + " 0 R/Info " + QByteArray::number(info) + " 0 R>>\nstartxref\n" +
                    QByteArray::number(xref) + "\n%%EOF\n";
        flush();
        if (!m_file.commit())
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_fileName, m_file.errorString()));
    }

private:
    static constexpr qsizetype BufferSize = 1 << 20;

    void begin(int id)
    {
        m_offsets[size_t(id)] = m_written + m_buffer.size();
        m_buffer += QByteArray::number(id);
        m_buffer += " 0 obj\n";
    }
    void flushIfFull()
    {
        if (m_buffer.size() >= BufferSize)
            flush();
    }
    void flush()
    {
        if (m_file.write(m_buffer) != m_buffer.size())
            throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_fileName, m_file.errorString()));
        m_written += m_buffer.size();
        m_buffer.clear();
    }

    QSaveFile m_file;
    QString m_fileName;
    QByteArray m_buffer;
    qint64 m_written = 0;
    std::vector<qint64> m_offsets; // by object number; 0 is the free head
};

// One embedded face: the glyphs the pages draw and what they stand for.
struct EmbeddedFont
{
    const FontFace *face = nullptr;
    int id = 0;         // the Type0 font, named /F<id> in the resources
    std::vector<bool> used;
    QHash<quint32, char32_t> unicode;
    // A face without a font program a PDF can hold (Type 1 files): its glyphs
    // are drawn as filled outlines, as Qt's own PDF engine draws them.
    bool outlinesOnly = false;
    QHash<quint32, QByteArray> outlines; // path operators, font units of EmPixels to the em, y up

    // Thousandths of an em, the unit of widths and of kerning in a PDF.
    double nominal(quint32 glyph) const { return face->advance(glyph) * 1000.0; }
};

class PdfDocument
{
public:
    PdfDocument(const PreparedReport &report, const QString &fileName)
        : m_report(report), m_out(fileName), m_catalog(m_out.allocate()), m_pages(m_out.allocate()),
          m_info(m_out.allocate()), m_resources(m_out.allocate())
    {
        const QSizeF size = report.pageSizeMm();
        m_widthPt = size.width() * PtPerMm;
        m_heightPt = size.height() * PtPerMm;
    }

    void write()
    {
        std::vector<int> pageIds;
        QByteArray content;
        content.reserve(1 << 16);
        for (const PreparedPage &page : m_report.pages) {
            content.clear();
            pageContent(page, content);
            const int pageId = m_out.allocate();
            const int contentId = m_out.allocate();
            QByteArray dict = "<</Type/Page/Parent " + QByteArray::number(m_pages) + " 0 R/Resources " +
                              QByteArray::number(m_resources) + " 0 R/Contents " + QByteArray::number(contentId) + " 0 R>>";
            m_out.object(pageId, dict);
            m_out.stream(contentId, QByteArray(), deflated(content));
            pageIds.push_back(pageId);
        }
        // An empty report still has a page, as every other device shows.
        if (pageIds.empty()) {
            const int pageId = m_out.allocate();
            m_out.object(pageId, "<</Type/Page/Parent " + QByteArray::number(m_pages) + " 0 R/Resources " +
                                     QByteArray::number(m_resources) + " 0 R>>");
            pageIds.push_back(pageId);
        }

        QByteArray kids;
        for (int id : pageIds)
            kids += QByteArray::number(id) + " 0 R ";
        QByteArray box = "[0 0 ";
        appendNumber(box, m_widthPt);
        box += ' ';
        appendNumber(box, m_heightPt);
        box += ']';
        m_out.object(m_pages, "<</Type/Pages/MediaBox" + box + "/Count " + QByteArray::number(qsizetype(pageIds.size())) +
                                  "/Kids[" + kids + "]>>");
        m_out.object(m_catalog, "<</Type/Catalog/Pages " + QByteArray::number(m_pages) + " 0 R>>");
        m_out.object(m_info, "<</Title" + textString(m_report.pageSetup.documentName) + "/Creator" +
                                 textString(QStringLiteral("Sistema Tarvelo")) + "/Producer" +
                                 textString(QStringLiteral("Tarvelo report engine")) + ">>");
        QByteArray resources = "<</ProcSet[/PDF/Text/ImageC]/Font<<";
        for (const auto &f : m_fonts)
            if (!f->outlinesOnly)
                resources += "/F" + QByteArray::number(f->id) + ' ' + QByteArray::number(f->id) + " 0 R";
        resources += ">>/XObject<<";
        for (const auto &[key, id] : m_images)
            resources += "/I" + QByteArray::number(id) + ' ' + QByteArray::number(id) + " 0 R";
        resources += ">>>>";
        m_out.object(m_resources, resources);
        for (const auto &f : m_fonts)
            if (!f->outlinesOnly)
                writeFont(*f);
        m_out.finish(m_catalog, m_info);
    }

private:
    double px(double mm) const { return mm * PtPerMm; }
    double py(double mm) const { return m_heightPt - mm * PtPerMm; }

    // Graphics state as last set in the page's content, so that each
    // operator is written only when its value changes.
    struct State
    {
        bool inText = false;
        long long lineX = 0, lineY = 0; // start of the text line, thousandths of a point
        const EmbeddedFont *font = nullptr;
        double fontSize = -1;
        QRgb fill = 0xff000000, stroke = 0xff000000;
        double lineWidth = 1.0;
    };

    void endText(QByteArray &c)
    {
        if (m_state.inText) {
            c += "ET\n";
            m_state.inText = false;
        }
    }
    void setFill(QByteArray &c, const QColor &color)
    {
        const QRgb rgb = color.rgb();
        if (rgb == m_state.fill)
            return;
        m_state.fill = rgb;
        colour(c, rgb);
        c += "rg\n";
    }
    void setStroke(QByteArray &c, const QColor &color)
    {
        const QRgb rgb = color.rgb();
        if (rgb == m_state.stroke)
            return;
        m_state.stroke = rgb;
        colour(c, rgb);
        c += "RG\n";
    }
    void setLineWidth(QByteArray &c, double w)
    {
        if (std::abs(w - m_state.lineWidth) < 1e-6)
            return;
        m_state.lineWidth = w;
        appendNumber(c, w, 3);
        c += " w\n";
    }
    static void colour(QByteArray &c, QRgb rgb)
    {
        appendNumber(c, qRed(rgb) / 255.0, 3);
        c += ' ';
        appendNumber(c, qGreen(rgb) / 255.0, 3);
        c += ' ';
        appendNumber(c, qBlue(rgb) / 255.0, 3);
        c += ' ';
    }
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

    void pageContent(const PreparedPage &page, QByteArray &c)
    {
        m_state = State();
        for (const PreparedPrimitive &p : page.primitives) {
            switch (p.kind) {
            case PreparedPrimitive::Kind::Text:
                text(p, c);
                break;
            case PreparedPrimitive::Kind::Line:
                line(p, c);
                break;
            case PreparedPrimitive::Kind::Rectangle:
                rectangle(p, c);
                break;
            case PreparedPrimitive::Kind::Picture:
                picture(p, c);
                break;
            }
        }
        endText(c);
    }

    void line(const PreparedPrimitive &p, QByteArray &c)
    {
        endText(c);
        const double w = std::max(p.weightPt, ThinnestRulePt);
        setStroke(c, p.color);
        setLineWidth(c, w);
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
        if (!p.transparent) {
            setFill(c, p.fillColor);
            rect(c, p.rectMm);
            c += " f\n";
        }
        if (p.weightPt > 0) {
            const double w = std::max(p.weightPt, ThinnestRulePt);
            const double half = w / PtPerMm / 2;
            setStroke(c, p.color);
            setLineWidth(c, w);
            rect(c, p.rectMm.adjusted(half, half, -half, -half));
            c += " S\n";
        }
    }

    EmbeddedFont &embedded(const FontFace *face)
    {
        auto it = m_fontByFace.find(face);
        if (it != m_fontByFace.end())
            return *it.value();
        auto f = std::make_unique<EmbeddedFont>();
        f->face = face;
        f->outlinesOnly = face->raw().fontTable("glyf").isEmpty() && face->raw().fontTable("CFF ").isEmpty();
        if (!f->outlinesOnly)
            f->id = m_out.allocate();
        EmbeddedFont *ptr = f.get();
        m_fonts.push_back(std::move(f));
        m_fontByFace.insert(face, ptr);
        return *ptr;
    }

    void text(const PreparedPrimitive &p, QByteArray &c)
    {
        if (!p.transparent) {
            endText(c);
            setFill(c, p.fillColor);
            rect(c, p.rectMm);
            c += " f\n";
        }
        if (p.text.isEmpty())
            return;
        const double size = p.font.pointSize > 0 ? p.font.pointSize : 1.0;
        const ShapedText &shaped = m_shaper.shape(p.text, p.font);
        const QRectF &box = p.rectMm;
        const double widthMm = shaped.width * size / PtPerMm;
        double xMm = box.x();
        if (p.alignment == TextAlignment::Center)
            xMm += (box.width() - widthMm) / 2;
        else if (p.alignment == TextAlignment::Right)
            xMm += box.width() - widthMm;
        const double baselineMm = box.y() + shaped.ascent * size / PtPerMm;
        // Clipped as the painter clips: only a text that does not fit.
        const bool clip = widthMm > box.width() + 1e-6 ||
                          (shaped.ascent + shaped.descent) * size / PtPerMm > box.height() + 1e-6;
        if (clip) {
            endText(c);
            c += "q ";
            rect(c, box);
            c += " W n\n";
        }
        for (const ShapedText::Run &run : shaped.runs) {
            if (run.glyphs.empty())
                continue;
            EmbeddedFont &font = embedded(run.face);
            if (font.outlinesOnly) {
                endText(c);
                setFill(c, p.color);
                outlines(run, font, px(xMm), m_heightPt - baselineMm * PtPerMm, size, c);
                continue;
            }
            if (!m_state.inText) {
                c += "BT\n";
                m_state.inText = true;
                m_state.lineX = m_state.lineY = 0;
            }
            if (m_state.font != &font || m_state.fontSize != size) {
                m_state.font = &font;
                m_state.fontSize = size;
                c += "/F" + QByteArray::number(font.id) + ' ';
                appendNumber(c, size, 3);
                c += " Tf\n";
            }
            setFill(c, p.color);
            glyphs(run, font, px(xMm), m_heightPt - baselineMm * PtPerMm, size, c);
        }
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
        if (clip) {
            endText(c);
            c += "Q\n";
            // Restoring the state undid any colour, width or font set inside.
            m_state = State();
        }
    }

    void outlines(const ShapedText::Run &run, EmbeddedFont &font, double x, double baseline, double size, QByteArray &c)
    {
        const double scale = size / TextShaper::EmPixels;
        for (size_t i = 0; i < run.glyphs.size(); ++i) {
            const quint32 g = run.glyphs[i];
            auto it = font.outlines.find(g);
            if (it == font.outlines.end()) {
                const QPainterPath path = font.face->raw().pathForGlyph(g);
                QByteArray ops;
                for (int e = 0; e < path.elementCount(); ++e) {
                    const QPainterPath::Element el = path.elementAt(e);
                    auto point = [&ops](const QPainterPath::Element &p) {
                        appendNumber(ops, p.x, 1);
                        ops += ' ';
                        appendNumber(ops, -p.y, 1);
                        ops += ' ';
                    };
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
                it = font.outlines.insert(g, ops);
            }
            if (it->isEmpty())
                continue;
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
            c += *it;
            c += "f Q\n";
        }
    }

    void glyphs(const ShapedText::Run &run, EmbeddedFont &font, double x, double baseline, double size, QByteArray &c)
    {
        const size_t n = run.glyphs.size();
        for (size_t i = 0; i < n; ++i) {
            const quint32 g = run.glyphs[i];
            if (g >= font.used.size())
                font.used.resize(size_t(g) + 1, false);
            if (!font.used[g]) {
                font.used[g] = true;
                if (run.chars[i])
                    font.unicode.insert(g, run.chars[i]);
            }
        }
        // Moves from the previous text, in thousandths of a point so that
        // the steps add up to the places exactly.
        auto position = [&](double gx, double gy) {
            const long long tx = std::llround((x + gx * size) * 1000), ty = std::llround((baseline - gy * size) * 1000);
            appendNumber(c, double(tx - m_state.lineX) / 1000, 3);
            c += ' ';
            appendNumber(c, double(ty - m_state.lineY) / 1000, 3);
            c += " Td";
            m_state.lineX = tx;
            m_state.lineY = ty;
        };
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
        position(run.x[0], 0);
        // A kerned pair moves the next glyph by the difference between the
        // nominal advance and the shaped one.
        QByteArray shown = "<";
        bool kerned = false;
        for (size_t i = 0; i < n; ++i) {
            appendHex4(shown, run.glyphs[i]);
            if (i + 1 < n) {
                const double adjust = font.nominal(run.glyphs[i]) - (run.x[i + 1] - run.x[i]) * 1000.0;
                if (std::abs(adjust) > 0.05) {
                    shown += '>';
                    appendNumber(shown, adjust, 1);
                    shown += '<';
                    kerned = true;
                }
            }
        }
        shown += '>';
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
        if (p.keepAspectRatio && p.picture.width() > 0 && p.picture.height() > 0) {
            const QSizeF fitted = QSizeF(p.picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
            box = QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        }
        const int id = image(p.picture);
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
        const qint64 key = picture.cacheKey();
        auto it = m_images.find(key);
        if (it != m_images.end())
            return it->second;
        const bool alpha = picture.hasAlphaChannel();
        const QImage rgb = picture.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        const int w = rgb.width(), h = rgb.height();
        QByteArray pixels, mask;
        pixels.reserve(qsizetype(w) * h * 3);
        if (alpha)
            mask.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y) {
            const uchar *line = rgb.constScanLine(y);
            if (!alpha) {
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

    void writeFont(EmbeddedFont &f)
    {
        const QRawFont &raw = f.face->raw();
        std::vector<quint32> glyphs;
        for (size_t g = 0; g < f.used.size(); ++g)
            if (f.used[g])
                glyphs.push_back(quint32(g));
        const int cid = m_out.allocate(), descriptor = m_out.allocate(), toUnicode = m_out.allocate();
        QByteArray program = TrueTypeSubset::build(raw, f.used);
        const bool subset = !program.isEmpty();
        QByteArray name = fontName(raw);
        int file = 0;
        QByteArray fileKey = "/FontFile2 ";
        if (subset) {
            // A subset is named with a tag of six capitals that depends on
            // its glyphs, so two different subsets never share a name.
            QCryptographicHash hash(QCryptographicHash::Sha1);
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(glyphs.data()), qsizetype(glyphs.size() * sizeof(quint32))));
            const QByteArray digest = hash.result();
            QByteArray tag;
            for (int i = 0; i < 6; ++i)
                tag += char('A' + quint8(digest[i]) % 26);
            name = tag + '+' + name;
            file = m_out.allocate();
            m_out.stream(file, "/Length1 " + QByteArray::number(program.size()), deflated(program));
        } else {
            // PostScript outlines travel whole, as an OpenType font.
            program = TrueTypeSubset::wholeOpenType(raw);
            if (!program.isEmpty()) {
                file = m_out.allocate();
                fileKey = "/FontFile3 ";
                m_out.stream(file, "/Subtype/OpenType", deflated(program));
            }
        }
        const double em = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 2048.0;
        int box[4] = {0, int(-raw.descent() / TextShaper::EmPixels * em), int(em), int(raw.ascent() / TextShaper::EmPixels * em)};
        TrueTypeSubset::boundingBox(raw, box);
        auto thousandths = [em](double units) { return QByteArray::number(qRound(units * 1000.0 / em)); };
        QByteArray fd = "<</Type/FontDescriptor/FontName/" + name + "/Flags " +
                        QByteArray::number(raw.style() == QFont::StyleNormal ? 32 : 32 + 64) + "/FontBBox[" +
                        thousandths(box[0]) + ' ' + thousandths(box[1]) + ' ' + thousandths(box[2]) + ' ' +
                        thousandths(box[3]) + "]/ItalicAngle 0/Ascent " +
                        QByteArray::number(qRound(raw.ascent() / TextShaper::EmPixels * 1000)) + "/Descent -" +
                        QByteArray::number(qRound(raw.descent() / TextShaper::EmPixels * 1000)) + "/CapHeight " +
                        QByteArray::number(qRound(raw.capHeight() / TextShaper::EmPixels * 1000)) + "/StemV 80";
        if (file)
            fd += fileKey + QByteArray::number(file) + " 0 R";
        m_out.object(descriptor, fd + ">>");

        QByteArray widths = "[";
        for (quint32 g : glyphs) {
            widths += QByteArray::number(g) + '[';
            appendNumber(widths, f.nominal(g), 1);
            widths += "] ";
        }
        widths += ']';
        // Glyph numbers are the character codes: TrueType faces say so with
        // an identity map, PostScript faces without CID keys take them so.
        m_out.object(cid, "<</Type/Font/Subtype/" + QByteArray(fileKey == "/FontFile3 " ? "CIDFontType0" : "CIDFontType2") +
                              "/BaseFont/" + name +
                              "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " +
                              QByteArray::number(descriptor) + " 0 R" +
                              QByteArray(fileKey == "/FontFile3 " ? "" : "/CIDToGIDMap/Identity") + "/W" + widths + ">>");
        m_out.stream(toUnicode, QByteArray(), deflated(unicodeMap(f)));
        m_out.object(f.id, "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts[" +
                               QByteArray::number(cid) + " 0 R]/ToUnicode " + QByteArray::number(toUnicode) + " 0 R>>");
    }

    // Which characters each glyph stands for, so text can be searched and
    // copied out of the file.
    static QByteArray unicodeMap(const EmbeddedFont &f)
    {
        QByteArray out = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                         "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                         "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                         "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        std::map<quint32, char32_t> sorted;
        for (auto it = f.unicode.constBegin(); it != f.unicode.constEnd(); ++it)
            sorted.emplace(it.key(), it.value());
        auto it = sorted.begin();
        while (it != sorted.end()) {
            QByteArray chunk;
            int count = 0;
            for (; it != sorted.end() && count < 100; ++it, ++count) {
                chunk += '<';
                appendHex4(chunk, it->first);
                chunk += "><";
                const char32_t u = it->second;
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

    const PreparedReport &m_report;
    ObjectWriter m_out;
    const int m_catalog, m_pages, m_info, m_resources;
    double m_widthPt = 0, m_heightPt = 0;
    TextShaper m_shaper;
    State m_state;
    std::vector<std::unique_ptr<EmbeddedFont>> m_fonts;
    QHash<const FontFace *, EmbeddedFont *> m_fontByFace;
    std::map<qint64, int> m_images;
};

} // namespace

void PdfExporter::write(const PreparedReport &report, const QString &fileName)
{
    PdfDocument(report, fileName).write();
}

} // namespace report
