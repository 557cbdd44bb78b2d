/*
 * Turns a report font spec into a QFont. A designed family that is not installed is swapped for a
 * listed substitute, but only when that substitute is installed; each answer is cached.
 */
#include "reportengine/engine/FontSpec.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>

namespace report {

namespace {

QString metricTwin(const QString &family)
{
    static const QHash<QString, QString> twins = {
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("arial narrow"), QStringLiteral("Liberation Sans Narrow")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("ms sans serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    // The lookup ignores case by lowering the name; an unlisted family gives an empty string.
    return twins.value(family.toLower());
}

} // namespace

QString installedFamily(const QString &designedFamily)
{
    // Font lookups cost a font-database query; a report asks for the same few
    // families hundreds of thousands of times.
    static QMutex mutex;
    // The cache is keyed by the exact name asked for, so "Arial" and "arial" take separate
    // entries. Entries are never removed, and the mutex guards the cache against callers on
    // several threads.
    static QHash<QString, QString> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(designedFamily);
    if (it != cache.constEnd())
        return *it;
    QString family = designedFamily;
    const QString twin = metricTwin(designedFamily);
    // Example: "Arial" not installed and Liberation Sans installed gives Liberation Sans. When
    // neither is installed, "Arial" is kept and Qt does its own matching.
    if (!twin.isEmpty() && !QFontDatabase::hasFamily(designedFamily) && QFontDatabase::hasFamily(twin))
        family = twin;
    cache.insert(designedFamily, family);
    return family;
}

QFont FontSpec::toQFont() const
{
    QFont font(installedFamily(family));
    // Qt ignores a point size of zero or less, so such sizes become 1 pt.
    font.setPointSizeF(pointSize > 0 ? pointSize : 1.0);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace report
