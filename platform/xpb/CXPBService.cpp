/*
 * Gives a service its place on the bus and packs its answers into frames. Construction attaches
 * the object, leaving detaches it, and going up or down in between is passed straight to CXPBBus,
 * which is also asked for the current state. Outgoing data is copied into a malloc'd block before
 * it is queued, so the sender's payload need not outlive the call.
 */
#include "platform/xpb/CXPBService.h"

#include <cstdlib>
#include <cstring>

#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBFrame.h"

namespace {

// A malloc'd frame of header and payload; null when memory ran out.
unsigned char* makeFrame(unsigned int resultCode, unsigned int updateId, int sequenceNr,
                         void const* payload, unsigned int payloadSize, unsigned int& n) {
  n = XPBFrame::MESSAGE_HEADER_SIZE + payloadSize;
  // The unsigned sum wraps when the payload size is close to 4 GiB and is then smaller than the
  // payload; the copy below would overrun the tiny block.
  if (n < payloadSize) return nullptr;
  unsigned char* frame = static_cast<unsigned char*>(std::malloc(n));
  if (frame == nullptr) return nullptr;
  XPBFrame::SMessageHeader header;
  header.resultCode = resultCode;
  header.updateId = updateId;
  header.sequenceNr = sequenceNr;
  XPBFrame::writeMessageHeader(frame, header);
  if (payloadSize != 0) std::memcpy(frame + XPBFrame::MESSAGE_HEADER_SIZE, payload, payloadSize);
  return frame;
}

}  // namespace

CXPBService::CXPBService(char const* serviceName, char const* roleName)
    : mServiceName(serviceName), mRoleName(roleName) {
  // Attached in the body, after both names are set, because the bus receives the object itself.
  CXPBBus::attachService(*this);
}

CXPBService::~CXPBService() {
  // Runs even if a derived destructor has already called leave(), so detaching has to tolerate a
  // second call.
  leave();
}

void CXPBService::leave() {
  CXPBBus::detachService(*this);
}

bool CXPBService::up() {
  return CXPBBus::serviceUp(*this);
}

void CXPBService::down() {
  CXPBBus::serviceDown(*this);
}

bool CXPBService::isUp() const {
  return CXPBBus::isServiceUp(*this);
}

bool CXPBService::sendMessage(int clientHandle, unsigned int resultCode, unsigned int updateId,
                              int sequenceNr, void const* payload, unsigned int payloadSize) {
  unsigned int n = 0;
  unsigned char* frame = makeFrame(resultCode, updateId, sequenceNr, payload, payloadSize, n);
  // The frame is handed over here: it is not freed or touched again, whatever queueFrame returns.
  return frame != nullptr && CXPBBus::queueFrame(clientHandle, frame, n);
}

bool CXPBService::sendMessage(int clientHandle, unsigned int resultCode, unsigned int updateId,
                              int sequenceNr, CXPBOStream const& payload) {
  return sendMessage(clientHandle, resultCode, updateId, sequenceNr, payload.getData(),
                     payload.getSize());
}

bool CXPBService::sendRawFrame(int clientHandle, void const* bytes, unsigned int n) {
  // malloc(0) may return null, which would look like exhausted memory, so an empty frame still
  // gets one byte while n stays 0.
  unsigned char* frame = static_cast<unsigned char*>(std::malloc(n != 0 ? n : 1));
  if (frame == nullptr) return false;
  if (n != 0) std::memcpy(frame, bytes, n);
  return CXPBBus::queueFrame(clientHandle, frame, n);
}

int CXPBService::sendToSubscribers(unsigned int resultCode, unsigned int updateId,
                                   void const* payload, unsigned int payloadSize) {
  unsigned int n = 0;
  unsigned char* frame = makeFrame(resultCode, updateId, 0, payload, payloadSize, n);
  if (frame == nullptr) return 0;
  int const queued = CXPBBus::queueToSubscribers(*this, updateId, frame, n);
  // Unlike queueFrame, queueToSubscribers leaves the frame with the caller, so one block serves
  // all subscribers and is released here.
  std::free(frame);
  return queued;
}

bool CXPBService::isSubscribed(int clientHandle, unsigned int updateId) const {
  return CXPBBus::isSubscribed(*this, clientHandle, updateId);
}

void CXPBService::onRequest(SXPBRequest const& /*request*/) {}

void CXPBService::onSubscribe(int /*clientHandle*/, unsigned int /*updateId*/) {}

void CXPBService::onUnsubscribe(int /*clientHandle*/, unsigned int /*updateId*/) {}
