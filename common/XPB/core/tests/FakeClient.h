#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/XPB/core/CCallbacksMap.h"
#include "common/XPB/core/CXPBClientBase.h"
#include "common/XPB/core/CXPBMethodWrapperBase.h"
#include "common/XPB/core/CXPBResponseProcessor.h"
#include "common/XPB/core/tests/XPBCoreTestSupport.h"

// An ordered, thread-safe log of what the bus side and the listeners were told.
class CEventLog {
 public:
  void add(std::string const& event) {
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(event);
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> events;
    events.swap(mEvents);
    return events;
  }

 private:
  std::mutex mMutex;
  std::vector<std::string> mEvents;
};

inline std::string hex(unsigned int id) {
  char text[16];
  snprintf(text, sizeof(text), "0x%08X", id);
  return text;
}

// A bus side without a bus: a connected flag and a log of notification switches.
class CFakeImplementation : public IXPBImplementation {
 public:
  explicit CFakeImplementation(CEventLog& log) : mLog(log) {}
  void setXPBClient(CXPBClientBase*) override {}
  bool isConnected() const override { return connected.load(); }
  int callRequestAsync(CXPBRequestContainer*) override { return 0; }
  // The test's thread plays the bus thread.
  int runOnBusThread(CXPBMethodWrapperBase* task) override {
    task->invoke();
    delete task;
    return 1;
  }
  void setNotification(unsigned int id) override { mLog.add("on " + hex(id)); }
  void clearNotification(unsigned int id) override { mLog.add("off " + hex(id)); }
  CKXString getXPBDescription() const override { return "Fake_1.0"; }

  std::atomic<bool> connected{false};

 private:
  CEventLog& mLog;
};

class CFakeClient : public CXPBClientBase {
 public:
  CFakeClient() : implementation(log) {}
  void const* getClientID() const override { return this; }
  IXPBImplementation* getXPBImplementation() override { return &implementation; }
  IXPBImplementation const* getXPBImplementation() const override { return &implementation; }

  CEventLog log;
  CFakeImplementation implementation;
};

class CLoggingListener : public IXPBComponentConnectionListener {
 public:
  CLoggingListener(CEventLog& log, std::string name) : mLog(log), mName(std::move(name)) {}
  void componentConnected() override { mLog.add(mName + " connected"); }
  void componentDisconnected() override { mLog.add(mName + " disconnected"); }

 private:
  CEventLog& mLog;
  std::string mName;
};

// A response wrapper that counts its calls, notes when two run inside it at once, and runs a
// hook inside the first.
class COverlapDetector : public CXPBMethodWrapperBase {
 public:
  explicit COverlapDetector(std::function<void()> onFirst) : mOnFirst(std::move(onFirst)) {}
  int invoke() override { return -1; }
  int invoke(CXPBIStream&, NXPBCommonHelpers::COptionalXPBResponseParameters&) override {
    if (mInside.fetch_add(1) != 0) overlapped = true;
    int const call = calls.fetch_add(1);
    if (call == 0 && mOnFirst) mOnFirst();
    mInside.fetch_sub(1);
    return 0;
  }
  std::atomic<bool> overlapped{false};
  std::atomic<int> calls{0};

 private:
  std::function<void()> mOnFirst;
  std::atomic<int> mInside{0};
};

// What an invoker holds: its callbacks map and its processor on a client.
struct SFakeInvoker {
  SFakeInvoker(CXPBClientBase& client, CDeliveryLog& log, std::string name)
      : log(log), name(std::move(name)), processor(new CXPBResponseProcessor(map, &client)) {}
  void handle(NXPBCommonHelpers::eXPBCallbackType type, unsigned int id,
              bool callInPluginThread = true) {
    map.addCallback(type, id, new CRecordingWrapper(log, name), callInPluginThread, true, false);
  }

  CDeliveryLog& log;
  std::string name;
  CCallbacksMap map;
  std::unique_ptr<CXPBResponseProcessor> processor;
};
