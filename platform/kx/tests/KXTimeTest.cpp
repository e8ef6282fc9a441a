#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/kx/CKXEvent.h"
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

// A bounded wait for an event on the real clock: it lasts its bound unless the event is set,
// and a set ends it at once, however long its bound.
TEST(CKXEventTest, AWaitLastsItsBoundUnlessTheEventIsSet) {
  CKXEvent idle;
  unsigned long long const start = KXOperatingSystem::getMonotonicTime();
  EXPECT_FALSE(idle.waitMs(30));
  EXPECT_GE(KXOperatingSystem::timeDiffMonotonic(start), 30ull * 1000000ull);
  EXPECT_FALSE(idle.isSet());

  CKXEvent stop;
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.set();
  });
  EXPECT_TRUE(stop.waitMs(3600u * 1000u));  // an hour: only the set ends it
  setter.join();
  EXPECT_TRUE(stop.isSet());
  EXPECT_TRUE(stop.waitMs(3600u * 1000u));
}

// Under virtual time a wait is a sleep of its bound, or nothing once its event is set; held
// waits stand until the test passes them or their event is set.
TEST(CKXVirtualTimeTest, WaitsPassAsSleepsOrAreHeldUntilPassedOrSet) {
  CKXVirtualTime time;
  unsigned long long const start = KXOperatingSystem::getMonotonicTime();
  CKXEvent event;
  EXPECT_FALSE(event.waitMs(100));
  EXPECT_EQ(100ull * 1000000ull, KXOperatingSystem::timeDiffMonotonic(start));
  ASSERT_EQ(1u, time.sleeps().size());
  EXPECT_EQ(100u, time.sleeps()[0].ms);

  time.holdWaits(true);
  std::atomic<int> cycles{0};
  CKXEvent stop;
  std::thread worker([&] {
    while (!stop.isSet()) {
      ++cycles;
      if (stop.waitMs(100)) break;
    }
  });
  ASSERT_TRUE(time.waitForHeldWaits(1));
  EXPECT_EQ(1, cycles.load());
  EXPECT_EQ(200ull * 1000000ull, KXOperatingSystem::timeDiffMonotonic(start));
  time.passWaits(1);
  ASSERT_TRUE(time.waitForHeldWaits(2));
  EXPECT_EQ(2, cycles.load());
  EXPECT_EQ(300ull * 1000000ull, KXOperatingSystem::timeDiffMonotonic(start));
  stop.set();
  worker.join();
  EXPECT_EQ(2, cycles.load());
  CKXVirtualTime::SWaits const waits = time.waits();
  EXPECT_EQ(2u, waits.held);
  EXPECT_EQ(1u, waits.woken);
  EXPECT_EQ(0u, waits.overdue);
  EXPECT_TRUE(stop.waitMs(100));  // set: no sleep, no time
  EXPECT_EQ(3u, time.sleeps().size());
  EXPECT_EQ(300ull * 1000000ull, KXOperatingSystem::timeDiffMonotonic(start));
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
