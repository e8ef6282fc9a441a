#pragma once

#include <atomic>
#include <memory>

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/TScriptableObjectWithVersion.h"
#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "common/XPB/invokers/tests/InvokerTestProxy.h"

extern char const kInvokerTestMimeType[];

// The page's plugin object in the invoker tests: gives the tests a live plugin instance, and
// maps the test interface's mode attribute onto a property of a page object.
class CPInvokerTestPlugin : public TScriptableObjectWithVersion<CPInvokerTestPlugin> {
 public:
  typedef TXPBAsyncInvoker<CInvokerTestProxy, CPInvokerTestPlugin> Invoker;

  explicit CPInvokerTestPlugin(CPluginInstanceProxy const& instance);
  ~CPInvokerTestPlugin() override;

  // JavaScript "mapMode(object)": mirrors the mode attribute in object.updateState.
  void mapMode(CObjectWrapper const& object);

  // Fires the page event "news" with each information's text, then counts it.
  void listenToNews();
  void onNews(CKXString const& text);
  int mNewsDelivered = 0;
  // Counts each information on the bus thread, in sBusNews.
  void listenToNewsOnBusThread();
  void onBusNews(CKXString const& text);
  static std::atomic<int> sBusNews;

  Invoker& invoker() { return *mInvoker; }

 private:
  std::unique_ptr<Invoker> mInvoker;
};
