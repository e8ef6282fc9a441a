#pragma once

#include "interfaces/browser/SPMainBrowserPresCtrl.h"
#include "interfaces/browser/SPMainBrowserPresCtrlValues.h"
#include "testing/services/simulated/CSimulatedService.h"

// The main presentation control of a browser that shows one tab and has started before.
struct SPresCtrlScenario : SServiceScenario, SPMainBrowserPresCtrlValues::SAttributes {
  SPresCtrlScenario() {
    newTabCreated = 0;  // the tab that requestCreateTab made last
    muGavUrlAdded = false;
    isContentDisable = false;
    platformBrowserStartedFirstTimeGav = false;
    appCode = 1;
  }
  // The bool of every response that has one (speech option, coding parameter, bookmark).
  bool success = true;
  // The tab number that the next requestCreateTab gets; counts up.
  unsigned char nextTab = 1;
  CKXString tabThumbnail = "/tmp/simulated_thumbnail.png";
  SPMainBrowserPresCtrl::EMainBrowserPresCtrlErrorCode initErrorCode{};
  // The instance that requestCheckBrowserInstance finds.
  SPMainBrowserPresCtrl::EBrowserInst_t checkedInstance{1};
  // Surfaces: the app at index k has surface id firstSurfaceId + k; an app that asks first is
  // added. A non-zero error gives surface id 0 and adds nothing.
  unsigned int firstSurfaceId = 100;
  TKXVector<CKXString> surfaceApps;
  SPMainBrowserPresCtrl::EGetSurfaceIdError surfaceError{};
  // The audio management grants every wish at once: requestAudioRequired is followed by
  // informationPlaybackControl, play (0) when audio is required, stop (1) when not; nothing
  // when false.
  bool answersAudioRequired = true;
};

class CSimulatedPresCtrl
    : public TSimulatedService<SPresCtrlScenario, CSPMainBrowserPresCtrlXPBProxy> {
 public:
  explicit CSimulatedPresCtrl(char const* roleName);
  ~CSimulatedPresCtrl() override;

 protected:
  void answer(CReceivedRequest const& request, CXPBOStream& out,
              std::vector<unsigned int>& changed) override;

 private:
  void answerWithRequestValues(CReceivedRequest const& request, CXPBIStream& in, CXPBOStream& out,
                               std::vector<unsigned int>& changed);
  unsigned int surfaceOf(CKXString const& appId);
};
