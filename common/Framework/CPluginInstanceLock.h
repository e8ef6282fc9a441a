#pragma once

#include <atomic>

#include "platform/kx/CKXMutex.h"

// The lock of one plugin instance, shared by reference count with every handle on it, so
// that a handle can still take it while the instance is being destroyed on another thread.
// Guards the instance's list of handles and makes a handle's check-and-post exclusive with
// the destructor's invalidation.
class CPluginInstanceLock {
 public:
  // A new lock with one reference for the caller; null when memory ran out.
  static CPluginInstanceLock* create();

  void retain() { mReferences.fetch_add(1, std::memory_order_relaxed); }
  // Deletes the lock with its last reference.
  void release();

  void lock() { mMutex.lock(); }
  void unlock() { mMutex.unlock(); }

 private:
  CPluginInstanceLock();
  ~CPluginInstanceLock() = default;
  CPluginInstanceLock(CPluginInstanceLock const&) = delete;
  CPluginInstanceLock& operator=(CPluginInstanceLock const&) = delete;

  CKXMutex mMutex;
  std::atomic<int> mReferences;
};

// Holds a CPluginInstanceLock for the life of the scope; a null lock is not taken.
class CPluginInstanceLockGuard {
 public:
  explicit CPluginInstanceLockGuard(CPluginInstanceLock* lock) : mLock(lock) {
    if (mLock != nullptr) mLock->lock();
  }
  ~CPluginInstanceLockGuard() {
    if (mLock != nullptr) mLock->unlock();
  }
  CPluginInstanceLockGuard(CPluginInstanceLockGuard const&) = delete;
  CPluginInstanceLockGuard& operator=(CPluginInstanceLockGuard const&) = delete;

 private:
  CPluginInstanceLock* mLock;
};
