#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// The application's help requests: its help event, its help file and the
// command that raises a request. Windows raise requests here; the handler
// installed as the help event answers them.
namespace apphelp {

// Help commands in the numbering of the old help engine.
enum HelpCommand : quint16 {
    HELP_CONTEXT = 1,
    HELP_QUIT = 2,
    HELP_INDEX = 3,
    HELP_CONTENTS = 3,
    HELP_CONTEXTPOPUP = 8,
    HELP_FINDER = 11,
    HELP_SETPOPUP_POS = 13,
    HELP_KEY = 257,
    HELP_MULTIKEY = 513,
};

// The application's help event: Command, Data (a help context number or the
// address of a zero-terminated keyword, hence pointer-sized) and CallHelp,
// which the handler clears when nothing more should be done. Returns whether
// the request was handled.
using HelpEvent = std::function<bool(quint16 Command, qintptr Data, bool &CallHelp)>;

// The installed help event; empty when none is installed.
const HelpEvent &onHelp();
// Installs handler; an empty function removes the one installed.
void setOnHelp(HelpEvent handler);

// The help file a component names for its requests; empty unless set.
QString helpFile();
void setHelpFile(const QString &fileName);

// Raises a help request: the help event's result, or false without one. The
// old help engine that would run when CallHelp stays set does not exist here,
// so nothing more happens then.
bool helpCommand(quint16 command, qintptr data);
inline bool helpContext(qintptr context) { return helpCommand(HELP_CONTEXT, context); }

} // namespace apphelp
