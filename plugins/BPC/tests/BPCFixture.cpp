#include "plugins/BPC/tests/BPCFixture.h"

#include <chrono>

char const kBPCMimeType[] = "application/x-trv-bpcplugin";

void CMonitorPacer::install(CKXVirtualTime& time, std::thread::id pluginThread) {
  mPluginThread = pluginThread;
  time.onSleep([this](size_t index, unsigned int ms) { sleep(index, ms); });
}

void CMonitorPacer::onPluginSleep(PluginStep step) {
  std::lock_guard<std::mutex> lock(mMutex);
  mPluginStep = std::move(step);
}

size_t CMonitorPacer::pluginSleeps() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mPluginSleeps;
}

void CMonitorPacer::sleep(size_t, unsigned int) {
  std::unique_lock<std::mutex> lock(mMutex);
  if (std::this_thread::get_id() == mPluginThread) {
    size_t const index = mPluginSleeps++;
    PluginStep const step = mPluginStep;
    lock.unlock();
    if (step) step(index);
    return;
  }
  ++mArrivals;
  mChanged.notify_all();
  mChanged.wait(lock, [this] { return mReleased || mTokens > 0; });
  if (!mReleased) --mTokens;
}

bool CMonitorPacer::waitForMonitor() {
  std::unique_lock<std::mutex> lock(mMutex);
  return mChanged.wait_for(lock, std::chrono::seconds(5), [this] { return mArrivals > 0; });
}

bool CMonitorPacer::cycle() {
  std::unique_lock<std::mutex> lock(mMutex);
  if (!mChanged.wait_for(lock, std::chrono::seconds(5), [this] { return mArrivals > 0; })) {
    return false;
  }
  size_t const arrived = mArrivals;
  ++mTokens;
  mChanged.notify_all();
  return mChanged.wait_for(lock, std::chrono::seconds(5),
                           [this, arrived] { return mArrivals > arrived; });
}

void CMonitorPacer::release() {
  std::lock_guard<std::mutex> lock(mMutex);
  mReleased = true;
  mChanged.notify_all();
}

BPCFixture::BPCFixture()
    : mController(CSimulatedBpcPluginController::libraryRole()),
      mControls(CSimulatedPluginControls::libraryRole()),
      mPresCtrl(CSimulatedPresCtrl::libraryRole()),
      mSocialmedia(CSimulatedSocialmedia::libraryRole()),
      mBrowserEngine(CSimulatedBrowser::libraryRole()) {}

void BPCFixture::SetUp() {
  startModule();
  ASSERT_FALSE(HasFatalFailure());
  bringUpRegistration(1);
}

void BPCFixture::startModule() {
  start();
}

void BPCFixture::TearDown() {
  // A paced monitor must reach its stop, and a released one must not race the virtual
  // clock past the bound of the bus thread's join at shut-down: real time from here.
  mPacer.release();
  mVirtualTime.reset();
  CPluginTestFixture::TearDown();
  for (CSimulatedService* peer : std::initializer_list<CSimulatedService*>{
           &mController, &mControls, &mPresCtrl, &mSocialmedia, &mBrowserEngine, &mRegistration}) {
    peer->down();
  }
  idle();
}

TestHost::CVariant BPCFixture::embedBPC() {
  CVariant plugin = embed(kBPCMimeType);
  settle();
  return plugin;
}

void BPCFixture::upAll() {
  for (CSimulatedService* peer : std::initializer_list<CSimulatedService*>{
           &mController, &mControls, &mPresCtrl, &mSocialmedia, &mBrowserEngine}) {
    ASSERT_TRUE(peer->up());
  }
  settle();
}

CKXVirtualTime& BPCFixture::pace() {
  CKXVirtualTime& time = useVirtualTime();
  mPacer.install(time, mBrowser.pluginThread());
  return time;
}

int BPCFixture::countOf(CTestService const& peer, unsigned int methodId) {
  int count = 0;
  for (CReceivedRequest const& request : peer.getRequests()) {
    if (request.methodId == methodId) ++count;
  }
  return count;
}
