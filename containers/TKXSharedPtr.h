#pragma once

#include "platform/kx/KXAtomic.h"
#include "platform/kx/KXMemory.h"

namespace KXPrivate {

// The shared record of a TKXSharedPtr: the owner count and the owned object.
struct CKXPtrHolder {
  unsigned int count;
  void* object;
};

}  // namespace KXPrivate

// Reference-counted owner of an object that `ClosePolicy::close(T*)` closes when the last
// owner lets go. Copies and assignments share the object; only the count is thread-safe.
template <typename T, typename ClosePolicy>
class TKXSharedPtr {
 public:
  // Owns `object` (null owns nothing).
  explicit TKXSharedPtr(T* object = nullptr) : mHolder(nullptr) {
    if (object == nullptr) {
      return;
    }
    mHolder = static_cast<KXPrivate::CKXPtrHolder*>(
        KXMemory::allocChecked(sizeof(KXPrivate::CKXPtrHolder)));
    if (mHolder == nullptr) {
      // Nobody could ever close it otherwise.
      ClosePolicy::close(object);
      return;
    }
    mHolder->count = 1;
    mHolder->object = object;
  }
  TKXSharedPtr(const TKXSharedPtr& other) : mHolder(other.mHolder) { acquire(); }
  TKXSharedPtr& operator=(const TKXSharedPtr& other) {
    if (mHolder != other.mHolder) {
      releaseHolder();
      mHolder = other.mHolder;
      acquire();
    }
    return *this;
  }
  ~TKXSharedPtr() { releaseHolder(); }

  T* get() const { return mHolder != nullptr ? static_cast<T*>(mHolder->object) : nullptr; }
  // Owners of the object, 0 when empty.
  unsigned int useCount() const { return mHolder != nullptr ? KXAtomic::load(&mHolder->count) : 0; }
  bool sharesWith(const TKXSharedPtr& other) const { return mHolder == other.mHolder; }

 private:
  void acquire() {
    if (mHolder != nullptr) {
      KXAtomic::add(&mHolder->count, 1);
    }
  }
  void releaseHolder() {
    KXPrivate::CKXPtrHolder* holder = mHolder;
    mHolder = nullptr;
    if (holder == nullptr || KXAtomic::testDecrement(&holder->count)) {
      return;
    }
    ClosePolicy::close(static_cast<T*>(holder->object));
    KXMemory::release(holder);
  }

  KXPrivate::CKXPtrHolder* mHolder;
};
