#pragma once

#include <atomic>

#include "platform/kx/CKXString.h"
#include "platform/xpb/XPBChannel.h"

class CXPBConnection;
class CXPBIStream;

// Base of every proxy: one client of one service interface, attached to the bus under a
// service name and a role. The client is connected while a service with both names is up
// on the bus; the flag is set right before componentConnected() and cleared right before
// componentDisconnected().
//
// Callbacks come only from the thread that runs CXPBConnection::start(), one at a time, in
// the order the events were queued: every message, every internal event posted for this
// client, and the peer's coming and going.
class CXPBClient {
 public:
  CXPBClient(char const* serviceName, char const* roleName, int majorVersion, int minorVersion);
  // A client still added to a connection leaves it. A derived class that the bus thread may
  // be calling removes itself in its own destructor, before its members go.
  virtual ~CXPBClient();
  CXPBClient(CXPBClient const&) = delete;
  CXPBClient& operator=(CXPBClient const&) = delete;

  virtual char const* getUpdateIDString(unsigned int updateId);
  virtual void componentConnected() {}
  virtual void componentDisconnected() {}
  virtual void processInternalEvent(int code, void* data);
  virtual void cleanup() {}
  virtual void processResponse(CXPBIStream& stream);
  // An internal event posted for this client that will never be delivered (the connection
  // stopped or the client was removed first). Owners of the data free it here; runs on the
  // thread that drops the event, never together with another callback of this client.
  virtual void releaseInternalEvent(int code, void* data);

  // Starts or stops the peer's updates of an id for this client (any thread). The first
  // start of an attribute brings its current value when the service holds one. False when
  // the client is not added or its service is not up; nothing is remembered then.
  bool setNotification(unsigned int updateId);
  bool clearNotification(unsigned int updateId);

  bool isConnected() const { return mConnected.load(std::memory_order_acquire); }
  // Handle on the bus while added, else 0.
  int getClientHandle() const { return mHandle.load(std::memory_order_acquire); }
  CXPBConnection* getConnection() const { return mConnection.load(std::memory_order_acquire); }

  char const* getServiceName() const { return mServiceName.c_str(); }
  char const* getRoleName() const { return mRoleName.c_str(); }
  // The name used in descriptions: the role name.
  char const* getName() const { return mRoleName.c_str(); }
  unsigned short getMajorVersion() const { return mMajorVersion; }
  unsigned short getMinorVersion() const { return mMinorVersion; }

  // What a request stream is built with.
  CXPBChannel& getChannel() { return mChannel; }
  CXPBTCPSocket* getSocket() const { return nullptr; }
  int getStreamArg() const { return 0; }
  // This client, then its peer (whose handle is 0 until the bus routes the request).
  SPartyID const& getSourceParty() const { return mSourceParty; }
  SPartyID const& getTargetParty() const { return mTargetParty; }

 private:
  friend class CXPBConnection;
  friend class CXPBBus;

  CKXString mServiceName;
  CKXString mRoleName;
  unsigned short mMajorVersion;
  unsigned short mMinorVersion;
  CXPBChannel mChannel;
  SPartyID mSourceParty;
  SPartyID mTargetParty;
  std::atomic<CXPBConnection*> mConnection{nullptr};
  std::atomic<int> mHandle{0};
  std::atomic<bool> mConnected{false};
};
