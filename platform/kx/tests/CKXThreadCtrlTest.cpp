/*
 * Exercises starting, joining, detaching and naming threads, then the two locking modes of
 * CKXMutex. Most tests hand a CRecorder to startThread and use the returned id for the later
 * calls. Test and thread share the recorder's atomics: a test that needs the thread alive holds
 * it, makes its checks, then releases it. The recorder lives on the test's stack, so the test
 * waits for the run, by join or by polling, before it returns.
 */
#include "platform/kx/CKXThreadCtrl.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <cstring>

#include "platform/kx/CKXMutex.h"
#include "platform/kx/KXOperatingSystem.h"

namespace {

// Records its thread id; optionally holds until released.
class CRecorder : public CKXThreadCtrl::IRunnable {
 public:
  explicit CRecorder(bool hold = false) : mHold(hold) {}
  void run() override {
    mThreadId = KXOperatingSystem::getCurrentTID();
    while (mHold.load()) {
      KXOperatingSystem::sleepMs(1);
    }
    // Counted last: a non-zero value tells a polling test that the body is past its hold loop and
    // uses no further member.
    mRuns.fetch_add(1);
  }
  void release() { mHold = false; }

  std::atomic<bool> mHold;
  std::atomic<int> mThreadId{0};
  std::atomic<int> mRuns{0};
};

TEST(CKXThreadCtrlTest, StartReturnsTheThreadsOwnIdAndJoinWaitsForIt) {
  CRecorder runnable;
  int const id = CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  EXPECT_NE(KXOperatingSystem::getCurrentTID(), id);
  EXPECT_EQ(0, CKXThreadCtrl::join(id, 0));
  EXPECT_EQ(1, runnable.mRuns.load());
  EXPECT_EQ(id, runnable.mThreadId.load());
  EXPECT_EQ(ESRCH, CKXThreadCtrl::join(id, 0));  // Joined already.
}

// The system may refuse a priority or a stack size; the thread still starts.
TEST(CKXThreadCtrlTest, StartsWithPrioritiesAndStackSizesTheSystemRefuses) {
  // One byte is below the smallest stack pthreads accept, so that thread can only start with
  // another size than the one asked for.
  struct {
    int priority;
    int stackSize;
  } const cases[] = {{10, CKXThreadCtrl::DEFAULTSTACKSIZE}, {-20, 1}, {99, 256 * 1024}};
  for (auto const& c : cases) {
    CRecorder runnable;
    int const id = CKXThreadCtrl::startThread(runnable, false, c.priority, c.stackSize);
    ASSERT_NE(0, id) << c.priority;
    EXPECT_EQ(0, CKXThreadCtrl::join(id, 0));
    EXPECT_EQ(1, runnable.mRuns.load());
  }
}

TEST(CKXThreadCtrlTest, BoundedJoinTimesOutWhileTheThreadRuns) {
  CRecorder runnable(true);
  int const id =
      CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY, 64 * 1024);
  ASSERT_NE(0, id);
  // The held thread outlasts the 20 ms. A join that timed out leaves the id joinable, which the
  // second join relies on.
  EXPECT_EQ(ETIMEDOUT, CKXThreadCtrl::join(id, 20));
  runnable.release();
  EXPECT_EQ(0, CKXThreadCtrl::join(id, 5000));
}

TEST(CKXThreadCtrlTest, DetachedThreadRunsAndCannotBeJoined) {
  CRecorder runnable(true);
  int const id = CKXThreadCtrl::startThread(runnable, true, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  // Asked while the thread is held, so its id is still known and the answer is EINVAL, not ESRCH.
  EXPECT_EQ(EINVAL, CKXThreadCtrl::join(id, 0));
  runnable.release();
  // No join can wait for a detached thread, so the test polls; runnable must stay in scope until
  // the body is done.
  while (runnable.mRuns.load() == 0) {
    KXOperatingSystem::sleepMs(1);
  }
}

// A joinable thread given up while it runs, or after it ended, cleans up by itself: it
// leaves the table (ESRCH) without anyone joining it.
TEST(CKXThreadCtrlTest, ThreadDetachedLaterLeavesWithoutAJoin) {
  for (bool const whileRunning : {true, false}) {
    SCOPED_TRACE(whileRunning ? "detached while it runs" : "detached after its body ended");
    // Held only in the first round; in the second the body runs straight through and the test
    // waits for its count.
    CRecorder runnable(whileRunning);
    int const id = CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                              CKXThreadCtrl::DEFAULTSTACKSIZE);
    ASSERT_NE(0, id);
    if (!whileRunning) {
      while (runnable.mRuns.load() == 0) KXOperatingSystem::sleepMs(1);
    }
    EXPECT_EQ(0, CKXThreadCtrl::detach(id));
    // Given up once only; a thread that had ended may have left the table already.
    int const again = CKXThreadCtrl::detach(id);
    if (whileRunning) {
      EXPECT_EQ(EINVAL, again);
    } else {
      EXPECT_TRUE(again == EINVAL || again == ESRCH) << again;
    }
    runnable.release();
    // Starts as EINVAL to enter the loop. join answers EINVAL while the detached id is in the
    // table and ESRCH once it has left.
    int joined = EINVAL;
    while (joined == EINVAL) {
      joined = CKXThreadCtrl::join(id, 0);
      if (joined == EINVAL) KXOperatingSystem::sleepMs(1);
    }
    EXPECT_EQ(ESRCH, joined);
  }
  EXPECT_EQ(ESRCH, CKXThreadCtrl::detach(0));
}

TEST(CKXThreadCtrlTest, NamesAStartedThreadCutTo15Bytes) {
  CRecorder runnable(true);
  int const id = CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  EXPECT_TRUE(CKXThreadCtrl::setThreadName(id, "FennickConnectionThread"));
  char name[32];
  char path[64];
  // Linux lists a live thread here under its kernel thread id, so the file opens only if id is
  // that number and the hold keeps the thread alive.
  snprintf(path, sizeof path, "/proc/self/task/%d/comm", id);
  FILE* comm = fopen(path, "r");
  ASSERT_NE(nullptr, comm);
  ASSERT_NE(nullptr, fgets(name, sizeof name, comm));
  fclose(comm);
  // The name has 23 bytes, of which Linux keeps 15 and a NUL. The newline comes from the comm
  // file.
  EXPECT_STREQ("FennickConnecti\n", name);
  runnable.release();
  EXPECT_EQ(0, CKXThreadCtrl::join(id, 0));
  EXPECT_FALSE(CKXThreadCtrl::setThreadName(id, "gone"));
  EXPECT_FALSE(CKXThreadCtrl::setThreadName(id, nullptr));
}

TEST(CKXThreadCtrlTest, FailureHookMakesStartsFailWithoutRunning) {
  CRecorder runnable;
  // With 2, the next two starts return 0, joinable or detached alike, and the third one works.
  CKXThreadCtrl::setStartFailuresForTesting(2);
  EXPECT_EQ(0, CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                          CKXThreadCtrl::DEFAULTSTACKSIZE));
  EXPECT_EQ(0, CKXThreadCtrl::startThread(runnable, true, CKXThreadCtrl::DEFAULTPRIORITY,
                                          CKXThreadCtrl::DEFAULTSTACKSIZE));
  int const id = CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE);
  ASSERT_NE(0, id);
  EXPECT_EQ(0, CKXThreadCtrl::join(id, 0));
  EXPECT_EQ(1, runnable.mRuns.load());

  CKXThreadCtrl::setStartFailuresForTesting(-1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(0, CKXThreadCtrl::startThread(runnable, false, CKXThreadCtrl::DEFAULTPRIORITY,
                                            CKXThreadCtrl::DEFAULTSTACKSIZE));
  }
  // After -1 the starts fail until this reset. The setting outlives the test, so without it later
  // tests could start no thread.
  CKXThreadCtrl::setStartFailuresForTesting(0);
  EXPECT_EQ(1, runnable.mRuns.load());
}

TEST(CKXThreadCtrlTest, UnknownIdIsNotJoined) {
  EXPECT_EQ(ESRCH, CKXThreadCtrl::join(0, 0));
  // The calling thread exists but did not come from startThread, so its id is unknown here.
  EXPECT_EQ(ESRCH, CKXThreadCtrl::join(KXOperatingSystem::getCurrentTID(), 0));
}

struct STryLock {
  CKXMutex* mutex;
  bool acquired;
};

// Runs on a second pthread, because a recursive mutex refuses only threads other than its owner. A
// lock gained is given back, or it would stay locked after the thread ends.
void* tryLockFromOtherThread(void* argument) {
  STryLock* attempt = static_cast<STryLock*>(argument);
  attempt->acquired = attempt->mutex->tryLock();
  if (attempt->acquired) {
    attempt->mutex->unlock();
  }
  return nullptr;
}

TEST(CKXMutexTest, RecursiveModeMayBeRelockedByItsOwnerOnly) {
  CKXMutex recursive(true, CKXMutex::RECURSIVE);
  recursive.lock();
  EXPECT_TRUE(recursive.tryLock());
  // Preset to the opposite of the expected answer, so the check fails if the thread never writes
  // it.
  STryLock attempt{&recursive, true};
  pthread_t other;
  ASSERT_EQ(0, pthread_create(&other, nullptr, tryLockFromOtherThread, &attempt));
  pthread_join(other, nullptr);
  EXPECT_FALSE(attempt.acquired);
  // lock() and tryLock() took the mutex twice, so it takes two unlocks before another thread can
  // get it.
  recursive.unlock();
  recursive.unlock();
  attempt.acquired = false;
  ASSERT_EQ(0, pthread_create(&other, nullptr, tryLockFromOtherThread, &attempt));
  pthread_join(other, nullptr);
  EXPECT_TRUE(attempt.acquired);

  CKXMutex plain(true, CKXMutex::NONRECURSIVE);
  {
    CKXScopedLock lock(plain);
    EXPECT_FALSE(plain.tryLock());
  }
  EXPECT_TRUE(plain.tryLock());
  plain.unlock();
}

}  // namespace
