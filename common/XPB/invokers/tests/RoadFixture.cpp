#include "common/XPB/invokers/tests/RoadFixture.h"

#include "common/Framework/NPEntryPoints.h"
#include "common/XPB/core/CXPBClientCreator.h"
#include "platform/kx/KXOperatingSystem.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBOStream.h"

RoadFixture::RoadFixture()
    : mService(CInvokerTestProxy::SERVICE_NAME, CInvokerTestProxy::ROLE_NAME),
      mPluginThread(KXOperatingSystem::getCurrentTID()) {
  // The absent interface has no client.
  CXPBClientCreator::getClientCreators().remove(&TXPBClientCreator<CAbsentTestProxy>::sCreator);
}

void RoadFixture::start(std::function<void(testhost::CTestBrowser&)> const& configure) {
  if (configure) configure(mBrowser);
  mBrowser.setAsyncPolicy(testhost::CTestBrowser::EAsyncPolicy::Run);
  mModule.reset(new testhost::CPluginModule(
      mBrowser, {NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue}));
  ASSERT_EQ(NPERR_NO_ERROR, mModule->initialize());
  mInstance = mModule->newInstance(kInvokerTestMimeType);
  ASSERT_EQ(NPERR_NO_ERROR, mInstance->newResult());
  mPage = mInstance->scriptableObject();
  ASSERT_TRUE(mPage.isObject());
  mPlugin = static_cast<CPInvokerTestPlugin*>(CScriptableObjectBase::dynamicCast(mPage.toObject()));
  ASSERT_NE(nullptr, mPlugin);
}

void RoadFixture::TearDown() {
  mPage = testhost::CVariant();
  mModule.reset();
  mService.down();
  idle();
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

void RoadFixture::idle() {
  ASSERT_TRUE(CXPBBus::waitUntilIdle(5000));
}

bool RoadFixture::pumpUntil(std::function<bool()> const& condition) {
  return mBrowser.pumpUntil(condition, std::chrono::milliseconds(5000));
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
