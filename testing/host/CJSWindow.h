// The page's window object with the members the library uses: Object(), Array() and
// JSON.stringify. Each is an ordinary member: remove it with removeMember, make it fail with
// function("Object")->setFails(true) or memberObject("JSON")->setFailing(true).
#ifndef FENNICK_TESTING_HOST_CJSWINDOW_H
#define FENNICK_TESTING_HOST_CJSWINDOW_H

#include "testing/host/CJSObject.h"

namespace TestHost {

class CJSFunction;

class CJSWindow : public CJSObject {
 public:
  explicit CJSWindow(CTestBrowser& browser);

  CJSFunction* objectFunction() const { return function("Object"); }
  CJSFunction* arrayFunction() const { return function("Array"); }
  CJSFunction* stringifyFunction() const;
};

}  // namespace TestHost

#endif  // FENNICK_TESTING_HOST_CJSWINDOW_H
