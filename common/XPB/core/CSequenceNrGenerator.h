#pragma once

#include "platform/kx/CKXMutex.h"

// Client sequence numbers, shared by every request and posted call of the library.
class CSequenceNrGenerator {
 public:
  // The next number; the first is 1.
  static int getSequenceNumber();

 private:
  static int sSequenceNumber;
  static CKXMutex mSequenceNrMutex;
};
