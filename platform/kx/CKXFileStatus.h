/*
 * Holds the size, mode and modification time of a path as plain values, and tells directories and
 * regular files apart by the mode's type bits.
 */
#pragma once

#include "platform/kx/CKXDateAndTime.h"

// What stat(2) tells of a path; filled by KXFileOperations::getFileStatus.
class CKXFileStatus {
 public:
  static constexpr unsigned int TYPE_MASK = 0xF000;  // S_IFMT
  static constexpr unsigned int TYPE_DIRECTORY = 0x4000;
  static constexpr unsigned int TYPE_REGULAR = 0x8000;

  CKXFileStatus() = default;
  CKXFileStatus(unsigned long long size, unsigned int mode, CKXDateAndTime lastModified)
      : mSize(size), mMode(mode), mLastModified(lastModified) {}

  unsigned long long getSize() const { return mSize; }
  // st_mode: file-type bits (TYPE_MASK) and permissions.
  unsigned int getMode() const { return mMode; }
  // The whole type field is compared, since types share bits: 0x6000 contains 0x4000 but is no
  // directory.
  bool isDirectory() const { return (mMode & TYPE_MASK) == TYPE_DIRECTORY; }
  bool isRegularFile() const { return (mMode & TYPE_MASK) == TYPE_REGULAR; }
  // Whole seconds.
  CKXDateAndTime getLastModified() const { return mLastModified; }

 private:
  unsigned long long mSize = 0;
  // With the default 0 the object is neither a directory nor a regular file.
  unsigned int mMode = 0;
  CKXDateAndTime mLastModified;
};
