#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

// The HTML help function: five operations on a compiled help file (.chm),
// served by HelpViewer unless a test installed another provider.
namespace htmlhelp {

// Commands, with the numbers the help files' own tools use.
enum Command : unsigned {
    HH_DISPLAY_TOPIC = 0, // data: 0 for the default topic, else the address of a zero-terminated topic path
    HH_DISPLAY_TOC = 1,   // data: 0
    HH_DISPLAY_INDEX = 2, // data: 0 or the address of a zero-terminated keyword
    HH_HELP_CONTEXT = 15, // data: a context number of the file's context map
    HH_CLOSE_ALL = 18,    // data: 0; the file name is not looked at
};

class Provider
{
public:
    virtual ~Provider() = default;
    // caller: the owner window, or nullptr; fileName: as the requester wrote
    // it ("c:\tarvelo\tarvelo.chm" names the suite folder). Returns the help
    // window shown, or nullptr when nothing was shown.
    virtual QWidget *htmlHelp(QWidget *caller, const QString &fileName, unsigned command, quintptr data) = 0;
};

// The provider in use; the viewer unless a test installed another.
Provider &provider();
// Installs p (not owned); nullptr restores the viewer.
void setProvider(Provider *p);

// Told when a request names a help file that cannot be opened (missing,
// unreadable, or not a compiled help file); path is the file it names on
// this machine. Without a handler such a request shows nothing.
using OpenFailureHandler = std::function<void(const QString &path)>;
void setOpenFailureHandler(OpenFailureHandler handler);
void reportOpenFailure(const QString &path);

inline QWidget *HtmlHelp(QWidget *caller, const QString &fileName, unsigned command, quintptr data)
{
    return provider().htmlHelp(caller, fileName, command, data);
}

} // namespace htmlhelp
