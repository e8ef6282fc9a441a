#pragma once

#include "common/XPB/core/NXPBCommonHelpers.h"
#include "containers/TKXMap.h"
#include "platform/kx/CKXMutex.h"
#include "platform/xpb/XPBTypes.h"

class CXPBIStream;

// Per attribute update id of one client: a copy of the last valid message (or of the first
// one while none was valid) and the data state of the last one. Bytes are copied in and
// out; nothing points into the cache from outside.
class CAttributeValueCacher {
 public:
  struct TCachedItem {
    unsigned char* data = nullptr;  // owned, allocated as an array
    int size = 0;
    XPB::DataStateType state = XPB::DATA_STATE_UNKNOWN;
  };

  CAttributeValueCacher();
  ~CAttributeValueCacher();
  CAttributeValueCacher(CAttributeValueCacher const&) = delete;
  CAttributeValueCacher& operator=(CAttributeValueCacher const&) = delete;

  // Stores the stream's data for the id; state 2 when the message was valid, else 1.
  void cacheData(unsigned int updateId, CXPBIStream const& stream, XPB::DataStateType state);
  // The same with the first `size` bytes of the stream's data (never more than it holds).
  void cacheData(unsigned int updateId, CXPBIStream const& stream, int size,
                 XPB::DataStateType state);
  void cacheData(unsigned int updateId, NXPBCommonHelpers::CCachedStreamData const& data,
                 XPB::DataStateType state);

  // Loads a copy of the cached bytes into the stream, whatever their state; false (stream
  // and size untouched) when nothing is cached.
  bool getData(unsigned int updateId, CXPBIStream& stream, int& size) const;
  bool getData(unsigned int updateId, CXPBIStream& stream) const;
  bool isDataValid(unsigned int updateId) const;
  bool isDataReceived(unsigned int updateId) const;
  bool removeAttributeFromCache(unsigned int updateId);

 private:
  void store(unsigned int updateId, unsigned char const* bytes, int size, XPB::DataStateType state);

  TKXMap<unsigned int, TCachedItem> mEntries;
  mutable CKXMutex mMutex;
};
