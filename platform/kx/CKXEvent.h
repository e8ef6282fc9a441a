#pragma once

#include <pthread.h>

#include <atomic>

#include "platform/kx/KXOperatingSystem.h"

// A flag that one thread sets, once, and that other threads wait for with a bound: the stop
// request of a thread that works in cycles. A wait ends as soon as the flag is set, so the
// thread that asked for the stop can join at once. Bounds are measured on the monotonic
// clock, or by the test time source when one is installed (KXOperatingSystem.h). Any thread.
//
//   while (!stop.isSet()) {
//     work();
//     if (stop.waitMs(100)) break;
//   }
class CKXEvent {
 public:
  CKXEvent();
  ~CKXEvent();
  CKXEvent(CKXEvent const&) = delete;
  CKXEvent& operator=(CKXEvent const&) = delete;

  // Sets the flag and ends every wait for it.
  void set();
  bool isSet() const { return mSet.load(std::memory_order_acquire); }
  // Until the flag is set or `ms` have passed; true when it is set.
  bool waitMs(unsigned int ms) { return KXOperatingSystem::waitForEvent(*this, ms); }

 private:
  // The wait on the monotonic clock.
  friend bool KXOperatingSystem::waitForEvent(CKXEvent& event, unsigned int ms);

  pthread_mutex_t mMutex;
  pthread_cond_t mSetCondition;  // on the monotonic clock
  std::atomic<bool> mSet;
};
