/*
 * Carries a page's method call to a function URL and the answer back to the page's data object.
 * invoke turns the arguments into text through the input parameters, adds the names of the wanted
 * results and passes the URL to the function caller, with this wrapper as the parser of the
 * answer. parseCABEFIResponse then hands each answer text to its result parameter, which converts
 * it and sets the property. The type-specific work sits in the inputText overloads and the
 * SResultType specializations, which the parameter templates select by T. Inputs and results have
 * to be added before invoke, since it reads both lists.
 */
#include "plugins/EFI/CPCABEFIMethodWrapper.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>

#include "common/Framework/CObjectMember.h"
#include "common/Framework/TValueConverter.h"
#include "containers/TKXFormatString.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/CKXTraceScopeDef.h"

#define KX_TRACE_PATH online_Fennick_EFI_CPCABEFIMethodWrapper

// The two parameter templates trace under paths of their own, which they name in full at each use.
KX_DEFINE_TRACE_SCOPES(online_Fennick_EFI_TPInputParameter, getParameterValueStringRepresentation,
                       getParameterDefaultValueStringRepresentation);
KX_DEFINE_TRACE_SCOPES(online_Fennick_EFI_TPResultParameter, setResultProperty);
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, addInputParameter, addResultParameter, parseCABEFIResponse,
                       invoke);

namespace {

// The page's string, or false with the input's warning.
bool stringOf(CKXTraceScope const& trace, CPluginInstanceProxy const& instance,
              CKXString const& name, NPVariant const* value, CKXString& out) {
  if (!TValueConverter<CKXString>::convertValue(instance, value, out)) {
    trace.sendFormattedWarning("Vor_FK_EFI Parameter %s is not a string", name.c_str());
    return false;
  }
  return true;
}

// The text of an input of type T in the request URL, or false after the input's warning.
// Numbers and flags go in "%d", so a flag as 0 or 1; a sandbox path as its real path.
template <typename T>
bool numberText(CKXTraceScope const& trace, CPluginInstanceProxy const& instance,
                CKXString const& name, NPVariant const* value, CKXString& out,
                char const* typeName) {
  T converted{};
  if (!TValueConverter<T>::convertValue(instance, value, converted)) {
    trace.sendFormattedWarning("Vor_FK_EFI Parameter %s could not be converted to %s", name.c_str(),
                               typeName);
    return false;
  }
  // The longest text is "-2147483648" with 11 characters, so 16 leaves room for the terminator as
  // well.
  out = TKXFormatString<16>("%d", static_cast<int>(converted));
  return true;
}

// The unnamed last argument of the inputText overloads is a tag: its type selects the overload and
// its value, a null pointer, is not read.
bool inputText(CKXTraceScope const& trace, CPluginInstanceProxy const& instance,
               CKXString const& name, NPVariant const* value, CKXString& out, int const*) {
  return numberText<int>(trace, instance, name, value, out, "Int32");
}

bool inputText(CKXTraceScope const& trace, CPluginInstanceProxy const& instance,
               CKXString const& name, NPVariant const* value, CKXString& out, bool const*) {
  return numberText<bool>(trace, instance, name, value, out, "bool");
}

bool inputText(CKXTraceScope const& trace, CPluginInstanceProxy const& instance,
               CKXString const& name, NPVariant const* value, CKXString& out, CKXString const*) {
  return stringOf(trace, instance, name, value, out);
}

// Two checks can fail here, first the conversion to a string and then the sandbox test, each with
// its own warning. `out` is written only after both have passed.
bool inputText(CKXTraceScope const& trace, CPluginInstanceProxy const& instance,
               CKXString const& name, NPVariant const* value, CKXString& out,
               CVardelloSandboxPath const*) {
  CKXString text;
  if (!stringOf(trace, instance, name, value, text)) {
    return false;
  }
  CVardelloSandboxPath const path(text);
  if (!path.isValid()) {
    trace.sendFormattedWarning("Vor_FK_EFI \"%s\" is not a valid path inside Vardello sandbox",
                               text.c_str());
    return false;
  }
  out = path.getRealPath();
  return true;
}

// A result of type T: set from the answer's text (false after the warning when the text is
// not of the type), its default, and the warning for a null result object.
template <typename T>
struct SResultType;

// A string result takes the answer's text as it is, so set cannot fail and needs neither the trace
// nor the name.
template <>
struct SResultType<CKXString> {
  static bool set(CKXTraceScope const&, CObjectMember const& property, CKXString const&,
                  CKXString const& text) {
    property = text;
    return true;
  }
  static CKXString defaultValue() { return CKXString(); }
  static void warnNullResult(CKXTraceScope const& trace, CKXString const& name) {
    trace.sendFormattedWarning("Vor_FK_EFI ReturnDataObject is null for parameter %s",
                               name.c_str());
  }
};

template <>
struct SResultType<int> {
  static bool set(CKXTraceScope const& trace, CObjectMember const& property, CKXString const& name,
                  CKXString const& text) {
    char const* const bytes = text.c_str();
    char* end = nullptr;
    errno = 0;
    long const parsed = strtol(bytes, &end, 10);
    // The whole text has to be consumed: "12x" stops at the "x" and is refused, and so is a text
    // with a NUL byte inside, because the byte length reaches past the place where strtol stops.
    // An empty text passes the test and gives 0.
    if (end != bytes + text.getByteLength()) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI Parameter %s value '%s' could not be converted to Int32", name.c_str(),
          bytes);
      return false;
    }
    // strtol is 64-bit here and 32-bit on the target: the int range either way.
    int const number =
        parsed > INT_MAX ? INT_MAX : (parsed < INT_MIN ? INT_MIN : static_cast<int>(parsed));
    property = number;
    return true;
  }
  // JavaScript null.
  static CObjectWrapper defaultValue() { return CObjectWrapper(); }
  static void warnNullResult(CKXTraceScope const& trace, CKXString const& name) {
    SResultType<CKXString>::warnNullResult(trace, name);
  }
};

template <>
struct SResultType<bool> {
  static bool set(CKXTraceScope const& trace, CObjectMember const& property, CKXString const& name,
                  CKXString const& text) {
    bool flag;
    // Four spellings are taken. Another text, such as "yes" or an empty one, returns before the
    // assignment below and leaves the property as it was.
    if (text == "0" || text == "false") {
      flag = false;
    } else if (text == "1" || text == "true") {
      flag = true;
    } else {
      trace.sendFormattedWarning("Vor_FK_EFI Invalid value %s for bool parameter %s", text.c_str(),
                                 name.c_str());
      return false;
    }
    property = flag;
    return true;
  }
  static bool defaultValue() { return false; }
  static void warnNullResult(CKXTraceScope const& trace, CKXString const& name) {
    trace.sendFormattedWarning("Vor_FK_EFI ReturnDataObject=0 for parameter %s", name.c_str());
  }
};

}  // namespace

// Inputs.

template <typename T>
bool CPCABEFIMethodWrapper::TPInputParameter<T>::getParameterValueStringRepresentation(
    NPVariant const* value, CKXString& out) const {
  CKXTraceScope trace(
      KX_TRACE_SCOPE(online_Fennick_EFI_TPInputParameter, getParameterValueStringRepresentation));
  // The typed null pointer brings T into overload resolution. A T without an inputText overload of
  // its own has to be given one.
  return inputText(trace, getInstance(), getName(), value, out, static_cast<T const*>(nullptr));
}

template <typename T>
bool CPCABEFIMethodWrapper::TPInputParameter<T>::getParameterDefaultValueStringRepresentation(
    CKXString& out) const {
  CKXTraceScope trace(KX_TRACE_SCOPE(online_Fennick_EFI_TPInputParameter,
                                     getParameterDefaultValueStringRepresentation));
  // The flag is tested rather than the text, so an empty default still counts as a default.
  if (!mHasDefault) {
    trace.sendFormattedWarning("Vor_FK_EFI Parameter does not have a default value");
    return false;
  }
  // The default was given as URL text, so it goes out without a conversion or a check against T.
  out = mDefault;
  return true;
}

// The member bodies are in this source file, so other sources can link only to the types
// instantiated here. A new input type needs a line here besides its inputText overload.
template class CPCABEFIMethodWrapper::TPInputParameter<int>;
template class CPCABEFIMethodWrapper::TPInputParameter<bool>;
template class CPCABEFIMethodWrapper::TPInputParameter<CKXString>;
template class CPCABEFIMethodWrapper::TPInputParameter<CVardelloSandboxPath>;

// Results.

template <typename T>
bool CPCABEFIMethodWrapper::TPResultParameter<T>::setResultProperty(CObjectWrapper& result,
                                                                    CKXString const& value) const {
  CKXTraceScope trace(KX_TRACE_SCOPE(online_Fennick_EFI_TPResultParameter, setResultProperty));
  // The test has to come before the property access below. A null object counts as a failure,
  // which makes the caller refuse the answer.
  if (result.isNull()) {
    SResultType<T>::warnNullResult(trace, getName());
    return false;
  }
  // The property is found by the JavaScript name; the answer's own name for the parameter is known
  // only to the wrapper's map.
  return SResultType<T>::set(trace, result[getName().c_str()], getName(), value);
}

template <typename T>
void CPCABEFIMethodWrapper::TPResultParameter<T>::setResultPropertyDefaultValue(
    CObjectWrapper& result) const {
  // A null object is passed over without a warning or a failure, unlike in setResultProperty.
  if (!result.isNull()) {
    result[getName().c_str()] = SResultType<T>::defaultValue();
  }
}

// As with the inputs, a new result type needs an instantiation here and an SResultType
// specialization above.
template class CPCABEFIMethodWrapper::TPResultParameter<CKXString>;
template class CPCABEFIMethodWrapper::TPResultParameter<int>;
template class CPCABEFIMethodWrapper::TPResultParameter<bool>;

// The wrapper.

CPCABEFIMethodWrapper::CPCABEFIMethodWrapper(CPluginInstanceProxy const& instance,
                                             IPCABEFIFunctionCaller& functionCaller,
                                             CKXString const& jsName, CKXString const& responseName,
                                             CKXString const& efiNamespace,
                                             CKXString const& efiFunction)
    : CMethodWrapperBase(instance, jsName),
      mFunctionCaller(functionCaller),
      mResponseName(responseName),
      mURLHandler(jsName, efiNamespace, efiFunction) {}

// The wrapper owns the parameters of both containers. They are deleted through their base classes,
// whose destructors are virtual, and a null entry does no harm to delete.
CPCABEFIMethodWrapper::~CPCABEFIMethodWrapper() {
  for (CPInputParameter* parameter : mInputParameters) {
    delete parameter;
  }
  for (int i = 0; i < static_cast<int>(mResultParameters.size()); ++i) {
    delete mResultParameters[i].second;
  }
}

CPCABEFIMethodWrapper& CPCABEFIMethodWrapper::addInputParameter(CKXString const& name,
                                                                CPInputParameter* parameter) {
  CKXTraceScope trace(KX_SCOPE(addInputParameter));
  for (CPInputParameter const* present : mInputParameters) {
    // A null parameter can be stored, so the search steps over such entries; invoke reports them
    // and gives up.
    if (present != nullptr && present->getName() == name) {
      trace.sendFormattedWarning("Vor_FK_EFI %s: Input parameter %s already exists",
                                 getMethodName().c_str(), name.c_str());
      // Ownership passed to the wrapper with the call, so the refused object has to be deleted
      // here or it would leak.
      delete parameter;
      return *this;
    }
  }
  // The order of adding fixes the argument positions: the first input is read from args[1], the
  // second from args[2].
  mInputParameters.push_back(parameter);
  return *this;
}

// Both names have to be unique: the EFI name because it is the map's key, the JavaScript name
// because two results would otherwise write the same property. The check comes before the
// parameter object is made, so a refused pair has nothing to free.
bool CPCABEFIMethodWrapper::addResultParameterChecked(CKXString const& efiName,
                                                      CKXString const& jsName) const {
  CKXTraceScope trace(KX_SCOPE(addResultParameter));
  if (mResultParameters.find(efiName) >= 0) {
    trace.sendFormattedWarning(
        "Vor_FK_EFI %s: Result parameter with EFIParameterName=%s already exists",
        getMethodName().c_str(), efiName.c_str());
    return false;
  }
  // The map is keyed by the EFI name, so a JavaScript name can be found only by going through the
  // entries.
  for (int i = 0; i < static_cast<int>(mResultParameters.size()); ++i) {
    CPResultParameter const* present = mResultParameters[i].second;
    if (present != nullptr && present->getName() == jsName) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI %s: Result parameter with JSParameterName=%s already exists",
          getMethodName().c_str(), jsName.c_str());
      return false;
    }
  }
  return true;
}

// Returns whether the call itself was carried out; whether the request was sent goes to the page
// in `result`. reportErrors silences this method's warnings about bad arguments, while a null
// `result`, a null input entry and a failed result conversion are logged regardless. The input
// parameters also log their own conversion warnings without regard to it.
bool CPCABEFIMethodWrapper::invoke(NPVariant const* args, unsigned int argc, NPVariant* result,
                                   bool reportErrors) {
  CKXTraceScope trace(KX_SCOPE(invoke));
  char const* const method = getMethodName().c_str();
  if (args == nullptr) {
    if (reportErrors) {
      trace.sendFormattedWarning("Vor_FK_EFI %s: Invalid Args pointer", method);
    }
    return false;
  }
  if (result == nullptr) {
    trace.sendFormattedWarning("Vor_FK_EFI %s: Invalid Result pointer", method);
    return false;
  }
  if (argc == 0) {
    if (reportErrors) {
      trace.sendFormattedWarning("Vor_FK_EFI %s: No input parameters specified", method);
    }
    return false;
  }
  // The extra one is the callback. With two inputs, argc may be 1 to 3, and the inputs left out at
  // the end have to come from defaults.
  if (argc > mInputParameters.size() + 1) {
    if (reportErrors) {
      trace.sendFormattedWarning("Vor_FK_EFI %s: Too many parameters: %u", method, argc);
    }
    return false;
  }
  CObjectWrapper callback;
  // The callback is converted before the inputs, so a call without a usable one ends before any
  // URL text is made.
  if (!TValueConverter<CObjectWrapper>::convertValue(getInstance(), &args[0], callback)) {
    if (reportErrors) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI %s: First parameter could not be converted to NPObject*", method);
    }
    return false;
  }
  CEFIParameterMap parameters;
  for (unsigned int i = 0; i < mInputParameters.size(); ++i) {
    CPInputParameter const* input = mInputParameters[i];
    if (input == nullptr) {
      trace.sendFormattedError("Vor_FK_EFI %s: Error: mInputParameters[%d]=0", method,
                               static_cast<int>(i));
      return false;
    }
    CKXString text;
    // args[0] is the callback, so input i is args[i + 1]. With argc 2 and two inputs, input 0
    // reads args[1], while input 1 fails the test 2 < 2 and asks for its default; without one the
    // whole call fails.
    bool const converted = i + 1 < argc
                               ? input->getParameterValueStringRepresentation(&args[i + 1], text)
                               : input->getParameterDefaultValueStringRepresentation(text);
    if (!converted) {
      // The position is counted from 1 with the callback as the first, so input 0 is reported as
      // parameter 2.
      if (reportErrors) {
        trace.sendFormattedWarning("Vor_FK_EFI %s: Parameter %d is missing or invalid", method,
                                   static_cast<int>(i + 2));
      }
      return false;
    }
    parameters.insert(input->getName(), text);
  }
  // Each wanted result is requested by a pair made from its EFI name: "id" goes out as "_id=id".
  // The underscore keeps it apart from an input that is also called "id".
  for (int i = 0; i < static_cast<int>(mResultParameters.size()); ++i) {
    CKXString const& efiName = mResultParameters[i].first;
    CKXString key("_");
    key.append(efiName);
    parameters.insert(key, efiName);
  }
  // The caller gets this wrapper as the parser, so the answer comes back through
  // parseCABEFIResponse and is matched against the same result parameters that were requested
  // here.
  bool const sent = mFunctionCaller.requestCABEFIFunction(mURLHandler.buildRequestURL(parameters),
                                                          mResponseName, callback, this);
  // A request that was not sent is still a completed call: the page receives false, and invoke
  // fails only when that flag cannot be converted.
  if (!TValueConverter<bool>::convertValue(getInstance(), sent, result)) {
    trace.sendFormattedWarning("Vor_FK_EFI %s: Failed to convert result", method);
    return false;
  }
  return true;
}

// Starts from the verdict of the URL handler, which a value of the wrong type can turn to false
// but nothing can turn back to true. For results other than 1 and 3 the answer map is empty, so
// the properties get their defaults. Result 3 is not acknowledged, yet its parameters are still
// copied to the object.
bool CPCABEFIMethodWrapper::parseCABEFIResponse(CKXString const& answerUrl,
                                                DTeleAppCAB::eEFIResult result,
                                                CObjectWrapper& resultObject) const {
  CKXTraceScope trace(KX_SCOPE(parseCABEFIResponse));
  char const* const method = getMethodName().c_str();
  CEFIParameterMap answer;
  bool acknowledge = mURLHandler.parseResponseURL(answerUrl, result, answer);
  unsigned int const value = static_cast<unsigned int>(result);
  if (value == 1 || value == 3) {
    // The first unexpected name is logged with the URL, the others only counted.
    unsigned int unexpected = 0;
    for (int i = 0; i < static_cast<int>(answer.size()); ++i) {
      // The count is raised only for names that are not found, because && stops before the
      // increment otherwise. Unexpected names are logged but do not change the verdict.
      if (mResultParameters.find(answer[i].first) < 0 && unexpected++ == 0) {
        trace.sendFormattedWarning("Vor_FK_EFI %s: Unexpected parameter %s in response URL %s",
                                   method, answer[i].first.c_str(), answerUrl.c_str());
      }
    }
    if (unexpected > 1) {
      trace.sendFormattedWarning("Vor_FK_EFI %s: %u more unexpected parameters in response URL",
                                 method, unexpected - 1);
    }
  }
  for (int i = 0; i < static_cast<int>(mResultParameters.size()); ++i) {
    CKXString const& efiName = mResultParameters[i].first;
    CPResultParameter const* parameter = mResultParameters[i].second;
    if (parameter == nullptr) {
      trace.sendFormattedWarning("Vor_FK_EFI %s: Error: Parameter %d is null", method, i);
      // A null entry is logged and skipped, and the remaining results are still set.
      continue;
    }
    int const index = answer.find(efiName);
    // A parameter missing from the answer is not an error: its property gets the default and the
    // verdict stays as it is.
    if (index < 0) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI %s: Parameter %s was not specified. Using default value", method,
          efiName.c_str());
      parameter->setResultPropertyDefaultValue(resultObject);
    } else if (!parameter->setResultProperty(resultObject, answer[index].second)) {
      trace.sendFormattedWarning(
          "Vor_FK_EFI %s: Parameter %s could not be converted to target type", method,
          efiName.c_str());
      // The loop goes on after a failed conversion, so the other properties are filled although
      // the answer is refused. The failed one does not get its default.
      acknowledge = false;
    }
  }
  return acknowledge;
}
