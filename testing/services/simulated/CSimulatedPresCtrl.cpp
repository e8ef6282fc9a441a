/*
 * Simulates the browser's presentation control from scenario values. answer() deals with the
 * responses that need nothing from the request and hands the rest to answerWithRequestValues()
 * with an opened stream. There the tab counter and the list of apps with surfaces grow from
 * request to request, so answers depend on what was asked before. An audio request is answered by
 * an information rather than a response.
 */
#include "testing/services/simulated/CSimulatedPresCtrl.h"

#include "interfaces/browser/SPMainBrowserPresCtrlServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = SPMainBrowserPresCtrlServiceCodec;
using namespace SPMainBrowserPresCtrl;

namespace {

EPlaybackAction const kPlay = static_cast<EPlaybackAction>(0);
EPlaybackAction const kStop = static_cast<EPlaybackAction>(1);

}  // namespace

CSimulatedPresCtrl::CSimulatedPresCtrl(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedPresCtrl::~CSimulatedPresCtrl() {
  down();
}

// The empty responses need no payload; the requests without a response change nothing.
void CSimulatedPresCtrl::answer(CReceivedRequest const& request, CXPBOStream& out,
                                std::vector<unsigned int>& changed) {
  switch (request.methodId) {
    case UPD_ID_requestBrowserSpeechOptionSelection:
    case UPD_ID_requestSetCodingParameter:
    case UPD_ID_requestAddCurrentPageAsBookmark:
      // Each of these responses is one bool.
      Codec::writeResponseSetCodingParameter(out, mScenario.success);
      return;
    case UPD_ID_requestTabThumbnail:
      Codec::writeResponseTabThumbnail(out, mScenario.tabThumbnail);
      return;
    case UPD_ID_requestTestMainBrowserPresCtrlInit:
      Codec::writeResponseTestMainBrowserPresCtrlInit(out, mScenario.initErrorCode);
      return;
    default: {
      CXPBIStream in;
      request.open(in);
      answerWithRequestValues(request, in, out, changed);
      return;
    }
  }
}

void CSimulatedPresCtrl::answerWithRequestValues(CReceivedRequest const& request, CXPBIStream& in,
                                                 CXPBOStream& out,
                                                 std::vector<unsigned int>& changed) {
  switch (request.methodId) {
    case UPD_ID_requestCreateTab: {
      // The old value is given out and the counter moves on: the first tab is 1, the next 2. As an
      // unsigned char it goes from 255 back to 0.
      unsigned char const tab = mScenario.nextTab++;
      mScenario.newTabCreated = tab;
      changed.push_back(UPD_ID_NewTabCreated);
      Codec::writeResponseCreateTab(out, tab);
      return;
    }
    case UPD_ID_requestTestCfgCtrl: {
      CKXString text;
      Codec::readRequestTestCfgCtrl(in, text);
      Codec::writeResponseTestCfgCtrl(out, text);
      return;
    }
    case UPD_ID_requestCallURL:
    case UPD_ID_requestCallURL3: {
      // Both begin with the same twelve values; the answer repeats the first, the instance
      // and the tab.
      unsigned int handle = 0, x = 0;
      CKXString url;
      EBrowserDisplayMode displayMode{};
      EBrowserMode mode{};
      EBrowserInst_t instance{};
      unsigned char tab = 0;
      // The last six values only have to be taken as arguments, so they all land in x, which is
      // not used afterwards. Any values after the twelfth are left unread.
      Codec::readRequestCallURL(in, handle, url, displayMode, mode, instance, tab, x, x, x, x, x,
                                x);
      if (request.methodId == UPD_ID_requestCallURL) {
        Codec::writeResponseCallURL(out, handle, instance, tab);
      } else {
        Codec::writeResponseCallURL3(out, handle, instance, tab);
      }
      return;
    }
    case UPD_ID_requestCheckBrowserInstance: {
      unsigned char first = 0, second = 0;
      EBrowserAudioSourceType_t source{};
      CKXString appId;
      Codec::readRequestCheckBrowserInstance(in, first, second, source, appId);
      Codec::writeResponseCheckBrowserInstance(out, first, mScenario.checkedInstance,
                                               mScenario.checkedInstance, second, true);
      return;
    }
    case UPD_ID_requestAudioRequired: {
      bool required = false;
      int windowId = 0;
      Codec::readRequestAudioRequired(in, required, windowId);
      // Nothing is written to `out` here, so a request that cannot be read, or a scenario that
      // does not answer, passes in silence.
      if (!in.isGood() || !mScenario.answersAudioRequired) return;
      Codec::writeInformationPlaybackControl(informAfterAnswer(UPD_ID_informationPlaybackControl),
                                             required ? kPlay : kStop);
      return;
    }
    case UPD_ID_requestGetSurfaceId: {
      CKXString appId;
      Codec::readRequestGetSurfaceId(in, appId);
      // The error is tested before surfaceOf() is called, because that call adds an unknown app to
      // the list.
      unsigned int const surfaceId = mScenario.surfaceError == 0 ? surfaceOf(appId) : 0;
      Codec::writeResponseGetSurfaceId(out, surfaceId, mScenario.surfaceError);
      return;
    }
    default:
      return;
  }
}

// Finds the app's index or appends it, so an id stays the same for repeated requests. With
// firstSurfaceId 100, a first app gets 100, a second 101, and the first one asking again gets 100.
// Removing or reordering entries would shift the ids already given out.
unsigned int CSimulatedPresCtrl::surfaceOf(CKXString const& appId) {
  TKXVector<CKXString>& apps = mScenario.surfaceApps;
  unsigned int index = 0;
  while (index < apps.size() && !(apps[index] == appId)) ++index;
  // index equals the old size here, which is exactly where the new entry lands, so the sum below
  // holds in both cases.
  if (index == apps.size()) apps.push_back(appId);
  return mScenario.firstSurfaceId + index;
}
