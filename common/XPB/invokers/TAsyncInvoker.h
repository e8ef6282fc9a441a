#pragma once

#include <type_traits>

#include "common/Framework/CPluginInstanceProxy.h"
#include "common/XPB/core/CSequenceNrGenerator.h"
#include "common/XPB/core/CXPBRequestContainer.h"
#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/marshal/TXPBMethodWrapper.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

class CXPBResponseProcessor;

// Base of every invoker: posts one member call of T, with copies of its arguments, to the
// thread that runs it, without waiting. The derived invoker decides where a request
// container goes (invokeAsync). Never copied.
template <class T>
class TAsyncInvoker {
 public:
  TAsyncInvoker(CPluginInstanceProxy const& proxy, T* callTarget)
      : callTarget(callTarget), instanceProxy(proxy), responseProcessor(nullptr) {}
  virtual ~TAsyncInvoker() {}
  TAsyncInvoker(TAsyncInvoker const&) = delete;
  TAsyncInvoker& operator=(TAsyncInvoker const&) = delete;

  // True: the container was taken, and the receiving side runs and frees it with its method
  // wrapper. False: nothing was taken.
  virtual bool invokeAsync(CXPBRequestContainer* container) = 0;

  // Posts `method` with copies of `args`. The client sequence number of the call, or -1
  // when it could not be posted (everything made for it is then freed). Any thread.
  template <class R, class... A>
  int callRequest(R (T::*method)(A...), std::decay_t<A> const&... args) {
    CKXTraceScope scope(KX_TRACE_SCOPE(online_Fennick_common_XPB_TAsyncInvoker, callRequest));
    if (callTarget == nullptr) {
      // An invoker without target (no client for its interface) posts nothing.
      traceFailure(scope);
      return -1;
    }
    typedef TXPBMethodWrapper<T, R, A...> Wrapper;
    typename Wrapper::Parameters* parameters = new typename Wrapper::Parameters(args...);
    CXPBMethodWrapperBase* wrapper;
    {
      // The wrapper names the plugin alone: it never joins an instance's handles.
      CPluginInstanceProxy const pluginOnly(*instanceProxy.getPlugin());
      wrapper = new Wrapper(pluginOnly, *callTarget, method, parameters);
    }
    int const clientSequenceNr = CSequenceNrGenerator::getSequenceNumber();
    CXPBRequestContainer* container = new CXPBRequestContainer;
    container->setData(wrapper, clientSequenceNr, -1, responseProcessor);
    if (invokeAsync(container)) return clientSequenceNr;
    traceFailure(scope);
    delete wrapper;
    delete container;
    return -1;
  }

 protected:
  static void traceFailure(CKXTraceScope const& scope) {
    scope.sendFormattedError("Vor_FK_XPB invokeAsync() has failed, pid=%d, tid=%d",
                             KXOperatingSystem::getCurrentPID(),
                             KXOperatingSystem::getCurrentTID());
  }

  T* callTarget;                             // not owned
  CPluginInstanceProxy instanceProxy;        // the invoker's own handle
  CXPBResponseProcessor* responseProcessor;  // not owned; copied into every container
};
