#include "platform/kx/testing/CKXVirtualTime.h"

#include <utility>

namespace {

// The virtual clock starts well away from 0 so that differences never underflow.
constexpr unsigned long long kStartNs = 1000ull * 1000000000ull;

}  // namespace

CKXVirtualTime::CKXVirtualTime()
    : mNowNs(kStartNs), mPrevious(KXOperatingSystem::setTimeSource(this)) {}

CKXVirtualTime::~CKXVirtualTime() {
  KXOperatingSystem::setTimeSource(mPrevious);
  pthread_mutex_destroy(&mMutex);
}

void CKXVirtualTime::onSleep(Step step) {
  pthread_mutex_lock(&mMutex);
  mStep = std::move(step);
  pthread_mutex_unlock(&mMutex);
}

std::vector<SKXSleep> CKXVirtualTime::sleeps() const {
  pthread_mutex_lock(&mMutex);
  std::vector<SKXSleep> copy = mSleeps;
  pthread_mutex_unlock(&mMutex);
  return copy;
}

unsigned long long CKXVirtualTime::totalSleptMs() const {
  unsigned long long total = 0;
  pthread_mutex_lock(&mMutex);
  for (SKXSleep const& sleep : mSleeps) {
    total += sleep.ms;
  }
  pthread_mutex_unlock(&mMutex);
  return total;
}

void CKXVirtualTime::advanceMs(unsigned int ms) {
  advanceNs(static_cast<unsigned long long>(ms) * 1000000ull);
}

void CKXVirtualTime::advanceNs(unsigned long long ns) {
  pthread_mutex_lock(&mMutex);
  mNowNs += ns;
  pthread_mutex_unlock(&mMutex);
}

unsigned long long CKXVirtualTime::monotonicNs() {
  pthread_mutex_lock(&mMutex);
  unsigned long long const now = mNowNs;
  pthread_mutex_unlock(&mMutex);
  return now;
}

void CKXVirtualTime::sleepMs(unsigned int ms) {
  SKXSleep const sleep{KXOperatingSystem::getCurrentTID(), ms};
  pthread_mutex_lock(&mMutex);
  size_t const index = mSleeps.size();
  mSleeps.push_back(sleep);
  mNowNs += static_cast<unsigned long long>(ms) * 1000000ull;
  Step step = mStep;  // A copy: the step may replace itself with onSleep.
  pthread_mutex_unlock(&mMutex);
  if (step) {
    step(index, ms);
  }
}
