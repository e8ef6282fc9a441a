/*
 * Routes one bus message to the handler registered for its update id. processResponse sorts the
 * message by id range: attribute values go on to updateAttribute, while responses and failures are
 * looked up in the callbacks map and handed, with filled parameters, to the handler's wrapper. The
 * wrapper always decodes a copy of the message. The processor enters its client on construction
 * and leaves it on destruction, so the client must outlive it.
 */
#include "common/XPB/core/CXPBResponseProcessor.h"

#include "common/XPB/core/CCallbacksMap.h"
#include "common/XPB/core/CXPBClientBase.h"
#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"

#define KX_TRACE_PATH online_Fennick_common_XPB_CXPBResponseProcessor
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, processResponse, updateAttribute);

namespace {
// Starting at 1 keeps 0 free to mean "no processor" in a request container. Relaxed increments are
// enough, since only uniqueness matters.
std::atomic<unsigned long long> sNextSerial{1};

// A copy of the message with its header words.
void copyMessage(CXPBIStream const& from, unsigned int size, CXPBIStream& to) {
  to.setHeader(from.getResultCode(), from.getUpdateId(), from.getSequenceNr());
  to.load(from.getData(), size);
}
}  // namespace

CXPBResponseProcessor::CXPBResponseProcessor(CCallbacksMap& map, CXPBClientBase* client)
    : callbacksMap(&map),
      clientSequenceNr(-1),
      client(client),
      mSerial(sNextSerial.fetch_add(1, std::memory_order_relaxed)) {
  CKXTraceScope scope(KX_SCOPE(constructor));
  if (client == nullptr) {
    scope.sendFormattedError("Vor_FK_XPB XPB client is null");
    return;
  }
  // Done last, when every member is set, because the client knows this processor from here on.
  client->addResponseProcessor(this);
}

CXPBResponseProcessor::~CXPBResponseProcessor() {
  CKXTraceScope scope(KX_SCOPE(destructor));
  // Without a client the constructor registered nothing, so there is nothing to leave.
  if (client == nullptr) {
    scope.sendFormattedError("Vor_FK_XPB XPB client is null");
    return;
  }
  client->removeResponseProcessor(this);
}

void CXPBResponseProcessor::setClientSequenceNr(int number) {
  // Atomic so that threads can share the number; relaxed because it publishes no other data.
  clientSequenceNr.store(number, std::memory_order_relaxed);
}

int CXPBResponseProcessor::getClientSequenceNr() const {
  return clientSequenceNr.load(std::memory_order_relaxed);
}

bool CXPBResponseProcessor::processResponse(CXPBIStream& stream,
                                            NXPBCommonHelpers::CRequestData const& record, int size,
                                            unsigned int id) {
  CKXTraceScope scope(KX_SCOPE(processResponse));
  unsigned int const updateId = id != 0 ? id : stream.getUpdateId();
  NXPBCommonHelpers::eXPBCallbackType const type = NXPBCommonHelpers::getCallbackType(updateId);
  if (type == NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK) {
    updateAttribute(updateId, stream, size != 0 ? size : static_cast<int>(stream.getSize()));
    return true;
  }

  // All failures share one handler key. A failed request with id 0x00000012 is looked up under
  // 0x7FFFFFFE, while parameters.updateId still carries 0x00000012, so the handler can tell which
  // request failed.
  unsigned int const key = type == NXPBCommonHelpers::REQUEST_FAILED_CALLBACK
                               ? NXPBCommonHelpers::ALL_REQUESTS_FAILED_ID
                               : updateId;
  CCallbacksMap::CValue const entry = callbacksMap->getValue(key);
  // A missing handler counts as handled: false is reserved for a payload that did not decode.
  if (!entry.isValid()) return true;

  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  parameters.updateId = updateId;
  parameters.clientSequenceNr = record.clientSequenceNr;
  parameters.xpbSequenceNr = record.xpbSequenceNr;
  // Gives the wrapper a place to note which request is being answered; attribute updates answer
  // none and pass nullptr.
  parameters.keeper = this;
  parameters.dataState = NXPBCommonHelpers::dataStateOf(stream.getResultCode());
  parameters.resultCode = static_cast<int>(stream.getResultCode());
  parameters.callInPluginThread = entry.callInPluginThread;
  parameters.secondFlag = entry.secondFlag;

  CXPBIStream copy;
  if (stream.getData() != nullptr && stream.getSize() > 0) {
    copyMessage(stream, stream.getSize(), copy);
  } else {
    // A message without payload is still delivered, with its header only, so the handler learns
    // the result code. updateAttribute drops such a message instead.
    copy.setHeader(stream.getResultCode(), stream.getUpdateId(), stream.getSequenceNr());
    scope.sendFormattedMessage(
        "Vor_FK_XPB XPBResponseProcessor::processResponse() no cached stream data. pid: %d, "
        "tid: %d, responseId: 0x%.8X, responseType: %s, myCallbackType: %s, isValid: %s, "
        "xpbNr: %d, clientNr: %d",
        KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID(), updateId,
        NXPBCommonHelpers::callbackTypeName(type), NXPBCommonHelpers::callbackTypeName(entry.type),
        "true", record.xpbSequenceNr, record.clientSequenceNr);
  }
  return entry.method->invoke(copy, parameters) != CXPBMethodWrapperBase::PAYLOAD_NOT_DECODED;
}

void CXPBResponseProcessor::updateAttribute(unsigned int updateId, CXPBIStream const& stream,
                                            int size) {
  CKXTraceScope scope(KX_SCOPE(updateAttribute));
  // Checked again because this method is public and can be reached without the sorting in
  // processResponse.
  if (NXPBCommonHelpers::getCallbackType(updateId) !=
      NXPBCommonHelpers::ATTRIBUTE_UPDATE_CALLBACK) {
    scope.sendFormattedWarning(
        "Vor_FK_XPB CXPBResponseProcessor::updateAttribute. Id = 0x%.8X is not attribute",
        updateId);
    return;
  }
  CCallbacksMap::CValue const entry = callbacksMap->getValue(updateId);
  if (!entry.isValid()) {
    scope.sendFormattedMessage(
        "Vor_FK_XPB CXPBResponseProcessor::updateAttribute. No registered callback for id = "
        "0x%.8X",
        updateId);
    return;
  }

  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  parameters.updateId = updateId;
  // An attribute update belongs to no sent request, so no request record is consulted for these
  // numbers.
  parameters.clientSequenceNr = -1;
  parameters.xpbSequenceNr = 0;
  parameters.keeper = nullptr;
  // The peer's data state, mapped as for every other message: a value it marks invalid
  // reaches the handler as invalid.
  parameters.dataState = NXPBCommonHelpers::dataStateOf(stream.getResultCode());
  parameters.resultCode = static_cast<int>(stream.getResultCode());
  parameters.callInPluginThread = entry.callInPluginThread;
  parameters.secondFlag = entry.secondFlag;

  // Never more bytes than the stream holds.
  if (size > static_cast<int>(stream.getSize())) size = static_cast<int>(stream.getSize());
  // Size 0 does not mean "use the stream's size" here; processResponse has already resolved that.
  // A size of 16 on an 8-byte stream was cut to 8 above, while 0 or a negative size ends here
  // without calling the handler.
  if (stream.getData() == nullptr || size <= 0) {
    scope.sendFormattedWarning(
        "Vor_FK_XPB XPBResponseProcessor::updateAttribute() no stream data. pid: %d, tid: %d, "
        "responseId: 0x%.8X, myCallbackType: %s",
        KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID(), updateId,
        NXPBCommonHelpers::callbackTypeName(entry.type));
    return;
  }
  CXPBIStream copy;
  copyMessage(stream, static_cast<unsigned int>(size), copy);
  // The result is dropped, so an attribute that fails to decode is not reported to the caller.
  entry.method->invoke(copy, parameters);
}
