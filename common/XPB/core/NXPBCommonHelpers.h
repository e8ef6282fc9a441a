#pragma once

#include "platform/kx/CKXString.h"
#include "platform/xpb/XPBTypes.h"

class CXPBResponseProcessor;
class ISequenceNumberKeeper;

namespace NXPBCommonHelpers {

// Kind of a message by its update id, and kind of a registered handler.
enum eXPBCallbackType {
  INVALID_CALLBACK_TYPE = 0,
  REQUEST_FAILED_CALLBACK = 1,    // 0 .. 0x7FFFFFFE (0x7FFFFFFE: any failed request)
  RESPONSE_CALLBACK = 2,          // 0x80000000 .. 0xBFFFFFFE
  ATTRIBUTE_UPDATE_CALLBACK = 3,  // 0xC0000000 .. 0xFFFFFFFE
  INFORMATION_CALLBACK = 4        // registration kind only
};

// Key under which a handler hears of every failed request of its client.
static const unsigned int ALL_REQUESTS_FAILED_ID = 0x7FFFFFFEu;

// Never INFORMATION_CALLBACK: an update id cannot tell an information from a response.
eXPBCallbackType getCallbackType(unsigned int updateId);
CKXString getStringRepresentationCallbackType(eXPBCallbackType type);
CKXString getStringRepresentationCallbackType(unsigned int updateId);
// The name without a copy; what the CKXString forms hold.
char const* callbackTypeName(eXPBCallbackType type);
// The data state a message's result code stands for: valid only for RESULT_DATA_VALID.
inline XPB::DataStateType dataStateOf(unsigned int resultCode) {
  return resultCode == XPB::RESULT_DATA_VALID ? XPB::DATA_STATE_VALID : XPB::DATA_STATE_INVALID;
}

// The record of one sent request.
class CRequestData {
 public:
  CRequestData() : clientSequenceNr(-1), xpbSequenceNr(-1), responseProcessor(nullptr) {}
  CRequestData(int clientNr, int xpbNr, CXPBResponseProcessor* processor)
      : clientSequenceNr(clientNr), xpbSequenceNr(xpbNr), responseProcessor(processor) {}

  int clientSequenceNr;
  int xpbSequenceNr;
  CXPBResponseProcessor* responseProcessor;  // not owned
};

// Handed with every message to a response wrapper.
class COptionalXPBResponseParameters {
 public:
  COptionalXPBResponseParameters()
      : updateId(0),
        clientSequenceNr(-1),
        xpbSequenceNr(-1),
        keeper(nullptr),
        dataState(static_cast<XPB::DataStateType>(0)),
        resultCode(0),
        callInPluginThread(true),
        secondFlag(false) {}

  unsigned int updateId;
  int clientSequenceNr;
  int xpbSequenceNr;
  ISequenceNumberKeeper* keeper;
  XPB::DataStateType dataState;
  int resultCode;
  bool callInPluginThread;
  bool secondFlag;
};

// Message bytes handed over without a stream. Not owned.
class CCachedStreamData {
 public:
  CCachedStreamData() : data(nullptr), size(0) {}
  CCachedStreamData(unsigned char const* bytes, int count) : data(bytes), size(count) {}

  unsigned char const* data;
  int size;
};

}  // namespace NXPBCommonHelpers
