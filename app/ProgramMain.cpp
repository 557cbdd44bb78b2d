#include "app/ProgramMain.h"

#include "app/TForm1.h"
#include "comparison/Dictionary.h"
#include "comparison/Settings.h"
#include "controls/TdmHTMLHelp.h"
#include "dialogs/TaLog.h"
#include "help/ApplicationHelp.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"
#include "platform/gui/ErrorReport.h"
#include "reportengine/designer/ReportDesigner.h"
#include "reportengine/engine/EngineText.h"

StartedWindows::StartedWindows() = default;
StartedWindows::StartedWindows(StartedWindows &&) noexcept = default;
StartedWindows &StartedWindows::operator=(StartedWindows &&) noexcept = default;
StartedWindows::~StartedWindows() = default;

StartedWindows StartUp()
{
    StartedWindows w;
    w.mainWindow = std::make_unique<TForm1>();
    w.history = std::make_unique<TaLog>();
    settings::applyLanguage(Dictionary::instance());
    installStandardDialogTranslations(Dictionary::instance().language());
    // The report engine speaks the program's language in its windows and
    // messages.
    report::EngineText::setLanguage(Dictionary::instance().language());
    return w;
}

int ProgramMain(int argc, char **argv)
{
    Application app(argc, argv);
    // No display name: the window system would append it to every caption,
    // in Portuguese whatever the language.
    app.setApplicationName(QStringLiteral("Deformacao"));

    // The help hook is in place before the first window is made and goes
    // before the application object does, whichever way the program ends.
    TdmHTMLHelp::install();
    struct HelpHookRemoval
    {
        ~HelpHookRemoval() { TdmHTMLHelp::remove(); }
    } helpHookRemoval;
    // The report designer's help menu asks for its own help file through the
    // same hook as the program's windows.
    report::ReportDesigner::setHelpHandler([](const report::ReportDesigner::HelpRequest &request) {
        const QString programHelpFile = apphelp::helpFile();
        apphelp::setHelpFile(request.helpFile);
        apphelp::helpCommand(quint16(request.command), request.data);
        apphelp::setHelpFile(programHelpFile);
    });

    StartedWindows windows;
    try {
        windows = StartUp();
    } catch (const Exception &e) {
        // The last-chance report: nothing was shown and nothing is written.
        errorreport::report(e);
        return 1;
    }
    windows.mainWindow->show();
    return app.exec();
}
