// The client registry: one creator per bus interface of the library. Definitions in one file
// are constructed in their order, which is the order of client creation, of the connection's
// clients list and of deletion. Compiled into the core target, so every module and every test
// that links the core has all nineteen.

#include "interfaces/ClientRegistry.h"

#include "interfaces/browser/CBpcPluginContollerXPBProxy.h"
#include "interfaces/browser/CBpcSearchSpellerXPBProxy.h"
#include "interfaces/browser/CBpcSocialmediaXPBProxy.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserPluginXPBProxy.h"
#include "interfaces/browser/CDSCPBrowserXPBProxy.h"
#include "interfaces/browser/CSPMainBrowserPresCtrlXPBProxy.h"
#include "interfaces/vehicle/CDCARQLMPiaOnlineProfileControlXPBProxy.h"
#include "interfaces/vehicle/CDConnQLMCABXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVACMPlusPlusXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVDUMMXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVFennickXPBProxy.h"
#include "interfaces/vehicle/CDConnTRVProvDataModuleXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputStreamingXPBProxy.h"
#include "interfaces/vehicle/CDMMQLMAuxiliaryInputXPBProxy.h"
#include "interfaces/vehicle/CDTeleAppCABXPBProxy.h"
#include "interfaces/vehicle/CSPRdcXPBProxy.h"
#include "interfaces/vehicle/CSPTavikXPBProxy.h"
#include "interfaces/vehicle/CSPUssoXPBProxy.h"

FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDSCPBrowserXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDSCPBrowserPluginXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDConnTRVFennickXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPMainBrowserPresCtrlXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBpcSocialmediaXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBrowserPluginControlsXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBpcPluginContollerXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDConnTRVACMPlusPlusXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDConnQLMCABXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDTeleAppCABXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDConnTRVDUMMXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CBpcSearchSpellerXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDConnTRVProvDataModuleXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPRdcXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPTavikXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDMMQLMAuxiliaryInputXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDMMQLMAuxiliaryInputStreamingXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CDCARQLMPiaOnlineProfileControlXPBProxy);
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CSPUssoXPBProxy);
