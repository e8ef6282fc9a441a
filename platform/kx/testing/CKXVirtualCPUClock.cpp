#include "platform/kx/testing/CKXVirtualCPUClock.h"

CKXVirtualCPUClock::CKXVirtualCPUClock(long ticks)
    : mTicks(ticks), mPrevious(KXOperatingSystem::setCPUClockSource(this)) {}

CKXVirtualCPUClock::~CKXVirtualCPUClock() {
  KXOperatingSystem::setCPUClockSource(mPrevious);
}
