/*
 * Loads the embedded tab-separated dictionary once into the shared instance, indexes its rows by
 * native text, and translates texts into the language in use, falling back to the native text.
 * open and setLanguage write that language's decimal separator into the run time and raise
 * localeChange; setLanguage then raises languageChanged. reset clears the state without rewriting
 * the separator.
 */
#include "comparison/Dictionary.h"

#include "platform/Conversions.h"
#include "platform/Exceptions.h"

#include <QFile>
#include <QTextStream>

namespace {

// Lines that are empty, start with '#' or have fewer than four tab fields are skipped. A missing
// fifth field leaves the English translation empty. A resource that cannot be opened gives an
// empty dictionary, so every text translates to itself.
std::vector<Dictionary::Row> loadEmbedded()
{
    std::vector<Dictionary::Row> rows;
    QFile file(QStringLiteral(":/forms/dictionary.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &raw : lines) {
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        const QList<QByteArray> f = raw.split('\t');
        if (f.size() < 4)
            continue;
        Dictionary::Row row;
        row.native = QString::fromUtf8(f[0]);
        row.windowClass = QString::fromUtf8(f[1]);
        row.component = QString::fromUtf8(f[2]);
        row.translations[0] = row.native;
        row.translations[1] = QString::fromUtf8(f[3]);
        row.translations[2] = f.size() > 4 ? QString::fromUtf8(f[4]) : QString();
        rows.push_back(std::move(row));
    }
    return rows;
}

// The decimal separator each language's locale writes into the run time.
constexpr char kLocaleSeparator[Dictionary::LanguageCount] = {',', ',', '.'};

} // namespace

Dictionary &Dictionary::instance()
{
    static Dictionary dictionary(loadEmbedded());
    return dictionary;
}

Dictionary::Dictionary(std::vector<Row> rows, QObject *parent) : QObject(parent), m_rows(std::move(rows))
{
    // QHash::insert replaces the stored index, so a repeated native text maps to its last row.
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_index.insert(m_rows[i].native, i); // rows sharing a text share translations
}

void Dictionary::writeLocale()
{
    // Indexing by m_language stays in bounds because setLanguage rejects any index outside 0..2.
    rtl::setDecimalSeparator(kLocaleSeparator[m_language]);
    Q_EMIT localeChange();
}

void Dictionary::open()
{
    if (m_open)
        return;
    m_open = true;
    writeLocale();
}

void Dictionary::setLanguage(int language)
{
    if (language < 0 || language >= LanguageCount)
        throw ERangeError(QStringLiteral("Language index %1 is out of range").arg(language));
    if (language == m_language)
        return;
    m_language = language;
    writeLocale();
    Q_EMIT languageChanged(language);
}

QString Dictionary::translate(const QString &native) const
{
    if (native.isEmpty() || m_language == 0)
        return native;
    const auto it = m_index.constFind(native);
    if (it == m_index.constEnd())
        return native;
    // For example, a row with no English text, asked for in language 2, returns native.
    const QString &t = m_rows[*it].translations[m_language];
    return t.isEmpty() ? native : t;
}

void Dictionary::reset()
{
    m_language = 0;
    m_open = false;
}

QString TranslateText(const QString &text) { return Dictionary::instance().translate(text); }
