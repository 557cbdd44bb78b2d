/*
 * Opens a compiled help file through chmlib. At construction it reads the file's system entries
 * (contents file, index file, default topic, title) and its map from context numbers to topics.
 * Object names are normalised by objectPath to rooted, slash-separated, cleaned paths and
 * converted to code page 1252 before lookup. When the file cannot be opened the handle stays null
 * and every lookup answers empty. contents and index reread their sitemap objects on each call.
 */
#include "help/ChmFile.h"

#include "platform/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <chm_lib.h>

namespace {

// Entries of the system data this viewer uses.
enum SystemCode : quint16 { ContentsFile = 0, IndexFile = 1, DefaultTopic = 2, Title = 3 };

QString textOf(const QByteArray &bytes)
{
    // The text ends at the first zero byte; without one, the whole array is used.
    const qsizetype end = bytes.indexOf('\0');
    const QByteArray text = end >= 0 ? bytes.left(end) : bytes;
    return cp1252::toQString(std::string_view(text.constData(), size_t(text.size())));
}

quint32 dwordAt(const QByteArray &bytes, qsizetype at)
{
    // No bounds check is made here. readContextMap keeps every offset at least four bytes before
    // the end of the data.
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

ChmFile::ChmFile(const QString &path) : m_path(path)
{
    m_handle = chm_open(QFile::encodeName(path).constData());
    if (!m_handle)
        return;
    readSystemData();
    readContextMap();
}

ChmFile::~ChmFile()
{
    if (m_handle)
        chm_close(m_handle);
}

QString ChmFile::objectPath(const QString &topic)
{
    QString p = topic.trimmed();
    // Everything up to and including "::" is dropped. For example, "x.chm::topics\a.htm" gives
    // "/topics/a.htm".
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
    if (!m_handle || objectPath.isEmpty())
        return false;
    chmUnitInfo ui;
    // chmlib looks up the name in code page 1252, as a C string.
    const QByteArray name = cp1252::fromQString(ChmFile::objectPath(objectPath)).c_str();
    return chm_resolve_object(m_handle, name.constData(), &ui) == CHM_RESOLVE_SUCCESS;
}

std::optional<QByteArray> ChmFile::read(const QString &objectPath) const
{
    if (!m_handle || objectPath.isEmpty())
        return std::nullopt;
    chmUnitInfo ui;
    const QByteArray name = cp1252::fromQString(ChmFile::objectPath(objectPath)).c_str();
    if (chm_resolve_object(m_handle, name.constData(), &ui) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    // The buffer is allocated at the resolved length. A zero-length object is returned empty
    // without a retrieve.
    QByteArray bytes(qsizetype(ui.length), Qt::Uninitialized);
    if (ui.length == 0)
        return bytes;
    const LONGINT64 got = chm_retrieve_object(m_handle, &ui, reinterpret_cast<unsigned char *>(bytes.data()), 0,
                                              LONGINT64(ui.length));
    // A retrieve that yields nothing counts as a failure. A short one is kept, truncated to the
    // bytes read.
    if (got <= 0)
        return std::nullopt;
    bytes.truncate(qsizetype(got));
    return bytes;
}

void ChmFile::readSystemData()
{
    const std::optional<QByteArray> data = read(QStringLiteral("/#SYSTEM"));
    if (!data)
        return;
    // A version number, then entries of a 16-bit code, a 16-bit length and
    // that many bytes.
    qsizetype at = 4;
    // Each entry needs its four header bytes. A length that runs past the data stops parsing and
    // keeps the entries read so far.
    while (at + 4 <= data->size()) {
        const quint16 code = qFromLittleEndian<quint16>(data->constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(data->constData() + at + 2);
        at += 4;
        if (at + length > data->size())
            break;
        const QString text = textOf(data->mid(at, length));
        switch (code) {
        // An empty text leaves the path empty, so the fallbacks below apply to the contents and
        // index files.
        case ContentsFile: m_contentsFile = text.isEmpty() ? QString() : objectPath(text); break;
        case IndexFile: m_indexFile = text.isEmpty() ? QString() : objectPath(text); break;
        case DefaultTopic: m_defaultTopic = text.isEmpty() ? QString() : objectPath(text); break;
        case Title: m_title = text; break;
        default: break;
        }
        at += length;
    }
    // Without a system entry, the first stored object with the matching extension, in any case, is
    // used.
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
    // The end comes from the leading byte length, capped by the actual size. A stated length of 16
    // with 24 bytes present ends at 20, so pairs are read at 4 and 12.
    const qsizetype end = std::min<qsizetype>(map->size(), 4 + qsizetype(dwordAt(*map, 0)));
    for (qsizetype at = 4; at + 8 <= end; at += 8) {
        const quint32 context = dwordAt(*map, at);
        const quint32 offset = dwordAt(*map, at + 4);
        // Offsets outside the string table are skipped.
        if (offset >= quint32(strings->size()))
            continue;
        QString topic = textOf(strings->mid(offset));
        QString anchor;
        // The anchor is split off so that only the path is looked up. It is appended back
        // unchanged afterwards.
        const qsizetype hash = topic.indexOf(QLatin1Char('#'));
        if (hash >= 0) {
            anchor = topic.mid(hash);
            topic.truncate(hash);
        }
        QString path = objectPath(topic);
        // A topic not found as stored is retried by its tails. One that still fails is left out of
        // the map.
        if (!contains(path))
            path = findObjectBySuffix(path);
        if (!path.isEmpty())
            m_contextMap.append({context, path + anchor});
    }
}

QString ChmFile::findObjectBySuffix(const QString &path) const
{
    // Some compilers store the topic as the absolute path its source had on
    // the machine that compiled the file: the topic is the longest tail of
    // that path that names an object of the file.
    qsizetype slash = path.indexOf(QLatin1Char('/'), 1);
    while (slash > 0) {
        const QString tail = path.mid(slash);
        if (contains(tail))
            return tail;
        slash = path.indexOf(QLatin1Char('/'), slash + 1);
    }
    return QString();
}

QString ChmFile::firstObjectEndingWith(const QString &extension) const
{
    // The context pointer carries the wanted extension into the C callback and the match back out,
    // since the callback cannot capture.
    struct Search
    {
        QString extension, found;
    } search{extension, QString()};
    chm_enumerate(
        m_handle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES,
        [](chmFile *, chmUnitInfo *ui, void *context) -> int {
            auto *s = static_cast<Search *>(context);
            const QString name = cp1252::toQString(ui->path);
            // Returning success ends the enumeration at the first match; continue moves on to the
            // next object.
            if (name.endsWith(s->extension, Qt::CaseInsensitive)) {
                s->found = name;
                return CHM_ENUMERATOR_SUCCESS;
            }
            return CHM_ENUMERATOR_CONTINUE;
        },
        &search);
    return search.found;
}

std::optional<QString> ChmFile::topicForContext(quint32 context) const
{
    // The search is linear. With duplicate context numbers, the first stored pair wins.
    for (const auto &[number, topic] : m_contextMap)
        if (number == context)
            return topic;
    return std::nullopt;
}

QList<SitemapEntry> ChmFile::contents() const
{
    // The object is read anew on each call. A missing or empty contents path yields an empty list.
    const std::optional<QByteArray> bytes = read(m_contentsFile);
    return bytes ? parseSitemap(decodeHelpText(*bytes)) : QList<SitemapEntry>();
}

QList<SitemapEntry> ChmFile::index() const
{
    const std::optional<QByteArray> bytes = read(m_indexFile);
    return bytes ? parseSitemap(decodeHelpText(*bytes)) : QList<SitemapEntry>();
}
