#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/xpb/CXPBConnection.h"

class CXPBClient;

// The event queue of one connection and the clients it delivers to. Shared with the bus so
// that a wait for idleness may outlive the connection object.
struct CXPBConnection::SImpl {
  enum EventKind { INTERNAL, MESSAGE, CONNECTED, DISCONNECTED };

  struct SEvent {
    EventKind kind;
    int handle;
    int code;
    void* data;            // INTERNAL: the poster's data
    unsigned char* frame;  // MESSAGE: malloc'd frame bytes, owned by the event
    unsigned int frameSize;
  };

  // Takes the frame in every case; false (frame freed) when stopped or no such client.
  bool queueMessage(int handle, unsigned char* frame, unsigned int n);
  // Peer up or down for a client (no effect when the client is gone).
  void queueConnection(int handle, bool up);
  void addClient(int handle, CXPBClient& client);
  bool isIdleLocked() const { return queue.empty() && inCall.empty(); }
  bool waitIdle(std::chrono::steady_clock::time_point deadline);

  mutable std::mutex mutex;
  std::condition_variable wake;     // an event was queued, or stop
  std::condition_variable settled;  // a call into a client ended
  std::deque<SEvent> queue;
  std::unordered_map<int, CXPBClient*> clients;
  std::vector<CXPBClient*> inCall;  // clients whose callback runs now (nested sends stack up)
  bool running = false;
  bool stopped = false;
  int stopCode = 0;
  std::thread::id busThread;
};
