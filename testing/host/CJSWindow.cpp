/*
 * Builds the global object the plugin sees, giving it constructors for plain objects and arrays
 * and a JSON object whose stringify uses CJSONWriter. All of them are CJSFunction members with
 * handlers, so calls reach them by the ordinary member lookup. Each new object follows one
 * ownership pattern: create it, store it in a variant, then release the creator's reference.
 */
#include "testing/host/CJSWindow.h"

#include "testing/host/CJSArray.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSONWriter.h"
#include "testing/host/CTestBrowser.h"

namespace testhost {
namespace {

// Makes a member function, held by the member alone. The window's functions count their
// calls without recording them: the library calls them for every result it builds.
void addFunction(CTestBrowser& browser, CJSObject& owner, char const* name,
                 CJSFunction::Handler handler) {
  CJSFunction* function = new CJSFunction(browser, std::move(handler));
  function->setRecordsCalls(false);
  // The order matters: storing adds the member's reference, and only then may the creator's be
  // dropped. Released first, the function would be freed before it was stored.
  owner.set(name, CVariant(static_cast<NPObject*>(function)));
  browser.releaseObject(function);
}

}  // namespace

CJSWindow::CJSWindow(CTestBrowser& browser) : CJSObject(browser) {
  addFunction(browser, *this, "Object",
              [&browser](NPObject*, std::vector<CVariant> const&, CVariant& r) {
                CJSObject* object = new CJSObject(browser);
                r = CVariant(static_cast<NPObject*>(object));
                browser.releaseObject(object);  // the result holds the only reference
                return true;
              });
  addFunction(browser, *this, "Array",
              [&browser](NPObject*, std::vector<CVariant> const& args, CVariant& r) {
                CJSArray* array = new CJSArray(browser);
                if (args.size() == 1 && args[0].isNumber()) {
                  // Array(3) has length 3 and no elements, Array(3, 4) holds two elements, and
                  // Array("3") holds one string. Setting "length" by name reaches
                  // CJSArray::writeMember, which ignores a negative number and leaves the array
                  // empty.
                  array->set("length", args[0]);  // Array(n): n empty slots
                } else {
                  for (CVariant const& arg : args) array->push(arg);
                }
                r = CVariant(static_cast<NPObject*>(array));
                browser.releaseObject(array);
                return true;
              });
  // Filled before it joins the window; the reference from `new` keeps it alive until then.
  CJSObject* json = new CJSObject(browser);
  addFunction(browser, *json, "stringify",
              [](NPObject*, std::vector<CVariant> const& args, CVariant& r) {
                std::string text;
                CJSONWriter::EResult const outcome =
                    CJSONWriter::stringify(args.empty() ? CVariant() : args[0], text);
                if (outcome == CJSONWriter::EResult::Cyclic) return false;  // a TypeError in a page
                // Undefined or a function yields the value undefined, not an empty string.
                r = outcome == CJSONWriter::EResult::Text ? CVariant(text) : CVariant();
                return true;
              });
  set("JSON", CVariant(static_cast<NPObject*>(json)));
  browser.releaseObject(json);
}

// Looks the member up afresh each time, so it gives null once a test has removed JSON or
// stringify, or replaced either with something else.
CJSFunction* CJSWindow::stringifyFunction() const {
  CJSObject* json = memberObject("JSON");
  return json ? json->function("stringify") : nullptr;
}

}  // namespace testhost
