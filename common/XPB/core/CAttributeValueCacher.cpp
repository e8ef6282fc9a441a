/*
 * Keeps a private copy of message bytes and a data state for each update id. The cacheData
 * overloads check their input and hand it to store(), which adds an entry or updates the present
 * one; input that fails the check leaves the cache as it was. The getters look the id up under the
 * same mutex, so a reader never meets a half-written entry.
 */
#include "common/XPB/core/CAttributeValueCacher.h"

#include <cstring>
#include <new>

#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"

#define KX_TRACE_PATH online_Fennick_common_XPB_CAttributeValueCacher
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, cacheData);

namespace {
// Gives null when memory runs out instead of throwing, so the caller must test the result.
unsigned char* copyOf(unsigned char const* bytes, int size) {
  unsigned char* copy = new (std::nothrow) unsigned char[size];
  if (copy != nullptr) std::memcpy(copy, bytes, static_cast<size_t>(size));
  return copy;
}
}  // namespace

CAttributeValueCacher::CAttributeValueCacher() : mMutex(true, CKXMutex::RECURSIVE) {}

CAttributeValueCacher::~CAttributeValueCacher() {
  CKXScopedLock lock(mMutex);
  // An item has no destructor that frees its bytes, so each buffer has to be deleted before the
  // entries are cleared.
  for (int i = 0; i < static_cast<int>(mEntries.size()); ++i) {
    delete[] mEntries.get(i)->second.data;
  }
  mEntries.clear();
}

void CAttributeValueCacher::cacheData(unsigned int updateId, CXPBIStream const& stream,
                                      XPB::DataStateType state) {
  CKXTraceScope scope(KX_SCOPE(cacheData));
  unsigned char const* data = stream.getData();
  int const size = static_cast<int>(stream.getSize());
  if (data == nullptr || size <= 0) {
    scope.sendFormattedError(
        "Vor_FK_XPB CAttributeValueCacher.cacheData() corrupted XPB input stream, "
        "responseId=0x%.8x, size=%d, data=%p, tid=%d",
        updateId, size, static_cast<void const*>(data), KXOperatingSystem::getCurrentTID());
    return;
  }
  store(updateId, data, size, state);
}

void CAttributeValueCacher::cacheData(unsigned int updateId, CXPBIStream const& stream, int size,
                                      XPB::DataStateType state) {
  CKXTraceScope scope(KX_SCOPE(cacheData));
  unsigned char const* data = stream.getData();
  // The order matters: a size of -1 is caught by the second test, before the cast would turn it
  // into a huge unsigned number. A size of 8 for a stream of 4 bytes fails the third test.
  if (data == nullptr || size <= 0 || static_cast<unsigned int>(size) > stream.getSize()) {
    scope.sendFormattedError(
        "Vor_FK_XPB CAttributeValueCacher.cacheData() corrupted XPB input stream wtih size, "
        "responseId=0x%.8x, size=%d, data=%p, tid=%d",
        updateId, size, static_cast<void const*>(data), KXOperatingSystem::getCurrentTID());
    return;
  }
  store(updateId, data, size, state);
}

void CAttributeValueCacher::cacheData(unsigned int updateId,
                                      NXPBCommonHelpers::CCachedStreamData const& data,
                                      XPB::DataStateType state) {
  CKXTraceScope scope(KX_SCOPE(cacheData));
  if (data.data == nullptr || data.size <= 0) {
    scope.sendFormattedError(
        "Vor_FK_XPB CAttributeValueCacher.cacheData() corrupted XPB  stream, responseId=0x%.8x, "
        "size=%d, data=%p, pid=%d, tid=%d",
        updateId, data.size, static_cast<void const*>(data.data),
        KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID());
    return;
  }
  store(updateId, data.data, data.size, state);
}

// The input was checked by the callers: bytes is not null and size is above 0. Example: a valid
// message of 4 bytes followed by an invalid one of 8 leaves the first 4 bytes in place and changes
// only the state.
void CAttributeValueCacher::store(unsigned int updateId, unsigned char const* bytes, int size,
                                  XPB::DataStateType state) {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  if (index < 0) {
    TCachedItem item;
    item.data = copyOf(bytes, size);
    // Null data goes with size 0, here and below. The entry is still added, so the id counts as
    // received.
    item.size = item.data != nullptr ? size : 0;
    item.state = state;
    // The item is a plain copyable struct, so when the map does not take it, the buffer is still
    // owned here.
    if (!mEntries.insert(updateId, item)) delete[] item.data;
    return;
  }
  TCachedItem& item = mEntries.get(index)->second;
  item.state = state;
  // Only a valid message replaces the bytes.
  if (state != XPB::DATA_STATE_VALID) return;
  // A message of the same size reuses the buffer; otherwise the old one is freed before the new
  // one is requested.
  if (item.size != size || item.data == nullptr) {
    delete[] item.data;
    item.data = new (std::nothrow) unsigned char[size];
    item.size = item.data != nullptr ? size : 0;
  }
  if (item.data != nullptr) std::memcpy(item.data, bytes, static_cast<size_t>(size));
}

bool CAttributeValueCacher::getData(unsigned int updateId, CXPBIStream& stream, int& size) const {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  if (index < 0) return false;
  TCachedItem const& item = mEntries.get(index)->second;
  // An entry without bytes still counts as found: the stream is emptied, size becomes 0 and the
  // result is true.
  if (item.data != nullptr && item.size > 0) {
    stream.load(item.data, static_cast<unsigned int>(item.size));
  } else {
    stream.clear();
  }
  size = item.size;
  return true;
}

bool CAttributeValueCacher::getData(unsigned int updateId, CXPBIStream& stream) const {
  int size = 0;
  return getData(updateId, stream, size);
}

bool CAttributeValueCacher::isDataValid(unsigned int updateId) const {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  // Looks at the state alone, so an entry that kept older bytes reports false after an invalid
  // message, while isDataReceived still reports true.
  return index >= 0 && mEntries.get(index)->second.state == XPB::DATA_STATE_VALID;
}

bool CAttributeValueCacher::isDataReceived(unsigned int updateId) const {
  CKXScopedLock lock(mMutex);
  return mEntries.find(updateId) >= 0;
}

bool CAttributeValueCacher::removeAttributeFromCache(unsigned int updateId) {
  CKXScopedLock lock(mMutex);
  int const index = mEntries.find(updateId);
  if (index < 0) return false;
  // The buffer must go before the entry, which holds the only pointer to it.
  delete[] mEntries.get(index)->second.data;
  mEntries.erase(index);
  return true;
}
