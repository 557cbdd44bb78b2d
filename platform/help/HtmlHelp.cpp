/*
 * Sends help requests to the provider given to setProvider, or to the HelpViewer singleton while
 * none is set.
 */
#include "help/HtmlHelp.h"

#include "help/HelpViewer.h"

namespace htmlhelp {

namespace {
Provider *g_provider = nullptr;
}

Provider &provider() { return g_provider ? *g_provider : HelpViewer::instance(); }

void setProvider(Provider *p) { g_provider = p; }

} // namespace htmlhelp
