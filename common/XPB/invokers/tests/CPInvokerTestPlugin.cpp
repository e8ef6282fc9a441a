/*
 * Provides the scriptable page object of the invoker tests, whose bus invoker mirrors the mode
 * attribute into a page object or counts news. Page script reaches mapMode() by name, while the
 * tests call the listening methods themselves. News taken on the plugin thread fires a page event
 * and raises a plain counter; news on the bus thread touches only an atomic one.
 */
#include "common/XPB/invokers/tests/CPInvokerTestPlugin.h"

#include "common/Framework/TScriptableObjectCreator.h"

char const kInvokerTestMimeType[] = "application/x-fennick-invoker-test";

namespace {
bool const sRegistered = registerScriptablePlugin<CPInvokerTestPlugin>(kInvokerTestMimeType, false);
}

CPInvokerTestPlugin::CPInvokerTestPlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPInvokerTestPlugin", CKXVersion(1, 0, 0)),
      mInvoker(new Invoker(instance, *this)) {
  registerScriptableMethod("mapMode", &CPInvokerTestPlugin::mapMode);
}

CPInvokerTestPlugin::~CPInvokerTestPlugin() {}

void CPInvokerTestPlugin::mapMode(CObjectWrapper const& object) {
  mInvoker->mapAttribute(CInvokerTestProxy::ATTRIBUTE_MODE, &CInvokerTestProxy::onModeUpdate,
                         object, "updateState", CObjectWrapper());
}

void CPInvokerTestPlugin::listenToNews() {
  mInvoker->registerCallback(NXPBCommonHelpers::INFORMATION_CALLBACK,
                             CInvokerTestProxy::INFORMATION_NEWS,
                             &CInvokerTestProxy::informationNews, &CPInvokerTestPlugin::onNews);
}

void CPInvokerTestPlugin::onNews(CKXString const& text) {
  getCustomNotificationInvoker("news")(text);
  // Raised after the event call has returned, so a test that sees the new count knows the event
  // was fired.
  ++mNewsDelivered;
}

std::atomic<int> CPInvokerTestPlugin::sBusNews{0};

void CPInvokerTestPlugin::listenToNewsOnBusThread() {
  mInvoker->registerCallback(
      NXPBCommonHelpers::INFORMATION_CALLBACK, CInvokerTestProxy::INFORMATION_NEWS,
      &CInvokerTestProxy::informationNews, &CPInvokerTestPlugin::onBusNews, false);
}

void CPInvokerTestPlugin::onBusNews(CKXString const&) {
  sBusNews.fetch_add(1);
}
