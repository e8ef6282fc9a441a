#pragma once

#include <cstddef>

namespace KXMemory {

// Allocates `size` bytes (at least one). Gives null and writes a trace error when memory
// runs out.
void* allocChecked(std::size_t size);
// Frees a block from allocChecked; null is ignored.
void release(void* block);

}  // namespace KXMemory
