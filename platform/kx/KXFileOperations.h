#pragma once

#include "platform/kx/CKXFileStatus.h"
#include "platform/kx/CKXString.h"

// File-system operations on paths given as text. Symbolic links are followed.
namespace KXFileOperations {

// Access modes of isGranted, as access(2).
constexpr int MODE_EXECUTE = 1;
constexpr int MODE_WRITE = 2;
constexpr int MODE_READ = 4;

// False for an empty path or one with a NUL byte inside: the system would act on a
// shorter path than the one checked. Every operation here refuses such paths.
bool isUsablePath(CKXString const& path);

// True and `status` filled when the path exists; false and `status` unchanged otherwise.
bool getFileStatus(CKXString const& path, CKXFileStatus& status);
// True when the calling process may access the path in `mode` (MODE_* combined). On false,
// `error` (when set) receives the errno value.
bool isGranted(CKXString const& path, int mode, int* error);
// Removes a file or an empty directory.
bool remove(CKXString const& path);
// Creates the directory and every missing parent with `mode` (before the umask). True
// when the directory exists afterwards.
bool makeDirRecursive(CKXString const& path, unsigned int mode);

}  // namespace KXFileOperations
