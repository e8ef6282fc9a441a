// Cross-thread uses of the base types, run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "platform/kx/CKXThreadCtrl.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/kx/KXTrace.h"
#include "platform/kx/testing/CKXTraceCapture.h"
#include "platform/kx/testing/CKXVirtualTime.h"

namespace {

// Takes copies made on the starting thread and releases them on its own.
class CReleaser : public CKXThreadCtrl::IRunnable {
 public:
  // The length is added up before the assignment, which drops this thread's copy while the
  // starting thread still changes the source.
  void run() override {
    for (CKXString& s : mStrings) {
      mTotal += s.getByteLength();
      s = CKXString();
    }
    mBuffers.clear();
  }
  // Filled before the thread starts and then left to it. The members have no lock, so the starting
  // thread may read mTotal only after the join.
  std::vector<CKXString> mStrings;
  std::vector<CKXBuffer> mBuffers;
  unsigned int mTotal = 0;
};

TEST(KXThreadSafetyTest, CopiesAreReleasedOnAnotherThreadWhileTheSourceIsUsed) {
  CKXString source("shared text that is copied");
  CKXBuffer bytes("0123456789", 10);
  CReleaser releaser;
  for (int i = 0; i < 64; ++i) {
    releaser.mStrings.push_back(source);
    releaser.mBuffers.push_back(bytes);
  }
  int const id = CKXThreadCtrl::startThread(releaser, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  // Runs alongside the releases: each append and resize changes an object whose copies the other
  // thread is dropping at that time.
  for (int i = 0; i < 64; ++i) {
    source.append("!", 1);
    bytes.resize(10 + i);
  }
  ASSERT_EQ(0, CKXThreadCtrl::join(id, 0));
  // The text has 26 bytes. The 64 copies must keep that length, while the source grows by 64 to
  // 90.
  EXPECT_EQ(64u * 26u, releaser.mTotal);
  EXPECT_EQ(90u, source.getByteLength());
}

class CTracer : public CKXThreadCtrl::IRunnable {
 public:
  explicit CTracer(int index) : mIndex(index) {}
  void run() override {
    for (int i = 0; i < 50; ++i) {
      // Thread index and step make each text unique, so "t3-49" is sent once, by the last tracer
      // in its last step.
      std::string const text = "t" + std::to_string(mIndex) + "-" + std::to_string(i);
      KXTrace::send(KXTrace::LEVEL_MESSAGE, "scope", "run", text.c_str());
      KXOperatingSystem::sleepMs(10);
    }
  }
  int mIndex;
};

TEST(KXThreadSafetyTest, CaptureAndVirtualTimeRecordEveryThread) {
  // Both recorders are set up before the first thread starts and read after the last join, so no
  // line or sleep is missed.
  CKXTraceCapture capture;
  CKXVirtualTime time;
  CTracer tracers[4] = {CTracer(0), CTracer(1), CTracer(2), CTracer(3)};
  std::vector<int> ids;
  for (CTracer& tracer : tracers) {
    int const id = CKXThreadCtrl::startThread(tracer, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                              CKXThreadCtrl::DEFAULTSTACKSIZE);
    ASSERT_NE(0, id);
    ids.push_back(id);
  }
  for (int id : ids) {
    ASSERT_EQ(0, CKXThreadCtrl::join(id, 0));
  }
  // 4 threads with 50 rounds each give 200 lines and 200 sleeps; at 10 ms a sleep that totals 2000
  // ms.
  EXPECT_EQ(200u, capture.lines().size());
  EXPECT_EQ(1u, capture.count("t3-49"));
  auto const sleeps = time.sleeps();
  ASSERT_EQ(200u, sleeps.size());
  for (int id : ids) {
    // Counted per thread as well, since a total of 200 could hide sleeps recorded under the wrong
    // id.
    EXPECT_EQ(50, std::count_if(sleeps.begin(), sleeps.end(),
                                [id](SKXSleep const& s) { return s.threadId == id; }));
  }
  EXPECT_EQ(2000u, time.totalSleptMs());
}

}  // namespace
