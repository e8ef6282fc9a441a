// The CPU monitor in virtual time with a virtual process clock: each cycle is let go by the
// test, so samples lie exactly 100 ms apart.
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/kx/CKXThreadCtrl.h"
#include "plugins/BPC/CPCPUConsumptionMonitor.h"
#include "plugins/BPC/tests/BPCFixture.h"

namespace {

using TestHost::CVariant;
unsigned long const kFullCycle = 100000;  // one processor for 100 ms

// Until the thread `threadId` of this process has ended; false after 5 s.
bool threadEnds(int threadId) {
  for (int i = 0; i < 5000; ++i) {
    if (syscall(SYS_tgkill, getpid(), threadId, 0) != 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class CPUMonitorTest : public BPCFixture {
 protected:
  void SetUp() override {
    BPCFixture::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    mTime = &pace();
    // The process clock crosses 2^32 during the first excursion.
    mCpu.set(4294967295ul - 350000ul);
    mPlugin = embedBPC();
    ASSERT_TRUE(mPlugin.isObject());
    mAlarms = newCallback();
    call(mPlugin, "addNotificationOnEvent", {"CriticalCPU", CVariant(mAlarms)});
    ASSERT_TRUE(mPacer.waitForMonitor());
  }
  // `count` more samples, each `ticks` of processor time after the one before.
  void cycles(int count, unsigned long ticks) {
    for (int i = 0; i < count; ++i) {
      mCpu.advance(ticks);
      ASSERT_TRUE(mPacer.cycle());
    }
    mBrowser.pump();
  }
  double used() { return member(call(mPlugin, "getCpuConsumption"), "used").toDouble(); }

  CKXVirtualTime* mTime = nullptr;
  CJSFunction* mAlarms = nullptr;
};

TEST_F(CPUMonitorTest, OneAlarmPerExcursionAboveHalfAProcessor) {
  struct SRow {
    char const* name;
    int cycles;
    unsigned long ticks;
    size_t alarms;    // in all, afterwards
    double lastUsed;  // of the last alarm; 0: not checked, -1: above 0.5
  };
  // The first samples lie further apart than 100 ms (the instance's registration waits in
  // the same virtual time), so the first excursion runs at three processors.
  std::vector<SRow> const rows = {
      {"9 samples report nothing, however busy", 8, 3 * kFullCycle, 0, 0},
      {"the 10th sample raises the alarm across the clock's wrap", 1, 3 * kFullCycle, 1, -1},
      {"no second alarm while it stays high", 20, 3 * kFullCycle, 1, 0},
      {"back to normal", 40, 0, 1, 0},
      {"exactly half a processor is not critical", 40, kFullCycle / 2, 1, 0},
      {"a new excursion raises a new alarm", 1, kFullCycle, 2, 1.55 / 3.0},
      {"and again after a return", 40, 0, 2, 0},
      {"a third excursion", 1, 16 * kFullCycle, 3, 1.6 / 3.0},
  };
  for (SRow const& row : rows) {
    cycles(row.cycles, row.ticks);
    EXPECT_EQ(row.alarms, mAlarms->callCount()) << row.name;
    if (row.lastUsed != 0 && mAlarms->callCount() > 0) {
      CVariant const alarm = argument(mAlarms, mAlarms->callCount() - 1);
      if (row.lastUsed < 0) {
        EXPECT_GT(member(alarm, "used").toDouble(), 0.5) << row.name;
      } else {
        EXPECT_DOUBLE_EQ(row.lastUsed, member(alarm, "used").toDouble()) << row.name;
      }
      EXPECT_EQ(CVariant(static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN))),
                member(alarm, "total"))
          << row.name;
    }
  }
  EXPECT_TRUE(mTrace.containsText("Vor_FK_BPC CPU consumption is back to normal"));
}

TEST_F(CPUMonitorTest, ASampleLeavesTheWindowAt3001000000Nanoseconds) {
  cycles(40, 0);  // a full window of samples 100 ms apart
  struct SRow {
    unsigned long long extraNs;  // beyond the 100 ms of the next sample
    double used;                 // 1 s of processor time over the oldest sample's age
  };
  // The sample that is 3,000 ms old stays at 3,000,999,999 ns and goes at 3,001,000,000 ns.
  // The page asks 100 ms later, in the monitor's next sleep.
  SRow const rows[] = {{999999ull, 1.0 / 3.100999999}, {1000000ull, 1.0 / 3.001}};
  for (SRow const& row : rows) {
    mTime->advanceNs(row.extraNs);
    cycles(1, 1000000);
    EXPECT_DOUBLE_EQ(row.used, used()) << row.extraNs;
    cycles(40, 0);
  }
}

TEST_F(CPUMonitorTest, OnDemandValueNeedsNoMinimumOfSamples) {
  cycles(2, kFullCycle / 4);
  EXPECT_GT(used(), 0.0);
  EXPECT_EQ(0u, mAlarms->callCount());
}

TEST(CPUMonitorLoad, WrapsWithTheClockAndIsZeroWithoutElapsedTime) {
  EXPECT_EQ(0.0, CPCPUConsumptionMonitor::load(5, 1000005, 0));
  EXPECT_DOUBLE_EQ(32.0 / 1000000.0,
                   CPCPUConsumptionMonitor::load(0xFFFFFFF0u, 0x10u, 1000000000ull));
}

TEST_F(CPUMonitorTest, AnAlarmQueuedWhenTheObjectDiesIsFreedUnrun) {
  cycles(8, 3 * kFullCycle);
  mCpu.advance(3 * kFullCycle);
  ASSERT_TRUE(mPacer.cycle());  // the alarm is queued, not yet run
  ASSERT_TRUE(mTrace.containsText(
      "Vor_FK_BPC CPU consumption is critical. Requesting callback in plugin thread"));
  TestHost::CTestInstance* instance = lastInstance();
  mPacer.release();
  endPlugin(instance);
  mBrowser.pump();  // Run policy: the hand-off runs and frees the alarm
  EXPECT_EQ(0u, mAlarms->callCount());
  EXPECT_FALSE(
      mTrace.containsText("Vor_FK_BPC Critical CPU listener has been called successfully"));
}

// A page that removes the element but keeps the object: the instance's destruction stops
// the monitor at once, with no period passing, and the join when the collector finalises the
// object finds it ended.
TEST_F(CPUMonitorTest, ARemovedElementEndsItsMonitorThoughThePageKeepsTheObject) {
  CKXVirtualTime::SWaits const before = mPacer.waits();
  ASSERT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  EXPECT_EQ(1u, mPacer.waits().woken);
  EXPECT_TRUE(threadEnds(before.lastHeldThreadId));
  dropPageReferences();
  CKXVirtualTime::SWaits const after = mPacer.waits();
  EXPECT_EQ(before.held, after.held);  // no wait after the instance went
  EXPECT_EQ(1u, after.woken);
  EXPECT_EQ(0u, after.overdue);
}

// Destruction during the monitor's wait: the stop ends the wait at once, with no period
// passing, so the page's thread does not wait for the join.
TEST_F(CPUMonitorTest, DestructionEndsTheMonitorsWaitAtOnce) {
  TestHost::CTestInstance* instance = lastInstance();
  ASSERT_EQ(NPERR_NO_ERROR, endPlugin(instance));
  CKXVirtualTime::SWaits const waits = mPacer.waits();
  EXPECT_EQ(1u, waits.woken);
  EXPECT_EQ(0u, waits.overdue);
  EXPECT_FALSE(mTrace.containsText(
      "Vor_FK_BPC Termination of CPU consumption monitoring thread has failed"));
}

// The browser invalidates the objects of a destroyed instance that the page still holds:
// the monitor stops then, not at finalisation.
TEST_F(CPUMonitorTest, InvalidationOfAKeptObjectStopsItsMonitor) {
  NPObject* const object = mPlugin.toObject();
  ASSERT_EQ(NPERR_NO_ERROR, lastInstance()->destroy());
  ASSERT_NE(nullptr, object->_class->invalidate);
  object->_class->invalidate(object);
  CKXVirtualTime::SWaits const waits = mPacer.waits();
  EXPECT_EQ(1u, waits.woken);
  EXPECT_EQ(0u, waits.overdue);
  dropPageReferences();
  EXPECT_EQ(waits.held, mPacer.waits().held);
}

// A host without NPN_PluginThreadAsyncCall refuses every alarm; the monitor frees it.
class CPUMonitorRefusedTest : public CPUMonitorTest {
 protected:
  void startModule() override {
    start(FENNICK_MODULE_PATH, [](TestHost::CTestBrowser& browser) {
      browser.clearEntry(&NPNetscapeFuncs::pluginthreadasynccall);
    });
  }
};

TEST_F(CPUMonitorRefusedTest, ARefusedAlarmIsFreedByTheMonitor) {
  cycles(10, 3 * kFullCycle);
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BPC CPU consumption is critical. Requesting callback in plugin thread"));
  EXPECT_EQ(0u, mAlarms->callCount());
}

class CPUMonitorRealTimeTest : public BPCFixture {};

TEST_F(CPUMonitorRealTimeTest, DestructionDuringASleepReturnsWithinACycle) {
  mPlugin = embedBPC();
  ASSERT_TRUE(mTrace.waitForTextStart("Vor_FK_BPC Constructor address:", 5000));
  TestHost::CTestInstance* instance = lastInstance();
  dropPageReferences();
  auto const begin = std::chrono::steady_clock::now();
  instance->destroy();
  auto const took = std::chrono::steady_clock::now() - begin;
  EXPECT_LT(took, std::chrono::milliseconds(1000));
  EXPECT_FALSE(mTrace.containsText(
      "Vor_FK_BPC Termination of CPU consumption monitoring thread has failed"));
}

TEST_F(CPUMonitorRealTimeTest, AThreadThatCannotStartReportsZeroAndTheJoinError) {
  CKXThreadCtrl::setStartFailuresForTesting(1);
  mPlugin = embedBPC();
  CKXThreadCtrl::setStartFailuresForTesting(0);
  EXPECT_EQ(CVariant(0.0), member(call(mPlugin, "getCpuConsumption"), "used"));
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BPC No CPU consumption samples have been recorded. Zero consumption will be "
      "reported."));
  TestHost::CTestInstance* instance = lastInstance();
  endPlugin(instance);
  EXPECT_TRUE(mTrace.containsText(
      "Vor_FK_BPC Termination of CPU consumption monitoring thread has failed"));
}

}  // namespace
