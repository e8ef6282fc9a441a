#pragma once

#include <pthread.h>

// POSIX mutex. RecursionMode 0 is an ordinary mutex, 1 may be locked again by its owner.
// `priorityInheritance` asks for priority inheritance where the system offers it.
class CKXMutex {
 public:
  enum RecursionMode { NONRECURSIVE = 0, RECURSIVE = 1 };

  CKXMutex(bool priorityInheritance, RecursionMode mode);
  ~CKXMutex();
  CKXMutex(CKXMutex const&) = delete;
  CKXMutex& operator=(CKXMutex const&) = delete;

  void lock() { pthread_mutex_lock(&mMutex); }
  void unlock() { pthread_mutex_unlock(&mMutex); }
  bool tryLock() { return pthread_mutex_trylock(&mMutex) == 0; }

 private:
  pthread_mutex_t mMutex;
};

// Holds a CKXMutex for the life of the scope.
class CKXScopedLock {
 public:
  explicit CKXScopedLock(CKXMutex& mutex) : mMutex(mutex) { mMutex.lock(); }
  ~CKXScopedLock() { mMutex.unlock(); }
  CKXScopedLock(CKXScopedLock const&) = delete;
  CKXScopedLock& operator=(CKXScopedLock const&) = delete;

 private:
  CKXMutex& mMutex;
};
