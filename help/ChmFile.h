#pragma once

#include "help/Sitemap.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class ChmArchive;

// A compiled HTML help file (.chm). Objects are named by their path inside
// the file ("/topics/intro.htm"); names are compared without regard to case,
// as the format does. A damaged file opens with what can be read of it, or
// does not open; it never takes the program down.
class ChmFile final
{
public:
    // Opens path (a file of this machine); isOpen() tells whether it worked.
    explicit ChmFile(const QString &path);
    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    bool isOpen() const { return m_archive != nullptr; }
    QString path() const { return m_path; }

    bool contains(const QString &objectPath) const;
    // Whether the page of a topic ("/x.htm#part": its part before '#') is in
    // the file.
    bool containsTopic(const QString &topic) const { return contains(topic.section(QLatin1Char('#'), 0, 0)); }
    // The object's bytes; nothing when the file holds no such object.
    std::optional<QByteArray> read(const QString &objectPath) const;

    // From the file's system data: its title, and its default topic, contents
    // file and index file as object paths (empty when not named).
    QString title() const { return m_title; }
    QString defaultTopic() const { return m_defaultTopic; }
    QString contentsFile() const { return m_contentsFile; }
    QString indexFile() const { return m_indexFile; }

    // The topic (an object path, possibly with "#anchor") that the file's
    // context map gives for context; nothing for a context it does not hold.
    std::optional<QString> topicForContext(quint32 context) const;

    QList<SitemapEntry> contents() const;
    QList<SitemapEntry> index() const;

    // A topic as written in a sitemap or context map ("sub/x.htm",
    // "ms-its:f.chm::/x.htm", "sub\\x.htm") as an object path ("/sub/x.htm").
    static QString objectPath(const QString &topic);

private:
    void readSystemData();
    void readContextMap();
    // budget: bytes of tails that may still be looked at; lowered by those looked at.
    QString findObjectBySuffix(const QString &path, qint64 &budget) const;
    QString firstObjectEndingWith(const QString &extension) const;

    QString m_path;
    std::unique_ptr<ChmArchive> m_archive;
    QString m_title, m_defaultTopic, m_contentsFile, m_indexFile;
    QList<std::pair<quint32, QString>> m_contextMap;
};
