/*
 * Serves the htmlhelp requests as one HelpViewer that keeps a HelpWindow per help file, keyed by
 * the file's absolute path. A request finds the window of its file or opens the file anew, then
 * works out the topic. Only when that topic exists is a window created, shown and brought forward.
 * A refused request leaves no new window behind.
 */
#include "help/HelpViewer.h"

#include "help/ChmFile.h"
#include "help/HelpWindow.h"
#include "platform/Cp1252.h"
#include "platform/SuiteFolder.h"

#include <QFileInfo>
#include <cstring>
#include <memory>

using namespace htmlhelp;

namespace {

// The zero-terminated text that a request's data points at, or "" for 0.
QString textAt(quintptr data)
{
    if (data == 0)
        return QString();
    // data is taken as the address of zero-terminated text in code page 1252.
    const char *text = reinterpret_cast<const char *>(data);
    return cp1252::toQString(std::string_view(text, std::strlen(text)));
}

} // namespace

HelpViewer &HelpViewer::instance()
{
    static HelpViewer viewer;
    return viewer;
}

QList<HelpWindow *> HelpViewer::windows() const
{
    QList<HelpWindow *> open;
    // Windows delete themselves on close, so the map can hold null pointers; only live ones are
    // returned.
    for (const QPointer<HelpWindow> &w : m_windows)
        if (w)
            open.append(w);
    return open;
}

void HelpViewer::closeAll()
{
    for (HelpWindow *w : windows())
        w->close();
    m_windows.clear();
}

QWidget *HelpViewer::htmlHelp(QWidget *caller, const QString &fileName, unsigned command, quintptr data)
{
    // Handled before the file name is looked at, so any name works here.
    if (command == HH_CLOSE_ALL) {
        closeAll();
        return nullptr;
    }
    const QFileInfo info(suite::mapPath(fileName));
    if (!info.isFile()) {
        reportOpenFailure(info.absoluteFilePath());
        return nullptr;
    }
    const QString key = info.absoluteFilePath();

    // A window that has been closed leaves a null QPointer, so its file is opened again and the
    // new window replaces the entry.
    HelpWindow *window = m_windows.value(key);
    std::unique_ptr<ChmFile> opened;
    if (!window) {
        opened = std::make_unique<ChmFile>(key);
        if (!opened->isOpen()) {
            reportOpenFailure(key);
            return nullptr;
        }
    }
    // A file that already has a window is not opened twice; that window's copy is used.
    const ChmFile &file = window ? window->file() : *opened;

    // The page to show; empty keeps the page an open window shows.
    QString topic;
    switch (command) {
    case HH_HELP_CONTEXT: {
        const std::optional<QString> mapped = file.topicForContext(quint32(data));
        // An unknown context number shows nothing and creates no window.
        if (!mapped)
            return nullptr;
        topic = *mapped;
        break;
    }
    case HH_DISPLAY_TOPIC: topic = data ? ChmFile::objectPath(textAt(data)) : file.defaultTopic(); break;
    case HH_DISPLAY_TOC:
    case HH_DISPLAY_INDEX:
        // For a window already open the topic stays empty, so only the pane changes.
        if (!window)
            topic = file.defaultTopic();
        break;
    default: return nullptr;
    }
    const bool pageRequested = command == HH_HELP_CONTEXT || command == HH_DISPLAY_TOPIC;
    if (pageRequested && !file.containsTopic(topic))
        return nullptr;

    // Reached only after every check, so a refused request frees the ChmFile opened above through
    // its unique_ptr.
    if (!window) {
        window = new HelpWindow(std::move(opened));
        m_windows.insert(key, window);
    }
    if (!topic.isEmpty() && window->file().containsTopic(topic))
        window->showTopic(topic);
    if (command == HH_DISPLAY_INDEX)
        window->showIndexPane(textAt(data));
    else if (command == HH_DISPLAY_TOC)
        window->showContentsPane();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
