// The bounded join measures its bound on the monotonic clock. The test sees which clock the
// wait is set up with, and that no wall-clock join is used, by standing in front of the C
// library's functions.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/kx/CKXThreadCtrl.h"

namespace {
std::atomic<int> gConditionClock{-1};
std::atomic<int> gWallClockJoins{0};
}  // namespace

extern "C" int pthread_condattr_setclock(pthread_condattr_t* attributes, clockid_t clock) {
  typedef int (*SetClock)(pthread_condattr_t*, clockid_t);
  static SetClock const next =
      reinterpret_cast<SetClock>(dlsym(RTLD_NEXT, "pthread_condattr_setclock"));
  gConditionClock.store(static_cast<int>(clock));
  return next(attributes, clock);
}

extern "C" int pthread_timedjoin_np(pthread_t thread, void** result, timespec const* deadline) {
  typedef int (*Join)(pthread_t, void**, timespec const*);
  static Join const next = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_timedjoin_np"));
  gWallClockJoins.fetch_add(1);
  return next(thread, result, deadline);
}

namespace {

class CTimedRun : public CKXThreadCtrl::IRunnable {
 public:
  explicit CTimedRun(int ms) : mMs(ms) {}
  void run() override { std::this_thread::sleep_for(std::chrono::milliseconds(mMs)); }

 private:
  int const mMs;
};

TEST(KXJoinClock, BoundedJoinWaitsOnTheMonotonicClock) {
  CTimedRun slow(300);
  int const id = CKXThreadCtrl::startThread(slow, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  EXPECT_EQ(ETIMEDOUT, CKXThreadCtrl::join(id, 20));
  EXPECT_EQ(0, CKXThreadCtrl::join(id, 5000));
  EXPECT_EQ(static_cast<int>(CLOCK_MONOTONIC), gConditionClock.load());
  EXPECT_EQ(0, gWallClockJoins.load());
}

}  // namespace
