#pragma once

#include "common/FixedPaths/FixedPathPrefix.h"

// Every absolute path the library uses, in one place. They are constants of the build: a
// release build has the literals exactly as written; test builds and the page host put
// them all below one directory through the build option FENNICK_FIXED_PATH_PREFIX. Nothing
// read at run time (environment, page, file) moves them.
#define FENNICK_FIXED_PATH(path) FENNICK_FIXED_PATH_PREFIX path

namespace FixedPaths {

// The directory below which all fixed paths lie: empty in a release build.
constexpr char const PREFIX[] = FENNICK_FIXED_PATH_PREFIX;

// Root of the page-visible file store; sandbox paths resolve below it.
constexpr char const SANDBOX_ROOT[] = FENNICK_FIXED_PATH("/mnt/share/conn/PluginFS");

// Web-app management: the app storage, whose use getAppDiskSpace measures, and the file
// that names the main app's path (getMainAppUrl). Only these two are read.
constexpr char const APP_STORAGE_ROOT[] = FENNICK_FIXED_PATH("/mnt/share/conn/AppFS");
constexpr char const MAIN_APP_PATH_FILE[] =
    FENNICK_FIXED_PATH("/mnt/share/conn/browser/main/main_app_path.txt");
// Web-app management: paths of the installation's layout that nothing reads.
constexpr char const TELEAPP_DIRECTORY[] = FENNICK_FIXED_PATH("/mnt/share/conn/TeleApp/");
constexpr char const DATACOM_DIRECTORY[] = FENNICK_FIXED_PATH("/mnt/share/conn/DataComFS/");
constexpr char const HMI_DATA_DIRECTORY[] = FENNICK_FIXED_PATH("/var/opt/hmi/data/rw/");
constexpr char const APP_STORAGE_APPS[] = FENNICK_FIXED_PATH("/mnt/share/conn/AppFS/Apps");
constexpr char const APP_STORAGE_MAIN_APP[] = FENNICK_FIXED_PATH("/mnt/share/conn/AppFS/MainApp");
constexpr char const XML_DIRECTORY[] = FENNICK_FIXED_PATH("/opt/conn/xml/");
constexpr char const TELEAPP_DEM_DIRECTORY[] = FENNICK_FIXED_PATH("/mnt/share/conn/TeleApp/DEM/");
constexpr char const TELEAPP_DUMM_DIRECTORY[] = FENNICK_FIXED_PATH("/mnt/share/conn/TeleApp/DUMM/");
constexpr char const TELEAPP_RDC_DIRECTORY[] = FENNICK_FIXED_PATH("/mnt/share/conn/TeleApp/RDC/");

// The head unit's software version file (ECU type, production unit, software version), read
// by the EFI plugin's getSystemInformation.
constexpr char const ECU_VERSION_FILE[] = FENNICK_FIXED_PATH("/opt/sys/etc/qlm_version.txt");

namespace Detail {

constexpr bool isUsablePrefix(char const* prefix, unsigned long length) {
  return length == 0 || (prefix[0] == '/' && prefix[length - 1] != '/');
}

}  // namespace Detail

static_assert(Detail::isUsablePrefix(PREFIX, sizeof(PREFIX) - 1),
              "FENNICK_FIXED_PATH_PREFIX must be empty or absolute without a trailing /");

}  // namespace FixedPaths
