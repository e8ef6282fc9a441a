#pragma once

#include "common/Plugin/FennickPlugin.h"
#include "containers/TKXMap.h"
#include "interfaces/example/CFennickExampleXPBProxy.h"

extern char const kExamplePluginMimeType[];

// The model plugin of the kit, on the counter service FennickExample:
//   echo(text, callback)  sends requestEcho; callback({result: text, errorCode}) answers it,
//                         from the response or from the request's failure;
//   reset(start)          sends requestReset (the page's number saturated into u32, so a
//                         negative start as 0); true when it was handed to the bus;
//   getTicks()            the last count the service told;
//   "mode"                the service's Mode attribute, null while it is not valid;
//   event "tick"          informationTick, fired with the count.
class CPExampleScriptablePlugin : public TScriptableObjectWithVersion<CPExampleScriptablePlugin> {
 public:
  explicit CPExampleScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPExampleScriptablePlugin() override;

  bool echo(CKXString const& text, CObjectWrapper const& callback);
  bool reset(unsigned int start);
  unsigned int getTicks() const { return mTicks; }

  // Bus handlers, on the plugin thread.
  void responseEcho(CKXString const& text);
  void informationTick(unsigned int count);
  void onModeUpdate(FennickExample::eMode mode, XPB::DataStateType state);
  void requestFailed(unsigned int requestId, XPB::ResultType result);

 private:
  typedef TXPBAsyncInvoker<CFennickExampleXPBProxy, CPExampleScriptablePlugin> CInvoker;

  // Answers the echo request of client sequence number `sequenceNr`, once.
  void answerEcho(int sequenceNr, CKXString const& text, int errorCode);

  unsigned int mTicks = 0;
  TKXMap<int, CObjectWrapper> mPendingEchoes;
  CInvoker mInvoker;
};
