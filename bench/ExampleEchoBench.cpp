// The example plugin's echo round trip through the test browser: the page's call, the request
// on the bus thread, a service that answers at once, the callback back on the plugin thread.
// bench/pagehost/ measures the same road through the browser engine (scripts/bench.sh runs
// both).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <string>

#include "interfaces/example/FennickExampleServiceCodec.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/host/CVariant.h"
#include "testing/services/CTestService.h"

namespace {

void BM_ExampleEchoThroughTheTestBrowser(benchmark::State& state) {
  // The final 0 keeps a value that is already in the environment. The variable has to be set
  // before the module is loaded, because a static initialiser that reads it, as CBrowserId's does,
  // runs only once at load.
  setenv("KX_BROWSER_ID", "1", 0);
  TestHost::CTestBrowser browser;
  browser.setCheckLeaksOnDestroy(false);
  browser.setViolationsFail(false);
  CTestService service(FennickExample::SERVICE_NAME, "FennickExample");
  // Decodes the text and writes it back unchanged under the response id. The received request is
  // passed to respond() so that the answer goes to the call that asked.
  service.onMethod(FennickExample::UPD_ID_requestEcho,
                   [](CTestService& peer, CReceivedRequest const& request) {
                     CXPBIStream in;
                     request.open(in);
                     CKXString text;
                     FennickExampleServiceCodec::readRequestEcho(in, text);
                     CXPBOStream out;
                     FennickExampleServiceCodec::writeResponseEcho(out, text);
                     peer.respond(request, FennickExample::UPD_ID_responseEcho, out);
                   });
  std::string error;
  std::unique_ptr<TestHost::CPluginModule> module =
      TestHost::CPluginModule::load(browser, FENNICK_EXAMPLE_MODULE, &error);
  if (!module || module->initialize() != NPERR_NO_ERROR) {
    state.SkipWithError(("cannot load the example module: " + error).c_str());
    return;
  }
  TestHost::CTestInstance* instance = module->newInstance("application/x-fennick-example");
  TestHost::CVariant plugin = instance->scriptableObject();
  // One function object serves all iterations, so its call count grows over the whole run.
  TestHost::CJSFunction* callback = browser.newFunction();
  TestHost::CVariant function(callback);
  service.up();
  // Lets the traffic caused by the service coming up finish before the timed loop starts.
  CXPBBus::waitUntilIdle(5000);
  for (auto _ : state) {
    // Taken before the call, so an answer that arrives at any later moment is counted. After three
    // answers the loop waits for the count to be 4.
    size_t const expected = callback->callCount() + 1;
    TestHost::CVariant result;
    browser.call(plugin.toObject(), "echo", {TestHost::CVariant("ping"), function}, &result);
    if (!browser.pumpUntil([&] { return callback->callCount() == expected; },
                           std::chrono::milliseconds(5000))) {
      state.SkipWithError("no answer");
      break;
    }
  }
  // Both variants are cleared while the module still exists, since plugin refers to an object that
  // the module made. The service goes down last, after the module that talks to it.
  function = TestHost::CVariant();
  plugin = TestHost::CVariant();
  module.reset();
  service.down();
}

}  // namespace

BENCHMARK(BM_ExampleEchoThroughTheTestBrowser)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
