/*
 * Translates the texts of a window and of every object under it through the dictionary. The
 * constructor parents the translator to the window, opens the dictionary, connects its
 * languageChanged signal to translate and translates once. translate walks the objects and, for
 * each property kind listed in m_properties, passes the matching text through tr1. tr1 keeps the
 * first text it sees under a dynamic property "_native_<key>" on the object, so each later
 * language starts from that native text, not from the last translation.
 */
#include "controls/Translator.h"

#include "comparison/Dictionary.h"
#include "comparison/ResultsTable.h"
#include "controls/StringAlignGrid.h"
#include "platform/gui/FileDialogSpec.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QWidget>

Translator::Translator(QWidget *window, Dictionary &dictionary, QStringList properties)
    : QObject(window), m_window(window), m_dictionary(dictionary), m_properties(std::move(properties))
{
    setObjectName(QStringLiteral("IvTranslator1"));
    m_dictionary.open();
    connect(&m_dictionary, &Dictionary::languageChanged, this, &Translator::translate);
    translate();
}

// key tells apart several texts of one object, such as "Cells2" or "items0". Once stored, the
// native value is never replaced, even if the shown text is changed elsewhere.
QString Translator::tr1(QObject *o, const char *key, const QString &current)
{
    // The first text seen is the native one of the window definition.
    const QByteArray prop = QByteArray("_native_") + key;
    QVariant native = o->property(prop.constData());
    if (!native.isValid()) {
        o->setProperty(prop.constData(), current);
        native = current;
    }
    return m_dictionary.translate(native.toString());
}

void Translator::translate()
{
    // m_window is a QPointer, so it is null once the window is destroyed; translate then does
    // nothing.
    if (!m_window)
        return;
    // The names are matched exactly, with case, against the constructor's list.
    const bool caption = m_properties.contains(QStringLiteral("Caption"));
    const bool hint = m_properties.contains(QStringLiteral("Hint"));
    const bool cells = m_properties.contains(QStringLiteral("Cells"));
    const bool simpleText = m_properties.contains(QStringLiteral("SimpleText"));
    const bool filter = m_properties.contains(QStringLiteral("Filter"));
    const bool title = m_properties.contains(QStringLiteral("Title"));
    const bool items = m_properties.contains(QStringLiteral("items"));
    // The window itself comes first, then all of its descendants at any depth.
    QList<QObject *> objects{m_window.data()};
    objects += m_window->findChildren<QObject *>();
    for (QObject *o : objects) {
        // An object whose "_untranslated" property is true is skipped for every kind.
        if (o->property("_untranslated").toBool())
            continue;
        if (auto *w = qobject_cast<QWidget *>(o)) {
            if (hint && !w->toolTip().isEmpty())
                w->setToolTip(tr1(w, "Hint", w->toolTip()));
            // Only the translator's own window gets its title translated, not other top-level
            // windows found among its descendants.
            if (caption && w->isWindow() && w == m_window)
                w->setWindowTitle(tr1(w, "Caption", w->windowTitle()));
        }
        // The else-if chain gives each object at most one caption text; a label flagged
        // "_noTranslateText" gets none.
        if (caption) {
            if (auto *b = qobject_cast<QAbstractButton *>(o))
                b->setText(tr1(b, "Caption", b->text()));
            else if (auto *g = qobject_cast<QGroupBox *>(o))
                g->setTitle(tr1(g, "Caption", g->title()));
            else if (auto *l = qobject_cast<QLabel *>(o); l && !l->property("_noTranslateText").toBool())
                l->setText(tr1(l, "Caption", l->text()));
            else if (auto *m = qobject_cast<QMenu *>(o))
                m->setTitle(tr1(m, "Caption", m->title()));
            else if (auto *a = qobject_cast<QAction *>(o); a && !a->text().isEmpty() && !a->menu())
                a->setText(tr1(a, "Caption", a->text()));
        }
        if (hint) {
            // A tool tip equal to the action's text is skipped, since it follows the translated
            // caption.
            if (auto *a = qobject_cast<QAction *>(o); a && !a->toolTip().isEmpty() && a->toolTip() != a->text())
                a->setToolTip(tr1(a, "Hint", a->toolTip()));
        }
        if (cells) {
            if (auto *grid = qobject_cast<StringAlignGrid *>(o)) {
                ResultsTable &t = grid->table();
                // Only row 0 of each column, the header row, is translated.
                for (int c = 0; c < ResultsTable::ColCount; ++c) {
                    const QByteArray key = "Cells" + QByteArray::number(c);
                    t.setCellText(c, 0, tr1(grid, key.constData(), t.cellText(c, 0)));
                }
            }
        }
        if (simpleText) {
            if (auto *sb = qobject_cast<QStatusBar *>(o); sb && !sb->currentMessage().isEmpty())
                sb->showMessage(tr1(sb, "SimpleText", sb->currentMessage()));
        }
        if (auto *fd = qobject_cast<FileDialogSpec *>(o)) {
            if (filter)
                fd->setFilter(tr1(fd, "Filter", fd->filter()));
            if (title && !fd->title().isEmpty())
                fd->setTitle(tr1(fd, "Title", fd->title()));
        }
        if (items) {
            if (auto *cb = qobject_cast<QComboBox *>(o)) {
                // Keys go by item position, so items reordered after the first pass would be
                // translated from another item's native text.
                for (int i = 0; i < cb->count(); ++i) {
                    const QByteArray key = "items" + QByteArray::number(i);
                    cb->setItemText(i, tr1(cb, key.constData(), cb->itemText(i)));
                }
            }
        }
    }
}
