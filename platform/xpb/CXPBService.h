#pragma once

#include "platform/kx/CKXString.h"
#include "platform/xpb/XPBTypes.h"

class CXPBOStream;

// One request as a service receives it. The payload is valid only during onRequest().
struct SXPBRequest {
  int clientHandle = 0;
  int sequenceNr = 0;
  unsigned int updateId = 0;  // the method id
  XPB::RequestType requestType = XPB::REQUEST_TYPE_REQUEST;
  XPB::Command command = XPB::COMMAND_INVOKE;
  unsigned char const* payload = nullptr;
  unsigned int payloadSize = 0;
};

// The peer side of the bus: a service registered under a service name and a role. While it
// is up, clients with the same names are connected to it; their requests reach onRequest()
// and their subscriptions onSubscribe(). Answers go back as frames to a client's connection
// queue, from any thread.
class CXPBService {
 public:
  CXPBService(char const* serviceName, char const* roleName);
  // leave()s the bus.
  virtual ~CXPBService();
  CXPBService(CXPBService const&) = delete;
  CXPBService& operator=(CXPBService const&) = delete;

  // Comes up: every client with these names is told it is connected. False when another
  // service with the same names is up already.
  bool up();
  // Goes down: its clients are told they are disconnected, their subscriptions end.
  void down();
  bool isUp() const;
  // Goes down, leaves the bus and waits until no call into the service is under way; a
  // derived class calls it first in its destructor, before its members go. Must not run
  // inside one of the service's own callbacks. Nothing reaches the service afterwards.
  void leave();

  char const* getServiceName() const { return mServiceName.c_str(); }
  char const* getRoleName() const { return mRoleName.c_str(); }

  // A message frame to one client: the header words and `payload` (may be null when 0).
  // False when no such client is on the bus or memory ran out.
  bool sendMessage(int clientHandle, unsigned int resultCode, unsigned int updateId, int sequenceNr,
                   void const* payload, unsigned int payloadSize);
  bool sendMessage(int clientHandle, unsigned int resultCode, unsigned int updateId, int sequenceNr,
                   CXPBOStream const& payload);
  // Bytes as they are, header included or not: for malformed frames.
  bool sendRawFrame(int clientHandle, void const* bytes, unsigned int n);
  // A message with sequence number 0 to every client subscribed to `updateId`; returns how
  // many clients it was queued for.
  int sendToSubscribers(unsigned int resultCode, unsigned int updateId, void const* payload,
                        unsigned int payloadSize);
  bool isSubscribed(int clientHandle, unsigned int updateId) const;

 protected:
  // Runs on the thread that sent the request (a client's bus thread), without a lock of the
  // bus held; the service may answer from here or later from any thread.
  virtual void onRequest(SXPBRequest const& request);
  // A client started updates of an id (runs on the subscribing thread, after the
  // subscription is in place, so a value sent from here reaches it).
  virtual void onSubscribe(int clientHandle, unsigned int updateId);
  virtual void onUnsubscribe(int clientHandle, unsigned int updateId);

 private:
  friend class CXPBBus;

  CKXString mServiceName;
  CKXString mRoleName;
};
