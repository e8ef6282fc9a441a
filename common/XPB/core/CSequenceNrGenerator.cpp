#include "common/XPB/core/CSequenceNrGenerator.h"

int CSequenceNrGenerator::sSequenceNumber = 0;
CKXMutex CSequenceNrGenerator::mSequenceNrMutex(true, CKXMutex::NONRECURSIVE);

int CSequenceNrGenerator::getSequenceNumber() {
  CKXScopedLock lock(mSequenceNrMutex);
  // Wraps to 1 rather than through negative numbers, which callers read as failures.
  if (sSequenceNumber == 0x7FFFFFFF) sSequenceNumber = 0;
  return ++sSequenceNumber;
}
