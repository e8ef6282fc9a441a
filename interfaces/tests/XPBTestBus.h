#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBService.h"

// A service that keeps every request it receives.
class CRecordingService : public CXPBService {
 public:
  struct SReceived {
    int clientHandle;
    int sequenceNr;
    unsigned int updateId;
    std::vector<unsigned char> payload;
  };

  CRecordingService(char const* service, char const* role) : CXPBService(service, role) {}
  ~CRecordingService() override { leave(); }

  std::vector<SReceived> received() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mReceived;
  }

 protected:
  void onRequest(SXPBRequest const& request) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mReceived.push_back(SReceived{
        request.clientHandle, request.sequenceNr, request.updateId,
        std::vector<unsigned char>(request.payload, request.payload + request.payloadSize)});
  }

 private:
  mutable std::mutex mMutex;
  std::vector<SReceived> mReceived;
};

// A connection running on its own bus thread for the length of a test.
class CRunningConnection {
 public:
  CRunningConnection() : mThread([this] { mConnection.start(); }) {}
  ~CRunningConnection() {
    mConnection.stop(0);
    mThread.join();
  }
  CXPBConnection& get() { return mConnection; }

  // Waits (bounded) until the bus has delivered everything queued.
  bool settle() { return mConnection.waitUntilIdle(5000); }

 private:
  CXPBConnection mConnection;
  std::thread mThread;
};
