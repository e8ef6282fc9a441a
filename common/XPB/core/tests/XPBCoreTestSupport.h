/*
 * Gives the bus tests a plugin handle without an instance, ready-made incoming messages and a
 * response wrapper that logs instead of dispatching. makeMessage() fills a stream, a
 * CRecordingWrapper receives it through invoke(), and a copy of parameters and bytes lands in a
 * CDeliveryLog for the test to read. The wrapper keeps only a reference to the log, so the log has
 * to outlive it.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/Framework/CPlugin.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"

// A plugin object good enough for handles that name no instance.
inline CPlugin const& testPlugin() {
  // Function statics are built on the first call and live until the program ends, so the returned
  // reference stays valid for handles made from it.
  static NPError sResult = NPERR_NO_ERROR;
  static CPlugin sPlugin(nullptr, nullptr, nullptr, sResult);
  return sPlugin;
}

inline CPluginInstanceProxy testHandle() {
  return CPluginInstanceProxy(testPlugin());
}

// One delivery to a response wrapper, as the wrapper saw it.
struct SDelivery {
  std::string tag;
  NXPBCommonHelpers::COptionalXPBResponseParameters parameters;
  std::vector<unsigned char> bytes;
};

// Shared, thread-safe log of deliveries.
class CDeliveryLog {
 public:
  void add(SDelivery const& delivery) {
    std::lock_guard<std::mutex> lock(mMutex);
    mDeliveries.push_back(delivery);
  }
  // Returns a copy made under the lock, so a test can walk it while other threads still add
  // deliveries.
  std::vector<SDelivery> all() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDeliveries;
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mDeliveries.size();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mMutex);
    mDeliveries.clear();
  }

 private:
  // Mutable so that the const readers can lock it too.
  mutable std::mutex mMutex;
  std::vector<SDelivery> mDeliveries;
};

// A response wrapper that records what reaches it; counts its live objects.
class CRecordingWrapper : public CXPBMethodWrapperBase {
 public:
  CRecordingWrapper(CDeliveryLog& log, std::string tag) : mLog(log), mTag(std::move(tag)) {
    ++sLive;
  }
  ~CRecordingWrapper() override { --sLive; }

  // Only the stream overload records; this one leaves the log alone.
  int invoke() override { return -1; }
  int invoke(CXPBIStream& stream,
             NXPBCommonHelpers::COptionalXPBResponseParameters& parameters) override {
    SDelivery delivery;
    delivery.tag = mTag;
    delivery.parameters = parameters;
    // With a null data pointer bytes stays empty, but the delivery is still logged with its tag
    // and parameters.
    if (stream.getData() != nullptr) {
      delivery.bytes.assign(stream.getData(), stream.getData() + stream.getSize());
    }
    mLog.add(delivery);
    return 0;
  }

  // Atomic, so that wrappers may be created and destroyed on different threads.
  static std::atomic<int> sLive;

 private:
  CDeliveryLog& mLog;
  std::string mTag;
};

// A received message with its header words and payload.
inline void makeMessage(CXPBIStream& stream, unsigned int resultCode, unsigned int updateId,
                        int sequenceNr, std::vector<unsigned char> const& payload) {
  if (payload.empty()) {
    stream.clear();
  } else {
    stream.load(payload.data(), static_cast<unsigned int>(payload.size()));
  }
  // Set after the payload, so that the header words hold whatever clear() or load() did to them.
  stream.setHeader(resultCode, updateId, sequenceNr);
}

template <class T>
std::vector<T> asStd(std::vector<T> const& v) {
  return v;
}

inline std::vector<unsigned char> bytes(size_t n, unsigned char first) {
  std::vector<unsigned char> result(n);
  // The values wrap around after 255: bytes(3, 254) gives 254, 255, 0.
  for (size_t i = 0; i < n; ++i) result[i] = static_cast<unsigned char>(first + i);
  return result;
}
