// The example plugin's peer in the simulated car: the counter service FennickExample. It
// echoes every text, a reset tells the new count as a tick, and its Mode attribute is on.
// Scenario names: values "Mode" ("MODE_ON", "MODE_OFF" or 0, 1) and "informationTick" (a
// count, told by a step); requests "requestEcho" and "requestReset".
#include <mutex>

#include "interfaces/example/FennickExampleServiceCodec.h"
#include "platform/xpb/CXPBIStream.h"
#include "platform/xpb/CXPBOStream.h"
#include "testing/services/CTestService.h"
#include "tools/pagehost/scenario/IScenarioService.h"

namespace pagehost {
namespace {

// The example module's client joins under this role on every screen.
char const kRole[] = "FennickExample";

// Scenario calls change the state held here and send it through mService, while the two request
// handlers consult mAnswers before replying. mMutex guards mMode, mModeState and mAnswers; calls
// into mService are made only after it is released, so the service never runs with this lock held.
class CSimulatedExample : public IScenarioService {
 public:
  CSimulatedExample() : mService(FennickExample::SERVICE_NAME, kRole) {
    mService.onMethod(FennickExample::UPD_ID_requestEcho,
                      [this](CTestService& service, CReceivedRequest const& request) {
                        // This check must come first: for a failed request the reply has already
                        // been sent, and for a silent one nothing may go out.
                        if (!proceed(request)) return;
                        CXPBIStream in;
                        request.open(in);
                        CKXString text;
                        FennickExampleServiceCodec::readRequestEcho(in, text);
                        CXPBOStream out;
                        FennickExampleServiceCodec::writeResponseEcho(out, text);
                        service.respond(request, FennickExample::UPD_ID_responseEcho, out);
                      });
    mService.onMethod(FennickExample::UPD_ID_requestReset,
                      [this](CTestService&, CReceivedRequest const& request) {
                        if (!proceed(request)) return;
                        CXPBIStream in;
                        request.open(in);
                        unsigned int start = 0;
                        FennickExampleServiceCodec::readRequestReset(in, start);
                        // No response is sent for a reset; the number read from the request goes
                        // out as the information instead, so a start of 5 is told as tick 5.
                        tell(start);
                      });
    // Publishes the member defaults, MODE_ON and DATA_STATE_VALID, during construction, so the
    // attribute is set before up() can be called.
    publishMode();
  }

  bool setValue(std::string const& name, CJsonValue const& value, XPB::DataStateType state,
                std::string& error) override {
    if (name == "Mode") {
      FennickExample::eMode mode;
      if (!readMode(value, mode)) {
        error = "\"Mode\" is \"MODE_ON\", \"MODE_OFF\", 0 or 1";
        return false;
      }
      {
        // Mode and state change under one lock, so publishMode cannot pair a new mode with an old
        // state. A value that cannot be read has returned earlier and leaves both as they were.
        std::lock_guard<std::mutex> lock(mMutex);
        mMode = mode;
        mModeState = state;
      }
      publishMode();
      return true;
    }
    if (name == "informationTick") {
      // The range is checked before the cast to unsigned int: 4294967295 passes, while -1 and
      // 4294967296 are refused. `state` plays no part here, since tell sends only a count.
      if (!value.isInteger() || value.number < 0 || value.number > 0xFFFFFFFFu) {
        error = "\"informationTick\" is a count from 0 to 4294967295";
        return false;
      }
      tell(static_cast<unsigned int>(value.number));
      return true;
    }
    error = "unknown value \"" + name + "\" (known: Mode, informationTick)";
    return false;
  }

  bool setState(std::string const& name, XPB::DataStateType state, std::string& error) override {
    // Only the attribute has a data state, so "informationTick" is refused here although setValue
    // accepts it.
    if (name != "Mode") {
      error = "unknown attribute \"" + name + "\" (known: Mode)";
      return false;
    }
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mModeState = state;
    }
    // Sends the current mode again with the new state; mMode itself is not touched.
    publishMode();
    return true;
  }

  bool isInformation(std::string const& name) const override { return name == "informationTick"; }

  bool setRequest(std::string const& name, SRequestAnswer const& answer,
                  std::string& error) override {
    // Left without a value because each branch below either assigns it or returns; a new request
    // name has to do the same.
    unsigned int id;
    if (name == "requestEcho") {
      id = FennickExample::UPD_ID_requestEcho;
    } else if (name == "requestReset") {
      id = FennickExample::UPD_ID_requestReset;
    } else {
      error = "unknown request \"" + name + "\" (known: requestEcho, requestReset)";
      return false;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    // Replaces any earlier answer for this request. Nothing is sent now: proceed picks the answer
    // up when the next such request arrives.
    mAnswers[id] = answer;
    return true;
  }

  bool up() override { return mService.up(); }
  void down() override { mService.down(); }

 private:
  static bool readMode(CJsonValue const& value, FennickExample::eMode& mode) {
    // Texts must match exactly, including case. `mode` is written only when true is returned, and
    // setValue relies on that by passing an uninitialised one.
    if (value.type == CJsonValue::STRING && (value.text == "MODE_ON" || value.text == "MODE_OFF")) {
      mode = value.text == "MODE_ON" ? FennickExample::MODE_ON : FennickExample::MODE_OFF;
      return true;
    }
    if (value.isInteger() && (value.number == 0 || value.number == 1)) {
      mode = value.number == 1 ? FennickExample::MODE_ON : FennickExample::MODE_OFF;
      return true;
    }
    return false;
  }

  // False when the scenario keeps the request unanswered or fails it (then sent here).
  bool proceed(CReceivedRequest const& request) {
    SRequestAnswer answer;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      // A request the scenario has not configured has no entry, and the default-constructed
      // SRequestAnswer then decides. The entry is copied so that the lock can be released before
      // fail is called.
      auto found = mAnswers.find(request.methodId);
      if (found != mAnswers.end()) answer = found->second;
    }
    if (answer.mode == SRequestAnswer::FAIL) mService.fail(request, answer.resultCode);
    return answer.mode == SRequestAnswer::ANSWER;
  }

  void tell(unsigned int count) {
    CXPBOStream out;
    FennickExampleServiceCodec::writeInformationTick(out, count);
    mService.inform(FennickExample::UPD_ID_informationTick, out);
  }

  void publishMode() {
    CXPBOStream out;
    XPB::DataStateType state;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      // Encoded while locked, so the payload and the copied state belong together.
      FennickExampleServiceCodec::writeAttributeMode(out, mMode);
      state = mModeState;
    }
    mService.setAttribute(FennickExample::UPD_ID_Mode, out, state);
  }

  std::mutex mMutex;
  FennickExample::eMode mMode = FennickExample::MODE_ON;
  XPB::DataStateType mModeState = XPB::DATA_STATE_VALID;
  // Keyed by the same update ids the handlers are registered under, which is why proceed can look
  // up request.methodId directly.
  std::map<unsigned int, SRequestAnswer> mAnswers;
  // Declared last on purpose of order: it is constructed after, and destroyed before, the mutex
  // and state that its handlers reach through `this`.
  CTestService mService;
};

}  // namespace

PAGEHOST_SCENARIO_SERVICE(CSimulatedExample, "FennickExample");

}  // namespace pagehost
