#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/xpb/CXPBIStream.h"
#include "testing/services/TProxyOnBus.h"

// A proxy of P that keeps every message it receives, to read its payload with the readers
// the response chains use.
template <class P>
class TRecordingProxy : public TTestProxy<P> {
 public:
  struct SMessage {
    unsigned int updateId = 0;
    unsigned int resultCode = 0;
    int sequenceNr = 0;
    Bytes payload;
  };

  using TTestProxy<P>::TTestProxy;
  ~TRecordingProxy() override {
    if (CXPBConnection* connection = this->getConnection()) connection->remove(*this);
  }

  void processResponse(CXPBIStream& stream) override {
    SMessage message;
    message.updateId = stream.getUpdateId();
    message.resultCode = stream.getResultCode();
    message.sequenceNr = stream.getSequenceNr();
    if (stream.getData() != nullptr) {
      message.payload.assign(stream.getData(), stream.getData() + stream.getSize());
    }
    std::lock_guard<std::mutex> lock(mMutex);
    mMessages.push_back(message);
    mChanged.notify_all();
  }

  // The first message of `updateId` not taken yet, waiting for it up to `timeoutMs`; false
  // when none came.
  bool take(unsigned int updateId, SMessage& message, unsigned int timeoutMs = 5000) {
    std::unique_lock<std::mutex> lock(mMutex);
    bool const found = mChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      for (size_t k = 0; k < mMessages.size(); ++k) {
        if (mMessages[k].updateId != updateId) continue;
        message = mMessages[k];
        mMessages.erase(mMessages.begin() + static_cast<long>(k));
        return true;
      }
      return false;
    });
    return found;
  }

 private:
  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<SMessage> mMessages;
};
