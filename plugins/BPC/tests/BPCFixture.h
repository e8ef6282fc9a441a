#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kx/testing/CKXVirtualCPUClock.h"
#include "platform/kx/testing/CKXVirtualTime.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedBpcPluginController.h"
#include "testing/services/simulated/CSimulatedBrowser.h"
#include "testing/services/simulated/CSimulatedPluginControls.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"
#include "testing/services/simulated/CSimulatedSocialmedia.h"

extern char const kBPCMimeType[];

// Paces the CPU monitor threads under virtual time, which would otherwise run them free:
// every wait of a monitor between two samples is held until the test lets it go or the
// monitor's stop ends it (CKXVirtualTime's held waits). Sleeps of the plugin thread pass and
// run the plugin step, with their index among the plugin thread's sleeps.
class CMonitorPacer {
 public:
  using PluginStep = std::function<void(size_t index)>;

  void install(CKXVirtualTime& time, std::thread::id pluginThread);
  void onPluginSleep(PluginStep step);
  size_t pluginSleeps() const;
  // Until a monitor waits between two samples; false after 5 s.
  bool waitForMonitor();
  // Lets the waiting monitor take one more sample and waits until it waits again.
  bool cycle();
  // Every later wait passes at once.
  void release();
  CKXVirtualTime::SWaits waits() const;

 private:
  void sleep(size_t, unsigned int);

  mutable std::mutex mMutex;
  CKXVirtualTime* mTime = nullptr;
  std::thread::id mPluginThread;
  size_t mPluginSleeps = 0;
  PluginStep mPluginStep;
};

// The browser plugin controller plugin of the shipped libfennick.so on a page, with the
// browser-side peers simulated under the library's roles. Only the registration peer is up
// at first, so that instances get their plugin ids (1 for the first). The process CPU clock
// is virtual and stands still unless a test moves it.
class BPCFixture : public CRegisteringPluginTestFixture {
 protected:
  BPCFixture();
  void SetUp() override;
  void TearDown() override;

  // Loads the module; the default is the shipped one.
  virtual void startModule();
  CVariant embedBPC();
  // Every browser-side peer up.
  void upAll();
  // Virtual time, with the monitor paced.
  CKXVirtualTime& pace();

  template <class S>
  static bool lastRequest(S& peer, unsigned int methodId, CXPBIStream& in) {
    CReceivedRequest request;
    if (!peer.getLastRequest(methodId, request)) return false;
    request.open(in);
    return true;
  }
  static int countOf(CTestService const& peer, unsigned int methodId);

  CKXVirtualCPUClock mCpu;
  CMonitorPacer mPacer;
  CSimulatedBpcPluginController mController;
  CSimulatedPluginControls mControls;
  CSimulatedPresCtrl mPresCtrl;
  CSimulatedSocialmedia mSocialmedia;
  CSimulatedBrowser mBrowserEngine;
};
