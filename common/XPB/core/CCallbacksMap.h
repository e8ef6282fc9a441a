#pragma once

#include <memory>

#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "common/XPB/core/NXPBCommonHelpers.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXMutex.h"

// One invoker's handlers: update id to response wrapper, with the handler's kind and its
// delivery flags. Owns every wrapper; lets it go when its entry is replaced or removed, and
// when the map is destroyed. A value that getValue returned keeps its wrapper alive, so a
// wrapper replaced while a dispatch uses it is deleted when that dispatch ends (possibly on
// the bus thread). Every operation holds the map's mutex.
class CCallbacksMap {
 public:
  class CValue {
   public:
    CValue()
        : type(NXPBCommonHelpers::INVALID_CALLBACK_TYPE),
          method(nullptr),
          callInPluginThread(true),
          secondFlag(true),
          excludedFromNotification(false) {}
    CValue(NXPBCommonHelpers::eXPBCallbackType type, CXPBMethodWrapperBase* method,
           bool callInPluginThread, bool secondFlag, bool excludedFromNotification)
        : type(type),
          method(method),
          callInPluginThread(callInPluginThread),
          secondFlag(secondFlag),
          excludedFromNotification(excludedFromNotification) {}

    bool isValid() const {
      return type != NXPBCommonHelpers::INVALID_CALLBACK_TYPE && method != nullptr;
    }

    NXPBCommonHelpers::eXPBCallbackType type;
    CXPBMethodWrapperBase* method;  // belongs to the map and to the copies it handed out
    bool callInPluginThread;
    bool secondFlag;
    bool excludedFromNotification;

   private:
    friend class CCallbacksMap;
    std::shared_ptr<CXPBMethodWrapperBase> hold;  // the owner of `method` in the map's values
  };

  CCallbacksMap();
  ~CCallbacksMap();
  CCallbacksMap(CCallbacksMap const&) = delete;
  CCallbacksMap& operator=(CCallbacksMap const&) = delete;

  // A null method is ignored; an entry already under the id is removed first.
  void addCallback(NXPBCommonHelpers::eXPBCallbackType type, unsigned int updateId,
                   CXPBMethodWrapperBase* method, bool callInPluginThread, bool secondFlag,
                   bool excludedFromNotification);
  void removeCallback(unsigned int updateId);
  // A copy of the entry; a default (not valid) value when there is none.
  CValue getValue(unsigned int updateId);
  // An attribute or information entry that is not excluded from notification.
  bool isNotifyAble(unsigned int updateId);
  TKXVector<unsigned int> getAllUpdateIds();
  TKXVector<unsigned int> getAllNotifiedIds();
  NXPBCommonHelpers::eXPBCallbackType getCallbackTypeById(unsigned int updateId) const;

 private:
  static bool isNotifyAble(CValue const& value);
  // Erases entry `index`, letting its wrapper go; true when it had a wrapper.
  bool removeAt(int index);

  TKXMap<unsigned int, CValue> mEntries;
  mutable CKXMutex mMutex;
};
