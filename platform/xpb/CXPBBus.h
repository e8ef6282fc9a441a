#pragma once

#include "platform/xpb/CXPBStreamBase.h"

#include "platform/xpb/CXPBService.h"

class CXPBClient;
class CXPBConnection;
class CXPBOStream;

// The process-wide in-process bus: the registry of connections, clients and services and
// the routing between them. One mutex guards the registry; it is never held while a client
// or service runs code of its own.
class CXPBBus {
 public:
  // The largest message the bus carries: a frame of the header and at most this many payload
  // bytes (what a stream can hold). A larger frame is refused and freed.
  static constexpr unsigned int MAX_MESSAGE_SIZE = CXPBStreamBase::DEFAULT_CAPACITY_LIMIT;

  // Waits until every connection is idle (nothing queued or being delivered); false after
  // `timeoutMs`. A test calls it after making the services talk.
  static bool waitUntilIdle(unsigned int timeoutMs);

  // Used by the bus library itself.
  static void attachConnection(CXPBConnection& connection);
  static void detachConnection(CXPBConnection& connection);
  static int attachClient(CXPBClient& client, CXPBConnection& connection);
  static void detachClient(int handle);
  static int sendRequest(CXPBClient& client, CXPBOStream& stream);
  static bool setNotification(CXPBClient& client, unsigned int updateId, bool on);

  static bool attachService(CXPBService& service);
  static void detachService(CXPBService& service);
  static bool serviceUp(CXPBService& service);
  static void serviceDown(CXPBService& service);
  static bool isServiceUp(CXPBService const& service);
  // Both refuse a frame above the header plus MAX_MESSAGE_SIZE; queueFrame frees `frame`
  // whenever it does not queue it.
  static bool queueFrame(int clientHandle, unsigned char* frame, unsigned int n);
  static int queueToSubscribers(CXPBService& service, unsigned int updateId,
                                unsigned char const* frame, unsigned int n);
  static bool isSubscribed(CXPBService const& service, int clientHandle, unsigned int updateId);

  static void callOnRequest(CXPBService& service, SXPBRequest const& request) {
    service.onRequest(request);
  }
  static void callOnSubscribe(CXPBService& service, int handle, unsigned int id, bool on) {
    if (on) {
      service.onSubscribe(handle, id);
    } else {
      service.onUnsubscribe(handle, id);
    }
  }
};
