#pragma once

class CXPBClient;

// The identity of one party of a request: the process and the client handle on the bus.
struct SPartyID {
  int processId = 0;
  int handle = 0;
};

// The in-process bus has no socket; requests carry a null CXPBTCPSocket*.
class CXPBTCPSocket;

// A client's route to the bus: a request stream sends through the channel of its client.
class CXPBChannel {
 public:
  explicit CXPBChannel(CXPBClient& client) : mClient(client) {}
  CXPBChannel(CXPBChannel const&) = delete;
  CXPBChannel& operator=(CXPBChannel const&) = delete;

  CXPBClient& getClient() const { return mClient; }

 private:
  CXPBClient& mClient;
};
