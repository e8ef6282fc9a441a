#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/kx/KXOperatingSystem.h"
#include "platform/kx/testing/CKXVirtualCPUClock.h"
#include "platform/kx/testing/CKXVirtualTime.h"

namespace {

TEST(KXOperatingSystemTest, IdsAndClock) {
  EXPECT_EQ(static_cast<int>(getpid()), KXOperatingSystem::getCurrentPID());
  EXPECT_GT(KXOperatingSystem::getCurrentTID(), 0);
  unsigned long long stored = 0;
  unsigned long long const now = KXOperatingSystem::getMonotonicTime(&stored);
  EXPECT_EQ(now, stored);
  EXPECT_GE(KXOperatingSystem::getMonotonicTime(), now);
}

void onSignal(int) {}

struct SSignaller {
  pthread_t target;
  std::atomic<bool> stop{false};
};

void* signalRepeatedly(void* argument) {
  SSignaller* signaller = static_cast<SSignaller*>(argument);
  while (!signaller->stop.load()) {
    pthread_kill(signaller->target, SIGUSR1);
    timespec pause{0, 2000000};
    nanosleep(&pause, nullptr);
  }
  return nullptr;
}

TEST(KXOperatingSystemTest, RealSleepLastsAtLeastItsTimeDespiteSignals) {
  struct sigaction action;
  struct sigaction previous;
  memset(&action, 0, sizeof action);
  action.sa_handler = onSignal;  // Without SA_RESTART: the sleep sees EINTR.
  sigaction(SIGUSR1, &action, &previous);

  SSignaller signaller;
  signaller.target = pthread_self();
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, nullptr, signalRepeatedly, &signaller));
  unsigned long long const start = KXOperatingSystem::getMonotonicTime();
  KXOperatingSystem::sleepMs(60);
  unsigned long long const elapsed = KXOperatingSystem::timeDiffMonotonic(start);
  signaller.stop = true;
  pthread_join(thread, nullptr);
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_GE(elapsed, 60ull * 1000000ull);
}

TEST(CKXVirtualTimeTest, SleepsAdvanceTheClockWithoutWallTime) {
  unsigned long long const realStart = KXOperatingSystem::getMonotonicTime();
  {
    CKXVirtualTime time;
    unsigned long long const start = KXOperatingSystem::getMonotonicTime();
    for (int i = 0; i < 5; ++i) {
      KXOperatingSystem::sleepMs(100);
    }
    KXOperatingSystem::sleepMs(10);
    EXPECT_EQ(510ull * 1000000ull, KXOperatingSystem::timeDiffMonotonic(start));
    EXPECT_EQ(510u, KXOperatingSystem::getMonotonicTimeMs() - start / 1000000ull);
    time.advanceMs(5);
    EXPECT_EQ(515ull * 1000000ull, KXOperatingSystem::timeDiffMonotonic(start));

    auto const sleeps = time.sleeps();
    ASSERT_EQ(6u, sleeps.size());
    EXPECT_EQ(KXOperatingSystem::getCurrentTID(), sleeps[0].threadId);
    EXPECT_EQ(100u, sleeps[4].ms);
    EXPECT_EQ(10u, sleeps[5].ms);
    EXPECT_EQ(510u, time.totalSleptMs());
  }
  // Real time again: the loop above cost no 510 ms, and the clock is the real one.
  EXPECT_LT(KXOperatingSystem::timeDiffMonotonic(realStart), 400ull * 1000000ull);
  unsigned long long const before = KXOperatingSystem::getMonotonicTime();
  KXOperatingSystem::sleepMs(5);
  EXPECT_GE(KXOperatingSystem::timeDiffMonotonic(before), 5ull * 1000000ull);
}

// The shape of every bounded poll in the library: a step during the Nth sleep ends it.
TEST(CKXVirtualTimeTest, StepRunsDuringTheChosenSleep) {
  CKXVirtualTime time;
  bool connected = false;
  std::vector<size_t> seen;
  time.onSleep([&](size_t index, unsigned int ms) {
    seen.push_back(index);
    EXPECT_EQ(index < 5 ? 10u : 100u, ms);
    if (index == 6) {
      connected = true;
    }
  });
  int polls = 0;
  for (int i = 0; i < 5 && !connected; ++i, ++polls) {
    KXOperatingSystem::sleepMs(10);
  }
  for (int i = 0; i < 9 && !connected; ++i, ++polls) {
    KXOperatingSystem::sleepMs(100);
  }
  EXPECT_TRUE(connected);
  EXPECT_EQ(7, polls);
  EXPECT_EQ((std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}), seen);
}

TEST(CKXVirtualTimeTest, StepMaySleepAndReplaceItself) {
  CKXVirtualTime time;
  time.onSleep([&](size_t index, unsigned int) {
    if (index == 0) {
      KXOperatingSystem::sleepMs(1);  // Nested: recorded as sleep 1, no deadlock.
      time.onSleep(nullptr);
    }
  });
  KXOperatingSystem::sleepMs(50);
  KXOperatingSystem::sleepMs(7);
  auto const sleeps = time.sleeps();
  ASSERT_EQ(3u, sleeps.size());
  EXPECT_EQ(50u, sleeps[0].ms);
  EXPECT_EQ(1u, sleeps[1].ms);
  EXPECT_EQ(7u, sleeps[2].ms);
}

TEST(KXProcessorTest, OnlineProcessorsAsTheSystemCountsThem) {
  EXPECT_GE(KXOperatingSystem::getOnlineProcessorCount(), 1);
  EXPECT_EQ(sysconf(_SC_NPROCESSORS_ONLN), KXOperatingSystem::getOnlineProcessorCount());
}

TEST(KXProcessorTest, ProcessClockCountsWorkAndCanBeReplaced) {
  unsigned long const before = KXOperatingSystem::getProcessCPUClock();
  ASSERT_NE(~0ul, before);
  volatile unsigned long sum = 0;
  while (KXOperatingSystem::getProcessCPUClock() - before < 2000) {
    for (int i = 0; i < 100000; ++i) sum = sum + static_cast<unsigned long>(i);
  }
  {
    CKXVirtualCPUClock cpu(4294967290ul);
    EXPECT_EQ(4294967290ul, KXOperatingSystem::getProcessCPUClock());
    cpu.advance(10);
    // Past 2^32 a 32-bit reader sees the clock wrap.
    EXPECT_EQ(4u, static_cast<unsigned int>(KXOperatingSystem::getProcessCPUClock()));
  }
  // The C library's clock again, which went on counting meanwhile.
  EXPECT_GE(KXOperatingSystem::getProcessCPUClock(), before + 2000);
}

}  // namespace
