/*
 * Runs the browser, the plugin module and the peer service in one process and lets a test drive
 * them. start() embeds the page and keeps its instance, object and plugin, which client() and the
 * peer helpers depend on. bringUp() and bringDown() switch the service, then call idle() before
 * they check the client's connection.
 */
#include "common/XPB/invokers/tests/RoadFixture.h"

#include "common/Framework/NPEntryPoints.h"
#include "common/XPB/core/CXPBClientCreator.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBOStream.h"

RoadFixture::RoadFixture()
    : mService(service(CInvokerTestProxy::SERVICE_NAME, CInvokerTestProxy::ROLE_NAME)),
      mPluginThread(KXOperatingSystem::getCurrentTID()) {
  // The absent interface has no client.
  CXPBClientCreator::getClientCreators().remove(&TXPBClientCreator<CAbsentTestProxy>::sCreator);
}

void RoadFixture::start(std::function<void(TestHost::CTestBrowser&)> const& configure) {
  CPluginTestFixture::start({NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue},
                            configure);
  // A fatal assertion in the base start() only leaves that function, so the failure has to be
  // checked before embedding.
  if (HasFatalFailure()) return;
  mPage = embed(kInvokerTestMimeType);
  mInstance = lastInstance();
  ASSERT_TRUE(mPage.isObject());
  mPlugin = static_cast<CPInvokerTestPlugin*>(CScriptableObjectBase::dynamicCast(mPage.toObject()));
  ASSERT_NE(nullptr, mPlugin);
}

void RoadFixture::TearDown() {
  mPage = TestHost::CVariant();
  mPlugin = nullptr;
  CPluginTestFixture::TearDown();
}

TXPBClient<CInvokerTestProxy>* RoadFixture::client() const {
  CPlugin const* plugin = instance().getPlugin();
  return plugin->getXPBConnection()->getXPBClient<CInvokerTestProxy>();
}

void RoadFixture::bringUp() {
  ASSERT_TRUE(mService.up());
  idle();
  ASSERT_TRUE(client()->isXPBConnected());
}

void RoadFixture::bringDown() {
  mService.down();
  idle();
  ASSERT_FALSE(client()->isXPBConnected());
}

void RoadFixture::removeEmbed() {
  // The check allows a second call. Afterwards mPlugin is null, so instance() and client() must
  // not be used.
  if (mInstance != nullptr && mInstance->isAlive()) mInstance->destroy();
  mPlugin = nullptr;
  mPage = TestHost::CVariant();
  dropPageReferences();
}

CXPBOStream RoadFixture::echoPayload(int value, char const* text) {
  CXPBOStream out;
  out.write(value);
  out.write(CKXString(text));
  return out;
}

CXPBOStream RoadFixture::uintPayload(unsigned int value) {
  CXPBOStream out;
  out.write(value);
  return out;
}
