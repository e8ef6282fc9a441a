#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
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
//
// Bounded waits for an event (CKXEvent::waitMs): one whose event is set returns at once and
// no time passes. Any other is a sleep of its bound (recorded, the clock advanced, the step
// run) and then tells whether its event is set. While waits are held, such a wait stands
// after the clock has moved and before its step, until passWaits() lets it go, its event is
// set or holding ends. A held wait that nothing ends within 10 s of real time goes on and
// counts as overdue, so that a test fails instead of hanging.
//
//   time.holdWaits(true);
//   startWorker();                      // works, then waits for its stop event
//   ASSERT_TRUE(time.waitForHeldWaits(1));
//   time.passWaits(1);                  // one more cycle
class CKXVirtualTime : public KXOperatingSystem::ITimeSource {
 public:
  using Step = std::function<void(size_t index, unsigned int ms)>;
  struct SWaits {
    size_t held = 0;           // waits that were held, in all
    size_t woken = 0;          // held waits that their event ended
    size_t overdue = 0;        // held waits that went after 10 s of real time
    int lastHeldThreadId = 0;  // the thread of the last held wait
  };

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

  // Holding waits, or no longer (which lets every held wait go).
  void holdWaits(bool held);
  // Lets `count` held waits go: those holding now, then the next ones.
  void passWaits(size_t count);
  // Until `count` waits have been held in all; false after 5 s of real time.
  bool waitForHeldWaits(size_t count) const;
  SWaits waits() const;

  unsigned long long monotonicNs() override;
  void sleepMs(unsigned int ms) override;
  bool waitForEvent(CKXEvent& event, unsigned int ms) override;
  void eventSet(CKXEvent const& event) override;

 private:
  // Records a sleep of `ms` and advances the clock (the lock held); the step to run.
  Step recordSleep(unsigned int ms);

  mutable std::mutex mMutex;
  mutable std::condition_variable mWaitsChanged;
  std::vector<SKXSleep> mSleeps;
  Step mStep;
  unsigned long long mNowNs;
  bool mWaitsHeld = false;
  size_t mPasses = 0;
  SWaits mWaits;
  KXOperatingSystem::ITimeSource* mPrevious;
};
