#pragma once

#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBOStream.h"
#include "platform/xpb/XPBTypes.h"

// What every generated proxy does with its CXPBClient base.
namespace XPBWire {

// Internal-event type with which a proxy posts to its connection.
int const PROXY_INTERNAL_EVENT = 103;

// The last request that a proxy handled on the calling thread: its id, and whether it was
// left unsent and why: for want of a peer (the client was not connected, or the peer was
// already gone when the request was sent, before the client heard of it), or because an
// argument could not be stored. The client implementation
// (common/XPB/core/TRealXPBImplementation.h) clears it before it runs a request on the bus
// thread and reads it afterwards: a sent request is recorded under its id, an unsent one is
// answered at once with a failure of that reason.
struct SUnsentRequest {
  bool unsent = false;
  unsigned int methodId = 0;
  XPB::ResultType reason = XPB::RESULT_NOT_CONNECTED;
};
inline SUnsentRequest& unsentRequest() {
  static thread_local SUnsentRequest request;
  return request;
}

// Marks the request of the calling thread unsent; -1.
inline int leaveUnsent(XPB::ResultType reason) {
  unsentRequest().unsent = true;
  unsentRequest().reason = reason;
  return -1;
}

// Sends request `methodId` with the arguments that `writeArguments(CXPBOStream&)` writes.
// The bus sequence number of the sent request, or -1 when it was not sent: no peer
// (RESULT_NOT_CONNECTED), or an argument could not be stored (RESULT_INVALID_PARAMETER).
template <typename WriteArguments>
int sendRequest(CXPBClient& client, unsigned int methodId, WriteArguments writeArguments) {
  unsentRequest().methodId = methodId;
  if (!client.isConnected()) return leaveUnsent(XPB::RESULT_NOT_CONNECTED);
  CXPBOStream stream(client.getChannel(), client.getSocket(), client.getStreamArg(),
                     XPB::REQUEST_TYPE_REQUEST, XPB::COMMAND_INVOKE, methodId,
                     client.getSourceParty(), client.getTargetParty(), 0);
  writeArguments(stream);
  if (!stream.isGood()) return leaveUnsent(XPB::RESULT_INVALID_PARAMETER);
  if (stream.send(-1) == -1) return leaveUnsent(XPB::RESULT_NOT_CONNECTED);
  return stream.getSequenceNr();
}

// 0 when the client is on no connection; otherwise the connection's answer.
inline int postInternalEvent(CXPBClient& client, int code, void* data) {
  CXPBConnection* connection = client.getConnection();
  if (connection == nullptr) return 0;
  return connection->postInternalEvent(PROXY_INTERNAL_EVENT, client.getClientHandle(), code, data);
}

inline int sendInternalEvent(CXPBClient& client, int code, void* data) {
  CXPBConnection* connection = client.getConnection();
  if (connection == nullptr) return 0;
  return connection->sendInternalEvent(PROXY_INTERNAL_EVENT, client.getClientHandle(), code, data);
}

}  // namespace XPBWire
