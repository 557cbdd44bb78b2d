#pragma once

#include "help/HtmlHelp.h"

#include <QHash>
#include <QList>
#include <QPointer>

class HelpWindow;

// The help function of this platform: one help window per compiled help
// file, opened at a context, a topic, the contents or the index. A file that
// is missing or unreadable, a context the file's map lacks and a topic the
// file lacks show nothing and report nothing.
class HelpViewer final : public htmlhelp::Provider
{
public:
    static HelpViewer &instance();

    QWidget *htmlHelp(QWidget *caller, const QString &fileName, unsigned command, quintptr data) override;

    // The help windows open now.
    QList<HelpWindow *> windows() const;
    void closeAll();

private:
    HelpViewer() = default;

    QHash<QString, QPointer<HelpWindow>> m_windows; // by the file's absolute path
};
