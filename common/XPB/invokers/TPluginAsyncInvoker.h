#pragma once

#include "common/XPB/invokers/CLivenessToken.h"
#include "common/XPB/invokers/CPluginThreadHandOff.h"
#include "common/XPB/invokers/TAsyncInvoker.h"

class ISequenceNumberKeeper;

// Carries one member call of T from the bus thread to the plugin thread, through the host's
// NPN_PluginThreadAsyncCall. Each hand-off carries the liveness token of the object it
// reaches and is freed without running once that object is gone. An invoker built without
// a token has its own, cleared when it is destroyed.
//
// The response wrapper that owns an invoker sets the answered request's numbers before
// each delivery (setResponseData); a call that answers a request then carries them to the
// plugin thread, where the keeper learns the client sequence number before the call runs.
template <class T>
class TPluginAsyncInvoker : public TAsyncInvoker<T> {
 public:
  TPluginAsyncInvoker(T* target, CPluginInstanceProxy const& instanceProxy)
      : TPluginAsyncInvoker(target, instanceProxy, CLivenessToken(), true) {}
  TPluginAsyncInvoker(T* target, CPluginInstanceProxy const& instanceProxy,
                      CLivenessToken const& targetToken)
      : TPluginAsyncInvoker(target, instanceProxy, targetToken, false) {}
  ~TPluginAsyncInvoker() override {
    if (ownsToken) token.clear();
  }

  // False when the instance is gone or the host did not take the call: the caller keeps
  // the container.
  bool invokeAsync(CXPBRequestContainer* container) override {
    CKXTraceScope scope(KX_TRACE_SCOPE(online_Fennick_common_XPB_TPluginAsyncInvoker, invokeAsync));
    if (!this->instanceProxy.isValid()) {
      scope.sendFormattedWarning(
          "Vor_FK_XPB TPluginAsyncInvoker::invokeAsync(), PluginInstance is invalid");
      return false;
    }
    if (container != nullptr && keeper != nullptr && clientSequenceNr > 0) {
      container->setData(keeper);
      container->setData(clientSequenceNr, xpbSequenceNr);
    }
    CPluginThreadHandOff* handOff = new CPluginThreadHandOff(container, token);
    if (!this->instanceProxy.pluginThreadAsyncCall(&onPluginThreadCallback, handOff,
                                                   &CPluginThreadHandOff::discard)) {
      delete handOff;
      return false;
    }
    return true;
  }

  // The function handed to the host; plugin thread.
  static void onPluginThreadCallback(void* data) { CPluginThreadHandOff::run(data); }

  // The request the next delivered message answers: its numbers and the keeper to tell.
  void setResponseData(ISequenceNumberKeeper* responseKeeper, int clientNr, int xpbNr) {
    keeper = responseKeeper;
    clientSequenceNr = clientNr;
    xpbSequenceNr = xpbNr;
  }
  int getClientSequenceNr() const { return clientSequenceNr; }
  int getXPBSequenceNr() const { return xpbSequenceNr; }
  ISequenceNumberKeeper* getKeeper() const { return keeper; }

 private:
  TPluginAsyncInvoker(T* target, CPluginInstanceProxy const& instanceProxy,
                      CLivenessToken const& targetToken, bool ownsToken)
      : TAsyncInvoker<T>(instanceProxy, target),
        clientSequenceNr(-1),
        xpbSequenceNr(-1),
        keeper(nullptr),
        token(targetToken),
        ownsToken(ownsToken) {}

  int clientSequenceNr;
  int xpbSequenceNr;
  ISequenceNumberKeeper* keeper;  // not owned
  CLivenessToken token;
  bool const ownsToken;
};
