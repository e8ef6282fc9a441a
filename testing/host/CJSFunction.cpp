/*
 * Runs every kind of call through call(), which copies the arguments, counts and perhaps records
 * the call, then answers from the handler or the fixed result. A plain call passes the window as
 * `this`, a construction passes null.
 */
#include "testing/host/CJSFunction.h"

#include "testing/host/CJSWindow.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {

CJSFunction::CJSFunction(CTestBrowser& browser, Handler handler)
    : CJSObject(browser), mHandler(std::move(handler)) {}

bool CJSFunction::call(NPObject* thisObject, NPVariant const* args, uint32_t count,
                       NPVariant* result) {
  if (mFailing) return false;
  std::vector<CVariant> copies;
  for (uint32_t i = 0; args && i < count; ++i) copies.push_back(CVariant::copyOf(args[i]));
  // Counted and recorded before mFails is tested, so a failing function still shows the call;
  // mFailing rejects it earlier and leaves no trace.
  ++mCallCount;
  if (mRecordsCalls) mCalls.push_back(SCall{thisObject, copies, std::this_thread::get_id()});
  if (mFails) return false;
  // A handler that leaves `value` alone answers with the fixed result.
  CVariant value = mResult;
  if (mHandler && !mHandler(thisObject, copies, value)) return false;
  if (result) value.toOwnedNPVariant(result);
  return true;
}

bool CJSFunction::invokeDefault(NPVariant const* args, uint32_t count, NPVariant* result) {
  return call(&mBrowser.window(), args, count, result);
}

bool CJSFunction::construct(NPVariant const* args, uint32_t count, NPVariant* result) {
  return call(nullptr, args, count, result);
}

void CJSFunction::dropForeignReferences() {
  CJSObject::dropForeignReferences();
  for (SCall& call : mCalls) {
    for (CVariant& arg : call.args) {
      if (arg.isObject() && !fromNPObject(arg.toObject())) arg = CVariant();
    }
  }
}

void CJSFunction::dropReferences() {
  CJSObject::dropReferences();
  // Locals take everything over, so the values are released only once the members are empty.
  std::vector<SCall> calls;
  calls.swap(mCalls);
  CVariant const result = std::move(mResult);
  mResult = CVariant();
  Handler const handler = std::move(mHandler);
  mHandler = nullptr;
}

}  // namespace testhost
