/*
 * Answers a function call that arrives as a URL. readRequestUrl() splits it into the function's
 * name and its parameters, the scenario gives the outcome for that name, and the answer carries
 * the caller's own "OK" or "ERR" URL with the scenario's parameters added. A successful file
 * download also gets an id and, if a backend is set, a file transfer that starts after the answer.
 */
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

// The value of "%XX" digit `c`, or -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A value as a decoding peer reads it: "%XX" is the byte of the two hex digits; any other
// byte, a "%" without two hex digits after it included, stands for itself.
std::string decoded(std::string const& value) {
  std::string out;
  out.reserve(value.size());
  for (std::string::size_type i = 0; i < value.size(); ++i) {
    // The bound makes sure that both digits exist: "a%20b" becomes "a b", while "50%" and "%4"
    // stay as they are.
    if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
        hexValue(value[i + 2]) >= 0) {
      // For "%41" this is 4 * 16 + 1 = 65, the letter "A".
      out += static_cast<char>(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Parameters "id=5" turn "done" into "done?id=5"; empty parameters add no "?".
std::string withParameters(std::string url, CKXString const& parameters) {
  if (!parameters.isEmpty()) url += std::string("?") + parameters.c_str();
  return url;
}

// The answer URL named by parameter `name` of the request, "" when there is none.
std::string answerUrlOf(CSimulatedTeleApp::SRequestUrl const& request, char const* name) {
  auto const found = request.parameters.find(name);
  return found != request.parameters.end() ? found->second : std::string();
}

}  // namespace

CSimulatedTeleApp::SRequestUrl CSimulatedTeleApp::readRequestUrl(std::string url) {
  SRequestUrl parts;
  // The fragment goes first, so that a "/" or "?" inside it is not taken for a part of the
  // request.
  url = url.substr(0, url.find('#'));
  std::string::size_type const scheme = url.find("://");
  // The search starts behind "://", whose own slashes would otherwise end the host too early.
  // Without a slash there is no function, and the result stays empty.
  std::string::size_type const slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  if (slash == std::string::npos) return parts;
  std::string::size_type const query = url.find('?', slash);
  parts.function = url.substr(slash + 1, query == std::string::npos ? query : query - slash - 1);
  if (query == std::string::npos) return parts;
  // `start` may equal the size, as after a closing "&"; that gives one empty piece, and the next
  // start lies past the end and stops the loop.
  for (std::string::size_type start = query + 1; start <= url.size();) {
    std::string::size_type end = url.find('&', start);
    if (end == std::string::npos) end = url.size();
    std::string const piece = url.substr(start, end - start);
    std::string::size_type const equals = piece.find('=');
    std::string const name = piece.substr(0, equals);
    // A piece without "=" is a name with an empty value.
    std::string const value = equals == std::string::npos ? "" : decoded(piece.substr(equals + 1));
    parts.parameters.emplace(name, value);  // the first of a name counts
    start = end + 1;
  }
  return parts;
}

CSimulatedTeleApp::CSimulatedTeleApp(char const* roleName)
    : TSimulatedService(SERVICE_NAME, roleName, &Codec::answerTo) {}

CSimulatedTeleApp::~CSimulatedTeleApp() {
  down();
}

void CSimulatedTeleApp::answer(CReceivedRequest const& request, CXPBOStream& out,
                               std::vector<unsigned int>&) {
  if (request.methodId != UPD_ID_requestEfiFunctionSyncCall) return;  // traces: no answer
  CXPBIStream in;
  request.open(in);
  CKXString url;
  Codec::readRequestEfiFunctionSyncCall(in, url);
  SRequestUrl const parts = readRequestUrl(std::string(url.c_str(), url.getByteLength()));
  auto const found = mScenario.functions.find(parts.function);
  // A function that the scenario does not list gets its general answer.
  SEfiAnswer const& chosen = found != mScenario.functions.end() ? found->second : mScenario.answer;
  std::string answerUrl;
  // A result other than kOk or kError leaves the answer URL empty.
  if (chosen.result == kOk) answerUrl = withParameters(answerUrlOf(parts, "OK"), chosen.parameters);
  if (chosen.result == kError) {
    answerUrl = withParameters(answerUrlOf(parts, "ERR"), chosen.parameters);
  }
  unsigned short cabId = chosen.cabId;
  if (parts.function == kFileDownload && chosen.result == kOk) {
    // A scenario id of 0 asks for the next free number; a fixed id is used as it is and leaves the
    // counter alone.
    if (cabId == 0) cabId = mNextDownloadId++;
    if (mBackend != nullptr) {
      CSimulatedCab* const backend = mBackend;
      // Copied while the lock is held, because the action runs after it is released, when the
      // scenario may be another one.
      std::vector<SFileTransferStep> const transfer = mScenario.downloadTransfer;
      // Queued behind the answer, so the answer with the id is sent before the transfer's first
      // step.
      afterAnswer([backend, cabId, transfer] { backend->runFileTransfer(cabId, transfer); });
    }
  }
  Codec::writeResponseEfiFunctionSyncCall(out, answerUrl.c_str(), cabId,
                                          static_cast<eEFIResult>(chosen.result));
}
