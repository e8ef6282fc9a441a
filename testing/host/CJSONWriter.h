// JSON.stringify of the page's values.
#ifndef FENNICK_TESTING_HOST_CJSONWRITER_H
#define FENNICK_TESTING_HOST_CJSONWRITER_H

#include <string>

#include "testing/host/CVariant.h"

namespace TestHost {

class CTestBrowser;

// As in JavaScript: undefined and functions give no text (undefined), are left out of
// objects and written as null in arrays; NaN and infinities are null. Objects of other
// classes (the plugin's own) are written as {}. A cycle makes the call fail.
class CJSONWriter {
 public:
  enum class EResult { Text, Undefined, Cyclic };
  static EResult stringify(CVariant const& value, std::string& out);

 private:
  static EResult write(CVariant const& value, std::string& out, int depth);
  static void writeString(std::string const& text, std::string& out);
  static void writeNumber(double value, std::string& out);
};

}  // namespace TestHost

#endif  // FENNICK_TESTING_HOST_CJSONWRITER_H
