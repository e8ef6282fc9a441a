#pragma once

#include <atomic>

#include "platform/kx/KXOperatingSystem.h"

// While alive, KXOperatingSystem::getProcessCPUClock reads this clock instead of clock():
// it stands still until the test sets or advances it. Thread-safe.
//
//   CKXVirtualCPUClock cpu;
//   cpu.advance(50000);  // 50 ms of processor time
class CKXVirtualCPUClock : public KXOperatingSystem::ICPUClockSource {
 public:
  explicit CKXVirtualCPUClock(unsigned long ticks = 0);
  ~CKXVirtualCPUClock() override;
  CKXVirtualCPUClock(CKXVirtualCPUClock const&) = delete;
  CKXVirtualCPUClock& operator=(CKXVirtualCPUClock const&) = delete;

  void set(unsigned long ticks) { mTicks.store(ticks); }
  void advance(unsigned long ticks) { mTicks.fetch_add(ticks); }

  unsigned long processCPUClock() override { return mTicks.load(); }

 private:
  std::atomic<unsigned long> mTicks;
  KXOperatingSystem::ICPUClockSource* mPrevious;
};
