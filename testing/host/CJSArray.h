// A JavaScript array of the page: elements by index, "length" and "push".
#ifndef FENNICK_TESTING_HOST_CJSARRAY_H
#define FENNICK_TESTING_HOST_CJSARRAY_H

#include "testing/host/CJSObject.h"

namespace TestHost {

class CJSArray : public CJSObject {
 public:
  explicit CJSArray(CTestBrowser& browser);

  int32_t length() const { return mLength; }
  void push(CVariant value);
  // A failing push rejects every call of "push".
  void setPushFails(bool fails) { mPushFails = fails; }

  bool hasMethod(NPIdentifier name) override;
  bool invoke(NPIdentifier name, NPVariant const* args, uint32_t count, NPVariant* result) override;

 protected:
  bool readMember(NPIdentifier key, CVariant& value) const override;
  void writeMember(NPIdentifier key, CVariant value) override;
  bool eraseMember(NPIdentifier key) override;

 private:
  bool isLength(NPIdentifier key) const;
  bool isPush(NPIdentifier key) const;

  int32_t mLength = 0;
  bool mPushFails = false;
};

}  // namespace TestHost

#endif  // FENNICK_TESTING_HOST_CJSARRAY_H
