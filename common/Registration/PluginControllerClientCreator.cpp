// The client of the browser plugin controller's interface, which plugin instances register
// with.

#include "common/XPB/core/TXPBClientCreator.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"

FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDSCPBrowserPluginXPBProxy);
