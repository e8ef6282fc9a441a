#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// Texts shared by the file-system plugin's methods.
inline constexpr char kInvalidSandboxPathText[] =
    "Vor_FK_FS Path \"%s\" could not be converted to a valid path inside sandbox.";

// The file-system plugin's trace scopes, defined in CPFilesystemScriptablePlugin.cpp.
#define FILESYSTEM_SCOPE(method) \
  KX_TRACE_SCOPE(online_Fennick_Filesystem_CPFilesystemScriptablePlugin, method)
#define FILESYSTEM_DECLARE_SCOPE(method) \
  KX_DECLARE_TRACE_SCOPE(online_Fennick_Filesystem_CPFilesystemScriptablePlugin, method)

FILESYSTEM_DECLARE_SCOPE(constructor);
FILESYSTEM_DECLARE_SCOPE(destructor);
FILESYSTEM_DECLARE_SCOPE(createFile);
FILESYSTEM_DECLARE_SCOPE(readFile);
FILESYSTEM_DECLARE_SCOPE(readFileBase64);
FILESYSTEM_DECLARE_SCOPE(writeFile);
FILESYSTEM_DECLARE_SCOPE(writeFileBase64);
FILESYSTEM_DECLARE_SCOPE(deleteFile);
FILESYSTEM_DECLARE_SCOPE(getDirContent);
FILESYSTEM_DECLARE_SCOPE(createDir);
FILESYSTEM_DECLARE_SCOPE(removeDir);
FILESYSTEM_DECLARE_SCOPE(copyFile);
FILESYSTEM_DECLARE_SCOPE(ensureDirectoryExists);
FILESYSTEM_DECLARE_SCOPE(removeOldestFileInEntertainmentSandbox);
FILESYSTEM_DECLARE_SCOPE(getSandboxAbsolutePath);
