/*
 * Keeps one handler entry per update id and answers lookups with copies. addCallback puts the
 * wrapper under a shared pointer, removeAt drops the map's share, and a copy from getValue holds a
 * share of its own. The mutex is not recursive, so public methods do not call each other while
 * locked but use removeAt and the static isNotifyAble, which expect the lock to be held.
 */
#include "common/XPB/core/CCallbacksMap.h"

CCallbacksMap::CCallbacksMap() : mEntries(20), mMutex(true, CKXMutex::NONRECURSIVE) {}

CCallbacksMap::~CCallbacksMap() {
  CKXScopedLock lock(mMutex);
  // Runs from the back, so erasing an entry does not shift those still to be visited.
  for (int i = static_cast<int>(mEntries.size()) - 1; i >= 0; --i) removeAt(i);
}

bool CCallbacksMap::removeAt(int index) {
  if (index < 0) return false;
  bool const hadWrapper = mEntries.get(index)->second.method != nullptr;
  mEntries.erase(index);
  return hadWrapper;
}

void CCallbacksMap::addCallback(NXPBCommonHelpers::eXPBCallbackType type, unsigned int updateId,
                                CXPBMethodWrapperBase* method, bool callInPluginThread,
                                bool secondFlag, bool excludedFromNotification) {
  if (method == nullptr) return;
  CKXScopedLock lock(mMutex);
  CValue value(type, method, callInPluginThread, secondFlag, excludedFromNotification);
  // Ownership passes to the map here. The wrapper must not already be in the map, since a second,
  // separate shared pointer would delete it again.
  value.hold.reset(method);
  removeAt(mEntries.find(updateId));
  mEntries.insert(updateId, value);
}

void CCallbacksMap::removeCallback(unsigned int updateId) {
  CKXScopedLock lock(mMutex);
  removeAt(mEntries.find(updateId));
}

CCallbacksMap::CValue CCallbacksMap::getValue(unsigned int updateId) {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  // The copy is made under the lock, so its share exists before another thread can remove the
  // entry.
  return index >= 0 ? mEntries.get(index)->second : CValue();
}

bool CCallbacksMap::isNotifyAble(CValue const& value) {
  return (value.type == NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK ||
          value.type == NXPBCommonHelpers::INFORMATION_CALLBACK) &&
         !value.excludedFromNotification;
}

bool CCallbacksMap::isNotifyAble(unsigned int updateId) {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  return index >= 0 && isNotifyAble(mEntries.get(index)->second);
}

TKXVector<unsigned int> CCallbacksMap::getAllUpdateIds() {
  CKXScopedLock lock(mMutex);
  TKXVector<unsigned int> ids(static_cast<int>(mEntries.size()));
  for (int i = 0; i < static_cast<int>(mEntries.size()); ++i) ids.push_back(mEntries.get(i)->first);
  return ids;
}

TKXVector<unsigned int> CCallbacksMap::getAllNotifiedIds() {
  CKXScopedLock lock(mMutex);
  TKXVector<unsigned int> ids;
  for (int i = 0; i < static_cast<int>(mEntries.size()); ++i) {
    if (isNotifyAble(mEntries.get(i)->second)) ids.push_back(mEntries.get(i)->first);
  }
  return ids;
}

NXPBCommonHelpers::eXPBCallbackType CCallbacksMap::getCallbackTypeById(
    unsigned int updateId) const {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  return index >= 0 ? mEntries.get(index)->second.type : NXPBCommonHelpers::INVALID_CALLBACK_TYPE;
}
