/*
 * Blocks threads on a flag and counts them, with one condition variable serving both sides.
 */
#include "testing/services/CTestLatch.h"

#include <chrono>

void CTestLatch::pass() {
  std::unique_lock<std::mutex> lock(mMutex);
  ++mHeld;
  mChanged.notify_all();
  // Waiting gives up the mutex, so release() and waitHeld() can run meanwhile.
  mChanged.wait(lock, [this] { return !mArmed; });
  --mHeld;
  mChanged.notify_all();
}

bool CTestLatch::waitHeld(unsigned int timeoutMs) {
  std::unique_lock<std::mutex> lock(mMutex);
  return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [this] { return mHeld > 0; });
}

void CTestLatch::release() {
  std::lock_guard<std::mutex> lock(mMutex);
  mArmed = false;
  mChanged.notify_all();
}

void CTestLatch::arm() {
  std::lock_guard<std::mutex> lock(mMutex);
  // Arm again only once heldCount() is 0: a held thread not yet awake would stay blocked.
  mArmed = true;
}

int CTestLatch::heldCount() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mHeld;
}
