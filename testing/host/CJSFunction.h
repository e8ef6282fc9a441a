// A JavaScript function of the page that records its calls.
#ifndef FENNICK_TESTING_HOST_CJSFUNCTION_H
#define FENNICK_TESTING_HOST_CJSFUNCTION_H

#include <functional>
#include <thread>
#include <vector>

#include "testing/host/CJSObject.h"

namespace testhost {

// Each call records its arguments (deep copies), its `this` and its thread, then answers
// with the handler if one is set, else with the fixed result (undefined by default). A
// failing function records the call and returns false to the caller. A function that does
// not record (the window's own) only counts its calls.
class CJSFunction : public CJSObject {
 public:
  // Fills `result` and returns true, or returns false to fail the call.
  using Handler = std::function<bool(NPObject* thisObject, std::vector<CVariant> const& args,
                                     CVariant& result)>;
  struct SCall {
    NPObject* thisObject;  // for comparison only: not retained
    std::vector<CVariant> args;
    std::thread::id thread;
  };

  explicit CJSFunction(CTestBrowser& browser, Handler handler = nullptr);

  void setHandler(Handler handler) { mHandler = std::move(handler); }
  void setResult(CVariant result) { mResult = std::move(result); }
  void setFails(bool fails) { mFails = fails; }
  void setRecordsCalls(bool records) { mRecordsCalls = records; }

  std::vector<SCall> const& calls() const { return mCalls; }
  size_t callCount() const { return mCallCount; }
  void clearCalls() {
    mCalls.clear();
    mCallCount = 0;
  }

  // A call with `thisObject` as `this`; `result` receives a value the caller owns.
  bool call(NPObject* thisObject, NPVariant const* args, uint32_t count, NPVariant* result);

  // Calling the function itself: `this` is the window, as for a plain call in a page.
  bool invokeDefault(NPVariant const* args, uint32_t count, NPVariant* result) override;
  bool construct(NPVariant const* args, uint32_t count, NPVariant* result) override;
  // Recorded arguments that are objects of other classes become undefined.
  void dropForeignReferences() override;
  void dropReferences() override;

 private:
  Handler mHandler;
  CVariant mResult;
  bool mFails = false;
  bool mRecordsCalls = true;
  std::vector<SCall> mCalls;
  size_t mCallCount = 0;
};

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_CJSFUNCTION_H
