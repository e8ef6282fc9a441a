#pragma once

#include <pthread.h>

#include <functional>
#include <vector>

#include "platform/kx/KXOperatingSystem.h"

// One KXOperatingSystem::sleepMs call seen by CKXVirtualTime.
struct SKXSleep {
  int threadId;
  unsigned int ms;
};

// While alive, KXOperatingSystem::sleepMs does not sleep: it records (thread id, ms),
// advances the virtual monotonic clock by ms and then runs the step set with onSleep, if
// any, with the sleep's index (0 for the first sleep) and ms. getMonotonicTime reads the
// virtual clock. Thread-safe; the step runs without any lock held and may itself sleep.
// Real time resumes when it is destroyed.
//
//   CKXVirtualTime time;
//   time.onSleep([&](size_t index, unsigned) { if (index == 2) peer.connect(); });
//   waitForConnection();
//   EXPECT_EQ(3u, time.sleeps().size());
class CKXVirtualTime : public KXOperatingSystem::ITimeSource {
 public:
  using Step = std::function<void(size_t index, unsigned int ms)>;

  CKXVirtualTime();
  ~CKXVirtualTime() override;
  CKXVirtualTime(CKXVirtualTime const&) = delete;
  CKXVirtualTime& operator=(CKXVirtualTime const&) = delete;

  void onSleep(Step step);
  std::vector<SKXSleep> sleeps() const;
  // Sum of all recorded sleeps.
  unsigned long long totalSleptMs() const;
  // Moves the virtual clock without a sleep.
  void advanceMs(unsigned int ms);
  void advanceNs(unsigned long long ns);

  unsigned long long monotonicNs() override;
  void sleepMs(unsigned int ms) override;

 private:
  mutable pthread_mutex_t mMutex = PTHREAD_MUTEX_INITIALIZER;
  std::vector<SKXSleep> mSleeps;
  Step mStep;
  unsigned long long mNowNs;
  KXOperatingSystem::ITimeSource* mPrevious;
};
