#pragma once

#include <functional>

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/SIdentifierWrapper.h"
#include "common/Framework/TScriptableObjectWithVersion.h"
#include "containers/TKXMap.h"
#include "containers/TKXVector.h"
#include "platform/kx/CKXString.h"

// The MIME type of the test plugin, registered by this test executable only.
extern char const kTestScriptableMimeType[];

// A plugin class written as the library's plugins are: its constructor registers methods and
// sets its version; methods record what they received so that tests can check it.
class CPTestScriptablePlugin : public TScriptableObjectWithVersion<CPTestScriptablePlugin> {
 public:
  explicit CPTestScriptablePlugin(CPluginInstanceProxy const& instance);
  ~CPTestScriptablePlugin() override;

  // Arguments, each stored for the test.
  int takeInt(int const& value);
  bool takeBool(bool const& value);
  void takeString(CKXString const& value);
  void takeObject(CObjectWrapper const& value);
  int takeObjects(TKXVector<CObjectWrapper> const& values);
  int takeStrings(TKXVector<CKXString> const& values);
  int takeInts(TKXVector<int> const& values);
  int add(int first, int second);

  // Results.
  CKXString getText() const { return mText; }
  CKXString echo(CKXString const& value) {
    mText = value;
    return value;
  }
  CObjectWrapper getObject() { return mObject; }
  bool getFlag() { return mFlag; }
  int getNumber() { return mNumber; }
  void doNothing() { ++mCalls; }

  // Overloads of "pick", tried from the last registered: identifier, string, object.
  int pickObject(CObjectWrapper const&) { return 1; }
  int pickString(CKXString const&) { return 2; }
  int pickIdentifier(SIdentifierWrapper const&) { return 3; }

  // Native code that runs while a method call is under way.
  void runHook();

  // Integer arguments and results of the other widths.
  unsigned int echoUnsigned(unsigned int value) { return value; }
  short echoShort(short value) { return value; }
  unsigned short echoUnsignedShort(unsigned short value) { return value; }
  long long echoLongLong(long long value) { return value; }
  unsigned long long echoUnsignedLongLong(unsigned long long value) { return value; }

  // A callback map kept as plugins keep theirs: "notifyListeners" calls every listener with
  // its handle, then counts the walk unless the instance went.
  int addListener(CObjectWrapper const& callback);
  void removeListener(int const& handle);
  void notifyListeners();
  // Callbacks waiting for one answer: "answerWaiting" calls each with its index, once.
  void waitForAnswer(CObjectWrapper const& callback) { mWaiting.push_back(callback); }
  void answerWaiting();

  int mInt = 0;
  bool mBool = false;
  CKXString mText;
  CObjectWrapper mObject;
  TKXVector<CObjectWrapper> mObjects;
  TKXVector<CKXString> mStrings;
  TKXVector<int> mInts;
  bool mFlag = false;
  int mNumber = 0;
  int mCalls = 0;
  std::function<void(CPTestScriptablePlugin&)> mHook;
  TKXMap<int, CObjectWrapper> mListeners;
  int mLastListenerHandle = 0;
  TKXVector<CObjectWrapper> mWaiting;
  int mWalksCompleted = 0;  // walks that ended with the instance still alive
  // Set while the object lives; cleared by its destructor.
  bool* mAliveFlag = nullptr;
};
