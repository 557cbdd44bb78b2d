/*
 * Shows the pages of one ChmFile in a QTextBrowser. Topics become "chm:" urls, and link clicks go
 * through followLink rather than the browser's own handling. Each page, picture or style sheet the
 * text engine asks for is read from the file by loadResource.
 */
#include "help/HelpBrowser.h"

#include "help/ChmFile.h"

#include <QTextDocument>

namespace {
const QString kScheme = QStringLiteral("chm");
}

HelpBrowser::HelpBrowser(const ChmFile &file, QWidget *parent) : QTextBrowser(parent), m_file(file)
{
    setObjectName(QStringLiteral("topic"));
    // Links are followed here, so that one leaving the file opens nothing.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpBrowser::followLink);
}

// Splits at the first '#': "sub\\x.htm#p2" gives chm:/sub/x.htm#p2, and a trailing '#' adds no
// fragment.
QUrl HelpBrowser::urlOf(const QString &topic)
{
    QString path = topic;
    QString anchor;
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        anchor = path.mid(hash + 1);
        path.truncate(hash);
    }
    QUrl url;
    url.setScheme(kScheme);
    url.setPath(ChmFile::objectPath(path));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

bool HelpBrowser::holds(const QUrl &url) const { return url.scheme() == kScheme && m_file.contains(url.path()); }

void HelpBrowser::followLink(const QUrl &url)
{
    // A relative link resolves against the page shown, so "y.htm" clicked on chm:/sub/x.htm gives
    // chm:/sub/y.htm; a target of another scheme or a page the file lacks changes nothing.
    const QUrl target = source().resolved(url);
    if (holds(target))
        setSource(target);
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (url.scheme() != kScheme)
        return QVariant();
    const std::optional<QByteArray> bytes = m_file.read(url.path());
    if (!bytes)
        return QVariant();
    // Pages and style sheets are decoded to text, and anything else, such as a picture, is handed
    // over as raw bytes.
    if (type == QTextDocument::HtmlResource || type == QTextDocument::StyleSheetResource)
        return decodeHelpText(*bytes);
    return *bytes;
}
