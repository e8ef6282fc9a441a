/*
 * Turns a page value into JSON text by recursive descent, appending to one output string as it
 * goes. The outcome travels beside the text: Undefined means nothing was appended, so arrays and
 * objects test for such values before they write a separator or key. Cyclic stops each enclosing
 * level at once.
 */
#include "testing/host/CJSONWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "testing/host/CJSArray.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CTestBrowser.h"

namespace TestHost {
namespace {

// The outermost value has depth 0, so 65 nested levels are written and the next one fails, even if
// it is merely deep and not cyclic.
constexpr int kMaxDepth = 64;  // deeper nesting is taken for a cycle

bool isFunction(CVariant const& value) {
  return value.isObject() &&
         dynamic_cast<CJSFunction*>(CJSObject::fromNPObject(value.toObject())) != nullptr;
}

}  // namespace

// After Cyclic, `out` still holds the partial text, so callers must look at the result first.
CJSONWriter::EResult CJSONWriter::stringify(CVariant const& value, std::string& out) {
  out.clear();
  return write(value, out, 0);
}

void CJSONWriter::writeString(std::string const& text, std::string& out) {
  out += '"';
  // The unsigned type matters: as negative chars, bytes from 0x80 up would pass the test for
  // control characters below. They are copied unchanged, which keeps UTF-8 sequences whole.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += char(c);
        }
    }
  }
  out += '"';
}

void CJSONWriter::writeNumber(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[32];
  // Whole numbers below 1e15 are written without exponent or fraction, so 100 gives "100", where
  // the %g loop would give "1e+02". Negative zero becomes plain "0".
  if (value == std::floor(value) && std::fabs(value) < 1e15) {
    std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
  } else {
    // The shortest form that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
      // 0.1 stops at precision 1 and 0.25 at precision 2; 17 significant digits are enough for any
      // double, so the loop ends with an exact text.
      std::snprintf(text, sizeof text, "%.*g", precision, value);
      if (std::strtod(text, nullptr) == value) break;
    }
  }
  out += text;
}

CJSONWriter::EResult CJSONWriter::write(CVariant const& value, std::string& out, int depth) {
  if (depth > kMaxDepth) return EResult::Cyclic;
  switch (value.type()) {
    case NPVariantType_Null:
      out += "null";
      return EResult::Text;
    case NPVariantType_Bool:
      out += value.toBool() ? "true" : "false";
      return EResult::Text;
    case NPVariantType_Int32:
      out += std::to_string(value.toInt());
      return EResult::Text;
    case NPVariantType_Double:
      writeNumber(value.toDouble(), out);
      return EResult::Text;
    case NPVariantType_String:
      writeString(value.toString(), out);
      return EResult::Text;
    case NPVariantType_Object:
      break;
    default:
      return EResult::Undefined;
  }
  if (isFunction(value)) return EResult::Undefined;
  CJSObject* object = CJSObject::fromNPObject(value.toObject());
  if (!object) {
    out += "{}";
    return EResult::Text;
  }
  if (CJSArray* array = dynamic_cast<CJSArray*>(object)) {
    out += '[';
    for (int32_t i = 0; i < array->length(); ++i) {
      if (i) out += ',';
      CVariant const element = array->get(i);
      // write() would append nothing for these, and the later elements would shift; null holds the
      // position.
      if (element.isVoid() || isFunction(element)) {
        out += "null";
      } else if (write(element, out, depth + 1) == EResult::Cyclic) {
        return EResult::Cyclic;
      }
    }
    out += ']';
    return EResult::Text;
  }
  CTestBrowser& browser = *CTestBrowser::current();
  out += '{';
  bool first = true;
  // An integer key must be read back through the int32_t overload of get, since its identifier
  // carries no text. JSON still quotes it, so key 7 becomes "7".
  for (NPIdentifier key : object->keys()) {
    SHostIdentifier const* id = browser.identifiers().find(key);
    CVariant member;
    if (id->isString) {
      member = object->get(id->text.c_str());
    } else {
      member = object->get(id->value);
    }
    // Skipped before the comma is written, so a leading or trailing function member leaves no
    // stray separator.
    if (member.isVoid() || isFunction(member)) continue;
    if (!first) out += ',';
    first = false;
    writeString(id->isString ? id->text : std::to_string(id->value), out);
    out += ':';
    if (write(member, out, depth + 1) == EResult::Cyclic) return EResult::Cyclic;
  }
  out += '}';
  return EResult::Text;
}

}  // namespace TestHost
