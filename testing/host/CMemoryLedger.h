// Ledger of the blocks behind NPN_MemAlloc and NPN_MemFree.
#ifndef FENNICK_TESTING_HOST_CMEMORYLEDGER_H
#define FENNICK_TESTING_HOST_CMEMORYLEDGER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace testhost {

// Records every block handed out. Freed blocks are kept (filled and, under ASan, poisoned)
// until the ledger dies, so an address is never reused and a double free is always seen.
// Plugin thread only.
class CMemoryLedger {
 public:
  enum class EFreeResult { Freed, Null, DoubleFree, Unknown };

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
  size_t liveBlockCount() const;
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

  std::unordered_map<void*, SBlock> mBlocks;
  uint64_t mSerial = 0;
  uint64_t mPluginAllocations = 0;
  int mFailCountdown = 0;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_CMEMORYLEDGER_H
