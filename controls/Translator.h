#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class Dictionary;
class QWidget;

// Translates the listed properties ("Caption", "Hint", "Cells", "SimpleText",
// "Filter", "Title", "items", "lines") of a window and everything on it
// through the dictionary: when the window is created and whenever the
// language changes. The native texts are remembered, so any language can
// follow any other.
class Translator final : public QObject
{
    Q_OBJECT
public:
    Translator(QWidget *window, Dictionary &dictionary, QStringList properties);

    // Translates now into the dictionary's language.
    void translate();

private:
    QString tr1(QObject *o, const char *key, const QString &current);

    QPointer<QWidget> m_window;
    Dictionary &m_dictionary;
    QStringList m_properties;
};
