#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The contents (.hhc) and keyword index (.hhk) files of a compiled help
// file: nested lists of sitemap objects, each with a name and a topic.
struct SitemapEntry
{
    QString name;  // as shown, entities decoded
    QString local; // the topic as written, relative to the file's root; may be empty
    int depth = 0; // 0 for the outermost list
};

// The entries in document order.
QList<SitemapEntry> parseSitemap(const QString &html);

// Text of an HTML or sitemap file: UTF-8 when the file declares it, else code
// page 1252, the suite's encoding.
QString decodeHelpText(const QByteArray &bytes);

// "&ccedil;", "&#231;", "&amp;" and the like, as characters.
QString decodeEntities(const QString &text);
