// Ledger of the blocks behind NPN_MemAlloc and NPN_MemFree.
#ifndef FENNICK_TESTING_HOST_CMEMORYLEDGER_H
#define FENNICK_TESTING_HOST_CMEMORYLEDGER_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace testhost {

// Records every block handed out. Freed blocks are kept for a while (filled and, under ASan,
// poisoned), so that a use or a second free soon after the free is seen: the latest
// FREED_BLOCKS_KEPT of them, within FREED_BYTES_KEPT bytes. Older ones go back to the
// allocator and leave the books, so a long run keeps its size; a second free of one of them
// is reported as a free of a block the ledger does not know. Plugin thread only.
class CMemoryLedger {
 public:
  enum class EFreeResult { Freed, Null, DoubleFree, Unknown };
  static constexpr size_t FREED_BLOCKS_KEPT = 1024;
  static constexpr size_t FREED_BYTES_KEPT = 16u << 20;

  CMemoryLedger() = default;
  CMemoryLedger(CMemoryLedger const&) = delete;
  CMemoryLedger& operator=(CMemoryLedger const&) = delete;
  ~CMemoryLedger();

  // A block for the plugin (NPN_MemAlloc); null when failNthAllocation says so.
  void* allocate(uint32_t size);
  // A block the host itself fills and hands to the plugin (identifier texts, strings of
  // results); never fails and does not count towards failNthAllocation.
  void* allocateForHost(uint32_t size);
  EFreeResult release(void* block);

  // The n-th plugin allocation from now fails (1: the next one); 0 cancels.
  void failNthAllocation(int n) { mFailCountdown = n; }

  bool isLive(void const* block) const;
  size_t liveBlockCount() const { return mLiveBlocks; }
  // The blocks in the books: the live ones and the freed ones still kept.
  size_t blockCount() const { return mBlocks.size(); }
  uint64_t pluginAllocationCount() const { return mPluginAllocations; }
  // One line per block still live: address, size and a running allocation number.
  std::vector<std::string> leaks() const;

 private:
  struct SBlock {
    uint32_t size;
    uint64_t serial;
    bool live;
  };
  void* allocateBlock(uint32_t size);
  // Hands the oldest freed blocks back to the allocator until the kept ones fit the bounds.
  void forgetOldFreedBlocks();

  std::unordered_map<void*, SBlock> mBlocks;
  std::deque<void*> mFreed;  // the freed blocks still kept, oldest first
  size_t mFreedBytes = 0;
  size_t mLiveBlocks = 0;
  uint64_t mSerial = 0;
  uint64_t mPluginAllocations = 0;
  int mFailCountdown = 0;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_CMEMORYLEDGER_H
