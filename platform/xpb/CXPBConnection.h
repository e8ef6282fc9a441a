#pragma once

#include <memory>

class CXPBClient;

// One connection to the in-process bus. It owns one event queue (internal events, messages,
// the peers' coming and going) and delivers it to its clients on the thread that calls
// start(), one event at a time, in queue order.
class CXPBConnection {
 public:
  CXPBConnection();
  // Removes every client still added and releases every event still queued.
  ~CXPBConnection();
  CXPBConnection(CXPBConnection const&) = delete;
  CXPBConnection& operator=(CXPBConnection const&) = delete;

  // From then on the connection may call the client on the thread running start(). When
  // the client's service is up, componentConnected() follows. False when the client is
  // already added to a connection.
  bool add(CXPBClient& client);
  // Once it returns no call into the client is under way or can follow, and the client's
  // queued internal events were released through releaseInternalEvent(). Called from inside
  // one of the client's own callbacks it cannot wait for that call, only for later ones.
  // False when the client is not added here.
  bool remove(CXPBClient& client);

  // Runs the bus on the calling thread until stop(); returns the code given to stop(). The
  // events still queued then are released, not delivered. -1 when start() already runs on
  // another thread.
  int start();
  // Ends start() (any thread); later posts are refused. Returns 0.
  int stop(int code);

  // Queues processInternalEvent(code, data) for the client with that handle and returns at
  // once (any thread). 1 when queued; 0 when the connection is stopped or has no such
  // client, and the data then still belongs to the caller. `type` is carried, not used.
  int postInternalEvent(int type, int handle, int code, void* data);
  // Test support: while set, every connection of the process refuses postInternalEvent as a
  // stopped one does, so that a test can make a request's hand-off to the bus thread fail.
  // Any thread.
  static void setPostsRefused(bool refused);
  // On the thread running start() the event is delivered at once; elsewhere it is posted.
  int sendInternalEvent(int type, int handle, int code, void* data);

  bool isRunning() const;
  // True on the thread inside start().
  bool isBusThread() const;
  // Waits until no event is queued or being delivered; false after `timeoutMs`.
  bool waitUntilIdle(unsigned int timeoutMs) const;

  // The bus's side of the queue (CXPBBus).
  struct SImpl;
  std::shared_ptr<SImpl> const& impl() const { return mImpl; }

 private:
  // Delivers one event (the queue's mutex is not held).
  void deliver(SImpl& impl, CXPBClient& client, int kind, int code, void* data,
               unsigned char const* frame, unsigned int frameSize);

  std::shared_ptr<SImpl> mImpl;
};
