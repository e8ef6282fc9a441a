#include "platform/kx/testing/CKXVirtualTime.h"

#include <chrono>
#include <utility>

#include "platform/kx/CKXEvent.h"

namespace {

// The virtual clock starts well away from 0 so that differences never underflow.
constexpr unsigned long long kStartNs = 1000ull * 1000000000ull;
// Real-time bounds of a held wait and of waiting for held waits.
constexpr std::chrono::seconds kOverdue(10);
constexpr std::chrono::seconds kHeldWaitsBound(5);

}  // namespace

CKXVirtualTime::CKXVirtualTime()
    : mNowNs(kStartNs), mPrevious(KXOperatingSystem::setTimeSource(this)) {}

CKXVirtualTime::~CKXVirtualTime() {
  // A held wait keeps the time source in use: it must end before the source is replaced.
  holdWaits(false);
  KXOperatingSystem::setTimeSource(mPrevious);
}

void CKXVirtualTime::onSleep(Step step) {
  std::lock_guard<std::mutex> lock(mMutex);
  mStep = std::move(step);
}

std::vector<SKXSleep> CKXVirtualTime::sleeps() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mSleeps;
}

unsigned long long CKXVirtualTime::totalSleptMs() const {
  std::lock_guard<std::mutex> lock(mMutex);
  unsigned long long total = 0;
  for (SKXSleep const& sleep : mSleeps) {
    total += sleep.ms;
  }
  return total;
}

void CKXVirtualTime::advanceMs(unsigned int ms) {
  advanceNs(static_cast<unsigned long long>(ms) * 1000000ull);
}

void CKXVirtualTime::advanceNs(unsigned long long ns) {
  std::lock_guard<std::mutex> lock(mMutex);
  mNowNs += ns;
}

void CKXVirtualTime::holdWaits(bool held) {
  std::lock_guard<std::mutex> lock(mMutex);
  mWaitsHeld = held;
  if (!held) mPasses = 0;
  mWaitsChanged.notify_all();
}

void CKXVirtualTime::passWaits(size_t count) {
  std::lock_guard<std::mutex> lock(mMutex);
  mPasses += count;
  mWaitsChanged.notify_all();
}

bool CKXVirtualTime::waitForHeldWaits(size_t count) const {
  std::unique_lock<std::mutex> lock(mMutex);
  return mWaitsChanged.wait_for(lock, kHeldWaitsBound, [&] { return mWaits.held >= count; });
}

CKXVirtualTime::SWaits CKXVirtualTime::waits() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mWaits;
}

unsigned long long CKXVirtualTime::monotonicNs() {
  std::lock_guard<std::mutex> lock(mMutex);
  return mNowNs;
}

CKXVirtualTime::Step CKXVirtualTime::recordSleep(unsigned int ms) {
  mSleeps.push_back(SKXSleep{KXOperatingSystem::getCurrentTID(), ms});
  mNowNs += static_cast<unsigned long long>(ms) * 1000000ull;
  return mStep;  // A copy: the step may replace itself with onSleep.
}

void CKXVirtualTime::sleepMs(unsigned int ms) {
  std::unique_lock<std::mutex> lock(mMutex);
  size_t const index = mSleeps.size();
  Step const step = recordSleep(ms);
  lock.unlock();
  if (step) {
    step(index, ms);
  }
}

bool CKXVirtualTime::waitForEvent(CKXEvent& event, unsigned int ms) {
  std::unique_lock<std::mutex> lock(mMutex);
  if (event.isSet()) return true;
  size_t const index = mSleeps.size();
  Step const step = recordSleep(ms);
  if (mWaitsHeld) {
    ++mWaits.held;
    mWaits.lastHeldThreadId = mSleeps.back().threadId;
    mWaitsChanged.notify_all();
    bool const ended = mWaitsChanged.wait_for(
        lock, kOverdue, [&] { return !mWaitsHeld || mPasses > 0 || event.isSet(); });
    if (event.isSet()) {
      ++mWaits.woken;
    } else if (!ended) {
      ++mWaits.overdue;
    } else if (mWaitsHeld) {
      --mPasses;
    }
  }
  lock.unlock();
  if (step) {
    step(index, ms);
  }
  return event.isSet();
}

void CKXVirtualTime::eventSet(CKXEvent const&) {
  // Under the lock: a wait that has just found its event unset is already waiting.
  std::lock_guard<std::mutex> lock(mMutex);
  mWaitsChanged.notify_all();
}
