#pragma once

#include <sys/resource.h>

// While alive, the process opens no descriptor numbered `count` or above (the soft
// RLIMIT_NOFILE; open() then fails with EMFILE); the limit before is restored when it goes.
// Descriptors already open above it stay usable. The limit is the whole process's.
//
//   {
//     CKXDescriptorLimit const limit(64);
//     ASSERT_TRUE(limit.isSet());
//     walkTheDeepTree();
//   }
class CKXDescriptorLimit {
 public:
  explicit CKXDescriptorLimit(rlim_t count);
  ~CKXDescriptorLimit();
  CKXDescriptorLimit(CKXDescriptorLimit const&) = delete;
  CKXDescriptorLimit& operator=(CKXDescriptorLimit const&) = delete;

  // False when the limit could not be lowered (nothing then changed).
  bool isSet() const { return mSet; }

 private:
  rlimit mSaved;
  bool mSet;
};
