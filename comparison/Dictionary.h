#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

// The program's translation dictionary (Dictionary1): native Portuguese texts
// with their Spanish and English translations. Language 0 is the native one,
// 1 Spanish, 2 English. One instance serves every window of the run.
class Dictionary final : public QObject
{
    Q_OBJECT
public:
    static constexpr int LanguageCount = 3;

    // The embedded dictionary of the program.
    static Dictionary &instance();

    // A dictionary of the given rows: native, Spanish, English.
    struct Row
    {
        QString native;
        QString windowClass;
        QString component;
        QString translations[LanguageCount];
    };
    explicit Dictionary(std::vector<Row> rows, QObject *parent = nullptr);

    // Opening writes the locale of the language in use into the run time's
    // settings and raises localeChange. Idempotent.
    void open();
    bool isOpen() const { return m_open; }

    int language() const { return m_language; }
    // Raises ERangeError "Language index N is out of range" outside 0..2.
    // A different language retranslates the windows (languageChanged) after
    // its locale has been written and localeChange raised.
    void setLanguage(int language);

    // The translation of native in the language in use, or native itself when
    // there is no row, the translation is empty, or language 0 is in use.
    QString translate(const QString &native) const;

    // Back to the state of a fresh program: language 0, not open. For tests.
    void reset();

Q_SIGNALS:
    // The run time's number settings were rewritten (OnLocaleChange).
    void localeChange();
    void languageChanged(int language);

private:
    void writeLocale();

    QHash<QString, int> m_index;
    std::vector<Row> m_rows;
    int m_language = 0;
    bool m_open = false;
};

// The text in the language in use, through the main window's dictionary.
QString TranslateText(const QString &text);
