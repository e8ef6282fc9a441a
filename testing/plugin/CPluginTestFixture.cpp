#include "testing/plugin/CPluginTestFixture.h"

#include "platform/xpb/CXPBBus.h"

// The leak checker's scan of thread-local storage misreads the block of a dlopen'ed object
// whose address happens to fall 16 bytes past a page boundary (it takes the bytes before it
// for an old glibc's block header) and crashes at exit; where the shipped object's block lands
// depends on every allocation before it. Plugin tests load that object, so they scan without
// thread-local storage; LSAN_OPTIONS still overrides this.
extern "C" char const* __lsan_default_options() {
  return "use_tls=0";
}

CPluginTestFixture::CPluginTestFixture() {
  mBrowser.setAsyncPolicy(TestHost::CTestBrowser::EAsyncPolicy::Run);
}

CPluginTestFixture::~CPluginTestFixture() {}

void CPluginTestFixture::TearDown() {
  mPlugin = CVariant();
  // Shut-down's bounded wait for the bus thread runs on the real clock.
  mVirtualTime.reset();
  // As a browser's page thread would, run what is queued for the page before it goes.
  mBrowser.pump();
  mPageObjects.clear();
  if (mModule) {
    EXPECT_EQ(NPERR_NO_ERROR, mModule->shutdown());
    mModule.reset();
  }
  for (std::unique_ptr<CTestService>& peer : mServices) peer->down();
  idle();
  mServices.clear();
}

void CPluginTestFixture::start(char const* path,
                               std::function<void(TestHost::CTestBrowser&)> const& configure) {
  if (configure) configure(mBrowser);
  std::string error;
  mModule = TestHost::CPluginModule::load(mBrowser, path, &error);
  ASSERT_NE(nullptr, mModule) << error;
  ASSERT_EQ(NPERR_NO_ERROR, mModule->initialize());
  waitForBusThread();
}

void CPluginTestFixture::waitForBusThread() {
  // The bus thread writes its start line in its own time: wait for it, so that it never falls
  // among the lines a test counts.
  EXPECT_TRUE(mTrace.waitForTextStart("Vor_FK_XPB start XPB thread.", 5000));
}

void CPluginTestFixture::start(TestHost::CPluginModule::SEntryPoints const& entryPoints,
                               std::function<void(TestHost::CTestBrowser&)> const& configure) {
  if (configure) configure(mBrowser);
  mModule.reset(new TestHost::CPluginModule(mBrowser, entryPoints));
  ASSERT_EQ(NPERR_NO_ERROR, mModule->initialize());
  waitForBusThread();
}

TestHost::CVariant CPluginTestFixture::embed(
    char const* mimeType, TestHost::CPluginModule::Parameters const& parameters) {
  if (!mModule) {
    ADD_FAILURE() << "embed before start()";
    return CVariant::null();
  }
  mLastInstance = mModule->newInstance(mimeType, parameters);
  if (mLastInstance == nullptr || mLastInstance->newResult() != NPERR_NO_ERROR) {
    ADD_FAILURE() << "NPP_New failed for " << mimeType;
    return CVariant::null();
  }
  CVariant object = mLastInstance->scriptableObject();
  EXPECT_TRUE(object.isObject()) << mimeType << " has no scriptable object";
  mPageObjects.push_back(object);
  return object;
}

void CPluginTestFixture::dropPageReferences() {
  mPlugin = CVariant();
  mPageObjects.clear();
}

NPError CPluginTestFixture::endPlugin(TestHost::CTestInstance* instance) {
  if (instance == nullptr) instance = mLastInstance;
  dropPageReferences();
  if (instance == nullptr) {
    ADD_FAILURE() << "endPlugin before embed()";
    return NPERR_INVALID_INSTANCE_ERROR;
  }
  return instance->destroy();
}

void CPluginTestFixture::embedPlugin(char const* mimeType,
                                     TestHost::CPluginModule::Parameters const& parameters) {
  mPlugin = embed(mimeType, parameters);
  ASSERT_TRUE(mPlugin.isObject());
}

TestHost::CVariant CPluginTestFixture::call(CVariant const& object, char const* method,
                                            std::vector<CVariant> const& args, bool* succeeded) {
  CVariant result;
  bool const ok = mBrowser.call(object.toObject(), method, args, &result);
  if (succeeded != nullptr) *succeeded = ok;
  return ok ? result : CVariant();
}

TestHost::CVariant CPluginTestFixture::property(CVariant const& object, char const* name) {
  CVariant result;
  mBrowser.getProperty(object.toObject(), name, &result);
  return result;
}

TestHost::CVariant CPluginTestFixture::member(CVariant const& object, char const* name) {
  TestHost::CTestBrowser* browser = TestHost::CTestBrowser::current();
  CVariant result;
  if (browser != nullptr && object.isObject())
    browser->getProperty(object.toObject(), name, &result);
  return result;
}

bool CPluginTestFixture::waitForCalls(CJSFunction const* callback, size_t count) {
  return pumpUntil([&] { return callback->callCount() >= count; });
}

TestHost::CVariant CPluginTestFixture::argument(CJSFunction const* callback, size_t call,
                                                size_t index) {
  if (call >= callback->callCount() || index >= callback->calls()[call].args.size()) {
    return CVariant();
  }
  return callback->calls()[call].args[index];
}

CTestService& CPluginTestFixture::service(char const* serviceName, char const* role) {
  for (std::unique_ptr<CTestService>& peer : mServices) {
    if (std::string(peer->getServiceName()) == serviceName &&
        std::string(peer->getRoleName()) == role) {
      return *peer;
    }
  }
  mServices.emplace_back(new CTestService(serviceName, role));
  return *mServices.back();
}

std::vector<unsigned char> CPluginTestFixture::lastPayload(CTestService& peer,
                                                           unsigned int methodId) {
  CReceivedRequest request;
  EXPECT_TRUE(peer.getLastRequest(methodId, request));
  return request.payload;
}

void CPluginTestFixture::bringUp(CTestService& peer) {
  ASSERT_TRUE(peer.up());
  settle();
}

void CPluginTestFixture::bringDown(CTestService& peer) {
  peer.down();
  settle();
}

void CPluginTestFixture::settle() {
  idle();
  mBrowser.pump();
}

void CPluginTestFixture::idle() {
  ASSERT_TRUE(CXPBBus::waitUntilIdle(5000));
}

bool CPluginTestFixture::pumpUntil(std::function<bool()> const& condition,
                                   std::chrono::milliseconds bound) {
  return mBrowser.pumpUntil(condition, bound);
}

CKXVirtualTime& CPluginTestFixture::useVirtualTime() {
  if (!mVirtualTime) mVirtualTime.reset(new CKXVirtualTime());
  return *mVirtualTime;
}

size_t CPluginTestFixture::linesContaining(char const* part) const {
  size_t n = 0;
  for (std::string const& line : mTrace.texts()) n += line.find(part) != std::string::npos;
  return n;
}
