/*
 * Tracks each block from malloc to its real free in one map keyed by address. Releasing a block
 * only marks it dead, fills it and queues it, so its entry can still expose a second free; the
 * queue's bounds decide when the memory truly goes back. Plugin and host requests share
 * allocateBlock, but only the plugin's are counted and can be made to fail.
 */
#include "testing/host/CMemoryLedger.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define HOST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HOST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HOST_POISON(p, n) ((void)(p), (void)(n))
#define HOST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace testhost {
namespace {

// Must match what malloc was given, so that filling, poisoning and the byte total cover a
// zero-byte block's single byte too.
size_t bytesOf(uint32_t size) {
  return size ? size : 1;
}

}  // namespace

CMemoryLedger::~CMemoryLedger() {
  for (auto& entry : mBlocks) {
    // Blocks still live are freed here as well, so leaks() has to be read before destruction.
    HOST_UNPOISON(entry.first, bytesOf(entry.second.size));
    std::free(entry.first);
  }
}

void* CMemoryLedger::allocateBlock(uint32_t size) {
  // A zero-byte request still gets a distinct, valid address.
  void* block = std::malloc(bytesOf(size));
  if (block) {
    // The address cannot clash with a dead entry: kept blocks have not been returned to malloc,
    // and returned ones have left the map.
    mBlocks[block] = SBlock{size, ++mSerial, true};
    ++mLiveBlocks;
  }
  return block;
}

void* CMemoryLedger::allocate(uint32_t size) {
  ++mPluginAllocations;
  // After failNthAllocation(2) the first request takes the countdown to 1 and succeeds, the second
  // takes it to 0 and gets null, and later ones succeed again.
  if (mFailCountdown > 0 && --mFailCountdown == 0) return nullptr;
  return allocateBlock(size);
}

void* CMemoryLedger::allocateForHost(uint32_t size) {
  return allocateBlock(size);
}

CMemoryLedger::EFreeResult CMemoryLedger::release(void* block) {
  if (!block) return EFreeResult::Null;
  auto it = mBlocks.find(block);
  if (it == mBlocks.end()) return EFreeResult::Unknown;
  if (!it->second.live) return EFreeResult::DoubleFree;
  it->second.live = false;
  --mLiveBlocks;
  size_t const bytes = bytesOf(it->second.size);
  // Filled before poisoning, since under ASan a write to a poisoned region is itself an error.
  std::memset(block, 0xDD, bytes);
  HOST_POISON(block, bytes);
  mFreed.push_back(block);
  mFreedBytes += bytes;
  forgetOldFreedBlocks();
  return EFreeResult::Freed;
}

void CMemoryLedger::forgetOldFreedBlocks() {
  // The latest freed block stays, however large.
  while (mFreed.size() > 1 &&
         (mFreed.size() > FREED_BLOCKS_KEPT || mFreedBytes > FREED_BYTES_KEPT)) {
    // A freed 20 MiB block exceeds the byte bound but stays while it is the only one; the next
    // free pushes it out.
    void* const oldest = mFreed.front();
    mFreed.pop_front();
    auto const it = mBlocks.find(oldest);
    size_t const bytes = bytesOf(it->second.size);
    mFreedBytes -= bytes;
    mBlocks.erase(it);
    // The allocator must get the region back unpoisoned, or a later owner of that memory would
    // trigger false reports.
    HOST_UNPOISON(oldest, bytes);
    std::free(oldest);
  }
}

bool CMemoryLedger::isLive(void const* block) const {
  auto it = mBlocks.find(const_cast<void*>(block));
  return it != mBlocks.end() && it->second.live;
}

std::vector<std::string> CMemoryLedger::leaks() const {
  std::vector<std::string> lines;
  for (auto const& entry : mBlocks) {
    if (!entry.second.live) continue;
    char text[96];
    std::snprintf(text, sizeof text, "block %p of %u bytes (allocation #%llu) was never freed",
                  entry.first, entry.second.size,
                  static_cast<unsigned long long>(entry.second.serial));
    lines.push_back(text);
  }
  return lines;
}

}  // namespace testhost
