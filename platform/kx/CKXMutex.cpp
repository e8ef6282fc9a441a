/*
 * Builds a POSIX mutex from the requested recursion mode and, where it can be had, priority
 * inheritance.
 */
#include "platform/kx/CKXMutex.h"

CKXMutex::CKXMutex(bool priorityInheritance, RecursionMode mode) {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes,
                            mode == RECURSIVE ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
  if (priorityInheritance) {
    // Refused where unsupported; the mutex then works without it.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
  }
  // The protocol may be accepted as an attribute yet refused here, so a second try goes without it
  // and keeps the recursion type.
  if (pthread_mutex_init(&mMutex, &attributes) != 0) {
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
    pthread_mutex_init(&mMutex, &attributes);
  }
  pthread_mutexattr_destroy(&attributes);
}

CKXMutex::~CKXMutex() {
  pthread_mutex_destroy(&mMutex);
}
