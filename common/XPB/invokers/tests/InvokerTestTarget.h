#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "common/XPB/invokers/tests/InvokerTestProxy.h"

// What one handler call saw.
struct SHandled {
  std::string what;
  std::string arguments;
  int clientSequenceNr;
  int threadId;
};

// Handler calls, in order; kept apart from the target so that a test can read it after the
// target is gone.
class CHandledLog {
 public:
  void add(SHandled const& handled);
  std::vector<SHandled> all() const;
  size_t count(std::string const& what) const;

 private:
  mutable std::mutex mMutex;
  std::vector<SHandled> mHandled;
};

// A plugin object as the plugins are written: one bus invoker, its handlers registered by
// the test, every call recorded. It may be its invoker's connection listener.
class CInvokerTestTarget : public IXPBComponentConnectionListener {
 public:
  typedef TXPBAsyncInvoker<CInvokerTestProxy, CInvokerTestTarget> Invoker;

  CInvokerTestTarget(CPluginInstanceProxy const& instance, bool listens);
  ~CInvokerTestTarget() override;

  Invoker& invoker() { return *mInvoker; }
  // The same handlers, once with the ids and kinds spelled out and once by member.
  void registerAll();
  void registerAllByMember();

  void onEcho(int value, CKXString const& text);
  void onPing();
  void onFailed(unsigned int requestId, XPB::ResultType result);
  void onNews(CKXString const& text);
  void onLevel(unsigned int level, XPB::DataStateType state);
  void onBusNews(CKXString const& text);
  void onHeld(SLatchedText const& value);
  void componentConnected() override;
  void componentDisconnected() override;

  std::vector<SHandled> handled() const { return mLog->all(); }
  size_t count(std::string const& what) const { return mLog->count(what); }
  std::shared_ptr<CHandledLog> const& log() const { return mLog; }

  // The request this target waits for, and for each failure whether it was that request's.
  int pending = -1;
  std::vector<bool> failuresOfPending;
  // Runs inside onBusNews, on the bus thread.
  std::function<void()> busHook;
  // Cleared by the destructor.
  bool* alive = nullptr;

 private:
  void record(char const* what, std::string const& arguments);

  std::shared_ptr<CHandledLog> mLog;
  std::unique_ptr<Invoker> mInvoker;  // destroyed first: it may still tell the listener
  Invoker* const mInvokerSeen;        // what handlers on any thread read
};
