/*
 * Writes the request URL of one function and splits the answer URL back into names and values. The
 * constructor derives the OK and error answer URLs once; buildRequestURL sends both along with the
 * request, and parseResponseURL later compares the answer with the one that fits the result code.
 * The objects hold no state per request, so a handler can serve many requests in turn.
 */
#include "plugins/EFI/CPCABEFIFunctionURLHandler.h"

#include <string.h>

#include "containers/TKXFormatString.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"

#define KX_TRACE_PATH online_Fennick_EFI_CPCABEFIFunctionURLHandler

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, parseResponseURL);

namespace {

// The length test comes first so that memcmp stays inside `text`. Counted lengths are compared, so
// a NUL byte does not end the comparison early.
bool startsWith(CKXString const& text, CKXString const& prefix) {
  return text.getByteLength() >= prefix.getByteLength() &&
         memcmp(text.c_str(), prefix.c_str(), prefix.getByteLength()) == 0;
}

}  // namespace

CPCABEFIFunctionURLHandler::CPCABEFIFunctionURLHandler(CKXString const& methodName,
                                                       CKXString const& efiNamespace,
                                                       CKXString const& function)
    : mMethodName(methodName),
      mNamespace(efiNamespace),
      mFunction(function),
      mOkURL(TKXFormatString<256>("about:evi.%s.ok", function.c_str())),
      mErrURL(TKXFormatString<256>("about:evi.%s.error", function.c_str())) {}

// Copies unchanged bytes in runs and puts a three-character code in place of each special byte.
// For "a&b" the loop stops at i = 1, appends "a" and "%26" and sets runStart to 2; the final
// append adds "b".
void CPCABEFIFunctionURLHandler::appendEncodedValue(CKXString& out, CKXString const& value) {
  char const* const bytes = value.c_str();
  unsigned int const length = value.getByteLength();
  unsigned int runStart = 0;
  for (unsigned int i = 0; i < length; ++i) {
    char const* replacement = nullptr;
    switch (bytes[i]) {
      case '%':
        replacement = "%25";
        break;
      case '&':
        replacement = "%26";
        break;
      case '#':
        replacement = "%23";
        break;
      // The loop counts bytes rather than looking for a terminator, so a NUL inside the value gets
      // here.
      case '\0':
        replacement = "%00";
        break;
      case '\r':
        replacement = "%0D";
        break;
      case '\n':
        replacement = "%0A";
        break;
      default:
        continue;
    }
    out.append(bytes + runStart, i - runStart);
    out.append(replacement, 3);
    runStart = i + 1;
  }
  out.append(bytes + runStart, length - runStart);
}

CKXString CPCABEFIFunctionURLHandler::buildRequestURL(CEFIParameterMap const& parameters) const {
  CKXString url(
      TKXFormatString<256>("function://vnd.TRV.%s/%s?", mNamespace.c_str(), mFunction.c_str()));
  // Each pair ends with its own "&", so the OK part can follow directly, also right after the "?"
  // when there are no parameters.
  for (int i = 0; i < static_cast<int>(parameters.size()); ++i) {
    url.append(parameters[i].first);
    url.append("=", 1);
    appendEncodedValue(url, parameters[i].second);
    url.append("&", 1);
  }
  url.append(CKXString(TKXFormatString<256>("OK=%s&ERR=%s", mOkURL.c_str(), mErrURL.c_str())));
  return url;
}

bool CPCABEFIFunctionURLHandler::parseResponseURL(CKXString const& answerUrl,
                                                  DTeleAppCAB::eEFIResult result,
                                                  CEFIParameterMap& parameters) const {
  CKXTraceScope trace(KX_SCOPE(parseResponseURL));
  parameters.clear();
  unsigned int const value = static_cast<unsigned int>(result);
  // Result 3 starts as false and stays so, even when its error URL is well formed and fills
  // `parameters`.
  bool success = value == 1 || value == 2;
  if (value != 1 && value != 3) {
    return success;
  }
  CKXString const& prefix = value == 1 ? mOkURL : mErrURL;
  if (!startsWith(answerUrl, prefix)) {
    trace.sendFormattedWarning("Vor_FK_EFI %s: EfiResult=%d does not correspond to response URL %s",
                               mMethodName.c_str(), static_cast<int>(value), answerUrl.c_str());
    return false;
  }
  unsigned int const length = answerUrl.getByteLength();
  unsigned int position = prefix.getByteLength();
  // An answer with nothing after the prefix is complete; an empty list is refused only when a "?"
  // announces one.
  if (length <= position) {
    return success;
  }
  char const* const text = answerUrl.c_str();
  // The prefix test alone would also accept a longer word, such as ".okay" for ".ok".
  if (text[position] != '?') {
    trace.sendFormattedWarning("Vor_FK_EFI %s: Invalid format in response URL %s",
                               mMethodName.c_str(), text);
    return false;
  }
  ++position;
  // One answer logs its first repeated name with the URL and only a count of the others.
  unsigned int repeats = 0;
  // The last piece moves position to length + 1 and a trailing "&" moves it to length; both end
  // the loop.
  while (position < length) {
    char const* const pieceStart = text + position;
    char const* ampersand = static_cast<char const*>(memchr(pieceStart, '&', length - position));
    unsigned int const end =
        ampersand != nullptr ? static_cast<unsigned int>(ampersand - text) : length;
    unsigned int const pieceLength = end - position;
    // The search is limited to this piece and finds its first "=". For "a=x=y" pieceLength is 5
    // and nameLength 1, which leaves the 3 bytes "x=y" as the value.
    char const* equals = static_cast<char const*>(memchr(pieceStart, '=', pieceLength));
    CKXString name;
    CKXString pieceValue;
    if (equals != nullptr) {
      unsigned int const nameLength = static_cast<unsigned int>(equals - pieceStart);
      name.append(pieceStart, nameLength);
      pieceValue.append(equals + 1, pieceLength - nameLength - 1);
    } else {
      name.append(pieceStart, pieceLength);
    }
    // A repeated name fails the answer but does not stop the loop, so the parameters after it are
    // still collected.
    if (!parameters.insert(name, pieceValue)) {
      if (repeats++ == 0) {
        trace.sendFormattedWarning(
            "Vor_FK_EFI %s: Parameter %s is defined more than once in response URL %s",
            mMethodName.c_str(), name.c_str(), text);
      }
      success = false;
    }
    position = end + 1;
  }
  if (repeats > 1) {
    trace.sendFormattedWarning(
        "Vor_FK_EFI %s: %u more parameters are defined more than once in response URL",
        mMethodName.c_str(), repeats - 1);
  }
  if (parameters.size() == 0) {
    trace.sendFormattedWarning("Vor_FK_EFI %s: Parameter list is empty", mMethodName.c_str());
    return false;
  }
  return success;
}
