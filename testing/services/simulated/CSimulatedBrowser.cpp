/*
 * Plays a browser engine whose state lives in the scenario, so later answers depend on earlier
 * requests. A request is first tried against the answers that need none of its values; only if
 * none fits is its payload opened and decoded. Loads, back and forward steps and the history
 * requests share one list, whose current index is -1 while it is empty. Only a load reports a
 * changed attribute.
 */
#include "testing/services/simulated/CSimulatedBrowser.h"

#include "interfaces/browser/DSCPBrowserServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"

namespace Codec = DSCPBrowserServiceCodec;
using namespace DSCPBrowser;

CSimulatedBrowser::CSimulatedBrowser(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedBrowser::~CSimulatedBrowser() {
  down();
}

// The empty responses need no payload; the requests without a response other than the load
// and history requests change nothing.
void CSimulatedBrowser::answer(CReceivedRequest const& request, CXPBOStream& out,
                               std::vector<unsigned int>& changed) {
  if (answerFromScenario(request.methodId, out)) return;
  CXPBIStream in;
  request.open(in);
  answerWithRequestValues(request.methodId, in, out, changed);
}

// Returns false only for an id without a case here, and then nothing has been written to `out`, so
// the caller can still encode the answer.
bool CSimulatedBrowser::answerFromScenario(unsigned int requestId, CXPBOStream& out) {
  SBrowserScenario& s = mScenario;
  switch (requestId) {
    case UPD_ID_requestNewWindow:
      Codec::writeResponseNewWindow(out, s.nextWindowId++);
      return true;
    case UPD_ID_requestInitBrowser:
      Codec::writeResponseInitBrowser(out, s.initResult, 0, 0);
      return true;
    case UPD_ID_requestGetVersion:
      Codec::writeResponseGetVersion(out, s.version, s.versionMajor, s.versionMinor,
                                     s.versionBuild);
      return true;
    case UPD_ID_requestShutdownBrowser:
      Codec::writeResponseShutdownBrowser(out, 0);
      return true;
    case UPD_ID_requestDeleteCache:
      Codec::writeResponseDeleteCache(out, s.success, s.success);
      return true;
    case UPD_ID_requestSetPreferences:
      Codec::writeResponseSetPreferences(out, s.preferencesStatus);
      return true;
    case UPD_ID_requestGetMouseOverInfo:
      Codec::writeResponseGetMouseOverInfo(out, eMouseOverElementType_t(), 0, CKXString());
      return true;
    case UPD_ID_requestDeleteCookies:
      // The response tells how many cookies there were, so the count is cleared only after it is
      // written: with 3 cookies this answer says 3 and a following requestGetCookiesNumber says 0.
      Codec::writeResponseDeleteCookies(out, static_cast<int>(s.cookieCount), s.success);
      s.cookieCount = 0;
      return true;
    case UPD_ID_requestWindowResize:
    case UPD_ID_requestDeleteOfflineAppDB:
      // Both responses are one bool.
      Codec::writeResponseWindowResize(out, s.success);
      return true;
    case UPD_ID_requestSetFocusNearest:
      Codec::writeResponseSetFocusNearest(out, s.success, s.success);
      return true;
    case UPD_ID_requestGetCookiesNumber:
      Codec::writeResponseGetCookiesNumber(out, s.cookieCount);
      return true;
    case UPD_ID_requestGetConnectionSpeed:
      Codec::writeResponseGetConnectionSpeed(out, s.downlinkSpeed, s.uplinkSpeed);
      return true;
    case UPD_ID_requestCurrentMemoryConsumption:
      Codec::writeResponseCurrentMemoryConsumption(out, s.memoryConsumption);
      return true;
    default:
      return false;
  }
}

void CSimulatedBrowser::answerWithRequestValues(unsigned int requestId, CXPBIStream& in,
                                                CXPBOStream& out,
                                                std::vector<unsigned int>& changed) {
  SBrowserScenario& s = mScenario;
  int window = 0;
  switch (requestId) {
    case UPD_ID_requestLoadUrl: {
      CKXString url;
      Codec::readRequestLoadUrl(in, window, url);
      // A load that can't be decoded whole leaves the history and the published status as they
      // were.
      if (!in.isGood()) return;
      s.history.push_back(url);
      // The new entry becomes current wherever the index stood: with entries 0 to 2 and the index
      // back at 0, a load makes entry 3 current and keeps 1 and 2.
      s.historyIndex = static_cast<int>(s.history.size()) - 1;
      s.httpStatusCode = HttpStatusMessage_t(window, s.httpStatusOnLoad);
      changed.push_back(UPD_ID_httpStatusCode);
      return;
    }
    case UPD_ID_requestGoBack:
    case UPD_ID_requestGoForward: {
      unsigned int steps = 0;
      Codec::readRequestGoBack(in, window, steps);  // the same values as requestGoForward
      if (!in.isGood() || s.history.empty()) return;
      // Widened to a signed type because an int minus an unsigned int would wrap: 3 steps back
      // from index 1 must give -2, which moveInHistory() turns into 0, and not 4294967294.
      long long const offset = static_cast<long long>(steps);
      moveInHistory(requestId == UPD_ID_requestGoBack ? s.historyIndex - offset
                                                      : s.historyIndex + offset);
      return;
    }
    case UPD_ID_requestClearHistory:
      s.history = TKXVector<CKXString>();
      s.historyIndex = -1;
      return;
    case UPD_ID_requestGetHistory:
      Codec::readRequestGetHistory(in, window);
      Codec::writeResponseGetHistory(out, s.history, s.historyIndex, window);
      return;
    case UPD_ID_requestSetHistory: {
      TKXVector<CKXString> history;
      int index = 0;
      Codec::readRequestSetHistory(in, window, history, index);
      if (in.isGood()) {
        // The list is replaced before the move, since moveInHistory() limits the index by the size
        // of the stored list: index 9 with 3 new entries becomes 2. The response follows even if
        // decoding failed and nothing was replaced.
        s.history = history;
        moveInHistory(index);
      }
      Codec::writeResponseSetHistory(out, window);
      return;
    }
    case UPD_ID_requestAddCookies: {
      TKXVector<SCookie_t> cookies;
      Codec::readRequestAddCookies(in, cookies);
      TKXVector<SCookieStatus_t> added;
      for (SCookie_t const& cookie : cookies) {
        added.push_back(SCookieStatus_t(cookie.field1, eCookieAdd_t()));
      }
      // Cookies are counted and not kept, so one that is sent twice counts twice.
      s.cookieCount += static_cast<unsigned int>(added.size());
      Codec::writeResponseAddCookies(out, added);
      return;
    }
    case UPD_ID_requestGetFavIcon: {
      CKXString url;
      Codec::readRequestGetFavIcon(in, window, url);
      Codec::writeResponseGetFavIcon(out, false, window);  // no icon
      return;
    }
    default:
      return;
  }
}

// The upper limit is applied first so that an empty history works too: `last` is then -1, and
// index 0 drops to -1 and stays there. With 3 entries, 5 becomes 2 and -2 becomes 0. The final
// cast can't lose anything, as the result lies between -1 and `last`.
void CSimulatedBrowser::moveInHistory(long long index) {
  long long const last = static_cast<long long>(mScenario.history.size()) - 1;
  if (index > last) index = last;
  if (index < 0) index = last < 0 ? -1 : 0;
  mScenario.historyIndex = static_cast<int>(index);
}
