#pragma once

#include <condition_variable>
#include <mutex>

// Holds a thread at a point of its own choosing until the test releases it. The held thread
// calls pass(); while the latch is armed it blocks there. A new latch is armed.
class CTestLatch {
 public:
  CTestLatch() = default;
  CTestLatch(CTestLatch const&) = delete;
  CTestLatch& operator=(CTestLatch const&) = delete;

  // Called by the thread to hold: returns at once when released, else blocks until then.
  void pass();
  // Until a thread is inside pass(); false after `timeoutMs`.
  bool waitHeld(unsigned int timeoutMs);
  // Lets every held thread go and every later pass() through.
  void release();
  // Makes later pass() calls block again.
  void arm();
  // How many threads are inside pass() now.
  int heldCount() const;

 private:
  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  bool mArmed = true;
  int mHeld = 0;
};
