#pragma once

#include <atomic>

#include "common/XPB/core/CXPBClientBase.h"
#include "common/XPB/core/TXPBClient.h"
#include "common/XPB/core/TXPBClientCreator.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"
#include "platform/kx/CKXThreadCtrl.h"

class CXPBClient;
class CXPBConnection;

// The library's one connection to the bus, run on a thread of its own (the bus thread).
// Construction creates one client per registered creator, in registry order; the owner then
// calls runConnection() once, stopConnection(0) at shut-down, and deletes it. Plugin thread,
// except run(), which is the bus thread's body.
class CXPBClientConnection : public CKXThreadCtrl::IRunnable {
 public:
  // How long stopConnection waits for the bus thread, polling every STOP_POLL_MS.
  static const unsigned int STOP_WAIT_LIMIT_MS = 5000;
  static const unsigned int STOP_POLL_MS = 10;

  explicit CXPBClientConnection(CKXString name);
  // Stops a running bus thread, then deletes the clients: unless the bus thread could not
  // be stopped, in which case clients and bus connection are left alive (a leak is safe,
  // a use after free is not).
  ~CXPBClientConnection() override;
  CXPBClientConnection(CXPBClientConnection const&) = delete;
  CXPBClientConnection& operator=(CXPBClientConnection const&) = delete;

  // Starts the bus thread; the outcome goes to the system log.
  void runConnection();
  // The bus thread's body: runs the bus until it is stopped; returns when it has.
  void run() override;
  // Stops the bus and waits, bounded, until the bus thread has ended and is joined.
  void stopConnection(int code);

  // The client of interface P, or null (with an error).
  template <class P>
  TXPBClient<P>* getXPBClient();

  // 0 while no thread was started.
  int getXPBThreadID() const { return mThreadId.load(std::memory_order_acquire); }
  // True from a successful start request until the bus thread leaves its run loop.
  bool isRunning() const;
  // True while a stop has given up waiting for the bus thread, which it then detached so
  // that the thread cleans up by itself when it ends; a later stop that finds it ended
  // clears this.
  bool isThreadAbandoned() const { return mThreadAbandoned; }

  void addClient(CXPBClient& client);
  void removeClient(CXPBClient& client);
  CXPBConnection& getConnection();

  // The clients, in registry order; written only by the constructor and the destructor.
  TKXVector<CXPBClientBase*> const& getClients() const { return clients; }

 private:
  // What the bus thread uses: kept apart so that it can outlive this object when the
  // thread does not end.
  class CBusThread;

  void traceClientNotFound() const;
  // Joins an ended bus thread once; false when it has not ended within the stop bound. True
  // without a wait for a thread that was detached when it was abandoned.
  bool joinBusThread();

  CBusThread* mBusThread;
  std::atomic<int> mThreadId;
  bool mThreadAbandoned;
  bool mThreadJoined;  // or detached when it was abandoned: nothing is left to join
  TKXVector<CXPBClientBase*> clients;
};

template <class P>
TXPBClient<P>* CXPBClientConnection::getXPBClient() {
  void const* const id = &TXPBClientCreator<P>::sCreator;
  for (int i = 0; i < static_cast<int>(clients.size()); ++i) {
    CXPBClientBase* const* client = clients.get(i);
    if (client != nullptr && *client != nullptr && (*client)->getClientID() == id) {
      return static_cast<TXPBClient<P>*>(*client);
    }
  }
  traceClientNotFound();
  return nullptr;
}
