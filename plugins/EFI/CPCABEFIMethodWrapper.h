/*
 * Describes a page method as a list of typed inputs and a map of typed results, which are added in
 * chained calls and then used for each invocation. The inputs turn page values into URL text, the
 * results turn answer text into properties, and both are reached through abstract bases so that
 * one wrapper can mix types. The wrapper owns the added parameter objects, but it only refers to
 * the function caller, which has to outlive it.
 */
#pragma once

#include "common/Framework/CMethodWrapperBase.h"
#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/SandboxPath/CVardelloSandboxPath.h"
#include "containers/TKXBefore.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"
#include "plugins/EFI/CPCABEFIFunctionURLHandler.h"
#include "plugins/EFI/IPCABEFIInterfaces.h"

// The JavaScript method of one EFI function: method(callback, input 1, ...) builds the request
// URL from the inputs and the expected results and hands it to the function caller; the
// answer later fills the page's data object from the result parameters.
class CPCABEFIMethodWrapper : public CMethodWrapperBase, public IPCABEFIResponseParser {
 public:
  // One input: its name is the URL key.
  class CPInputParameter {
   public:
    CPInputParameter(CPluginInstanceProxy const& instance, CKXString const& name)
        : mInstance(instance), mName(name) {}
    // Virtual because the wrapper deletes its inputs through this base class.
    virtual ~CPInputParameter() = default;
    CPInputParameter(CPInputParameter const&) = delete;
    CPInputParameter& operator=(CPInputParameter const&) = delete;

    virtual bool preprocessParameter() const { return false; }
    // Puts the URL text of a page value in `out`. On false the caller drops the whole call, so
    // `out` need not be set.
    virtual bool getParameterValueStringRepresentation(NPVariant const* value,
                                                       CKXString& out) const = 0;
    // Takes the place of the conversion when the page passes fewer arguments than there are
    // inputs; false means that the argument was required.
    virtual bool getParameterDefaultValueStringRepresentation(CKXString& out) const = 0;

    CKXString const& getName() const { return mName; }
    CPluginInstanceProxy const& getInstance() const { return mInstance; }

   private:
    CPluginInstanceProxy mInstance;
    CKXString mName;
  };

  // T is int (with or without a default), bool, CKXString or CVardelloSandboxPath; only int
  // inputs are given a default.
  template <typename T>
  class TPInputParameter : public CPInputParameter {
   public:
    TPInputParameter(CPluginInstanceProxy const& instance, CKXString const& name)
        : CPInputParameter(instance, name), mHasDefault(false) {}
    // The default is given as the text for the URL, not as a T, and is sent unchanged.
    TPInputParameter(CPluginInstanceProxy const& instance, CKXString const& name,
                     CKXString const& defaultText)
        : CPInputParameter(instance, name), mHasDefault(true), mDefault(defaultText) {}
    bool getParameterValueStringRepresentation(NPVariant const* value,
                                               CKXString& out) const override;
    bool getParameterDefaultValueStringRepresentation(CKXString& out) const override;

   private:
    // Tells an input without a default from one whose default is an empty text.
    bool mHasDefault;
    CKXString mDefault;
  };

  // One result: the JavaScript property that an answer parameter sets.
  class CPResultParameter {
   public:
    explicit CPResultParameter(CKXString const& name) : mName(name) {}
    virtual ~CPResultParameter() = default;
    CPResultParameter(CPResultParameter const&) = delete;
    CPResultParameter& operator=(CPResultParameter const&) = delete;

    // Converts the answer's text and sets the property; false when the text does not fit the type
    // or `result` is null.
    virtual bool setResultProperty(CObjectWrapper& result, CKXString const& value) const = 0;
    // Used when the answer lacks the parameter; does nothing when the object is null.
    virtual void setResultPropertyDefaultValue(CObjectWrapper& result) const = 0;

    CKXString const& getName() const { return mName; }

   private:
    CKXString mName;
  };

  // T is CKXString (default ""), int (default null) or bool (default false).
  template <typename T>
  class TPResultParameter : public CPResultParameter {
   public:
    explicit TPResultParameter(CKXString const& name) : CPResultParameter(name) {}
    bool setResultProperty(CObjectWrapper& result, CKXString const& value) const override;
    void setResultPropertyDefaultValue(CObjectWrapper& result) const override;
  };

  CPCABEFIMethodWrapper(CPluginInstanceProxy const& instance,
                        IPCABEFIFunctionCaller& functionCaller, CKXString const& jsName,
                        CKXString const& responseName, CKXString const& efiNamespace,
                        CKXString const& efiFunction);
  ~CPCABEFIMethodWrapper() override;

  bool invoke(NPVariant const* args, unsigned int argc, NPVariant* result,
              bool reportErrors) override;
  bool parseCABEFIResponse(CKXString const& answerUrl, DTeleAppCAB::eEFIResult result,
                           CObjectWrapper& resultObject) const override;

  // Takes `parameter` over; a name already present keeps the first and deletes this one.
  CPCABEFIMethodWrapper& addInputParameter(CKXString const& name, CPInputParameter* parameter);
  // Callers name T explicitly. The call inside passes a pointer and no T, so it goes to the
  // overload above, which checks for duplicates and takes ownership.
  template <typename T>
  CPCABEFIMethodWrapper& addInputParameter(CKXString const& name) {
    return addInputParameter(name, new TPInputParameter<T>(getInstance(), name));
  }
  template <typename T>
  CPCABEFIMethodWrapper& addInputParameter(CKXString const& name, CKXString const& defaultText) {
    return addInputParameter(name, new TPInputParameter<T>(getInstance(), name, defaultText));
  }
  // The lambda puts off creating the parameter until both names have been checked, so a refused
  // pair allocates nothing.
  template <typename T>
  CPCABEFIMethodWrapper& addResultParameter(CKXString const& efiName, CKXString const& jsName) {
    return addResultParameter(efiName, jsName, [&] { return new TPResultParameter<T>(jsName); });
  }

  CKXString const& getResponseName() const { return mResponseName; }
  CPCABEFIFunctionURLHandler const& getURLHandler() const { return mURLHandler; }

 private:
  // Keyed by the EFI name, the one used in answer URLs, with pointers that the wrapper owns.
  typedef TKXMap<CKXString, CPResultParameter*, TKXBefore<CKXString> > ResultParameters;

  template <typename Make>
  CPCABEFIMethodWrapper& addResultParameter(CKXString const& efiName, CKXString const& jsName,
                                            Make make);
  // Only checks and logs; the insertion is left to the template, which knows the type to create.
  bool addResultParameterChecked(CKXString const& efiName, CKXString const& jsName) const;

  IPCABEFIFunctionCaller& mFunctionCaller;
  CKXString mResponseName;
  // Kept in the order of adding, which is the order of the page's arguments after the callback.
  TKXVector<CPInputParameter*> mInputParameters;
  ResultParameters mResultParameters;
  // Gets the JavaScript name as its method name, so its warnings name the method as the page calls
  // it.
  CPCABEFIFunctionURLHandler mURLHandler;
};

// Defined in the header because each caller instantiates it with its own lambda type. A refused
// pair is logged and skipped, and the returned reference lets the chain of calls go on.
template <typename Make>
CPCABEFIMethodWrapper& CPCABEFIMethodWrapper::addResultParameter(CKXString const& efiName,
                                                                 CKXString const& jsName,
                                                                 Make make) {
  if (addResultParameterChecked(efiName, jsName)) {
    // The check above has ruled out a present key, so the new object gets an entry in the map, and
    // the destructor frees it from there.
    mResultParameters.insert(efiName, make());
  }
  return *this;
}
