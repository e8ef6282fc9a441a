/*
 * Registers a scriptable plugin class during static initialization and gives page script a table
 * of methods to call on it. Methods that take arguments store them in public fields, hand them
 * back or do both, so that a test can compare what crossed the boundary. The listener and
 * waiting-callback methods leave their loops to NRegistrationWalk and pass it the instance,
 * because a callback can end that instance in the middle of a walk.
 */
#include "common/Framework/tests/scriptable/CPTestScriptablePlugin.h"

#include "common/Framework/NRegistrationWalk.h"
#include "common/Framework/TScriptableObjectCreator.h"

// The header's extern declaration gives this const array external linkage; without it the
// definition would be local to this source.
char const kTestScriptableMimeType[] = "application/x-fennick-scriptable-test";

namespace {
// The initializer runs for its side effect: the registration happens before any test asks for the
// MIME type, and nothing here reads the value.
bool const sRegistered =
    registerScriptablePlugin<CPTestScriptablePlugin>(kTestScriptableMimeType, false);
}

CPTestScriptablePlugin::CPTestScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPTestScriptablePlugin", CKXVersion(6, 1, 9)) {
  typedef CPTestScriptablePlugin Self;
  // The enumeration test counts these 28 registrations, overloads included, so adding or removing
  // one changes the total it expects.
  registerScriptableMethod("takeInt", &Self::takeInt);
  registerScriptableMethod("takeBool", &Self::takeBool);
  registerScriptableMethod("takeString", &Self::takeString);
  registerScriptableMethod("takeObject", &Self::takeObject);
  registerScriptableMethod("takeObjects", &Self::takeObjects);
  registerScriptableMethod("takeStrings", &Self::takeStrings);
  registerScriptableMethod("takeInts", &Self::takeInts);
  registerScriptableMethod("add", &Self::add);
  registerScriptableMethod("getText", &Self::getText);
  registerScriptableMethod("echo", &Self::echo);
  registerScriptableMethod("getObject", &Self::getObject);
  registerScriptableMethod("getFlag", &Self::getFlag);
  registerScriptableMethod("getNumber", &Self::getNumber);
  registerScriptableMethod("doNothing", &Self::doNothing);
  // Order matters for these three: the last registered is tried first. A string fits both
  // pickString and pickIdentifier, and pickIdentifier runs because it comes later.
  registerScriptableMethod("pick", &Self::pickObject);
  registerScriptableMethod("pick", &Self::pickString);
  registerScriptableMethod("pick", &Self::pickIdentifier);
  registerScriptableMethod("runHook", &Self::runHook);
  registerScriptableMethod("echoUnsigned", &Self::echoUnsigned);
  registerScriptableMethod("echoShort", &Self::echoShort);
  registerScriptableMethod("echoUnsignedShort", &Self::echoUnsignedShort);
  registerScriptableMethod("echoLongLong", &Self::echoLongLong);
  registerScriptableMethod("echoUnsignedLongLong", &Self::echoUnsignedLongLong);
  registerScriptableMethod("addListener", &Self::addListener);
  registerScriptableMethod("removeListener", &Self::removeListener);
  registerScriptableMethod("notifyListeners", &Self::notifyListeners);
  registerScriptableMethod("waitForAnswer", &Self::waitForAnswer);
  registerScriptableMethod("answerWaiting", &Self::answerWaiting);
}

CPTestScriptablePlugin::~CPTestScriptablePlugin() {
  // The flag lives outside the object, so a test can still read it after the destruction; null
  // means that no one is watching.
  if (mAliveFlag != nullptr) {
    *mAliveFlag = false;
  }
}

int CPTestScriptablePlugin::takeInt(int const& value) {
  mInt = value;
  return value;
}

bool CPTestScriptablePlugin::takeBool(bool const& value) {
  mBool = value;
  // The result is the opposite of what was stored: true leaves mBool true and returns false, which
  // tells a real result from an echoed argument.
  return !value;
}

void CPTestScriptablePlugin::takeString(CKXString const& value) {
  mText = value;
}

void CPTestScriptablePlugin::takeObject(CObjectWrapper const& value) {
  mObject = value;
}

int CPTestScriptablePlugin::takeObjects(TKXVector<CObjectWrapper> const& values) {
  mObjects = values;
  return static_cast<int>(values.size());
}

int CPTestScriptablePlugin::takeStrings(TKXVector<CKXString> const& values) {
  mStrings = values;
  return static_cast<int>(values.size());
}

int CPTestScriptablePlugin::takeInts(TKXVector<int> const& values) {
  mInts = values;
  return static_cast<int>(values.size());
}

int CPTestScriptablePlugin::add(int first, int second) {
  return first + second;
}

void CPTestScriptablePlugin::runHook() {
  if (mHook) {
    // The hook may destroy this object: keep it alive only as long as the call needs it.
    std::function<void(CPTestScriptablePlugin&)> hook = mHook;
    // If the hook destroys this object, mHook goes with it, so the call runs on the local copy. No
    // member may be used after this line.
    hook(*this);
  }
}

int CPTestScriptablePlugin::addListener(CObjectWrapper const& callback) {
  // The first handle is 1. Removal leaves the counter alone, so a removed listener's handle is not
  // given out again.
  int const handle = ++mLastListenerHandle;
  mListeners.insert(handle, callback);
  return handle;
}

void CPTestScriptablePlugin::removeListener(int const& handle) {
  // The map is erased by position, not by key. An unknown or already removed handle gives a
  // negative index and is ignored.
  int const index = mListeners.find(handle);
  if (index >= 0) {
    mListeners.erase(index);
  }
}

void CPTestScriptablePlugin::notifyListeners() {
  // A false result means that the instance went during the walk, and this object may have gone
  // with it, so the method returns without touching a member.
  if (!NRegistrationWalk::forEachRegistered(
          getInstance(), mListeners,
          [](int handle, CObjectWrapper const& callback) { callback(handle).discardResult(); })) {
    return;
  }
  ++mWalksCompleted;
}

void CPTestScriptablePlugin::answerWaiting() {
  // No member is used after this walk, so its outcome needs no check here, unlike in
  // notifyListeners.
  NRegistrationWalk::forEachTaken(
      getInstance(), mWaiting,
      [](int index, CObjectWrapper const& callback) { callback(index).discardResult(); });
}
