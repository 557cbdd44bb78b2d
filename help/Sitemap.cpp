/*
 * Reads sitemap text with regular expressions rather than an HTML parser. parseSitemap walks the
 * tags in order, tracking list depth and whether a sitemap object is open, and fills each entry
 * from its param tags. decodeHelpText picks the encoding of raw file bytes, and decodeEntities
 * turns character references into characters.
 */
#include "help/Sitemap.h"

#include "platform/Cp1252.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

// The value of attribute name in a tag's text, or a null string.
QString attribute(const QString &tag, const QString &name)
{
    // Index files run to thousands of entries: each pattern is built once.
    static QHash<QString, QRegularExpression> patterns;
    auto found = patterns.find(name);
    // The pattern takes a double-quoted, single-quoted or bare value: value="x y" gives "x y", and
    // value=x y gives "x".
    if (found == patterns.end())
        found = patterns.insert(
            name, QRegularExpression(QStringLiteral("\\b%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(name),
                                     QRegularExpression::CaseInsensitiveOption));
    const QRegularExpressionMatch m = found->match(tag);
    if (!m.hasMatch())
        return QString();
    // Only one of the three groups takes part. The first that started is the value, so an empty
    // quoted value gives "" rather than a null string.
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0)
            return m.captured(i);
    return QString();
}

} // namespace

QString decodeEntities(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    // Escaping first makes every '<' literal, so no tag in the text is obeyed, and turning "&amp;"
    // back into "&" revives the references: "a &amp; b" gives "a & b", while "<b>" stays text.
    return QTextDocumentFragment::fromHtml(text.toHtmlEscaped().replace(QStringLiteral("&amp;"), QStringLiteral("&")))
        .toPlainText();
}

QList<SitemapEntry> parseSitemap(const QString &html)
{
    // A tag ends before the next '<': a damaged file of many '<' and no '>'
    // is then read once, not once for every '<' in it.
    static const QRegularExpression tagRe(QStringLiteral("<\\s*(/?)\\s*([A-Za-z]+)([^<>]*)>"));
    QList<SitemapEntry> entries;
    // Starts at -1 so the first <ul> gives depth 0; an object outside any list is still given
    // depth 0.
    int depth = -1;
    bool inObject = false;
    SitemapEntry current;
    auto it = tagRe.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const QString rest = m.captured(3);
        if (name == QLatin1String("ul")) {
            depth += closing ? -1 : 1;
        } else if (name == QLatin1String("object")) {
            // Only objects of type text/sitemap start an entry; params outside such an object are
            // ignored.
            if (!closing
                && attribute(rest, QStringLiteral("type")).compare(QLatin1String("text/sitemap"), Qt::CaseInsensitive)
                       == 0) {
                inObject = true;
                current = SitemapEntry();
                current.depth = std::max(depth, 0);
            } else if (closing && inObject) {
                inObject = false;
                // An entry with neither name nor topic is dropped.
                if (!current.name.isEmpty() || !current.local.isEmpty())
                    entries.append(current);
            }
        } else if (name == QLatin1String("param") && inObject) {
            const QString param = attribute(rest, QStringLiteral("name"));
            const QString value = decodeEntities(attribute(rest, QStringLiteral("value")));
            // A keyword may name several topics; the first one is the one shown.
            if (param.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0 && current.name.isEmpty())
                current.name = value;
            else if (param.compare(QLatin1String("Local"), Qt::CaseInsensitive) == 0 && current.local.isEmpty())
                current.local = value;
        }
    }
    return entries;
}

QString decodeHelpText(const QByteArray &bytes)
{
    // Matches charset=utf-8, charset="UTF8" and similar declarations.
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*[\"']?\\s*utf-?8"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Read as Latin-1, so each byte becomes one character and the search works on any bytes.
    const QString head = QString::fromLatin1(bytes.left(2048));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (charsetRe.match(head).hasMatch())
        return QString::fromUtf8(bytes);
    return cp1252::toQString(std::string_view(bytes.constData(), size_t(bytes.size())));
}
