// The bounded join measures its bound on the monotonic clock. The test sees the clock the
// join asks for by standing in front of the C library's clock-join function.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <atomic>

#include "platform/kx/CKXThreadCtrl.h"

namespace {
std::atomic<int> gJoinClock{-1};
std::atomic<int> gWallClockJoins{0};
}  // namespace

extern "C" int pthread_clockjoin_np(pthread_t thread, void** result, clockid_t clock,
                                    timespec const* deadline) {
  typedef int (*Join)(pthread_t, void**, clockid_t, timespec const*);
  static Join const next = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_clockjoin_np"));
  gJoinClock.store(static_cast<int>(clock));
  return next(thread, result, clock, deadline);
}

extern "C" int pthread_timedjoin_np(pthread_t thread, void** result, timespec const* deadline) {
  typedef int (*Join)(pthread_t, void**, timespec const*);
  static Join const next = reinterpret_cast<Join>(dlsym(RTLD_NEXT, "pthread_timedjoin_np"));
  gWallClockJoins.fetch_add(1);
  return next(thread, result, deadline);
}

namespace {

class CShortRun : public CKXThreadCtrl::IRunnable {
 public:
  void run() override {}
};

TEST(KXJoinClock, BoundedJoinWaitsOnTheMonotonicClock) {
  CShortRun body;
  int const id = CKXThreadCtrl::startThread(body, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  EXPECT_EQ(0, CKXThreadCtrl::join(id, 5000));
  EXPECT_EQ(static_cast<int>(CLOCK_MONOTONIC), gJoinClock.load());
  EXPECT_EQ(0, gWallClockJoins.load());
}

}  // namespace
