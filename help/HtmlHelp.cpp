/*
 * Keeps the replaceable parts of the help function: an unowned provider pointer that falls back to
 * the HelpViewer singleton, and a handler that reportOpenFailure calls only when one is set.
 */
#include "help/HtmlHelp.h"

#include "help/HelpViewer.h"

namespace htmlhelp {

namespace {
Provider *g_provider = nullptr;

OpenFailureHandler &openFailureHandler()
{
    static OpenFailureHandler handler;
    return handler;
}
} // namespace

Provider &provider() { return g_provider ? *g_provider : HelpViewer::instance(); }

void setProvider(Provider *p) { g_provider = p; }

void setOpenFailureHandler(OpenFailureHandler handler) { openFailureHandler() = std::move(handler); }

void reportOpenFailure(const QString &path)
{
    if (openFailureHandler())
        openFailureHandler()(path);
}

} // namespace htmlhelp
