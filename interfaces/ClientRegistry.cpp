// The library's bus clients: one creator per interface, constructed in this file's order,
// which is the order of client creation, of the connection's clients, of lookup and of
// deletion. This is the one place that knows every proxy; it is linked into the core.

#include "common/XPB/core/TXPBClientCreator.h"
#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"

FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDSCPBrowserXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDSCPBrowserPluginXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDConnTRVFennickXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPMainBrowserPresCtrlXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBpcSocialmediaXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBrowserPluginControlsXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBpcPluginContollerXPBProxy);
// Rows 8 to 11: DConnTRVACMPlusPlus, DConnQLMCAB, DTeleAppCAB, DConnTRVDUMM.
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBpcSearchSpellerXPBProxy);
// Rows 13 and 14: DConnTRVProvDataModule, SPRdc.
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPTavikXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDMMQLMAuxiliaryInputXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDMMQLMAuxiliaryInputStreamingXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDCARQLMPiaOnlineProfileControlXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPUssoXPBProxy);
