#pragma once

#include <string>
#include <vector>

#include "testing/host/CJSWindow.h"
#include "testing/plugin/CPluginTestFixture.h"
#include "testing/services/simulated/CSimulatedCab.h"
#include "testing/services/simulated/CSimulatedFennick.h"
#include "testing/services/simulated/CSimulatedPia.h"
#include "testing/services/simulated/CSimulatedTeleApp.h"
#include "testing/services/simulated/CSimulatedUsso.h"

namespace EfiTest {

extern char const kMimeType[];

// The EFI plugin of libfennick.so on a page, with the simulated services it talks to.
class EfiPluginTest : public CPluginTestFixture {
 protected:
  void SetUp() override;

  void bringUpTeleApp();
  // The URL of the last requestEfiFunctionSyncCall the tele-app service received.
  std::string lastUrl();
  // A page call that must not throw; its result.
  CVariant callOk(char const* method, std::vector<CVariant> const& args = {});
  // A page call that must throw.
  void callThrows(char const* method, std::vector<CVariant> const& args = {});

  CSimulatedTeleApp mTeleApp{CSimulatedTeleApp::libraryRole()};
  CSimulatedCab mCab{CSimulatedCab::libraryRole()};
  CSimulatedFennick mFennick{CSimulatedFennick::libraryRole()};
  CSimulatedUsso mUsso{CSimulatedUsso::libraryRole()};
  CSimulatedPia mPia{CSimulatedPia::libraryRole()};
};

}  // namespace EfiTest
