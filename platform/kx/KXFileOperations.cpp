/*
 * Wraps POSIX file calls for paths held in CKXString. Each operation tests the path with
 * isUsablePath before the system sees it, and failures come back as false.
 */
#include "platform/kx/KXFileOperations.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isDirectory(char const* path) {
  struct stat information;
  return stat(path, &information) == 0 && S_ISDIR(information.st_mode);
}

}  // namespace

namespace KXFileOperations {

bool isUsablePath(CKXString const& path) {
  return !path.isEmpty() && strlen(path.c_str()) == path.getByteLength();
}

bool getFileStatus(CKXString const& path, CKXFileStatus& status) {
  struct stat information;
  if (!isUsablePath(path) || stat(path.c_str(), &information) != 0) {
    return false;
  }
  status = CKXFileStatus(static_cast<unsigned long long>(information.st_size),
                         static_cast<unsigned int>(information.st_mode),
                         CKXDateAndTime(static_cast<long long>(information.st_mtime)));
  return true;
}

bool isGranted(CKXString const& path, int mode, int* error) {
  // The mask drops stray bits; a mode of 0 only asks whether the path exists.
  if (isUsablePath(path) && access(path.c_str(), mode & (R_OK | W_OK | X_OK)) == 0) {
    return true;
  }
  if (error != nullptr) {
    *error = isUsablePath(path) ? errno : EINVAL;
  }
  return false;
}

bool remove(CKXString const& path) {
  return isUsablePath(path) && ::remove(path.c_str()) == 0;
}

bool makeDirRecursive(CKXString const& path, unsigned int mode) {
  if (!isUsablePath(path)) {
    return false;
  }
  // Work on a copy whose separators are cut one by one to create each ancestor.
  CKXString work(path);
  char* text = work.getBuffer();
  if (text == nullptr) {
    return false;
  }
  unsigned int const length = work.getByteLength();
  // Starting at 1 keeps a leading '/' from being cut to an empty path, and i == length handles the
  // last component. "/a/b" creates "/a" at i = 2 and "/a/b" at i = 4.
  for (unsigned int i = 1; i <= length; ++i) {
    if (i != length && text[i] != '/') {
      continue;
    }
    if (text[i - 1] == '/') {
      continue;  // Doubled or trailing separator.
    }
    char const saved = text[i];
    text[i] = '\0';
    // EEXIST is also given for a plain file of that name, which is why the final isDirectory check
    // decides the result.
    if (mkdir(text, static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
      return false;
    }
    text[i] = saved;
  }
  return isDirectory(path.c_str());
}

}  // namespace KXFileOperations
