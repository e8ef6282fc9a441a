#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBConnection.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"

// A bare bus client for tests: records every message and peer change with the thread it came
// on, runs posted work on the bus thread, and counts work released undelivered.
class CTestClient : public CXPBClient {
 public:
  enum Kind { MESSAGE, CONNECTED, DISCONNECTED };
  struct SEvent {
    Kind kind;
    std::thread::id thread;
    bool connectedFlag;
    unsigned int resultCode;
    unsigned int updateId;
    int sequenceNr;
    std::vector<unsigned char> payload;
    int readError;  // the stream's error after reading one int from the payload
  };
  using Work = std::function<void(CTestClient&)>;

  static constexpr int WORK = 1;

  CTestClient(char const* service, char const* role) : CXPBClient(service, role, 2, 1) {}

  // Runs `work` on the bus thread; false when the connection refused it.
  bool post(Work work) {
    Work* data = new Work(std::move(work));
    CXPBConnection* connection = getConnection();
    if (connection != nullptr &&
        connection->postInternalEvent(103, getClientHandle(), WORK, data)) {
      return true;
    }
    delete data;
    return false;
  }

  // A request of `methodId` with one int argument; the bus sequence number or -1.
  int request(unsigned int methodId, int argument) {
    CXPBOStream stream(getChannel(), getSocket(), getStreamArg(), XPB::REQUEST_TYPE_REQUEST,
                       XPB::COMMAND_INVOKE, methodId, getSourceParty(), getTargetParty(), 0);
    stream.write<int>(argument);
    stream.send(-1);
    return stream.getSequenceNr();
  }

  std::vector<SEvent> events() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
  }
  bool waitForEvents(size_t count, unsigned int timeoutMs = 5000) const {
    std::unique_lock<std::mutex> lock(mMutex);
    return mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return mEvents.size() >= count; });
  }

  // Set `closed` once the client must hear nothing more; later callbacks count here.
  std::atomic<int> callsAfterClose{0};
  std::atomic<bool> closed{false};
  std::atomic<int> workRun{0};
  std::atomic<int> workReleased{0};

 protected:
  void processResponse(CXPBIStream& stream) override {
    SEvent event{MESSAGE,
                 std::this_thread::get_id(),
                 isConnected(),
                 stream.getResultCode(),
                 stream.getUpdateId(),
                 stream.getSequenceNr(),
                 {},
                 0};
    if (stream.getData() != nullptr) {
      event.payload.assign(stream.getData(), stream.getData() + stream.getSize());
    }
    int value = 0;
    stream.read(value);
    event.readError = stream.getError();
    record(event);
  }
  void componentConnected() override {
    record(SEvent{CONNECTED, std::this_thread::get_id(), isConnected(), 0, 0, 0, {}, 0});
  }
  void componentDisconnected() override {
    record(SEvent{DISCONNECTED, std::this_thread::get_id(), isConnected(), 0, 0, 0, {}, 0});
  }
  void processInternalEvent(int code, void* data) override {
    if (closed) ++callsAfterClose;
    if (code != WORK) return;
    Work* work = static_cast<Work*>(data);
    (*work)(*this);
    delete work;
    ++workRun;
  }
  void releaseInternalEvent(int code, void* data) override {
    if (code != WORK) return;
    delete static_cast<Work*>(data);
    ++workReleased;
  }

 private:
  void record(SEvent const& event) {
    if (closed) ++callsAfterClose;
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(event);
    mChanged.notify_all();
  }

  mutable std::mutex mMutex;
  mutable std::condition_variable mChanged;
  std::vector<SEvent> mEvents;
};
