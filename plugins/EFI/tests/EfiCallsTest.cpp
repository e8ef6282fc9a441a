// EFI function calls and file downloads end to end: the page's call, the URL the tele-app
// service reads, its answer and the page's callback.
#include <string>
#include <vector>

#include "common/FixedPaths/FixedPaths.h"
#include "interfaces/vehicle/DConnQLMCAB.h"
#include "interfaces/vehicle/DTeleAppCAB.h"
#include "plugins/EFI/tests/EfiPluginFixture.h"

namespace {

using efitest::EfiPluginTest;
using testhost::CVariant;

// Paths given by the page are expected below this root in the request URL, so "/a/../b" must
// arrive as the root followed by "/b".
std::string const kRoot = FixedPaths::SANDBOX_ROOT;

// The ending shared by the expected request URLs: tail("GetVers") gives
// "OK=about:evi.GetVers.ok&ERR=about:evi.GetVers.error". It has no leading "&", so the text in
// front of it must end with "?" or "&".
std::string tail(char const* function) {
  return std::string("OK=about:evi.") + function + ".ok&ERR=about:evi." + function + ".error";
}

// Adds two helpers to the plugin fixture: one sets what the simulated service will answer, the
// other makes a call and waits for that answer. A test uses them in this order, since the answer
// has to be in place before the request arrives.
class EfiCallsTest : public EfiPluginTest {
 protected:
  // Reads the scenario back and replaces one function's entry, so answers set earlier for other
  // functions stay. The download tests pass cabId 0 where the connected CAB backend is to supply
  // the id, and 7 where the id must be fixed.
  void answer(char const* function, unsigned int result, char const* parameters,
              unsigned short cabId = 0) {
    STeleAppScenario scenario = mTeleApp.getScenario();
    scenario.functions[function] = {result, parameters, cabId};
    mTeleApp.setScenario(scenario);
  }
  // A call that went out and was answered through `callback`; the answer object.
  CVariant answered(char const* method, std::vector<CVariant> const& args, CJSFunction* callback) {
    // EXPECT is used here because the ASSERT macros return without a value and so cannot stand in
    // a function that returns one. After a failed wait the code still goes on to read the
    // argument.
    EXPECT_EQ(CVariant(true), callOk(method, args));
    EXPECT_TRUE(waitForCalls(callback));
    return argument(callback);
  }
};

// Compares whole URLs, so a change in parameter order, escaping or number formatting shows up
// here.
TEST_F(EfiCallsTest, RequestURLsCarryTheInputsAndNothingThatChangesThem) {
  bringUpTeleApp();
  // The explicit length keeps the zero byte and the "b" behind it; built from the literal alone,
  // the string would end after "a".
  std::string const nul("a\0b", 3);
  struct Case {
    char const* method;
    std::vector<CVariant> inputs;
    std::string url;
  };
  // In values "&" becomes %26, "#" %23, "%" %25, a zero byte %00 and CR LF %0D%0A, while "=", "/"
  // and UTF-8 bytes pass unchanged. Coordinates lose their fraction, so 48.9 is sent as 48.
  // Without a fourth input setDestWGS84 sends Source=3; with the input 1 it sends Source=1. The
  // path "/" gives the bare root without a trailing slash.
  std::vector<Case> const cases = {
      {"startTeleserviceCall",
       {CVariant("17")},
       "function://vnd.TRV.TeleDiagnose/StartTeleservicesCall?CallID=17&" +
           tail("StartTeleservicesCall")},
      {"getCruisingRange",
       {},
       "function://vnd.TRV.Navi/GetCruisingRange?_Unit=Unit&_Range=Range&" +
           tail("GetCruisingRange")},
      {"setDestWGS84",
       {CVariant(11), CVariant(48.9), CVariant("Home")},
       "function://vnd.TRV.Navi/SetDestWgs84?Source=3&Long=11&Lat=48&Descr=Home&" +
           tail("SetDestWgs84")},
      {"setDestWGS84",
       {CVariant(-11), CVariant(48), CVariant("Home"), CVariant(1)},
       "function://vnd.TRV.Navi/SetDestWgs84?Source=1&Long=-11&Lat=48&Descr=Home&" +
           tail("SetDestWgs84")},
      {"kmlSetMapControlViewEnable",
       {CVariant(true)},
       "function://vnd.TRV.Navi/KMLSetMapControlViewEnable?ViewOnOff=1&" +
           tail("KMLSetMapControlViewEnable")},
      {"kmlImport",
       {CVariant("/a/../b"), CVariant(5)},
       "function://vnd.TRV.Navi/KmlImport?path=" + kRoot +
           "/b&_status=status&_IEHandle=IEHandle&"
           "TripPOIIMPID=5&" +
           tail("KmlImport")},
      {"kmlImport",
       {CVariant("/"), CVariant(5)},
       "function://vnd.TRV.Navi/KmlImport?path=" + kRoot +
           "&_status=status&_IEHandle=IEHandle&"
           "TripPOIIMPID=5&" +
           tail("KmlImport")},
      {"kmlImport",
       {CVariant("/a&path=/etc"), CVariant(5)},
       "function://vnd.TRV.Navi/KmlImport?path=" + kRoot +
           "/a%26path=/etc&_status=status&"
           "_IEHandle=IEHandle&TripPOIIMPID=5&" +
           tail("KmlImport")},
      {"startGAV",
       {CVariant("x&LocalPath=/etc")},
       "function://vnd.TRV.Browser/StartGAV?URL=x%26LocalPath=/etc&" + tail("StartGAV")},
      {"startGAV",
       {CVariant("a#b")},
       "function://vnd.TRV.Browser/StartGAV?URL=a%23b&" + tail("StartGAV")},
      {"startGAV",
       {CVariant(nul)},
       "function://vnd.TRV.Browser/StartGAV?URL=a%00b&" + tail("StartGAV")},
      {"startGAV",
       {CVariant("k=v")},
       "function://vnd.TRV.Browser/StartGAV?URL=k=v&" + tail("StartGAV")},
      {"startGAV",
       {CVariant("%41")},
       "function://vnd.TRV.Browser/StartGAV?URL=%2541&" + tail("StartGAV")},
      {"startGAV",
       {CVariant("l1\r\nl2")},
       "function://vnd.TRV.Browser/StartGAV?URL=l1%0D%0Al2&" + tail("StartGAV")},
      {"startGAV",
       {CVariant("\xc3\xa4")},
       "function://vnd.TRV.Browser/StartGAV?URL=\xc3\xa4&" + tail("StartGAV")},
  };
  // waitForRequests takes a running total, not the number of new requests, so the counter lives
  // outside the loop.
  int sent = 0;
  for (Case const& c : cases) {
    // The callback is the first argument of these methods, so a null goes in front of the inputs
    // of each case.
    std::vector<CVariant> args = {CVariant::null()};
    args.insert(args.end(), c.inputs.begin(), c.inputs.end());
    EXPECT_EQ(CVariant(true), callOk(c.method, args)) << c.method;
    // The wait has to come before lastUrl(), which would otherwise still return the URL of the
    // previous case.
    ASSERT_TRUE(mTeleApp.waitForRequests(++sent, 5000));
    std::string const url = lastUrl();
    EXPECT_EQ(c.url, url);
    // The first and the last "&OK=" are at the same place only when there is a single one, so no
    // input has added a second answer address.
    EXPECT_EQ(url.find("&OK="), url.rfind("&OK=")) << url;
  }
}

// A peer that decodes the values reads each one exactly as the page gave it, so values that
// differ reach it different.
TEST_F(EfiCallsTest, ADecodingPeerReadsEveryValueAsThePageGaveIt) {
  bringUpTeleApp();
  // The first three values collide if "%" is left unescaped: "a&b" is sent as "a%26b", so the
  // literal "a%26b" has to go out as "a%2526b", and "a%2526b" as "a%252526b". The value with
  // "&OK=x" would replace the answer address if its "&" got through, and the empty value must
  // still arrive as a parameter.
  std::vector<std::string> const values = {
      "a&b",        "a%26b", "a%2526b",  "50%",    "%",
      "l1\r\nl2\n", "x#y",   "k=v&OK=x", "%0D%0A", std::string("a\0b", 3),
      "\xc3\xa4+ ", ""};
  int sent = 0;
  for (std::string const& value : values) {
    EXPECT_EQ(CVariant(true), callOk("startGAV", {CVariant::null(), CVariant(value)}));
    ASSERT_TRUE(mTeleApp.waitForRequests(++sent, 5000));
    CSimulatedTeleApp::SRequestUrl const read = CSimulatedTeleApp::readRequestUrl(lastUrl());
    EXPECT_EQ("StartGAV", read.function);
    // This has to be an ASSERT, since at("URL") below throws when the parameter is missing.
    ASSERT_EQ(1u, read.parameters.count("URL")) << value;
    EXPECT_EQ(value, read.parameters.at("URL"));
    EXPECT_EQ("about:evi.StartGAV.ok", read.parameters.at("OK")) << value;
    // Three parameters are URL, OK and ERR; a fourth would mean that a value had been split.
    EXPECT_EQ(3u, read.parameters.size()) << value;
  }
}

// Argument-less calls: the six getters run bare, everything else gets a null callback.
TEST_F(EfiCallsTest, ArgumentCountsReachTheRightForm) {
  bringUpTeleApp();
  EXPECT_EQ(CVariant(""), callOk("getName"));
  callThrows("setName");
  // This is the first request the service sees, which shows that getName and the rejected setName
  // sent nothing.
  EXPECT_EQ(CVariant(true), callOk("getVersion"));
  ASSERT_TRUE(mTeleApp.waitForRequests(1, 5000));
  EXPECT_EQ("function://vnd.TRV.Browser/GetVers?_Vers=Vers&" + tail("GetVers"), lastUrl());
  callThrows("doVehicleAuth");
  // Parameter numbers in the messages count the callback as 1, so the missing input is reported as
  // parameter 2. The total of 3 in the next message includes the callback as well.
  callThrows("doVehicleAuth", {CVariant::null()});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI doVehicleAuth: Parameter 2 is missing or invalid"));
  callThrows("doVehicleAuth", {CVariant::null(), CVariant(1), CVariant(2)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI doVehicleAuth: Too many parameters: 3"));
  // Each of these is refused with a throw for a different reason: a string where the callback
  // belongs, a number where text is needed, a path that climbs above the root, and a missing third
  // input.
  callThrows("doVehicleAuth", {CVariant("not a callback"), CVariant(1)});
  callThrows("startGAV", {CVariant::null(), CVariant(5)});
  callThrows("kmlImport", {CVariant::null(), CVariant("../x"), CVariant(1)});
  callThrows("setDestWGS84", {CVariant::null(), CVariant(1), CVariant(2)});
  EXPECT_TRUE(mTrace.containsText("Vor_FK_EFI setDestWGS84: Parameter 4 is missing or invalid"));
  callThrows("noSuchMethod");
  // Gives a wrongly sent request time to arrive before the count is checked. The count is still 1,
  // from getVersion, so no rejected call reached the service.
  idle();
  EXPECT_EQ(1, mTeleApp.getRequestCount());
  call(mPlugin, "setName", {CVariant("efi")});
  EXPECT_EQ(CVariant("efi"), callOk("getName"));
}

TEST_F(EfiCallsTest, AnswersReachTheCallbackAsAckDetailAndData) {
  bringUpTeleApp();
  struct Case {
    unsigned int result;
    char const* parameters;
    bool ack;
    CVariant range;
    CVariant unit;
  };
  // Result 1 acknowledges if the given values convert, 2 acknowledges an empty answer, and 3 does
  // not acknowledge but still delivers its data. An empty number reads as 0, an absent one as
  // null, and one that does not convert stays undefined. Numbers beyond int are clamped, so
  // 99999999999 gives 2147483647. The lower limit is written as -2147483647 - 1 because 2147483648
  // does not fit an int before the minus is applied.
  std::vector<Case> const cases = {
      {1, "Range=120&Unit=1", true, CVariant(120), CVariant(1)},
      {1, "Range=", true, CVariant(0), CVariant::null()},
      // A value that does not convert is left out; the others are still set.
      {1, "Range=12a&Unit=1", false, CVariant(), CVariant(1)},
      {1, "Range=99999999999&Unit=-99999999999", true, CVariant(2147483647),
       CVariant(-2147483647 - 1)},
      {1, "Range=1&Extra=2", true, CVariant(1), CVariant::null()},
      {2, "", true, CVariant::null(), CVariant::null()},
      {3, "Range=5", false, CVariant(5), CVariant::null()},
  };
  for (Case const& c : cases) {
    answer("GetCruisingRange", c.result, c.parameters);
    CJSFunction* callback = newCallback();
    CVariant const result = answered("getCruisingRange", {CVariant(callback)}, callback);
    EXPECT_EQ(CVariant(c.ack), member(result, "ACK")) << c.parameters;
    EXPECT_EQ(CVariant(""), member(result, "DETAIL"));
    CVariant const data = member(result, "data");
    EXPECT_EQ(c.range, member(data, "range")) << c.result << " " << c.parameters;
    EXPECT_EQ(c.unit, member(data, "unit")) << c.result << " " << c.parameters;
  }
  answer("GetCarStatus", 1, "Status=TRUE");
  CJSFunction* status = newCallback();
  CVariant const rejected = answered("getCarStatus", {CVariant(status)}, status);
  EXPECT_EQ(CVariant(false), member(rejected, "ACK"));
  // "TRUE" does not convert for this field, so the member is left undefined, as with "12a" above,
  // and the acknowledge is false although the result was 1.
  EXPECT_TRUE(member(member(rejected, "data"), "status").isVoid());
}

// However many of its parameters repeat or are unexpected, one answer logs its URL a bounded
// number of times: the first of each kind in full, then a count.
TEST_F(EfiCallsTest, ALargeAnswerWritesABoundedLog) {
  bringUpTeleApp();
  std::string repeated = "Range=1";
  std::string unexpected = "Range=1";
  std::string mixed = "Range=1";
  // The repeated text defines Range 1001 times: 1000 repeats, of which the first is logged in full
  // and 999 are counted. In the mixed text the 500 even steps write Unit; the first of them
  // defines it, which leaves 499 repeats, one logged and 498 counted. The odd steps add 500
  // unexpected names.
  for (int n = 0; n < 1000; ++n) {
    repeated += "&Range=2";
    unexpected += "&x" + std::to_string(n) + "=1";
    mixed += n % 2 == 0 ? "&Unit=3" : "&y" + std::to_string(n) + "=1";
  }
  // The answer's parameters, and the count line it ends with.
  struct Case {
    std::string parameters;
    char const* count;
  };
  std::vector<Case> const cases = {
      {repeated, "Vor_FK_EFI getCruisingRange: 999 more parameters are defined more than once"},
      {unexpected, "Vor_FK_EFI getCruisingRange: 999 more unexpected parameters"},
      {mixed, "Vor_FK_EFI getCruisingRange: 498 more parameters are defined more than once"},
  };
  for (Case const& c : cases) {
    answer("GetCruisingRange", 1, c.parameters.c_str());
    // Clearing here limits the sums and line counts below to the one answer of this case.
    mTrace.clear();
    CJSFunction* callback = newCallback();
    CVariant const result = answered("getCruisingRange", {CVariant(callback)}, callback);
    // The first definition wins: the repeated text goes on with Range=2 a thousand times, yet the
    // page gets 1.
    EXPECT_EQ(CVariant(1), member(member(result, "data"), "range"));
    size_t bytes = 0;
    for (std::string const& text : mTrace.texts()) bytes += text.size();
    // The repeated text has 8007 bytes, so its limit is 4 × 8007 + 8192 = 40220 bytes. Logging the
    // URL once per repeat would write more than eight million.
    EXPECT_LE(bytes, 4 * c.parameters.size() + 8192) << c.count;
    // The limit is one and not exactly one, because an answer holding just one of the two kinds
    // has no line for the other.
    EXPECT_LE(linesContaining("is defined more than once in response URL"), 1u) << c.count;
    EXPECT_LE(linesContaining("Unexpected parameter"), 1u) << c.count;
    EXPECT_EQ(1u, linesContaining(c.count));
  }
}

TEST_F(EfiCallsTest, AFailedRequestAnswersItsCallWithAckFalse) {
  STeleAppScenario scenario;
  // The failure is set on the request id that carries the function calls, so the request itself
  // fails and no function result is ever read.
  scenario.requests[DTeleAppCAB::UPD_ID_requestEfiFunctionSyncCall] = {ERequestMode::FAIL, 3};
  mTeleApp.setScenario(scenario);
  bringUpTeleApp();
  CJSFunction* callback = newCallback();
  CVariant const result = answered("getPosAdr", {CVariant(callback)}, callback);
  EXPECT_EQ(CVariant(false), member(result, "ACK"));
  // The data object is there even after a failure. Its text field holds an empty string, where the
  // number field range holds null in the unconnected case below.
  EXPECT_EQ(CVariant(""), member(member(result, "data"), "town"));
}

TEST_F(EfiCallsTest, WithoutACallbackTheWindowHearsTheAnswer) {
  bringUpTeleApp();
  answer("GetCruisingRange", 1, "Range=120&Unit=1");
  CJSFunction* window = newCallback();
  // With no callback argument the plugin looks up this function on the page's window. It receives
  // the answer object, a response name made from the function, and the name last given by setName.
  mBrowser.window().set("EFIresponse", CVariant(static_cast<NPObject*>(window)));
  call(mPlugin, "setName", {CVariant("nav")});
  EXPECT_EQ(CVariant(true), callOk("getCruisingRange"));
  ASSERT_TRUE(waitForCalls(window));
  EXPECT_EQ(CVariant(true), member(argument(window), "ACK"));
  EXPECT_EQ(CVariant(120), member(member(argument(window), "data"), "range"));
  EXPECT_EQ(CVariant("responseGetCruisingRange"), argument(window, 0, 1));
  EXPECT_EQ(CVariant("nav"), argument(window, 0, 2));
  // A failing callback falls back too.
  CJSFunction* failing = newCallback();
  // The call itself still returns true, because the request went out; only the delivery fails, and
  // the same answer then goes to the window as its second call.
  failing->setFails(true);
  EXPECT_EQ(CVariant(true), callOk("getCruisingRange", {CVariant(failing)}));
  ASSERT_TRUE(waitForCalls(window, 2));
}

TEST_F(EfiCallsTest, NotConnectedAnswersBeforeTheCallReturns) {
  // The service is not brought up in this test, so the time spent waiting for a connection is
  // virtual.
  useVirtualTime();
  CJSFunction* callback = newCallback();
  EXPECT_EQ(CVariant(false), callOk("getCruisingRange", {CVariant(callback)}));
  // The count is checked without pumping events first, which proves that the callback ran inside
  // the call. The false return value and the callback both report the failure.
  ASSERT_EQ(1u, callback->callCount());
  EXPECT_EQ(CVariant(false), member(argument(callback), "ACK"));
  EXPECT_EQ(CVariant::null(), member(member(argument(callback), "data"), "range"));
  CJSFunction* download = newCallback();
  EXPECT_EQ(CVariant(false),
            callOk("startFileDownload",
                   {CVariant(download), CVariant("http://h/f"), CVariant("/f"), CVariant::null()}));
  ASSERT_EQ(1u, download->callCount());
  // -1 is the download id a page gets when no download was started.
  EXPECT_EQ(CVariant(-1), member(member(argument(download), "data"), "downloadID"));
}

TEST_F(EfiCallsTest, ADownloadRunsFromItsURLToItsEnd) {
  answer("FileDownload", 1, "", 0);
  bringUpTeleApp();
  CJSFunction* callback = newCallback();
  CJSFunction* progress = newCallback();
  EXPECT_EQ(CVariant(true),
            callOk("startFileDownload", {CVariant(callback), CVariant("HTTPS://h/f?a=1&b=2"),
                                         CVariant("/d/f"), CVariant(progress)}));
  ASSERT_TRUE(waitForCalls(callback));
  // The "&" inside the page's URL is escaped, so b=2 does not become a parameter of the request,
  // while "?" and "=" stay. The upper-case scheme is accepted and passed on as given.
  EXPECT_EQ("function://vnd.TRV.Navi/FileDownload?URL=HTTPS://h/f?a=1%26b=2&LocalPath=" + kRoot +
                "/d/f&" + tail("FileDownload"),
            lastUrl());
  EXPECT_EQ(CVariant(true), member(argument(callback), "ACK"));
  EXPECT_EQ(CVariant(1), member(member(argument(callback), "data"), "downloadID"));
  ASSERT_TRUE(waitForCalls(progress, 2));
  // A report carries the download id, the percentage and the transfer status, here 50 with status
  // 1 while running and 100 with status 0 at the end.
  EXPECT_EQ(CVariant(1), argument(progress, 0, 0));
  EXPECT_EQ(CVariant(50), argument(progress, 0, 1));
  EXPECT_EQ(CVariant(1), argument(progress, 0, 2));
  EXPECT_EQ(CVariant(100), argument(progress, 1, 1));
  EXPECT_EQ(CVariant(0), argument(progress, 1, 2));
  // The download has ended: a later report for its id reaches no one.
  SCabScenario cab = mCab.getScenario();
  // Publishes the id of the finished download once more. The callback count must stay at 2, since
  // the entry for that id was dropped with the final report.
  cab.attrCabFileTransferStatus.cabId = 1;
  mCab.setScenario(cab);
  settle();
  EXPECT_EQ(2u, progress->callCount());
}

// Progress is 100 × processed ÷ total without overflow and 0 for a total of 0; a finished or
// failed transfer ends the download, so a later report for its id reaches no one; without a
// progress callback the window's function hears the reports.
TEST_F(EfiCallsTest, DownloadProgressReachesItsCallbackUntilTheTransferEnds) {
  answer("FileDownload", 1, "", 0);
  bringUpTeleApp();
  CJSFunction* window = newCallback();
  mBrowser.window().set("EFIfileDownloadCallback", CVariant(static_cast<NPObject*>(window)));
  struct SReport {
    int progress;
    int status;
  };
  struct Case {
    char const* name;
    unsigned int length;
    unsigned int endStatus;
    bool progressCallback;
    std::vector<SReport> reports;
  };
  // 50000000 × 100 is 5000000000, more than 32 bits can hold, so the first case fails if the
  // product is formed in unsigned int. The second has a length beyond signed int. The failed
  // transfer repeats 50 with its end status 2 instead of reaching 100.
  std::vector<Case> const cases = {
      {"100 MB, 50 MB processed", 100000000u, 0, true, {{50, 1}, {100, 0}}},
      {"4 GB, 2 GB processed", 4000000000u, 0, true, {{50, 1}, {100, 0}}},
      {"total length 0", 0, 0, true, {{0, 1}, {0, 0}}},
      {"failed", 100000, 2, true, {{50, 1}, {50, 2}}},
      {"no progress callback", 100000, 0, false, {{50, 1}, {100, 0}}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SCabScenario cab = mCab.getScenario();
    cab.fileTransferLength = c.length;
    cab.fileTransferEndStatus = c.endStatus;
    mCab.setScenario(cab);
    settle();
    // The window's function is installed for all cases, so its count is kept to show that it stays
    // silent when a progress callback was given.
    size_t const windowCalls = window->callCount();
    CJSFunction* callback = newCallback();
    CJSFunction* progress = newCallback();
    CJSFunction* const hears = c.progressCallback ? progress : window;
    size_t const before = hears->callCount();
    EXPECT_EQ(CVariant(true), callOk("startFileDownload",
                                     {CVariant(callback), CVariant("http://h/f"), CVariant("/f"),
                                      c.progressCallback ? CVariant(progress) : CVariant::null()}));
    ASSERT_TRUE(waitForCalls(callback));
    // The id differs from case to case, so reports are compared with the one from this call's own
    // answer.
    CVariant const id = member(member(argument(callback), "data"), "downloadID");
    ASSERT_TRUE(waitForCalls(hears, before + c.reports.size()));
    for (size_t n = 0; n < c.reports.size(); ++n) {
      EXPECT_EQ(id, argument(hears, before + n, 0)) << n;
      EXPECT_EQ(CVariant(c.reports[n].progress), argument(hears, before + n, 1)) << n;
      EXPECT_EQ(CVariant(c.reports[n].status), argument(hears, before + n, 2)) << n;
    }
    // A later report for the ended download.
    cab = mCab.getScenario();
    // Status 1 is what a running transfer reports, so this would be heard as further progress if
    // the download were still registered.
    cab.attrCabFileTransferStatus.transferStatus = DConnQLMCAB::eTransferStatus(1);
    mCab.setScenario(cab);
    settle();
    EXPECT_EQ(before + c.reports.size(), hears->callCount());
    // Without a progress callback the window is the listener itself, and its count has rightly
    // grown.
    if (c.progressCallback) {
      EXPECT_EQ(windowCalls, window->callCount());
    }
  }
}

TEST_F(EfiCallsTest, AppCodesAndSchemesAreChecked) {
  answer("FileDownload", 1, "", 0);
  bringUpTeleApp();
  // With five arguments the fourth is the app code. Both values are out of range, and the call
  // returns false without using the callback, unlike a refused URL or path, which the callback
  // hears about.
  for (int code : {256, -2}) {
    CJSFunction* callback = newCallback();
    EXPECT_EQ(CVariant(false),
              callOk("startFileDownload", {CVariant(callback), CVariant("http://h/f"),
                                           CVariant("/f"), CVariant(code), CVariant::null()}));
    EXPECT_EQ(0u, callback->callCount());
  }
  for (char const* refused : {"file:///etc/passwd", "ftp://h/f", "/etc/passwd", "httpx://h"}) {
    CJSFunction* callback = newCallback();
    EXPECT_EQ(CVariant(false), callOk("startFileDownload", {CVariant(callback), CVariant(refused),
                                                            CVariant("/f"), CVariant::null()}));
    ASSERT_EQ(1u, callback->callCount()) << refused;
    EXPECT_EQ(CVariant(-1), member(member(argument(callback), "data"), "downloadID"));
  }
  CJSFunction* badPath = newCallback();
  // A path above the root is answered here through the callback and a false return, whereas
  // kmlImport throws for the same path.
  EXPECT_EQ(CVariant(false), callOk("startFileDownload", {CVariant(badPath), CVariant("http://h/f"),
                                                          CVariant("../x"), CVariant::null()}));
  EXPECT_EQ(1u, badPath->callCount());
  idle();
  EXPECT_EQ(0, mTeleApp.getRequestCount());
  CJSFunction* callback = newCallback();
  // 0 is a valid app code and is sent as AppCode=0; it is not treated as absent. Calls with four
  // arguments have no AppCode in their URL.
  EXPECT_EQ(CVariant(true),
            callOk("startFileDownload", {CVariant(callback), CVariant("http://h/f"), CVariant("/f"),
                                         CVariant(0), CVariant::null()}));
  ASSERT_TRUE(waitForCalls(callback));
  EXPECT_EQ("function://vnd.TRV.Navi/FileDownload?URL=http://h/f&LocalPath=" + kRoot +
                "/f&AppCode=0&" + tail("FileDownload"),
            lastUrl());
}

TEST_F(EfiCallsTest, ASecondOkAnswerWithTheSameIdIsRefused) {
  answer("FileDownload", 1, "", 7);
  SCabScenario cab;
  cab.fileTransferLength = 0;
  mCab.setScenario(cab);
  STeleAppScenario scenario = mTeleApp.getScenario();
  // Without the CAB backend no transfer reports arrive, so the first download is still registered
  // under id 7 when the second answer brings the same id.
  mTeleApp.setConnectedAppsBackend(nullptr);
  bringUpTeleApp();
  CJSFunction* first = newCallback();
  CJSFunction* second = newCallback();
  // Each answer is awaited before the next call, so it is certain which download holds the id
  // first.
  for (CJSFunction* callback : {first, second}) {
    EXPECT_EQ(CVariant(true),
              callOk("startFileDownload", {CVariant(callback), CVariant("http://h/f"),
                                           CVariant("/f"), CVariant::null()}));
    ASSERT_TRUE(waitForCalls(callback));
  }
  EXPECT_EQ(CVariant(7), member(member(argument(first), "data"), "downloadID"));
  // The service reported success, but the id is taken, so the page is told of a failure and the
  // first download keeps its entry.
  EXPECT_EQ(CVariant(false), member(argument(second), "ACK"));
  EXPECT_EQ(CVariant(-1), member(member(argument(second), "data"), "downloadID"));
}

}  // namespace
