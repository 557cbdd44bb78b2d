#include "help/ChmFile.h"

#include "help/ChmArchive.h"
#include "platform/Cp1252.h"

#include <QDir>
#include <QtEndian>
#include <cstring>

namespace {

// Entries of the system data this viewer uses.
enum SystemCode : quint16 { ContentsFile = 0, IndexFile = 1, DefaultTopic = 2, Title = 3 };

// Building the context map looks at this many bytes of topics and their
// tails at most: a real map needs a few thousand, and a damaged one of
// millions of entries over a string table without ends stops here instead of
// freezing the window.
constexpr qint64 kContextMapBudget = qint64(16) << 20;
// A topic longer than this is no path of any file system.
constexpr qsizetype kMaxTopicBytes = 4096;

QString textOf(const QByteArray &bytes)
{
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray text = end >= 0 ? bytes.left(end) : bytes;
    return cp1252::toQString(std::string_view(text.constData(), size_t(text.size())));
}

quint32 dwordAt(const QByteArray &bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

} // namespace

ChmFile::ChmFile(const QString &path) : m_path(path), m_archive(ChmArchive::open(path))
{
    if (!m_archive)
        return;
    readSystemData();
    readContextMap();
}

ChmFile::~ChmFile() = default;

QString ChmFile::objectPath(const QString &topic)
{
    QString p = topic.trimmed();
    const qsizetype store = p.indexOf(QLatin1String("::"));
    if (store >= 0)
        p = p.mid(store + 2);
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!p.startsWith(QLatin1Char('/')))
        p.prepend(QLatin1Char('/'));
    return QDir::cleanPath(p);
}

bool ChmFile::contains(const QString &objectPath) const
{
    if (!m_archive || objectPath.isEmpty())
        return false;
    return m_archive->contains(ChmFile::objectPath(objectPath));
}

std::optional<QByteArray> ChmFile::read(const QString &objectPath) const
{
    if (!m_archive || objectPath.isEmpty())
        return std::nullopt;
    return m_archive->read(ChmFile::objectPath(objectPath));
}

void ChmFile::readSystemData()
{
    const std::optional<QByteArray> data = read(QStringLiteral("/#SYSTEM"));
    if (!data)
        return;
    // A version number, then entries of a 16-bit code, a 16-bit length and
    // that many bytes.
    qsizetype at = 4;
    while (at + 4 <= data->size()) {
        const quint16 code = qFromLittleEndian<quint16>(data->constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(data->constData() + at + 2);
        at += 4;
        if (at + length > data->size())
            break;
        const QString text = textOf(data->mid(at, length));
        switch (code) {
        case ContentsFile: m_contentsFile = text.isEmpty() ? QString() : objectPath(text); break;
        case IndexFile: m_indexFile = text.isEmpty() ? QString() : objectPath(text); break;
        case DefaultTopic: m_defaultTopic = text.isEmpty() ? QString() : objectPath(text); break;
        case Title: m_title = text; break;
        default: break;
        }
        at += length;
    }
    if (m_contentsFile.isEmpty())
        m_contentsFile = firstObjectEndingWith(QStringLiteral(".hhc"));
    if (m_indexFile.isEmpty())
        m_indexFile = firstObjectEndingWith(QStringLiteral(".hhk"));
}

void ChmFile::readContextMap()
{
    // Pairs of a context number and the offset, in the string table, of the
    // topic it opens, after the byte length of the pairs.
    const std::optional<QByteArray> map = read(QStringLiteral("/#IVB"));
    const std::optional<QByteArray> strings = read(QStringLiteral("/#STRINGS"));
    if (!map || !strings || map->size() < 4)
        return;
    const qsizetype end = std::min<qsizetype>(map->size(), 4 + qsizetype(dwordAt(*map, 0)));
    qint64 budget = kContextMapBudget;
    for (qsizetype at = 4; at + 8 <= end && budget > 0; at += 8) {
        budget -= 8;
        const quint32 context = dwordAt(*map, at);
        const quint32 offset = dwordAt(*map, at + 4);
        if (offset >= quint32(strings->size()))
            continue;
        const char *from = strings->constData() + offset;
        const qsizetype room = std::min<qsizetype>(strings->size() - qsizetype(offset), kMaxTopicBytes);
        const char *nul = static_cast<const char *>(std::memchr(from, 0, size_t(room)));
        budget -= nul ? nul - from + 1 : room;
        if (!nul && room == kMaxTopicBytes)
            continue;
        const qsizetype length = nul ? nul - from : room;
        QString topic = cp1252::toQString(std::string_view(from, size_t(length)));
        QString anchor;
        const qsizetype hash = topic.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            anchor = topic.mid(hash);
            topic.truncate(hash);
        }
        QString path = objectPath(topic);
        if (!contains(path))
            path = findObjectBySuffix(path, budget);
        if (!path.isEmpty())
            m_contextMap.append({context, path + anchor});
    }
}

QString ChmFile::findObjectBySuffix(const QString &path, qint64 &budget) const
{
    // Some compilers store the topic as the absolute path its source had on
    // the machine that compiled the file: the topic is the longest tail of
    // that path that names an object of the file.
    qsizetype slash = path.indexOf(QLatin1Char('/'), 1);
    while (slash > 0 && budget > 0) {
        const QString tail = path.mid(slash);
        budget -= tail.size();
        if (contains(tail))
            return tail;
        slash = path.indexOf(QLatin1Char('/'), slash + 1);
    }
    return QString();
}

QString ChmFile::firstObjectEndingWith(const QString &extension) const
{
    // Only the help's own pages: not the compiler's "/#" and "/$" objects.
    for (const QString &name : m_archive->names())
        if (name.startsWith(QLatin1Char('/')) && !name.startsWith(QLatin1String("/#"))
            && !name.startsWith(QLatin1String("/$")) && name.endsWith(extension, Qt::CaseInsensitive))
            return name;
    return QString();
}

std::optional<QString> ChmFile::topicForContext(quint32 context) const
{
    for (const auto &[number, topic] : m_contextMap)
        if (number == context)
            return topic;
    return std::nullopt;
}

QList<SitemapEntry> ChmFile::contents() const
{
    const std::optional<QByteArray> bytes = read(m_contentsFile);
    return bytes ? parseSitemap(decodeHelpText(*bytes)) : QList<SitemapEntry>();
}

QList<SitemapEntry> ChmFile::index() const
{
    const std::optional<QByteArray> bytes = read(m_indexFile);
    return bytes ? parseSitemap(decodeHelpText(*bytes)) : QList<SitemapEntry>();
}
