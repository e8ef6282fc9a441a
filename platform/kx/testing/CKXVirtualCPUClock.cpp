/*
 * Installs itself once mTicks holds its start value; destruction puts the previous source back.
 */
#include "platform/kx/testing/CKXVirtualCPUClock.h"

CKXVirtualCPUClock::CKXVirtualCPUClock(unsigned long ticks)
    : mTicks(ticks), mPrevious(KXOperatingSystem::setCPUClockSource(this)) {}

CKXVirtualCPUClock::~CKXVirtualCPUClock() {
  KXOperatingSystem::setCPUClockSource(mPrevious);
}
