#include "reportengine/engine/ArchiveReader.h"

#include "reportengine/engine/ArchiveFormat.h"
#include "reportengine/engine/EngineText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace report {

namespace af = archiveformat;

namespace {

// Where an archive's bytes are read from: a block in memory, or the file, a
// piece at a time, so a large archive is never held whole.
class ArchiveBytes
{
public:
    virtual ~ArchiveBytes() = default;
    virtual qint64 size() const = 0;
    // n bytes from at (within size()); fewer when the file cannot be read.
    virtual QByteArray read(qint64 at, qint64 n) const = 0;
    // How much to read at once when less is asked for.
    virtual qint64 piece() const = 0;
};

class MemoryBytes final : public ArchiveBytes
{
public:
    explicit MemoryBytes(const QByteArray &bytes) : m_bytes(bytes) {}
    qint64 size() const override { return m_bytes.size(); }
    QByteArray read(qint64 at, qint64 n) const override
    {
        return QByteArray::fromRawData(m_bytes.constData() + at, qsizetype(n));
    }
    qint64 piece() const override { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

class FileBytes final : public ArchiveBytes
{
public:
    // The file is open already; its size is taken once, so a file that grows
    // meanwhile is read as it was.
    explicit FileBytes(std::unique_ptr<QFile> file) : m_file(std::move(file)), m_size(m_file->size()) {}
    qint64 size() const override { return m_size; }
    QByteArray read(qint64 at, qint64 n) const override
    {
        if (!m_file->seek(at))
            return {};
        return m_file->read(n);
    }
    qint64 piece() const override { return qint64(1) << 20; }

private:
    std::unique_ptr<QFile> m_file;
    qint64 m_size;
};

// Reads values from a stretch of an archive's bytes, [from, to), through a
// window of them. Positions in messages are the file's.
class In
{
public:
    In(const ArchiveBytes &bytes, const QString &source, qint64 from, qint64 to)
        : m_bytes(bytes), m_source(source), m_at(from), m_end(to)
    {}

    [[noreturn]] void fail(const QString &reason) const
    {
        throw EArchiveLoadError(
            EngineText::pick("Relatório arquivado inválido \"%1\": %2.", "Informe archivado no válido \"%1\": %2.")
                .arg(m_source, reason));
    }
    [[noreturn]] void damaged() const
    {
        fail(EngineText::pick("dados danificados na posição %1", "datos dañados en la posición %1").arg(m_at));
    }

    qint64 position() const { return m_at; }
    qint64 remaining() const { return m_end - m_at; }

    // The next n bytes, valid until the next take.
    const char *take(qint64 n)
    {
        if (n < 0 || n > remaining())
            incomplete();
        if (m_at < m_windowAt || m_at + n > m_windowAt + m_window.size()) {
            m_window = m_bytes.read(m_at, std::min(std::max(n, m_bytes.piece()), remaining()));
            m_windowAt = m_at;
            if (m_window.size() < n)
                incomplete();
        }
        const char *p = m_window.constData() + (m_at - m_windowAt);
        m_at += n;
        return p;
    }
    void skip(qint64 n) { take(n); }
    [[noreturn]] void incomplete() const
    {
        fail(EngineText::pick("o arquivo está incompleto", "el archivo está incompleto"));
    }
    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    double f64(double lo, double hi)
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v < lo || v > hi) {
            m_at -= 8;
            damaged();
        }
        return v;
    }
    double mm() { return f64(-af::MaxMm, af::MaxMm); }
    QRectF rect()
    {
        const double x = mm(), y = mm(), w = f64(0, af::MaxMm), h = f64(0, af::MaxMm);
        return QRectF(x, y, w, h);
    }
    QColor color() { return QColor::fromRgba(u32()); }
    QString str()
    {
        const quint32 n = u32();
        if (n > quint64(remaining()))
            incomplete();
        return QString::fromUtf8(take(qint64(n)), qsizetype(n));
    }
    void skipStr()
    {
        const quint32 n = u32();
        if (n > quint64(remaining()))
            incomplete();
        skip(qint64(n));
    }
    // A count of items that each take at least minBytes of what remains: a
    // count the file cannot hold is damage, found before anything is
    // allocated for it.
    quint32 count(qsizetype minBytes)
    {
        const quint32 n = u32();
        if (quint64(n) * quint64(minBytes) > quint64(remaining())) {
            m_at -= 4;
            damaged();
        }
        return n;
    }
    quint32 index(qsizetype size, bool noneAllowed = false)
    {
        const quint32 i = u32();
        if (i < quint64(size) || (noneAllowed && i == af::NoIndex))
            return i;
        m_at -= 4;
        damaged();
    }
    quint8 flags(quint8 allowed)
    {
        const quint8 f = u8();
        if (f & ~allowed) {
            m_at -= 1;
            damaged();
        }
        return f;
    }
    template<class E>
    E word(int last)
    {
        const quint8 v = u8();
        if (v > last) {
            m_at -= 1;
            damaged();
        }
        return E(v);
    }

private:
    const ArchiveBytes &m_bytes;
    QString m_source;
    qint64 m_at;
    qint64 m_end;
    QByteArray m_window;
    qint64 m_windowAt = 0;
};

QImage readPicture(In &in, qint64 &byteBudget)
{
    const quint8 format = in.u8();
    if (format == QImage::Format_Invalid || format >= QImage::NImageFormats)
        in.damaged();
    const quint32 size = in.u32();
    const char *data = in.take(qsizetype(size));
    QByteArray png = QByteArray::fromRawData(data, qsizetype(size));
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QString bad = EngineText::pick("uma imagem está danificada", "una imagen está dañada");
    // The declared size is checked before a single pixel is allocated; the
    // decoder's 32-bit pixels and the stored format's both count.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty() || declared.width() > 65535 || declared.height() > 65535)
        in.fail(bad);
    const int bitsPerPixel = std::max(32, int(QImage::toPixelFormat(QImage::Format(format)).bitsPerPixel()));
    const qint64 bytes = qint64(declared.width()) * declared.height() * (bitsPerPixel / 8);
    if (bytes > af::MaxPictureBytes || bytes > byteBudget)
        in.fail(EngineText::pick("as imagens são grandes demais", "las imágenes son demasiado grandes"));
    byteBudget -= bytes;
    QImage image;
    if (!reader.read(&image) || image.size() != declared)
        in.fail(bad);
    if (image.format() != QImage::Format(format))
        image = image.convertToFormat(QImage::Format(format));
    if (image.isNull())
        in.fail(bad);
    return image;
}

PreparedPrimitive readPrimitive(In &in, const QList<QString> &strings, const QList<FontSpec> &fonts,
                                const QList<QImage> &pictures)
{
    PreparedPrimitive p;
    p.kind = in.word<PreparedPrimitive::Kind>(int(PreparedPrimitive::Kind::Picture));
    p.elementName = strings[in.index(strings.size())];
    switch (p.kind) {
    case PreparedPrimitive::Kind::Text: {
        p.rectMm = in.rect();
        p.text = in.str();
        p.font = fonts[in.index(fonts.size())];
        p.alignment = in.word<TextAlignment>(int(TextAlignment::Right));
        const quint8 flags = in.flags(af::FlagTransparent | af::FlagNumber);
        p.transparent = flags & af::FlagTransparent;
        p.color = in.color();
        p.fillColor = in.color();
        p.isNumber = flags & af::FlagNumber;
        if (p.isNumber) {
            // Any double the layout met, infinities and NaN included: only
            // the spreadsheet reads it, and it writes non-finite ones as text.
            const quint64 bits = qFromLittleEndian<quint64>(in.take(8));
            std::memcpy(&p.number, &bits, sizeof p.number);
            p.displayFormat = strings[in.index(strings.size())];
        }
        break;
    }
    case PreparedPrimitive::Kind::Line: {
        const double x1 = in.mm(), y1 = in.mm(), x2 = in.mm(), y2 = in.mm();
        p.lineMm = QLineF(x1, y1, x2, y2);
        p.lineStyle = in.word<LineStyle>(int(LineStyle::Double));
        p.weightPt = in.f64(0, af::MaxWeightPt);
        p.color = in.color();
        break;
    }
    case PreparedPrimitive::Kind::Rectangle:
        p.rectMm = in.rect();
        p.weightPt = in.f64(0, af::MaxWeightPt);
        p.color = in.color();
        p.fillColor = in.color();
        p.transparent = in.flags(af::FlagTransparent) & af::FlagTransparent;
        break;
    case PreparedPrimitive::Kind::Picture: {
        p.rectMm = in.rect();
        const quint32 picture = in.index(pictures.size(), true);
        if (picture != af::NoIndex)
            p.picture = pictures[picture];
        p.keepAspectRatio = in.flags(af::FlagKeepAspect) & af::FlagKeepAspect;
        break;
    }
    }
    return p;
}

// The fewest bytes a primitive can take: kind, name and the smallest body
// (a line: four positions, style, weight, colour).
constexpr qsizetype MinPrimitiveBytes = 1 + 4 + 4 * 8 + 1 + 8 + 4;

// Steps over one primitive without decoding it: only what its length
// depends on is read (its kind, its text's length, whether it holds a
// number). The rest is checked when its page is read.
void skipPrimitive(In &in)
{
    const auto kind = in.word<PreparedPrimitive::Kind>(int(PreparedPrimitive::Kind::Picture));
    in.skip(4); // element name
    switch (kind) {
    case PreparedPrimitive::Kind::Text: {
        in.skip(4 * 8);
        in.skipStr();
        in.skip(4 + 1); // font, alignment
        const quint8 flags = in.u8();
        in.skip(4 + 4); // colours
        if (flags & af::FlagNumber)
            in.skip(8 + 4);
        break;
    }
    case PreparedPrimitive::Kind::Line: in.skip(4 * 8 + 1 + 8 + 4); break;
    case PreparedPrimitive::Kind::Rectangle: in.skip(4 * 8 + 8 + 4 + 4 + 1); break;
    case PreparedPrimitive::Kind::Picture: in.skip(4 * 8 + 4 + 1); break;
    }
}

// The pages of an archive, each decoded from its bytes when asked for; the
// tables they refer to are read once. Only where each page starts is kept.
class ArchivePages final : public PageSource
{
public:
    struct Tables
    {
        QList<QString> strings;
        QList<FontSpec> fonts;
        QList<QImage> pictures;
    };

    ArchivePages(std::unique_ptr<const ArchiveBytes> bytes, const QString &source, Tables tables,
                 std::vector<qint64> pageStarts)
        : m_bytes(std::move(bytes)), m_source(source), m_tables(std::move(tables)), m_starts(std::move(pageStarts))
    {}

    // m_starts ends with where the last page ends.
    int pageCount() const override { return int(m_starts.size()) - 1; }

    std::shared_ptr<const PreparedPage> page(int index) const override
    {
        if (!m_last || m_lastIndex != index) {
            In in(*m_bytes, m_source, m_starts[size_t(index)], m_starts[size_t(index) + 1]);
            auto page = std::make_shared<PreparedPage>();
            const quint32 primitives = in.count(MinPrimitiveBytes);
            page->primitives.reserve(primitives);
            for (quint32 k = 0; k < primitives; ++k)
                page->primitives.push_back(readPrimitive(in, m_tables.strings, m_tables.fonts, m_tables.pictures));
            if (in.remaining() != 0)
                in.damaged();
            m_last = std::move(page);
            m_lastIndex = index;
        }
        return m_last;
    }

private:
    std::unique_ptr<const ArchiveBytes> m_bytes;
    QString m_source;
    Tables m_tables;
    std::vector<qint64> m_starts;
    mutable std::shared_ptr<const PreparedPage> m_last;
    mutable int m_lastIndex = -1;
};

// Reads the page setup and the tables, and finds where every page starts;
// the pages themselves are read when asked for.
PreparedReport readArchive(std::unique_ptr<const ArchiveBytes> bytes, const QString &source)
{
    In in(*bytes, source, 0, bytes->size());
    const QString notArchive = EngineText::pick("não é um relatório arquivado", "no es un informe archivado");
    if (bytes->size() < 8 || std::memcmp(in.take(4), af::Magic, 4) != 0)
        in.fail(notArchive);
    const quint16 version = in.u16();
    if (version == 0)
        in.fail(notArchive);
    if (version > af::Version)
        in.fail(EngineText::pick("feito por uma versão mais nova do programa (versão %1 do formato)",
                                 "hecho por una versión más nueva del programa (versión %1 del formato)")
                    .arg(version));
    if (in.u16() != 0)
        in.damaged();

    PageSetup ps;
    ps.paperName = in.str();
    ps.paperWidthMm = in.f64(1.0, af::MaxPaperMm);
    ps.paperHeightMm = in.f64(1.0, af::MaxPaperMm);
    ps.orientation =
        in.word<QPageLayout::Orientation>(1) == QPageLayout::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    const double left = in.f64(0, af::MaxPaperMm), top = in.f64(0, af::MaxPaperMm);
    const double right = in.f64(0, af::MaxPaperMm), bottom = in.f64(0, af::MaxPaperMm);
    ps.marginsMm = QMarginsF(left, top, right, bottom);
    ps.documentName = in.str();
    ps.twoPass = in.flags(1) != 0;

    ArchivePages::Tables tables;
    const quint32 stringCount = in.count(4);
    tables.strings.reserve(stringCount);
    for (quint32 i = 0; i < stringCount; ++i)
        tables.strings.push_back(in.str());

    const quint32 fontCount = in.count(4 + 8 + 1);
    tables.fonts.reserve(fontCount);
    for (quint32 i = 0; i < fontCount; ++i) {
        FontSpec f;
        f.family = tables.strings[in.index(tables.strings.size())];
        f.pointSize = in.f64(af::MinPointSize, af::MaxPointSize);
        const quint8 style = in.flags(af::FontBold | af::FontItalic | af::FontUnderline);
        f.bold = style & af::FontBold;
        f.italic = style & af::FontItalic;
        f.underline = style & af::FontUnderline;
        tables.fonts.push_back(f);
    }

    const quint32 pictureCount = in.count(1 + 4);
    qint64 byteBudget = af::MaxTotalPictureBytes;
    for (quint32 i = 0; i < pictureCount; ++i)
        tables.pictures.push_back(readPicture(in, byteBudget));

    const quint32 pageCount = in.count(4);
    if (pageCount == 0)
        in.fail(EngineText::pick("não tem páginas", "no tiene páginas"));
    std::vector<qint64> starts;
    starts.reserve(size_t(pageCount) + 1);
    for (quint32 i = 0; i < pageCount; ++i) {
        starts.push_back(in.position());
        const quint32 primitives = in.count(MinPrimitiveBytes);
        for (quint32 k = 0; k < primitives; ++k)
            skipPrimitive(in);
    }
    starts.push_back(in.position());
    if (in.remaining() < 4)
        in.take(4);
    if (std::memcmp(in.take(4), af::Trailer, 4) != 0 || in.remaining() != 0) {
        in.damaged();
    }
    return PreparedReport(
        ps, std::make_shared<const ArchivePages>(std::move(bytes), source, std::move(tables), std::move(starts)));
}

} // namespace

PreparedReport ArchiveReader::fromBytes(const QByteArray &bytes, const QString &source)
{
    return readArchive(std::make_unique<const MemoryBytes>(bytes), source);
}

PreparedReport ArchiveReader::readFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        throw EArchiveLoadError(EngineText::pick("Arquivo não encontrado: %1", "Archivo no encontrado: %1").arg(path));
    const auto tooLarge = [&path] {
        return EArchiveLoadError(EngineText::pick("Relatório arquivado inválido \"%1\": o arquivo é grande demais.",
                                                  "Informe archivado no válido \"%1\": el archivo es demasiado grande.")
                                     .arg(path));
    };
    if (info.size() > af::MaxFileBytes)
        throw tooLarge();
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw EArchiveLoadError(EngineText::pick("Não foi possível abrir o relatório arquivado \"%1\".",
                                                 "No se pudo abrir el informe archivado \"%1\".")
                                    .arg(path));
    // The size once open, in case the file grew after the check above.
    if (file->size() > af::MaxFileBytes)
        throw tooLarge();
    return readArchive(std::make_unique<const FileBytes>(std::move(file)), path);
}

} // namespace report
