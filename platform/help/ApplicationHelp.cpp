#include "help/ApplicationHelp.h"

namespace apphelp {

namespace {

HelpEvent &handlerSlot()
{
    static HelpEvent handler;
    return handler;
}

QString &helpFileSlot()
{
    static QString name;
    return name;
}

} // namespace

const HelpEvent &onHelp() { return handlerSlot(); }

void setOnHelp(HelpEvent handler) { handlerSlot() = std::move(handler); }

QString helpFile() { return helpFileSlot(); }

void setHelpFile(const QString &fileName) { helpFileSlot() = fileName; }

bool helpCommand(quint16 command, qintptr data)
{
    // A copy, so a handler that replaces the event while it runs stays alive.
    const HelpEvent handler = handlerSlot();
    if (!handler)
        return false;
    bool callHelp = true;
    return handler(command, data, callHelp);
}

} // namespace apphelp
