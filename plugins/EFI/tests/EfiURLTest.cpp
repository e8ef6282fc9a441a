// Request URLs and answer URLs of the EFI functions, without a browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/EFI/CPCABEFIFunctionURLHandler.h"

namespace {

// The length is passed explicitly, so a value holding a NUL byte is compared whole instead of
// ending at that byte.
std::string text(CKXString const& value) {
  return std::string(value.c_str(), value.getByteLength());
}

// Appending by pointer and count lets a table row such as the three bytes "a", NUL, "b" reach the
// encoder intact.
CKXString bytes(std::string const& value) {
  CKXString out;
  out.append(value.data(), static_cast<unsigned int>(value.size()));
  return out;
}

DTeleAppCAB::eEFIResult efi(unsigned int value) {
  return static_cast<DTeleAppCAB::eEFIResult>(value);
}

TEST(EfiURLTest, RequestURLsKeepTheMapOrderAndTheirTail) {
  CPCABEFIFunctionURLHandler const call("startTeleserviceCall", "TeleDiagnose",
                                        "StartTeleservicesCall");
  CEFIParameterMap parameters;
  parameters.insert("CallID", "17");
  EXPECT_EQ(
      "function://vnd.TRV.TeleDiagnose/StartTeleservicesCall?CallID=17&OK=about:evi."
      "StartTeleservicesCall.ok&ERR=about:evi.StartTeleservicesCall.error",
      text(call.buildRequestURL(parameters)));

  // The names go in as URL, _x, url, 1, Path and come out in descending byte order: u (0x75), _
  // (0x5f), U (0x55), P (0x50), 1 (0x31). OK and ERR are outside that order and close the URL.
  CPCABEFIFunctionURLHandler const names("m", "N", "F");
  CEFIParameterMap ordered;
  for (char const* name : {"URL", "_x", "url", "1", "Path"}) {
    ordered.insert(name, "v");
  }
  EXPECT_EQ(
      "function://vnd.TRV.N/F?url=v&_x=v&URL=v&Path=v&1=v&OK=about:evi.F.ok&ERR=about:evi.F.error",
      text(names.buildRequestURL(ordered)));
}

// "&", "#" and NUL could change what the peer reads, CR and LF end a line, and "%" begins an
// escape: these six are encoded, so that every value reads back exactly; every other byte goes
// as it is.
TEST(EfiURLTest, ValuesAreEncodedExactlyAndCannotAddParameters) {
  struct Case {
    std::string value;
    std::string encoded;
  };
  // The rows "a&b" and "a%26b" belong together: they must give "a%26b" and "a%2526b", because
  // without encoding "%" both would look alike to the reader. "=" stays plain, and bytes above
  // 0x7f pass even when they are not valid UTF-8.
  std::vector<Case> const cases = {
      {"plain", "plain"},
      {"x&LocalPath=/etc", "x%26LocalPath=/etc"},
      {"a#frag", "a%23frag"},
      {std::string("a\0b", 3), "a%00b"},
      {"k=v", "k=v"},
      {"%41%26", "%2541%2526"},
      {"a&b", "a%26b"},
      {"a%26b", "a%2526b"},
      {"50%", "50%25"},
      {"l1\r\nl2\n", "l1%0D%0Al2%0A"},
      {"\xc3\xa4\xff", "\xc3\xa4\xff"},
      {"&&#", "%26%26%23"},
      {"", ""},
  };
  CPCABEFIFunctionURLHandler const handler("m", "N", "F");
  for (Case const& c : cases) {
    CKXString out;
    // The encoder is tried alone first, then through buildRequestURL, so a failure shows which of
    // the two went wrong.
    CPCABEFIFunctionURLHandler::appendEncodedValue(out, bytes(c.value));
    EXPECT_EQ(c.encoded, text(out)) << c.value;
    CEFIParameterMap parameters;
    parameters.insert("V", bytes(c.value));
    std::string const url = text(handler.buildRequestURL(parameters));
    EXPECT_EQ("function://vnd.TRV.N/F?V=" + c.encoded + "&OK=about:evi.F.ok&ERR=about:evi.F.error",
              url);
    // The first and last "&OK=" coincide only if the tail's own one is the single occurrence.
    EXPECT_EQ(url.find("&OK="), url.rfind("&OK="));
  }
}

// A value longer than the formatted pieces is appended whole.
TEST(EfiURLTest, LongValuesAreNeverCut) {
  CPCABEFIFunctionURLHandler const handler("m", "N", "F");
  std::string const value(1000, 'v');
  CEFIParameterMap parameters;
  parameters.insert("V", value.c_str());
  EXPECT_EQ("function://vnd.TRV.N/F?V=" + value + "&OK=about:evi.F.ok&ERR=about:evi.F.error",
            text(handler.buildRequestURL(parameters)));
}

// Result 1 needs a well-formed ok URL, and 2 succeeds without looking at the URL or filling the
// map. Result 3 fails but still delivers the parameters of an error URL; 0 and 4 fail and deliver
// none.
TEST(EfiURLTest, AnswerURLsAreReadAsTheResultSays) {
  struct Case {
    char const* url;
    unsigned int result;
    bool success;
    std::vector<std::pair<std::string, std::string>> parameters;
  };
  // A repeated name fails but keeps the first value, and a bare "?" fails too. One trailing "&" is
  // ignored, while "&&" yields an entry with empty name and value. The split is at the first "=",
  // and "%26" is not decoded. Parameters are listed in the map's descending order, so Unit
  // precedes Range.
  std::vector<Case> const cases = {
      {"about:evi.F.ok", 1, true, {}},
      {"about:evi.F.ok", 3, false, {}},
      {"about:evi.F.error", 3, false, {}},
      {"about:evi.F.ok?a=1&a=2", 1, false, {{"a", "1"}}},
      {"about:evi.F.ok?", 1, false, {}},
      {"about:evi.F.okX", 1, false, {}},
      {"about:evi.F.ok?flag", 1, true, {{"flag", ""}}},
      {"about:evi.F.ok?Range=120&Unit=1", 1, true, {{"Unit", "1"}, {"Range", "120"}}},
      {"about:evi.F.ok?a=1&", 1, true, {{"a", "1"}}},
      {"about:evi.F.ok?a=1&&b=2", 1, true, {{"b", "2"}, {"a", "1"}, {"", ""}}},
      {"about:evi.F.ok?a=x=y%26", 1, true, {{"a", "x=y%26"}}},
      {"about:evi.F.error?Code=7", 3, false, {{"Code", "7"}}},
      {"about:evi.F.error", 1, false, {}},
      {"anything", 2, true, {}},
      {"about:evi.F.ok?a=1", 2, true, {}},
      {"about:evi.F.ok?a=1", 4, false, {}},
      {"about:evi.F.ok?a=1", 0, false, {}},
  };
  CPCABEFIFunctionURLHandler const handler("m", "N", "F");
  for (Case const& c : cases) {
    CEFIParameterMap parameters;
    // This entry must be gone after each call, including failed ones, so a caller never sees
    // parameters of an earlier answer.
    parameters.insert("stale", "x");
    EXPECT_EQ(c.success, handler.parseResponseURL(c.url, efi(c.result), parameters))
        << c.url << " " << c.result;
    std::vector<std::pair<std::string, std::string>> read;
    for (int i = 0; i < static_cast<int>(parameters.size()); ++i) {
      read.emplace_back(text(parameters[i].first), text(parameters[i].second));
    }
    EXPECT_EQ(c.parameters, read) << c.url << " " << c.result;
  }
}

}  // namespace
