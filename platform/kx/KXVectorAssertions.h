#pragma once

#include "platform/kx/KXCheapAssert.h"

// Reports of bad indices and sizes from the vector templates. Each hook writes one trace
// error and returns; the caller then leaves its container unchanged. `line` identifies the
// failing check.
namespace KXVectorAssertions {

void checkGet(int index, int size, unsigned int line);
void checkInsert(int index, const void* value, int size, unsigned int line);
void checkErase(int from, int to, int size, unsigned int line);
void checkResize(int size, unsigned int line);

enum class Check { Get, Insert, Erase, Resize };

// One hook call. `index` is the index (get, insert), the first index (erase) or the size
// asked for (resize); `last` is the last index of an erase, otherwise 0; `value` is the
// value's address of an insert, otherwise null; `size` is the container's size (0 for
// resize).
struct SReport {
  Check check;
  int index;
  int last;
  const void* value;
  int size;
  unsigned int line;
};

using CReportCapture = KXPrivate::TKXHookCapture<SReport>;

}  // namespace KXVectorAssertions
