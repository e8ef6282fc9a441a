#pragma once

#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXBuffer.h"
#include "platform/kx/CKXString.h"
#include "tools/pagehost/scenario/CJsonValue.h"

namespace PageHost {

// The names a reader looked for in a JSON object, in the order it looked.
class CMemberNames {
 public:
  void add(char const* name) { mNames.push_back(name); }
  size_t count() const { return mNames.size(); }
  // The name of the first member of `object` that is none of these, or null.
  std::string const* firstUnknown(CJsonValue const& object) const {
    auto const* unknown = object.memberNotIn(mNames);
    return unknown != nullptr ? &unknown->first : nullptr;
  }
  // "a, b, c"; empty when there are none.
  std::string joined() const {
    std::string text;
    for (std::string const& name : mNames) text += (text.empty() ? "" : ", ") + name;
    return text;
  }

 private:
  std::vector<std::string> mNames;
};

// Reads a scenario's JSON value into a value of an interface type: numbers within their type's
// range (booleans as 0 and 1), booleans, texts, lists as arrays, maps as arrays of [key, value]
// pairs (each key once), and records as objects with their fields' names (`visitFields` of the
// generated values; a field left out keeps its default). A value is changed only when all of it
// reads. False with the reason, naming the faulty part, in `error()`.
class CScenarioValueReader {
 public:
  template <typename T>
  bool read(CJsonValue const& json, T& value) {
    T parsed{};
    if (!readInto(json, parsed)) return false;
    value = parsed;
    return true;
  }

  std::string const& error() const { return mError; }

 private:
  template <typename T>
  struct SIsVector : std::false_type {};
  template <typename T>
  struct SIsVector<TKXVector<T>> : std::true_type {
    using Element = T;
  };
  template <typename T>
  struct SIsMap : std::false_type {};
  template <typename K, typename V, typename C>
  struct SIsMap<TKXMap<K, V, C>> : std::true_type {};

  // The fields of one record read from its object: each member must name a field.
  class CFieldReader {
   public:
    CFieldReader(CScenarioValueReader& reader, CJsonValue const& object)
        : mReader(reader), mObject(object) {}
    template <typename T>
    bool operator()(char const* name, T& field) {
      mNames.add(name);
      CJsonValue const* member = mObject.member(name);
      if (member == nullptr) return true;
      if (mReader.readInto(*member, field)) return true;
      mReader.mError = std::string("field \"") + name + "\": " + mReader.mError;
      return false;
    }
    bool allMembersKnown() {
      std::string const* unknown = mNames.firstUnknown(mObject);
      if (unknown == nullptr) return true;
      mReader.mError = "unknown field \"" + *unknown + "\" (fields: " + mNames.joined() + ")";
      return false;
    }

   private:
    CScenarioValueReader& mReader;
    CJsonValue const& mObject;
    CMemberNames mNames;
  };

  bool refuse(CJsonValue const& json, std::string const& wanted) {
    mError = json.toString() + " is not " + wanted;
    return false;
  }

  template <typename T>
  bool readInto(CJsonValue const& json, T& value) {
    if constexpr (std::is_same<T, bool>::value) {
      if (json.type == CJsonValue::BOOLEAN) {
        value = json.boolean;
        return true;
      }
      if (json.isInteger() && (json.number == 0 || json.number == 1)) {
        value = json.number == 1;
        return true;
      }
      return refuse(json, "a boolean");
    } else if constexpr (std::is_enum<T>::value) {
      typename std::underlying_type<T>::type raw{};
      if (!readInto(json, raw)) return false;
      value = static_cast<T>(raw);
      return true;
    } else if constexpr (std::is_integral<T>::value) {
      return readInteger(json, value);
    } else if constexpr (std::is_floating_point<T>::value) {
      if (json.type != CJsonValue::NUMBER) return refuse(json, "a number");
      if (std::fabs(json.number) > static_cast<double>(std::numeric_limits<T>::max())) {
        return refuse(json, "within the range of its type");
      }
      value = static_cast<T>(json.number);
      return true;
    } else if constexpr (std::is_same<T, CKXString>::value) {
      if (json.type != CJsonValue::STRING) return refuse(json, "a text");
      if (json.text.find('\0') != std::string::npos) return refuse(json, "a text without NUL");
      value = CKXString(json.text.c_str());
      return true;
    } else if constexpr (std::is_same<T, CKXBuffer>::value) {
      if (json.type != CJsonValue::STRING) return refuse(json, "a text (the buffer's bytes)");
      value = CKXBuffer(json.text.data(), static_cast<unsigned int>(json.text.size()));
      return true;
    } else if constexpr (SIsVector<T>::value) {
      if (json.type != CJsonValue::ARRAY) return refuse(json, "an array");
      for (size_t i = 0; i < json.items.size(); ++i) {
        typename SIsVector<T>::Element element{};
        if (!readInto(json.items[i], element)) {
          mError = "item " + std::to_string(i) + ": " + mError;
          return false;
        }
        value.push_back(element);
      }
      return true;
    } else if constexpr (SIsMap<T>::value) {
      return readMap(json, value);
    } else {
      if (json.type != CJsonValue::OBJECT)
        return refuse(json, "an object with the record's fields");
      CFieldReader fields(*this, json);
      return visitFields(value, fields) && fields.allMembersKnown();
    }
  }

  template <typename T>
  bool readInteger(CJsonValue const& json, T& value) {
    if (json.type == CJsonValue::BOOLEAN) {
      value = json.boolean ? 1 : 0;
      return true;
    }
    if (!json.isInteger()) return refuse(json, "an integer");
    // Limits as doubles: the 64-bit ones round to the next power of two, which is out of range.
    double const low = static_cast<double>(std::numeric_limits<T>::min());
    double const high = static_cast<double>(std::numeric_limits<T>::max());
    if (json.number < low || json.number > high || (sizeof(T) == 8 && json.number >= high)) {
      mError = json.toString() + " is outside its type's range " +
               std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max());
      return false;
    }
    value = static_cast<T>(json.number);
    return true;
  }

  template <typename K, typename V, typename C>
  bool readMap(CJsonValue const& json, TKXMap<K, V, C>& map) {
    if (json.type != CJsonValue::ARRAY) return refuse(json, "an array of [key, value] pairs");
    for (size_t i = 0; i < json.items.size(); ++i) {
      CJsonValue const& pair = json.items[i];
      K key{};
      V entry{};
      if (pair.type != CJsonValue::ARRAY || pair.items.size() != 2) {
        mError =
            "item " + std::to_string(i) + ": " + pair.toString() + " is not a [key, value] pair";
        return false;
      }
      if (!readInto(pair.items[0], key) || !readInto(pair.items[1], entry)) {
        mError = "item " + std::to_string(i) + ": " + mError;
        return false;
      }
      if (!map.insert(key, entry)) {
        mError =
            "item " + std::to_string(i) + ": " + pair.items[0].toString() + " is a key given twice";
        return false;
      }
    }
    return true;
  }

  std::string mError;
};

}  // namespace PageHost
