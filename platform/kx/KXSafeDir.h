#pragma once

#include <dirent.h>

#include <cstddef>

// Safe directory reading: each entry is copied into the caller's buffer, never past its
// size.

// An open directory stream.
struct _dir;

// Opens the directory at `path`; null when it cannot be opened (errno tells why).
_dir* tessel_qnx_safe_opendir(const char* path);

// Opens a stream on an open directory descriptor, which the stream owns from then on (it is
// closed with the stream, or at once when this fails); null when it cannot be opened.
_dir* tessel_qnx_safe_fdopendir(int descriptor);

// Reads the next entry into `entry`, a buffer of `entrySize` bytes that must hold the
// record's header and the name with its NUL. On success gives 0 and sets `*result` to
// `entry`, or to null at the end of the directory. On failure gives an errno value and
// sets `*result` to null: EINVAL for a null argument or a buffer too small for any
// entry, ENAMETOOLONG for a name that does not fit, or the error of the read.
int tessel_qnx_safe_readdir_r(_dir* dir, struct dirent* entry, std::size_t entrySize,
                              struct dirent** result);

// Closes the stream; 0 or an errno value. Null gives EINVAL.
int tessel_qnx_safe_closedir(_dir* dir);

namespace KXSafeDir {

// Test hook: after `readsBefore` further successful reads, the next read of any stream
// fails once with `errorNumber`. An `errorNumber` of 0 cancels a pending failure.
void injectReadError(int errorNumber, unsigned int readsBefore);

}  // namespace KXSafeDir
