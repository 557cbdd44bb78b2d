/*
 * Turns a JSON template into a ReportTemplate, raising ETemplateLoadError at the first thing
 * wrong. readFile checks that the file exists and fits the size limit, reading at most that many
 * bytes. fromJson then checks the format tag and version, reads the page setup, and reads bands in
 * file order with their elements. Every value passes through Checker, which gives the default for
 * an absent key and fails on a wrong type or an out-of-range value, naming the JSON path, e.g.
 * "bands[1].elements[3].rectMm[2]". Messages take one of two wordings through EngineText::pick.
 */
#include "reportengine/engine/TemplateReader.h"

#include "platform/Exceptions.h"
#include "reportengine/engine/DataTextElement.h"
#include "reportengine/engine/EngineText.h"
#include "reportengine/engine/LabelElement.h"
#include "reportengine/engine/PictureElement.h"
#include "reportengine/engine/ShapeElement.h"
#include "reportengine/engine/TemplateFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace report {

namespace tf = templateformat;

namespace {

// Returns whichever of the two wordings EngineText::pick chooses; every message in this file goes
// through it.
QString T(const char *portuguese, const char *spanish) { return EngineText::pick(portuguese, spanish); }

QString invalidTemplate(const QString &path, const QString &reason)
{
    return T("Modelo de relatório inválido \"%1\": %2.", "Modelo de informe no válido \"%1\": %2.").arg(path, reason);
}

QString unknownValue(const QString &what, const QString &value)
{
    // The value is cut to 40 characters, so a huge string cannot swell the message.
    return T("%1 tem o valor desconhecido \"%2\"", "%1 tiene el valor desconocido \"%2\"").arg(what, value.left(40));
}

// Reads values out of JSON objects, checking each; the first fault raises
// ETemplateLoadError naming the file and where in it.
class Checker
{
public:
    explicit Checker(const QString &source) : m_source(source) {}

    // Every message names the source, so a fault reads as invalid template plus the path within
    // it.
    [[noreturn]] void fail(const QString &what) const { throw ETemplateLoadError(invalidTemplate(m_source, what)); }

    // An absent key gives an empty object, so every read from it falls back to its default. A JSON
    // null is not absent, and fails.
    QJsonObject object(const QJsonObject &o, const QString &key, const QString &where) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return {};
        if (!v.isObject())
            fail(T("%1 não é um objeto", "%1 no es un objeto").arg(where + QLatin1Char('.') + key));
        return v.toObject();
    }

    QJsonArray array(const QJsonObject &o, const QString &key, const QString &where) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return {};
        if (!v.isArray())
            fail(T("%1 não é uma lista", "%1 no es una lista").arg(where + QLatin1Char('.') + key));
        return v.toArray();
    }

    // The default is used only for an absent key. An explicit "" is returned as empty, and callers
    // such as color() and word() then treat it as absent too.
    QString text(const QJsonObject &o, const QString &key, const QString &where, const QString &def = {}) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return def;
        if (!v.isString())
            fail(T("%1 não é um texto", "%1 no es un texto").arg(where + QLatin1Char('.') + key));
        QString s = v.toString();
        if (s.size() > TemplateReader::MaxTextChars)
            fail(T("%1 é longo demais", "%1 es demasiado largo").arg(where + QLatin1Char('.') + key));
        return s;
    }

    bool flag(const QJsonObject &o, const QString &key, const QString &where, bool def) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return def;
        if (!v.isBool())
            fail(T("%1 não é true nem false", "%1 no es true ni false").arg(where + QLatin1Char('.') + key));
        return v.toBool();
    }

    // Both bounds are inclusive. The finiteness test also rejects NaN, which would pass both
    // comparisons.
    double number(const QJsonValue &v, const QString &what, double lo, double hi) const
    {
        if (!v.isDouble())
            fail(T("%1 não é um número", "%1 no es un número").arg(what));
        const double d = v.toDouble();
        if (!std::isfinite(d) || d < lo || d > hi)
            fail(T("%1 está fora do intervalo permitido", "%1 está fuera del intervalo permitido").arg(what));
        return d;
    }

    double number(const QJsonObject &o, const QString &key, const QString &where, double def, double lo,
                  double hi) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined())
            return def;
        return number(v, where + QLatin1Char('.') + key, lo, hi);
    }

    // A list of exactly n millimetre values.
    std::vector<double> mmList(const QJsonObject &o, const QString &key, const QString &where, int n, bool required,
                               double lo = -TemplateReader::MaxMm) const
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined()) {
            if (required)
                fail(T("falta %1", "falta %1").arg(where + QLatin1Char('.') + key));
            return std::vector<double>(size_t(n), 0.0);
        }
        if (!v.isArray() || v.toArray().size() != n)
            fail(T("%1 deve ter %2 números", "%1 debe tener %2 números").arg(where + QLatin1Char('.') + key).arg(n));
        std::vector<double> out;
        const QJsonArray a = v.toArray();
        for (int i = 0; i < n; ++i)
            out.push_back(
                number(a.at(i), QStringLiteral("%1.%2[%3]").arg(where, key).arg(i), lo, TemplateReader::MaxMm));
        return out;
    }

    QColor color(const QJsonObject &o, const QString &key, const QString &where, const QColor &def) const
    {
        const QString s = text(o, key, where);
        if (s.isEmpty())
            return def;
        // Only "#rgb" forms: colour names would depend on the Qt version.
        const QColor c = s.startsWith(QLatin1Char('#')) ? QColor::fromString(s) : QColor();
        if (!c.isValid())
            fail(T("%1 não é uma cor", "%1 no es un color").arg(where + QLatin1Char('.') + key));
        return c;
    }

    template<class E, size_t N>
    E word(const std::pair<E, QLatin1StringView> (&table)[N], const QJsonObject &o, const QString &key,
           const QString &where, E def) const
    {
        // An absent or empty word gives def; a word not in the table fails, quoting at most 40
        // characters of it.
        const QString s = text(o, key, where);
        if (s.isEmpty())
            return def;
        const auto v = tf::valueOf(table, s);
        if (!v)
            fail(unknownValue(where + QLatin1Char('.') + key, s));
        return *v;
    }

private:
    QString m_source;
};

void readTextProperties(const Checker &c, const QJsonObject &o, const QString &where, TextElement &e)
{
    // The font object is optional. Family and size default to FontSpec's values, but bold, italic
    // and underline default to false, not to the element's current font. The size must lie from
    // 0.5 to 1000 pt.
    const QJsonObject font = c.object(o, QStringLiteral("font"), where);
    const QString fw = where + QStringLiteral(".font");
    FontSpec f;
    f.family = c.text(font, QStringLiteral("family"), fw, f.family);
    f.pointSize = c.number(font, QStringLiteral("pt"), fw, f.pointSize, 0.5, 1000.0);
    f.bold = c.flag(font, QStringLiteral("bold"), fw, false);
    f.italic = c.flag(font, QStringLiteral("italic"), fw, false);
    f.underline = c.flag(font, QStringLiteral("underline"), fw, false);
    e.setFont(f);
    e.setColor(c.color(o, QStringLiteral("color"), where, e.color()));
    e.setAlignment(c.word(tf::Alignments, o, QStringLiteral("align"), where, e.alignment()));
    e.setTransparent(c.flag(o, QStringLiteral("transparent"), where, e.transparent()));
    e.setBackgroundColor(c.color(o, QStringLiteral("background"), where, e.backgroundColor()));
}

std::unique_ptr<Element> readElement(const Checker &c, const QJsonValue &value, const QString &where)
{
    if (!value.isObject())
        c.fail(T("%1 não é um objeto", "%1 no es un objeto").arg(where));
    const QJsonObject o = value.toObject();
    // An absent type reads as "", which matches no kind and fails here, before any element is
    // built.
    const QString type = c.text(o, QStringLiteral("type"), where);
    const auto kind = tf::valueOf(tf::ElementKinds, type);
    if (!kind)
        c.fail(T("%1 tem o tipo desconhecido \"%2\"", "%1 tiene el tipo desconocido \"%2\"").arg(where, type.left(40)));

    std::unique_ptr<Element> element;
    switch (*kind) {
    case ElementKind::Label: {
        auto e = std::make_unique<LabelElement>();
        e->setText(c.text(o, QStringLiteral("text"), where));
        element = std::move(e);
        break;
    }
    case ElementKind::DataText: {
        auto e = std::make_unique<DataTextElement>();
        e->setPipelineName(c.text(o, QStringLiteral("pipeline"), where));
        e->setFieldName(c.text(o, QStringLiteral("field"), where));
        e->setDisplayFormat(c.text(o, QStringLiteral("displayFormat"), where));
        e->setBlankWhenZero(c.flag(o, QStringLiteral("blankWhenZero"), where, false));
        element = std::move(e);
        break;
    }
    case ElementKind::SystemVariable: {
        auto e = std::make_unique<SystemVariableElement>();
        e->setVariable(c.word(tf::Variables, o, QStringLiteral("variable"), where, e->variable()));
        e->setWording(c.text(o, QStringLiteral("wording"), where, e->wording()));
        e->setDisplayFormat(c.text(o, QStringLiteral("displayFormat"), where));
        element = std::move(e);
        break;
    }
    case ElementKind::Line: {
        auto e = std::make_unique<LineElement>();
        const auto from = c.mmList(o, QStringLiteral("fromMm"), where, 2, true);
        const auto to = c.mmList(o, QStringLiteral("toMm"), where, 2, true);
        e->setLineMm(QLineF(from[0], from[1], to[0], to[1]));
        e->setStyle(c.word(tf::LineStyles, o, QStringLiteral("style"), where, e->style()));
        e->setWeightPt(c.number(o, QStringLiteral("weightPt"), where, e->weightPt(), 0.0, 100.0));
        e->setColor(c.color(o, QStringLiteral("color"), where, e->color()));
        element = std::move(e);
        break;
    }
    case ElementKind::Shape: {
        auto e = std::make_unique<ShapeElement>();
        e->setPenColor(c.color(o, QStringLiteral("color"), where, e->penColor()));
        e->setPenWeightPt(c.number(o, QStringLiteral("weightPt"), where, e->penWeightPt(), 0.0, 100.0));
        e->setFillColor(c.color(o, QStringLiteral("fill"), where, e->fillColor()));
        e->setTransparent(c.flag(o, QStringLiteral("transparent"), where, e->transparent()));
        element = std::move(e);
        break;
    }
    case ElementKind::Picture: {
        auto e = std::make_unique<PictureElement>();
        e->setPipelineName(c.text(o, QStringLiteral("pipeline"), where));
        e->setFieldName(c.text(o, QStringLiteral("field"), where));
        // Pictures keep their aspect ratio unless the file says false.
        e->setKeepAspectRatio(c.flag(o, QStringLiteral("keepAspect"), where, true));
        element = std::move(e);
        break;
    }
    }
    // Text properties are read only for elements deriving from TextElement, after the
    // kind-specific ones.
    if (auto *text = dynamic_cast<TextElement *>(element.get()))
        readTextProperties(c, o, where, *text);
    element->setName(c.text(o, QStringLiteral("name"), where));
    // A line is placed by fromMm and toMm; every other kind needs rectMm.
    if (*kind != ElementKind::Line) {
        const auto r = c.mmList(o, QStringLiteral("rectMm"), where, 4, true);
        // x and y may be negative, but a negative width or height is rejected.
        if (r[2] < 0 || r[3] < 0)
            c.fail(T("%1.rectMm tem tamanho negativo", "%1.rectMm tiene un tamaño negativo").arg(where));
        element->setRectMm(QRectF(r[0], r[1], r[2], r[3]));
    }
    return element;
}

} // namespace

ReportTemplate TemplateReader::readFile(const QString &path)
{
    const QFileInfo info(path);
    // isFile() is false for a folder as well as a missing path, so both give "File not found".
    if (path.isEmpty() || !info.isFile())
        throw ETemplateLoadError(QStringLiteral("File not found: ") + path);
    const QString tooLarge = T("o arquivo é grande demais", "el archivo es demasiado grande");
    // The size is checked before opening, so an oversized file is rejected without being read.
    if (info.size() > MaxFileBytes)
        throw ETemplateLoadError(invalidTemplate(path, tooLarge));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ETemplateLoadError(
            T("Não foi possível abrir o modelo de relatório \"%1\": %2.",
              "No se pudo abrir el modelo de informe \"%1\": %2.")
                .arg(path, file.error() == QFileDevice::PermissionsError
                               ? T("sem permissão de leitura", "sin permiso de lectura")
                               : T("o sistema recusou a leitura", "el sistema rechazó la lectura")));
    // Read at most the limit even if the file grew after the size check. The
    // file's own size comes first: asking for the limit at once would reserve
    // the whole limit for every template, however small.
    QByteArray bytes = file.read(std::min(info.size(), MaxFileBytes) + 1);
    // Runs only if the file grew since the size check. E.g. stat'd 1000 but now 1500: the first
    // read gives 1001, one more chunk brings 1500, and the next empty read ends it. Chunks are
    // capped so the total never passes MaxFileBytes + 1.
    while (bytes.size() > info.size() && bytes.size() <= MaxFileBytes) {
        const QByteArray more = file.read(std::min<qint64>(64 * 1024, MaxFileBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    // Holding more than the limit means the file exceeds it, even if it grew after the first
    // check.
    if (bytes.size() > MaxFileBytes)
        throw ETemplateLoadError(invalidTemplate(path, tooLarge));
    return fromJson(bytes, path);
}

// source is used only to name the template in messages.
ReportTemplate TemplateReader::fromJson(const QByteArray &json, const QString &source)
{
    const Checker c(source);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        // Qt's own wording of the fault would come in another language.
        c.fail(T("não é um arquivo de modelo (JSON inválido na posição %1)",
                 "no es un archivo de modelo (JSON no válido en la posición %1)")
                   .arg(error.offset));
    const QString notTemplate = T("não é um arquivo de modelo", "no es un archivo de modelo");
    if (!doc.isObject())
        c.fail(notTemplate);
    const QJsonObject root = doc.object();
    // An absent or non-string "format" reads as "", so it fails like a wrong tag.
    if (root.value(QStringLiteral("format")).toString() != tf::FormatName)
        c.fail(notTemplate);
    const QJsonValue version = root.value(QStringLiteral("version"));
    // The version must be a whole number of at least 1; 0 and 1.5 fail here, and 2 fails just
    // below as too new.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != std::floor(version.toDouble()))
        c.fail(T("a versão do formato falta ou é inválida", "falta la versión del formato o no es válida"));
    if (version.toDouble() > tf::Version)
        c.fail(T("feito por uma versão mais nova do programa (versão %1 do formato)",
                 "hecho por una versión más nueva del programa (versión %1 del formato)")
                   .arg(version.toDouble()));

    ReportTemplate tpl;
    PageSetup &ps = tpl.pageSetup();
    const QString pw = QStringLiteral("page");
    const QJsonObject page = c.object(root, pw, QStringLiteral("template"));
    const QString size = c.text(page, QStringLiteral("size"), pw, ps.paperName);
    // A name setPaperByName does not accept is still kept, cut to 64 characters, and the size then
    // comes from widthMm and heightMm.
    if (!ps.setPaperByName(size))
        ps.paperName = size.left(64);
    // Read after the paper name, so explicit dimensions override the ones the name set; absent
    // ones keep them.
    ps.paperWidthMm = c.number(page, QStringLiteral("widthMm"), pw, ps.paperWidthMm, 1.0, MaxMm);
    ps.paperHeightMm = c.number(page, QStringLiteral("heightMm"), pw, ps.paperHeightMm, 1.0, MaxMm);
    // Absent means portrait; any other string, "" included, fails.
    const QString orientation = c.text(page, QStringLiteral("orientation"), pw, QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        ps.orientation = QPageLayout::Landscape;
    else if (orientation == QLatin1String("portrait"))
        ps.orientation = QPageLayout::Portrait;
    else
        c.fail(unknownValue(QStringLiteral("page.orientation"), orientation));
    // Margins are optional, but once present all four must be given and none may be negative; they
    // go to QMarginsF as left, top, right, bottom.
    if (page.contains(QStringLiteral("marginsMm"))) {
        const auto m = c.mmList(page, QStringLiteral("marginsMm"), pw, 4, true, 0.0);
        ps.marginsMm = QMarginsF(m[0], m[1], m[2], m[3]);
    }
    ps.documentName = c.text(page, QStringLiteral("documentName"), pw);
    // Two passes are on unless the file says false.
    ps.twoPass = c.flag(page, QStringLiteral("twoPass"), pw, true);

    int elementCount = 0;
    const QJsonArray bands = c.array(root, QStringLiteral("bands"), QStringLiteral("template"));
    for (int i = 0; i < bands.size(); ++i) {
        const QString bw = QStringLiteral("bands[%1]").arg(i);
        if (!bands.at(i).isObject())
            c.fail(T("%1 não é um objeto", "%1 no es un objeto").arg(bw));
        const QJsonObject b = bands.at(i).toObject();
        const QString kindName = c.text(b, QStringLiteral("kind"), bw);
        const auto kind = tf::valueOf(tf::BandKinds, kindName);
        if (!kind)
            c.fail(unknownValue(bw + QStringLiteral(".kind"), kindName));
        // A repeated kind fails here, because addBand would otherwise quietly return the first
        // band and merge the two.
        if (tpl.band(*kind))
            c.fail(T("%1 repete a banda %2", "%1 repite la banda %2").arg(bw, kindName));
        // Bands land in print order whatever order the file lists them in; the height defaults to
        // 0 and must lie from 0 to MaxMm.
        Band &band = tpl.addBand(*kind, c.number(b, QStringLiteral("heightMm"), bw, 0.0, 0.0, MaxMm));
        band.setPipelineName(c.text(b, QStringLiteral("pipeline"), bw));
        const QJsonArray elements = c.array(b, QStringLiteral("elements"), bw);
        elementCount += int(elements.size());
        // The running total is checked before a band's elements are parsed, so an oversized list
        // fails without building any of them.
        if (elementCount > MaxElements)
            c.fail(T("elementos demais", "demasiados elementos"));
        for (int k = 0; k < elements.size(); ++k)
            band.insertElement(readElement(c, elements.at(k), QStringLiteral("%1.elements[%2]").arg(bw).arg(k)));
    }
    return tpl;
}

} // namespace report
