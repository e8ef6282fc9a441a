#include "testing/host/CJSFunction.h"

#include "testing/host/CJSWindow.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {

CJSFunction::CJSFunction(CTestBrowser& browser, Handler handler)
    : CJSObject(browser), mHandler(std::move(handler)) {}

bool CJSFunction::call(NPObject* thisObject, NPVariant const* args, uint32_t count,
                       NPVariant* result) {
  if (mFailing) return false;
  SCall record{thisObject, {}, std::this_thread::get_id()};
  for (uint32_t i = 0; args && i < count; ++i) record.args.push_back(CVariant::copyOf(args[i]));
  mCalls.push_back(record);
  if (mFails) return false;
  CVariant value = mResult;
  if (mHandler && !mHandler(thisObject, record.args, value)) return false;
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

}  // namespace testhost
