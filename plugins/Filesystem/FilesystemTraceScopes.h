#pragma once

#include "platform/kx/CKXTraceScopeDef.h"

// The file-system plugin's trace scopes, defined in CPFilesystemScriptablePlugin.cpp.
KX_DECLARE_TRACE_SCOPES(online_Fennick_Filesystem_CPFilesystemScriptablePlugin, constructor,
                        destructor, createFile, readFile, readFileBase64, writeFile,
                        writeFileBase64, deleteFile, getDirContent, createDir, removeDir, copyFile,
                        ensureDirectoryExists, removeOldestFileInEntertainmentSandbox,
                        getSandboxAbsolutePath);
