#include "app/TForm1.h"

#include "help/ApplicationHelp.h"
#include "platform/gui/ErrorReport.h"

#include <QShortcut>

void TForm1::wireHelp()
{
    // F1 anywhere in this window asks for the window's help context; no
    // control has a context of its own. Other windows have none, so F1 there
    // asks for nothing.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [] { errorreport::guarded([] { apphelp::helpContext(HelpContext); }); });
}
