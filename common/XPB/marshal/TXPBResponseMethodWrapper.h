#pragma once

#include "common/XPB/core/XPBTraceScopes.h"
#include "common/XPB/invokers/CLivenessToken.h"
#include "common/XPB/invokers/TPluginAsyncInvoker.h"
#include "common/XPB/marshal/CXPBInstanceMethodWrapper.h"
#include "common/XPB/marshal/TXPBResponseMethodCaller.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBIStream.h"

// Binds one handler of T to one update id: decodes a received message into the handler's
// values and hands them to TXPBResponseMethodCaller, which calls the handler or posts the
// call to the plugin thread through the wrapper's own invoker. A message that does not
// decode is logged, reaches no handler and is reported to the caller
// (PAYLOAD_NOT_DECODED). Owned by a callbacks map; runs on the delivering thread.
//
// The invoker's hand-offs carry `targetToken` when one is given (the bus invoker's, so that
// a queued call still runs after its wrapper was replaced), otherwise a token of the
// wrapper's own.
template <class T, class R, class... A>
class TXPBResponseMethodWrapper : public CXPBInstanceMethodWrapper {
 public:
  typedef R (T::*Handler)(A...);
  typedef TXPBResponseMethodCaller<T, R, A...> Caller;

  TXPBResponseMethodWrapper(T& object, Handler handler, CPluginInstanceProxy const& instance)
      : CXPBInstanceMethodWrapper(instance),
        object(&object),
        handler(handler),
        invoker(&object, getPluginInstanceProxy()) {}
  TXPBResponseMethodWrapper(T& object, Handler handler, CPluginInstanceProxy const& instance,
                            CLivenessToken const& targetToken)
      : CXPBInstanceMethodWrapper(instance),
        object(&object),
        handler(handler),
        invoker(&object, getPluginInstanceProxy(), targetToken) {}

  // Response wrappers never travel in request containers.
  int invoke() override { return -9999; }

  int invoke(CXPBIStream& stream,
             NXPBCommonHelpers::COptionalXPBResponseParameters& parameters) override {
    CKXTraceScope scope(
        KX_TRACE_SCOPE(online_Fennick_common_XPB_TXPBResponseMethodWrapper, invoke));
    typename Caller::Chain chain;
    chain.readStream(stream);
    if (!chain.isValid()) {
      scope.sendFormattedError(
          "Vor_FK_XPB TXPBResponseMethodWrapper::invoke() failed, pid: %d, tid: %d, stream size: "
          "%d, clientSequenceNr: %d",
          KXOperatingSystem::getCurrentPID(), KXOperatingSystem::getCurrentTID(),
          static_cast<int>(stream.getSize()), parameters.clientSequenceNr);
      return PAYLOAD_NOT_DECODED;
    }
    invoker.setResponseData(parameters.keeper, parameters.clientSequenceNr,
                            parameters.xpbSequenceNr);
    Caller::callMethod(getPluginInstanceProxy(), *object, handler, chain, parameters, invoker);
    return 0;
  }

  TPluginAsyncInvoker<T> const& getInvoker() const { return invoker; }

 private:
  T* object;  // not owned
  Handler handler;
  TPluginAsyncInvoker<T> invoker;
};
