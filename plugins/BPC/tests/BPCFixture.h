#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/kx/testing/CKXVirtualCPUClock.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/plugin/CRegisteringPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedBpcPluginController.h"
#include "testing/services/simulated/CSimulatedBrowser.h"
#include "testing/services/simulated/CSimulatedPluginControls.h"
#include "testing/services/simulated/CSimulatedPresCtrl.h"
#include "testing/services/simulated/CSimulatedSocialmedia.h"

extern char const kBPCMimeType[];

// Paces the CPU monitor threads under virtual time, which would otherwise run them free:
// every sleep of a thread other than the plugin thread waits here until the test lets it
// go. Sleeps of the plugin thread pass and run the plugin step, with their index among the
// plugin thread's sleeps.
class CMonitorPacer {
 public:
  using PluginStep = std::function<void(size_t index)>;

  void install(CKXVirtualTime& time, std::thread::id pluginThread);
  void onPluginSleep(PluginStep step);
  size_t pluginSleeps() const;
  // Until a monitor waits in its sleep; false after 5 s.
  bool waitForMonitor();
  // Lets the waiting monitor take one more sample and waits until it sleeps again.
  bool cycle();
  // Every later sleep passes at once.
  void release();

 private:
  void sleep(size_t, unsigned int);

  mutable std::mutex mMutex;
  std::condition_variable mChanged;
  std::thread::id mPluginThread;
  size_t mArrivals = 0;
  size_t mTokens = 0;
  bool mReleased = false;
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
