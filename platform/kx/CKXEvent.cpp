/*
 * Sets up the mutex, condition and flag behind a one-way stop signal, and raises it.
 */
#include "platform/kx/CKXEvent.h"

#include <time.h>

#include "platform/kx/KXOperatingSystem.h"

CKXEvent::CKXEvent() : mSet(false) {
  pthread_mutex_init(&mMutex, nullptr);
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&mSetCondition, &attributes);
  pthread_condattr_destroy(&attributes);
}

CKXEvent::~CKXEvent() {
  pthread_cond_destroy(&mSetCondition);
  pthread_mutex_destroy(&mMutex);
}

void CKXEvent::set() {
  pthread_mutex_lock(&mMutex);
  mSet.store(true, std::memory_order_release);
  // Sent under the mutex, so a waiter that tests the flag under it cannot miss the wake-up.
  pthread_cond_broadcast(&mSetCondition);
  pthread_mutex_unlock(&mMutex);
  KXOperatingSystem::eventSet(*this);
}
