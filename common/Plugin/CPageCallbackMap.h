#pragma once

#include "common/Framework/CObjectWrapper.h"
#include "containers/TKXMap.h"

// A plugin's own list of page callbacks under handles counted from 1, for the older
// notification methods that some plugins keep beside the framework's notifications. Plugin
// thread only. Call the page from it with
// NRegistrationWalk::forEachRegistered(getInstance(), map.entries(), visit).
class CPageCallbackMap {
 public:
  enum EAdded { ADDED, NULL_CALLBACK, HANDLE_TAKEN };

  // A null callback uses no handle. Any other draws the next handle into `handle`, also when
  // that handle turns out to be taken.
  EAdded add(CObjectWrapper const& callback, int& handle) {
    if (callback.isNull()) return NULL_CALLBACK;
    handle = ++mLastHandle;
    return mCallbacks.insert(handle, callback) ? ADDED : HANDLE_TAKEN;
  }
  // False when the handle is not registered.
  bool remove(int handle) {
    int const index = mCallbacks.find(handle);
    if (index < 0) return false;
    mCallbacks.erase(index);
    return true;
  }
  TKXMap<int, CObjectWrapper> const& entries() const { return mCallbacks; }

 private:
  TKXMap<int, CObjectWrapper> mCallbacks;
  int mLastHandle = 0;
};
