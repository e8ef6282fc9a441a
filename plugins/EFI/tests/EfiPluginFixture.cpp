/*
 * Sets up a page with the plugin embedded and gives tests the page calls and the last request URL.
 * SetUp links the CAB to the tele-app service before the host starts; the services stay down until
 * a test brings them up.
 */
#include "plugins/EFI/tests/EfiPluginFixture.h"

#include "interfaces/vehicle/DTeleAppCAB.h"
#include "interfaces/vehicle/DTeleAppCABServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace EfiTest {

char const kMimeType[] = "application/quorin-efi-plugin";

void EfiPluginTest::SetUp() {
  mTeleApp.setConnectedAppsBackend(&mCab);
  start();
  embedPlugin(kMimeType);
}

void EfiPluginTest::bringUpTeleApp() {
  ASSERT_TRUE(mTeleApp.up());
  ASSERT_TRUE(mCab.up());
  settle();
}

std::string EfiPluginTest::lastUrl() {
  CReceivedRequest request;
  if (!mTeleApp.getLastRequest(DTeleAppCAB::UPD_ID_requestEfiFunctionSyncCall, request)) {
    return "<none>";
  }
  CXPBIStream in;
  request.open(in);
  CKXString url;
  DTeleAppCABServiceCodec::readRequestEfiFunctionSyncCall(in, url);
  // The byte length keeps zero bytes in the URL, which a plain C string would cut off.
  return std::string(url.c_str(), url.getByteLength());
}

TestHost::CVariant EfiPluginTest::callOk(char const* method, std::vector<CVariant> const& args) {
  // The flag starts opposite to the expected outcome, so a call that never sets it fails the test.
  bool succeeded = false;
  CVariant const result = call(mPlugin, method, args, &succeeded);
  EXPECT_TRUE(succeeded) << method;
  return result;
}

void EfiPluginTest::callThrows(char const* method, std::vector<CVariant> const& args) {
  bool succeeded = true;
  call(mPlugin, method, args, &succeeded);
  EXPECT_FALSE(succeeded) << method;
}

}  // namespace EfiTest
