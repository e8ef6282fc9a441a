// Fuzzes the EFI answer-URL parser and the request-URL value encoder. Input: one byte picks
// the result (1, 2, 3 or another), the rest is the answer URL and also a parameter value.
// The parser must not crash; an encoded value never holds a raw "&", "#", NUL, CR or LF, and
// a request URL built from it has exactly one "&OK=".
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "plugins/EFI/CPCABEFIFunctionURLHandler.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  unsigned int const result = data[0] % 5;
  CKXString text;
  text.append(reinterpret_cast<char const*>(data + 1), static_cast<unsigned int>(size - 1));

  CPCABEFIFunctionURLHandler const handler("fuzz", "Navi", "F");
  CEFIParameterMap parameters;
  bool const success =
      handler.parseResponseURL(text, static_cast<DTeleAppCAB::eEFIResult>(result), parameters);
  check(!success || result == 1 || result == 2);
  check(result == 1 || result == 3 || parameters.size() == 0);

  CKXString encoded;
  CPCABEFIFunctionURLHandler::appendEncodedValue(encoded, text);
  char const* const bytes = encoded.c_str();
  for (unsigned int i = 0; i < encoded.getByteLength(); ++i) {
    check(bytes[i] != '&' && bytes[i] != '#' && bytes[i] != '\0' && bytes[i] != '\r' &&
          bytes[i] != '\n');
  }
  CEFIParameterMap request;
  request.insert("URL", text);
  request.insert("LocalPath", text);
  CKXString const url = handler.buildRequestURL(request);
  char const* const ok = "&OK=";
  unsigned int count = 0;
  for (char const* at = static_cast<char const*>(memmem(url.c_str(), url.getByteLength(), ok, 4));
       at != nullptr; at = static_cast<char const*>(
                          memmem(at + 1, url.getByteLength() - (at + 1 - url.c_str()), ok, 4))) {
    ++count;
  }
  check(count == 1);
  return 0;
}
