/*
 * Routes the application's help requests to the HTML help engine. install creates the single hook,
 * registers its HandleHelp as the application's help event and ReportUnopenedFile as the engine's
 * open-failure handler; remove clears both before freeing the hook. HandleHelp maps each old-style
 * command and its data to an HTML help command, picks the help file and calls the engine.
 */
#include "controls/TdmHTMLHelp.h"

#include "comparison/Dictionary.h"
#include "help/ApplicationHelp.h"
#include "help/HtmlHelp.h"
#include "platform/gui/Dialogs.h"

#include <QString>

TdmHTMLHelp *dmHTMLHelp = nullptr;

namespace {

const QString kOldExtension = QStringLiteral("hlp");
const QString kNewExtension = QStringLiteral("chm");
const QString kDefaultHelpFile = QStringLiteral("c:\\tarvelo\\tarvelo.chm");

} // namespace

bool TdmHTMLHelp::HandleHelp(quint16 Command, qintptr Data, bool &CallHelp)
{
    CallHelp = false;

    // Any command not listed keeps these values: the default topic is shown, with data 0.
    unsigned command = htmlhelp::HH_DISPLAY_TOPIC;
    quintptr data = 0;
    switch (Command) {
    case apphelp::HELP_CONTEXT:
    case apphelp::HELP_CONTEXTPOPUP:
        command = htmlhelp::HH_HELP_CONTEXT;
        data = quintptr(Data);
        break;
    // HELP_QUIT and HELP_INDEX pass data 0, so their Data is ignored.
    case apphelp::HELP_QUIT: command = htmlhelp::HH_CLOSE_ALL; break;
    case apphelp::HELP_INDEX: command = htmlhelp::HH_DISPLAY_TOC; break;
    case apphelp::HELP_FINDER:
        command = htmlhelp::HH_DISPLAY_TOPIC;
        data = quintptr(Data);
        break;
    case apphelp::HELP_KEY:
        command = htmlhelp::HH_DISPLAY_INDEX;
        data = quintptr(Data);
        break;
    default: break;
    }

    // Only the lower-case extension of the old help files is renamed.
    QString fileName = apphelp::helpFile();
    // For example "manual.hlp" becomes "manual.chm", while "MANUAL.HLP" is passed on unchanged.
    if (fileName.endsWith(kOldExtension, Qt::CaseSensitive))
        fileName = fileName.left(fileName.size() - kOldExtension.size()) + kNewExtension;
    // An empty help file name falls back to the fixed default file.
    if (fileName.isEmpty())
        fileName = kDefaultHelpFile;

    htmlhelp::HtmlHelp(nullptr, fileName, command, data);
    return true;
}

void TdmHTMLHelp::install()
{
    // A second install keeps the first hook and its registrations.
    if (dmHTMLHelp)
        return;
    dmHTMLHelp = new TdmHTMLHelp;
    apphelp::setOnHelp([hook = dmHTMLHelp](quint16 Command, qintptr Data, bool &CallHelp) {
        return hook->HandleHelp(Command, Data, CallHelp);
    });
    // F1 with no usable help file would otherwise do nothing at all.
    htmlhelp::setOpenFailureHandler(&TdmHTMLHelp::ReportUnopenedFile);
}

void TdmHTMLHelp::ReportUnopenedFile(const QString &path)
{
    QString text = TranslateText(QStringLiteral("Não foi possível abrir o arquivo de ajuda \"%s\"."));
    const qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0)
        text.replace(at, 2, path);
    dialogs::messageBox(nullptr, text, TranslateText(QStringLiteral("Ajuda")), dialogs::MbOk | dialogs::MbIconError);
}

void TdmHTMLHelp::remove()
{
    // The lambda holds the raw hook pointer, so the help event is cleared before the delete.
    // Calling remove without install only deletes nullptr.
    htmlhelp::setOpenFailureHandler(nullptr);
    apphelp::setOnHelp(nullptr);
    delete dmHTMLHelp;
    dmHTMLHelp = nullptr;
}
