/*
 * Lets the tests step the CPU monitor sample by sample and brings the module and its simulated
 * peers up and down around each test. The pacer hooks into the virtual time: waits are held until
 * cycle() passes one, while sleeps of the plugin thread are counted and handed to a test's step.
 * Its counter and step are shared between threads and guarded by a mutex. Teardown must first
 * release the held waits, then end the plugin, and take the peers down last.
 */
#include "plugins/BPC/tests/BPCFixture.h"

char const kBPCMimeType[] = "application/x-trv-bpcplugin";

// The sleep hook captures this pacer, so the pacer has to outlive its use by `time`.
void CMonitorPacer::install(CKXVirtualTime& time, std::thread::id pluginThread) {
  mTime = &time;
  mPluginThread = pluginThread;
  time.onSleep([this](size_t index, unsigned int ms) { sleep(index, ms); });
  time.holdWaits(true);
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
  if (std::this_thread::get_id() != mPluginThread) return;
  size_t const index = mPluginSleeps++;
  PluginStep const step = mPluginStep;
  // The step runs on a copy and without the lock, so it may itself call pluginSleeps() or
  // onPluginSleep() without a deadlock.
  lock.unlock();
  if (step) step(index);
}

bool CMonitorPacer::waitForMonitor() {
  return mTime != nullptr && mTime->waitForHeldWaits(1);
}

bool CMonitorPacer::cycle() {
  if (!waitForMonitor()) return false;
  // Read before the wait is passed: afterwards the monitor could already be in its next wait, and
  // held + 1 would then ask for one too many.
  size_t const held = mTime->waits().held;
  mTime->passWaits(1);
  return mTime->waitForHeldWaits(held + 1);
}

void CMonitorPacer::release() {
  if (mTime != nullptr) mTime->holdWaits(false);
}

CKXVirtualTime::SWaits CMonitorPacer::waits() const {
  return mTime != nullptr ? mTime->waits() : CKXVirtualTime::SWaits();
}

BPCFixture::BPCFixture()
    : mController(CSimulatedBpcPluginController::libraryRole()),
      mControls(CSimulatedPluginControls::libraryRole()),
      mPresCtrl(CSimulatedPresCtrl::libraryRole()),
      mSocialmedia(CSimulatedSocialmedia::libraryRole()),
      mBrowserEngine(CSimulatedBrowser::libraryRole()) {}

void BPCFixture::SetUp() {
  startModule();
  // An ASSERT inside startModule() returns from that function alone, so its failure has to be
  // checked here.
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
