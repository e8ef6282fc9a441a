/*
 * Supplies the name that TRealXPBImplementation passes to its proxy's constructor. Some names are
 * fixed, most are picked per platform through selectRolename, and two are put together or read at
 * run time. The browser id is read at each call, so its platform and instance must be set before
 * the clients are created; a later change does not rename a proxy that already exists.
 */
#include "common/XPB/core/TRoleName.h"

#include <cstdlib>

#include "common/BrowserId/CBrowserId.h"
#include "platform/kx/CKXString.h"

// Returns one of the given pointers without copying, so callers must pass text that outlives the
// call, as the literals below do.
char const* selectRolename(char const* front, char const* left, char const* right) {
  switch (CBrowserId::sBrowserId.platform) {
    case CBrowserId::PLATFORM_HU:
      return front;
    case CBrowserId::PLATFORM_RSE_LEFT:
      return left;
    case CBrowserId::PLATFORM_RSE_RIGHT:
      return right;
    default:
      return "";
  }
}

// Composed names live in strings of static duration owned by their getter. The getters run
// on the thread that creates the clients.

template <>
char const* TRoleName<CDSCPBrowserXPBProxy>::getRoleName() {
  static CKXString sName;
  CKXString name("DSCPBrowser");
  // The instance suffix goes before the platform suffix. INSTANCE_ENT on the left rear seat gives
  // "DSCPBrowser_FEL_ENT_RSE_LEFT"; an instance and platform without a case here leave plain
  // "DSCPBrowser".
  switch (CBrowserId::sBrowserId.instance) {
    case CBrowserId::INSTANCE_GAV:
      // The second argument is the suffix length and must change together with the text.
      name.append("_GAV", 4);
      break;
    case CBrowserId::INSTANCE_FEL:
      name.append("_FEL", 4);
      break;
    case CBrowserId::INSTANCE_WID:
      name.append("_WID", 4);
      break;
    case CBrowserId::INSTANCE_ENT:
      name.append("_FEL_ENT", 8);
      break;
    default:
      break;
  }
  switch (CBrowserId::sBrowserId.platform) {
    case CBrowserId::PLATFORM_RSE_RIGHT:
      name.append("_RSE_RIGHT", 10);
      break;
    case CBrowserId::PLATFORM_RSE_LEFT:
      name.append("_RSE_LEFT", 9);
      break;
    default:
      break;
  }
  sName = name;
  return sName.c_str();
}

template <>
char const* TRoleName<CDSCPBrowserPluginXPBProxy>::getRoleName() {
  static CKXString sName;
  char const* value = std::getenv("ROLEPLUGINCTRL");
  // The environment variable overrides the default. One that is set but empty is not null, so it
  // yields an empty name. The text is copied because a later change to the environment may
  // invalidate what getenv returned.
  sName = value != nullptr ? value : "BrowserPluginCtrl";
  return sName.c_str();
}

template <>
char const* TRoleName<CDConnTRVFennickXPBProxy>::getRoleName() {
  return "FennickXPB";
}

template <>
char const* TRoleName<CSPMainBrowserPresCtrlXPBProxy>::getRoleName() {
  return selectRolename("Browser", "Browser_RSE_Left", "Browser_RSE_Right");
}

template <>
char const* TRoleName<CBpcSocialmediaXPBProxy>::getRoleName() {
  return selectRolename("BpcSocialmedia", "BpcSocialmedia_RSE_LEFT", "BpcSocialmedia_RSE_RIGHT");
}

template <>
char const* TRoleName<CBrowserPluginControlsXPBProxy>::getRoleName() {
  return selectRolename("Fennick", "FennickRSELeft", "FennickRSERight");
}

template <>
char const* TRoleName<CBpcPluginContollerXPBProxy>::getRoleName() {
  return selectRolename("BpcPluginController", "BpcPluginController_RSE_LEFT",
                        "BpcPluginController_RSE_RIGHT");
}

template <>
char const* TRoleName<CDConnTRVACMPlusPlusXPBProxy>::getRoleName() {
  // Both rear seats use the same name, unlike the head unit.
  return selectRolename("ACMPlusPlus", "DataComIPMostLogdeviceCtrl", "DataComIPMostLogdeviceCtrl");
}

template <>
char const* TRoleName<CDConnQLMCABXPBProxy>::getRoleName() {
  // The right name has a "CP" prefix that the left one lacks, so neither can be derived from the
  // other.
  return selectRolename("Cab", "CabPresCtrl_RSE_Left", "CPCabPresCtrl_RSE_Right");
}

template <>
char const* TRoleName<CDTeleAppCABXPBProxy>::getRoleName() {
  return selectRolename("CabInt", "CabIntPresCtrl_RSE_Left", "CPCabIntPresCtrl_RSE_Right");
}

template <>
char const* TRoleName<CDConnTRVDUMMXPBProxy>::getRoleName() {
  return "DUMM";
}

template <>
char const* TRoleName<CBpcSearchSpellerXPBProxy>::getRoleName() {
  return selectRolename("BpcSearchSpeller", "BpcSearchSpeller_RSE_LEFT",
                        "BpcSearchSpeller_RSE_RIGHT");
}

template <>
char const* TRoleName<CDConnTRVProvDataModuleXPBProxy>::getRoleName() {
  return "ProvDataModuleQLM";
}

template <>
char const* TRoleName<CSPRdcXPBProxy>::getRoleName() {
  return "RDC";
}

template <>
char const* TRoleName<CSPTavikXPBProxy>::getRoleName() {
  return "Tavik";
}

template <>
char const* TRoleName<CDMMQLMAuxiliaryInputXPBProxy>::getRoleName() {
  // The numbers do not follow the argument order: left is 3 and right is 2. The streaming names
  // below use the same mapping.
  return selectRolename("AuxInVD1", "AuxInVD3", "AuxInVD2");
}

template <>
char const* TRoleName<CDMMQLMAuxiliaryInputStreamingXPBProxy>::getRoleName() {
  return selectRolename("AuxInVDStream1", "AuxInVDStream3", "AuxInVDStream2");
}

template <>
char const* TRoleName<CDCARQLMPiaOnlineProfileControlXPBProxy>::getRoleName() {
  // Fixed on every platform, so the browser id plays no part.
  return "PortationMaster";
}

template <>
char const* TRoleName<CSPUssoXPBProxy>::getRoleName() {
  return "Usso";
}
