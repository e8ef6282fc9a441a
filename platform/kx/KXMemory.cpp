/*
 * Pairs malloc and free behind one interface that traces a failed allocation before returning
 * null.
 */
#include "platform/kx/KXMemory.h"

#include <cstdlib>

#include "platform/kx/CKXTraceScope.h"

static const CKXTraceScopeDef
    gsTraceServerScopeDef_online_Fennick_platform_kx_KXMemory_allocChecked(
        "online_Fennick_platform_kx_KXMemory", "allocChecked", 255);

namespace KXMemory {

void* allocChecked(std::size_t size) {
  // malloc(0) may return null, which would look like a lack of memory; asking for one byte avoids
  // that.
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) {
    CKXTraceScope scope(gsTraceServerScopeDef_online_Fennick_platform_kx_KXMemory_allocChecked);
    scope.sendFormattedError("Vor_FK_KX Out of memory allocating %zu bytes", size);
  }
  return block;
}

void release(void* block) {
  std::free(block);
}

}  // namespace KXMemory
