/*
 * Records every handler call with its arguments as text, the current sequence number and the
 * thread id, so that tests can check what ran, for whom and where. The handlers all end in
 * record(), which appends to a log guarded by a mutex, because the bus thread may write while a
 * test reads. The log is shared and can outlive the target.
 */
#include "common/XPB/invokers/tests/InvokerTestTarget.h"

#include "platform/kx/KXOperatingSystem.h"

// The members are built in the order of their declaration: the log first, as a listener call
// records into it, and mInvokerSeen last, as it copies the pointer that mInvoker holds.
CInvokerTestTarget::CInvokerTestTarget(CPluginInstanceProxy const& instance, bool listens)
    : mLog(std::make_shared<CHandledLog>()),
      mInvoker(new Invoker(instance, *this, listens ? this : nullptr)),
      mInvokerSeen(mInvoker.get()) {}

CInvokerTestTarget::~CInvokerTestTarget() {
  // reset() empties mInvoker before it deletes the invoker. A handler or listener call made during
  // that deletion still reaches the invoker through mInvokerSeen, and the log is still there to
  // take the entry.
  mInvoker.reset();
  if (alive != nullptr) *alive = false;
}

void CInvokerTestTarget::registerAll() {
  typedef CInvokerTestProxy P;
  typedef CInvokerTestTarget Self;
  mInvoker->registerCallback(P::RESPONSE_ECHO, &P::responseEcho, &Self::onEcho);
  mInvoker->registerCallback(P::RESPONSE_PING, &P::responsePing, &Self::onPing);
  mInvoker->registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK, P::INFORMATION_NEWS,
                             &P::informationNews, &Self::onNews);
  mInvoker->registerCallback(P::ATTRIBUTE_LEVEL, &P::onLevelUpdate, &Self::onLevel);
  mInvoker->registerAllRequestMethodsFailed(&Self::onFailed);
}

void CInvokerTestTarget::registerAllByMember() {
  typedef CInvokerTestProxy P;
  typedef CInvokerTestTarget Self;
  mInvoker->on<&P::responseEcho>(&Self::onEcho);
  mInvoker->on<&P::responsePing>(&Self::onPing);
  mInvoker->on<&P::informationNews>(&Self::onNews);
  mInvoker->on<&P::onLevelUpdate>(&Self::onLevel);
  mInvoker->registerAllRequestMethodsFailed(&Self::onFailed);
}

void CInvokerTestTarget::record(char const* what, std::string const& arguments) {
  SHandled handled{what, arguments, mInvokerSeen->getClientSequenceNr(),
                   KXOperatingSystem::getCurrentTID()};
  mLog->add(handled);
}

void CInvokerTestTarget::onEcho(int value, CKXString const& text) {
  record("echo", std::to_string(value) + "," + text.c_str());
}
void CInvokerTestTarget::onPing() {
  record("ping", "");
}
void CInvokerTestTarget::onFailed(unsigned int requestId, XPB::ResultType result) {
  // Asked while the handler runs, when the invoker can still tell which request is being answered.
  failuresOfPending.push_back(mInvokerSeen->isAnswerTo(pending));
  record("failed", std::to_string(requestId) + "," + std::to_string(static_cast<unsigned>(result)));
}
void CInvokerTestTarget::onNews(CKXString const& text) {
  record("news", text.c_str());
}
void CInvokerTestTarget::onLevel(unsigned int level, XPB::DataStateType state) {
  record("level", std::to_string(level) + "," + std::to_string(static_cast<unsigned>(state)));
}
void CInvokerTestTarget::onBusNews(CKXString const& text) {
  // Runs before the entry is made, so while a hook blocks, the log shows no "busNews" yet.
  if (busHook) busHook();
  record("busNews", text.c_str());
}
void CInvokerTestTarget::onHeld(SLatchedText const& value) {
  record("held", value.text.c_str());
}
void CInvokerTestTarget::componentConnected() {
  record("connected", "");
}
void CInvokerTestTarget::componentDisconnected() {
  record("disconnected", "");
}

void CHandledLog::add(SHandled const& handled) {
  std::lock_guard<std::mutex> lock(mMutex);
  mHandled.push_back(handled);
}

std::vector<SHandled> CHandledLog::all() const {
  std::lock_guard<std::mutex> lock(mMutex);
  // The copy is made under the lock, so the caller can walk it while other threads go on adding.
  return mHandled;
}

size_t CHandledLog::count(std::string const& what) const {
  std::lock_guard<std::mutex> lock(mMutex);
  size_t n = 0;
  for (SHandled const& h : mHandled) n += h.what == what ? 1 : 0;
  return n;
}
