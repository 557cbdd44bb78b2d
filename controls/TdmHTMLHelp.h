#pragma once

#include <QString>
#include <QtGlobal>

// The help hook: answers every help request of the application from the
// suite's compiled HTML help file, turning each old-style help command into
// the matching HTML help operation.
class TdmHTMLHelp final
{
public:
    // The application's help event. Command: an old-style help command
    // (apphelp::HelpCommand); Data: its context number or keyword address;
    // CallHelp: cleared, since nothing is left for the old help engine.
    // Always returns true.
    bool HandleHelp(quint16 Command, qintptr Data, bool &CallHelp);

    // Creates the one hook and installs it as the application's help event;
    // done after the application object exists and before the main window.
    static void install();
    // Clears the application's help event and frees the hook; done after the
    // message loop ends.
    static void remove();

    // The message, in the program's language, that a help file could not be
    // opened; path names the file on this machine. Installed with the hook.
    static void ReportUnopenedFile(const QString &path);
};

// The one hook while installed, else nullptr.
extern TdmHTMLHelp *dmHTMLHelp;
