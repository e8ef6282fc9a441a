#include "testing/services/simulated/CSimulatedTeleApp.h"

#include "interfaces/vehicle/DTeleAppCABServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "testing/services/simulated/CSimulatedCab.h"

namespace Codec = DTeleAppCABServiceCodec;
using namespace DTeleAppCAB;

namespace {

unsigned int const kOk = 1;
unsigned int const kError = 3;
char const kFileDownload[] = "FileDownload";

// The parts of a request URL "function://vnd.TRV.<namespace>/<function>?...&OK=<url>&ERR=<url>"
// that an answer needs, read as a peer reads a URL: nothing after "#" (the fragment), the query
// split at "&", and the first OK and ERR parameters taken.
struct SRequestUrl {
  std::string function;
  std::string okUrl;
  std::string errorUrl;
};

SRequestUrl parse(std::string url) {
  SRequestUrl parts;
  url = url.substr(0, url.find('#'));
  std::string::size_type const scheme = url.find("://");
  std::string::size_type const slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return parts;
  std::string::size_type const query = url.find('?', slash);
  parts.function = url.substr(slash + 1, query == std::string::npos ? query : query - slash - 1);
  if (query == std::string::npos) return parts;
  bool okFound = false;
  bool errorFound = false;
  for (std::string::size_type start = query + 1; start <= url.size();) {
    std::string::size_type end = url.find('&', start);
    if (end == std::string::npos) end = url.size();
    std::string const piece = url.substr(start, end - start);
    if (!okFound && piece.compare(0, 3, "OK=") == 0) {
      parts.okUrl = piece.substr(3);
      okFound = true;
    } else if (!errorFound && piece.compare(0, 4, "ERR=") == 0) {
      parts.errorUrl = piece.substr(4);
      errorFound = true;
    }
    start = end + 1;
  }
  return parts;
}

std::string withParameters(std::string url, CKXString const& parameters) {
  if (!parameters.isEmpty()) url += std::string("?") + parameters.c_str();
  return url;
}

}  // namespace

CSimulatedTeleApp::CSimulatedTeleApp(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, 5, 1, &Codec::answerTo) {}

CSimulatedTeleApp::~CSimulatedTeleApp() {
  down();
}

void CSimulatedTeleApp::writeAttribute(unsigned int attributeId, CXPBOStream& out) const {
  if (attributeId == UPD_ID_Attr_MC_KML_OverlaySummary) {
    Codec::writeAttributeAttr_MC_KML_OverlaySummary(out, mScenario.overlaySummary);
  }
}

bool CSimulatedTeleApp::applyStep(SStep const&) {
  return false;
}

void CSimulatedTeleApp::answer(CReceivedRequest const& request, CXPBOStream& out,
                               std::vector<unsigned int>&) {
  if (request.methodId != UPD_ID_requestEfiFunctionSyncCall) return;  // traces: no answer
  CXPBIStream in;
  request.open(in);
  CKXString url;
  Codec::readRequestEfiFunctionSyncCall(in, url);
  SRequestUrl const parts = parse(url.c_str());
  auto const found = mScenario.functions.find(parts.function);
  SEfiAnswer const& chosen = found != mScenario.functions.end() ? found->second : mScenario.answer;
  std::string answerUrl;
  if (chosen.result == kOk) answerUrl = withParameters(parts.okUrl, chosen.parameters);
  if (chosen.result == kError) answerUrl = withParameters(parts.errorUrl, chosen.parameters);
  unsigned short cabId = chosen.cabId;
  if (parts.function == kFileDownload && chosen.result == kOk) {
    if (cabId == 0) cabId = mNextDownloadId++;
    if (mBackend != nullptr) {
      CSimulatedCab* const backend = mBackend;
      afterAnswer([backend, cabId] { backend->runFileTransfer(cabId); });
    }
  }
  Codec::writeResponseEfiFunctionSyncCall(out, answerUrl.c_str(), cabId,
                                          static_cast<eEFIResult>(chosen.result));
}
