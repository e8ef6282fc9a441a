// The round trip of one request through the whole road: callRequest on the plugin thread,
// the proxy on the bus thread, a service that answers at once, the response wrapper, and the
// handler back on the plugin thread. Beside it, a bare two-thread ping-pong (mutex and
// condition variable), the least that two thread hand-offs cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "common/Framework/CScriptableObjectBase.h"
#include "common/Framework/TScriptableObjectCreator.h"
#include "common/Framework/TScriptableObjectWithVersion.h"
#include "common/XPB/core/TRoleName.h"
#include "common/XPB/core/TXPBClientCreator.h"
#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "common/XPB/wire/XPBProxySupport.h"
#include "platform/npapi/npfunctions.h"
#include "platform/xpb/CXPBBus.h"
#include "platform/xpb/CXPBClient.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"
#include "testing/host/CVariant.h"
#include "testing/services/CTestService.h"

namespace {

char const kService[] = "RoundTripService";
char const kRole[] = "RoundTripRole";
char const kMimeType[] = "application/x-fennick-roundtrip-bench";

// A proxy shaped like the generated ones, with one request and its response.
class CRoundTripProxy : public CXPBClient {
 public:
  static constexpr unsigned int REQUEST_PING = 0;
  static constexpr unsigned int RESPONSE_PING = 0x80000000u;

  explicit CRoundTripProxy(char const* role) : CXPBClient(kService, role, 1, 0) {}
  int postInternalEvent(int code, void* data) {
    return XPBWire::postInternalEvent(*this, code, data);
  }
  virtual int requestPing(int value) {
    return XPBWire::sendRequest(*this, REQUEST_PING,
                                [&](CXPBOStream& stream) { stream.write(value); });
  }
  virtual void responsePing(int) {}
};

// The page's plugin object: its handler counts the answers.
class CPRoundTripPlugin : public TScriptableObjectWithVersion<CPRoundTripPlugin> {
 public:
  explicit CPRoundTripPlugin(CPluginInstanceProxy const& instance)
      : TScriptableObjectWithVersion(instance, *this, "CPRoundTripPlugin", CKXVersion(1, 0, 0)),
        invoker(instance, *this) {
    invoker.registerCallback(CRoundTripProxy::RESPONSE_PING, &CRoundTripProxy::responsePing,
                             &CPRoundTripPlugin::onPing);
  }
  void onPing(int value) {
    answered = value;
    ++answers;
  }

  TXPBAsyncInvoker<CRoundTripProxy, CPRoundTripPlugin> invoker;
  int answered = 0;
  long answers = 0;
};

bool const sRegistered = registerScriptablePlugin<CPRoundTripPlugin>(kMimeType, false);

}  // namespace

template <>
char const* TRoleName<CRoundTripProxy>::getRoleName() {
  return kRole;
}
FENNICK_XPB_DEFINE_CLIENT_CREATOR(CRoundTripProxy);

namespace {

void BM_RoundTripThroughTheRoad(benchmark::State& state) {
  TestHost::CTestBrowser browser;
  browser.setCheckLeaksOnDestroy(false);
  CTestService service(kService, kRole);
  std::unique_ptr<TestHost::CPluginModule> module(new TestHost::CPluginModule(
      browser, {NP_Initialize, NP_Shutdown, NP_GetMIMEDescription, NP_GetValue}));
  if (module->initialize() != NPERR_NO_ERROR) {
    state.SkipWithError("NP_Initialize failed");
    return;
  }
  TestHost::CTestInstance* instance = module->newInstance(kMimeType);
  TestHost::CVariant page = instance->scriptableObject();
  CPRoundTripPlugin* plugin =
      static_cast<CPRoundTripPlugin*>(CScriptableObjectBase::dynamicCast(page.toObject()));
  CXPBOStream answer;
  answer.write(7);
  service.respondTo(CRoundTripProxy::REQUEST_PING, CRoundTripProxy::RESPONSE_PING, answer);
  service.up();
  CXPBBus::waitUntilIdle(5000);

  for (auto _ : state) {
    long const expected = plugin->answers + 1;
    plugin->invoker.callRequest(&CRoundTripProxy::requestPing, 1);
    if (!browser.pumpUntil([&] { return plugin->answers == expected; },
                           std::chrono::milliseconds(5000))) {
      state.SkipWithError("no answer");
      break;
    }
  }
  benchmark::DoNotOptimize(plugin->answered);
  page = TestHost::CVariant();
  module.reset();
  service.down();
}

// Two threads hand one token back and forth under a mutex and a condition variable.
void BM_BarePingPong(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable changed;
  long sent = 0;
  long answered = 0;
  bool stop = false;
  std::thread peer([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || sent > answered; });
      if (stop) return;
      answered = sent;
      changed.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    ++sent;
    changed.notify_all();
    changed.wait(lock, [&] { return answered == sent; });
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  changed.notify_all();
  peer.join();
}

}  // namespace

// ROUNDTRIP_ITERATIONS=n runs each benchmark exactly n times, once: two such runs under
// `valgrind --tool=callgrind` give the instructions of one round trip by their difference.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char const* fixed = getenv("ROUNDTRIP_ITERATIONS");
  benchmark::internal::Benchmark* const benchmarks[] = {
      benchmark::RegisterBenchmark("BM_RoundTripThroughTheRoad", BM_RoundTripThroughTheRoad),
      benchmark::RegisterBenchmark("BM_BarePingPong", BM_BarePingPong)};
  for (benchmark::internal::Benchmark* b : benchmarks) {
    b->UseRealTime();
    if (fixed != nullptr) {
      b->Iterations(atoi(fixed))->Repetitions(1);
    } else {
      b->Repetitions(5)->ReportAggregatesOnly(true);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
