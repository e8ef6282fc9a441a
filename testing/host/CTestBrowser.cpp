/*
 * Plays the browser's side of NPAPI for a test: it builds the function table, counts and checks
 * the plugin's calls, keeps object references and acts as the page that calls into plugin objects.
 * Misuse goes to violation(), and a bad object or NPP ends the operation early. mObjects tells
 * which objects are alive, from adoptNewObject() to the last releaseObject(). postAsyncCall()
 * queues work from other threads, and pump() runs it on the thread that built the browser.
 * mStateMutex guards the instance records, counters and violation list that these threads share.
 */
#include "testing/host/CTestBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testing/host/CJSArray.h"
#include "testing/host/CJSFunction.h"
#include "testing/host/CJSWindow.h"

namespace TestHost {
namespace {

// Atomic, so that current() can be read on a thread other than the one that builds or destroys the
// browser.
std::atomic<CTestBrowser*> sCurrent{nullptr};

// fmt must hold one %s followed by one %p, in that order; text beyond 159 characters is cut off.
std::string format(char const* fmt, char const* function, void const* pointer) {
  char text[160];
  std::snprintf(text, sizeof text, fmt, function, pointer);
  return text;
}

// The callers do not release the entries of the list, and args has to outlive the call that uses
// it.
std::vector<NPVariant> npVariants(std::vector<CVariant> const& args) {
  std::vector<NPVariant> list;
  list.reserve(args.size());
  for (CVariant const& arg : args) list.push_back(arg.npVariant());
  return list;
}

}  // namespace

// The constructing thread becomes the plugin thread that enter() and pump() check against.
CTestBrowser::CTestBrowser() : mPluginThread(std::this_thread::get_id()) {
  CTestBrowser* expected = nullptr;
  if (!sCurrent.compare_exchange_strong(expected, this)) {
    std::fprintf(stderr, "testhost: only one CTestBrowser may exist at a time\n");
    std::abort();
  }
  mWindow = new CJSWindow(*this);
  mPageObjects.push_back(mWindow);  // the reference made with the window
}

CTestBrowser::~CTestBrowser() {
  // What page objects hold of each other goes first: what stays alive after the page's
  // release is then held by the plugin.
  for (NPObject* object : mObjects.live()) {
    if (!isLive(object)) continue;  // an earlier drop released it
    if (CJSObject* host = CJSObject::fromNPObject(object)) host->dropReferences();
  }
  // Before the leak check, or the page's own references would be reported as leaks.
  releasePage();
  if (mCheckLeaksOnDestroy) {
    for (std::string const& leak : mMemory.leaks()) violation("leak: " + leak);
    for (NPObject* object : mObjects.live()) {
      violation(format("leak: %s %p is still referenced", "object", object));
    }
  }
  // Leaked page objects are freed here; objects of plugin classes are left alone, as their
  // code may already be unloaded.
  for (;;) {
    // Taken anew in each round, because freeing one object may release others of the list.
    std::vector<NPObject*> const live = mObjects.live();
    auto it = std::find_if(live.begin(), live.end(),
                           [](NPObject* o) { return CJSObject::fromNPObject(o) != nullptr; });
    if (it == live.end()) break;
    (*it)->referenceCount = 1;
    // With the count forced to 1, this release is the last one, however many references were
    // leaked.
    releaseObject(*it);
  }
  // Cleared at the end, so current() still answers while the releases above run deallocate
  // functions.
  sCurrent = nullptr;
}

CTestBrowser* CTestBrowser::current() {
  return sCurrent.load();
}

// --- Function table ---------------------------------------------------------------------

NPNetscapeFuncs* CTestBrowser::functionTable() {
  NPNetscapeFuncs full{};
  fillBrowserFunctions(full);
  // Set after fillBrowserFunctions(), so the configured size and version win over anything it
  // wrote there.
  full.size = mTableSize;
  full.version = mTableVersion;
  for (size_t offset : mCleared) {
    std::memset(reinterpret_cast<char*>(&full) + offset, 0, sizeof(void*));
  }
  // The block has the announced size but at least the size and version fields: a size of 2 gives 4
  // bytes. If it is larger than the structure, the tail stays 0.
  size_t const bytes = std::max<size_t>(mTableSize, 2 * sizeof(uint16_t));
  std::unique_ptr<unsigned char[]> block(new unsigned char[bytes]());
  std::memcpy(block.get(), &full, std::min(bytes, sizeof full));
  // Each call makes a new table, and the earlier ones stay allocated, so a plugin may go on using
  // the pointer it was given.
  mTables.push_back(std::move(block));
  return reinterpret_cast<NPNetscapeFuncs*>(mTables.back().get());
}

int CTestBrowser::callCount(std::string const& function) const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  int count = 0;
  // Adds up every entry whose name is equal; a function that was not entered gives 0.
  for (auto const& entry : mCallCounts) count += function == entry.first ? entry.second : 0;
  return count;
}

// --- Violations and leaks -------------------------------------------------------------------

void CTestBrowser::violation(std::string const& text) {
  {
    // The lock ends before the failure is reported. The mutex is not recursive, so no caller may
    // hold it when calling violation(); the other methods copy what they need, unlock and then
    // report.
    std::lock_guard<std::mutex> lock(mStateMutex);
    mViolations.push_back(text);
  }
  if (mViolationsFail) ADD_FAILURE() << "test browser: " << text;
}

std::vector<std::string> CTestBrowser::violations() const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mViolations;
}

void CTestBrowser::clearViolations() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  mViolations.clear();
}

std::vector<std::string> CTestBrowser::leaks() const {
  std::vector<std::string> lines = mMemory.leaks();
  for (NPObject* object : mObjects.live()) {
    // Page objects are left out here, as the page may rightly still hold them; the destructor
    // reports those too once the page has let go.
    if (!CJSObject::fromNPObject(object)) {
      lines.push_back(format("%s %p of a plugin class is still referenced", "object", object));
    }
  }
  return lines;
}

// --- Entry checks ---------------------------------------------------------------------------

bool CTestBrowser::enter(size_t entryOffset, char const* function, bool anyThread) {
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    // Counted before the thread check, so callCount() includes calls that are then refused.
    ++mCallCounts[function];
  }
  if (!anyThread && !onPluginThread()) {
    violation(std::string(function) + " called off the plugin thread");
    return false;
  }
  // A poisoned function is reported but still carried out: false is returned just for the wrong
  // thread.
  if (mPoisoned.count(entryOffset)) violation("poisoned " + std::string(function) + " called");
  return true;
}

bool CTestBrowser::checkInstance(NPP instance, char const* function) {
  if (!instance) {
    violation(std::string(function) + " called with a null NPP");
    return false;
  }
  bool known = false;
  bool alive = false;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    // The record may be erased as soon as the lock is released, so its state is copied into the
    // two flags and the pointer goes no further.
    SInstance const* record = findInstance(instance);
    known = record != nullptr;
    alive = known && record->alive;
  }
  if (!known) violation(format("%s called with unknown NPP %p", function, instance));
  if (known && !alive)
    violation(format("%s called with NPP %p after NPP_Destroy", function, instance));
  return alive;
}

bool CTestBrowser::checkObject(NPObject const* object, char const* function) {
  if (!object) {
    violation(std::string(function) + " called with a null object");
    return false;
  }
  // Released is answered for the latest RELEASED_KEPT releases; an object released longer ago is
  // reported as unknown.
  switch (mObjects.state(object)) {
    case CObjectRegistry::EState::Live:
      return true;
    case CObjectRegistry::EState::Released:
      violation(format("%s called with object %p after its last release", function, object));
      return false;
    default:
      violation(format("%s called with unknown object %p", function, object));
      return false;
  }
}

// --- Objects ------------------------------------------------------------------------------

bool CTestBrowser::isLive(NPObject const* object) const {
  return mObjects.state(object) == CObjectRegistry::EState::Live;
}

void CTestBrowser::adoptNewObject(NPObject* object) {
  // The count is left as it is: the new object already carries its first reference.
  mObjects.add(object);
}

NPObject* CTestBrowser::retainObject(NPObject* object) {
  // A bad object is reported and returned unchanged, without its memory being touched. Null is a
  // violation here, whereas releaseObject() ignores it.
  if (checkObject(object, "NPN_RetainObject")) ++object->referenceCount;
  return object;
}

void CTestBrowser::releaseObject(NPObject* object) {
  if (!object) return;
  if (!checkObject(object, "NPN_ReleaseObject")) return;
  // From 2 the count drops to 1 and the object stays; from 1 it drops to 0 and the object is freed
  // below.
  if (--object->referenceCount > 0) return;
  // Removed before the memory is freed: a use during deallocate is reported as one after the last
  // release, and a new object at the same address cannot be struck off by mistake.
  mObjects.remove(object);
  NPClass* npClass = object->_class;
  if (npClass && npClass->deallocate) {
    npClass->deallocate(object);
  } else {
    // A class without deallocate must have its objects in memory from malloc().
    std::free(object);
  }
}

void CTestBrowser::releaseVariantValue(NPVariant* value) {
  if (!value) return;
  if (value->type == NPVariantType_String) {
    void* text = const_cast<NPUTF8*>(value->value.stringValue.UTF8Characters);
    // The ledger decides whether the string may be freed; a string it does not know or has already
    // freed becomes a violation.
    switch (mMemory.release(text)) {
      case CMemoryLedger::EFreeResult::Unknown:
        violation(format("%s of a string %p that NPN_MemAlloc did not allocate",
                         "NPN_ReleaseVariantValue", text));
        break;
      case CMemoryLedger::EFreeResult::DoubleFree:
        violation(
            format("%s of a string %p that was already freed", "NPN_ReleaseVariantValue", text));
        break;
      default:
        break;
    }
  } else if (value->type == NPVariantType_Object) {
    releaseObject(value->value.objectValue);
  }
  // A second release of the same variant then finds neither a string nor an object and does
  // nothing.
  VOID_TO_NPVARIANT(*value);
}

// --- The page -------------------------------------------------------------------------------

void CTestBrowser::holdForPage(NPObject* object) {
  // Takes over a reference that the caller already has, without adding one; releasePage() gives it
  // back.
  mPageObjects.push_back(object);
}

CJSObject* CTestBrowser::newObject() {
  CJSObject* object = new CJSObject(*this);
  // The returned pointer is borrowed from the page: code that needs the object after releasePage()
  // has to retain it. The same holds for newArray() and newFunction().
  holdForPage(object);
  return object;
}

CJSArray* CTestBrowser::newArray() {
  CJSArray* array = new CJSArray(*this);
  holdForPage(array);
  return array;
}

CJSFunction* CTestBrowser::newFunction() {
  CJSFunction* function = new CJSFunction(*this);
  holdForPage(function);
  return function;
}

void CTestBrowser::releasePage() {
  std::vector<NPObject*> held;
  // Emptied first, so that a deallocate function which reaches holdForPage() does not change the
  // list being walked.
  held.swap(mPageObjects);
  // In reverse, so the window, held since the constructor, is released last.
  for (auto it = held.rbegin(); it != held.rend(); ++it) releaseObject(*it);
  // From here on getValue() answers NPNVWindowNPObject with an error.
  mWindow = nullptr;
}

void CTestBrowser::releasePluginObjectReferences() {
  // CPluginModule::shutdown() calls this before NP_Shutdown, when a plugin object that loses its
  // last reference can still run its own deallocate.
  for (NPObject* object : mObjects.live()) {
    if (!isLive(object)) continue;  // a previous drop released it
    if (CJSObject* host = CJSObject::fromNPObject(object)) host->dropForeignReferences();
  }
}

bool CTestBrowser::hasMethod(NPObject* object, char const* name) {
  if (!checkObject(object, "hasMethod")) return false;
  NPClass* c = object->_class;
  // A class that leaves this entry null has no methods, which is an answer and not a violation.
  return c->hasMethod && c->hasMethod(object, stringIdentifier(name));
}

bool CTestBrowser::hasProperty(NPObject* object, char const* name) {
  if (!checkObject(object, "hasProperty")) return false;
  NPClass* c = object->_class;
  return c->hasProperty && c->hasProperty(object, stringIdentifier(name));
}

bool CTestBrowser::call(NPObject* object, char const* method, std::vector<CVariant> const& args,
                        CVariant* result) {
  // Cleared first, so that what setException() stores while the plugin runs belongs to this call.
  mLastException.clear();
  if (!hasMethod(object, method)) {
    mLastException = std::string("TypeError: ") + method + " is not a function";
    return false;
  }
  std::vector<NPVariant> list = npVariants(args);
  NPVariant value;
  // If invoke succeeds without writing a result, the value adopted below is undefined and not
  // leftover memory.
  VOID_TO_NPVARIANT(value);
  bool ok =
      object->_class->invoke && object->_class->invoke(object, stringIdentifier(method),
                                                       list.data(), uint32_t(list.size()), &value);
  if (!ok) return false;
  // NPAPI hands the returned value to the caller, so it is adopted even if result is null.
  CVariant adopted = CVariant::adopt(value);
  if (result) *result = adopted;
  // An exception makes the call fail although invoke returned true; *result has been written by
  // then.
  return mLastException.empty();
}

bool CTestBrowser::callDefault(NPObject* object, std::vector<CVariant> const& args,
                               CVariant* result) {
  mLastException.clear();
  // Unlike call(), there is no lookup first: an object that cannot be called fails at the null
  // entry or at a false from invokeDefault.
  if (!checkObject(object, "callDefault")) return false;
  std::vector<NPVariant> list = npVariants(args);
  NPVariant value;
  VOID_TO_NPVARIANT(value);
  bool ok = object->_class->invokeDefault &&
            object->_class->invokeDefault(object, list.data(), uint32_t(list.size()), &value);
  if (!ok) return false;
  CVariant adopted = CVariant::adopt(value);
  if (result) *result = adopted;
  return mLastException.empty();
}

namespace {

// A read as in a page: a property the object does not have reads as undefined.
bool readProperty(CTestBrowser& browser, NPObject* object, NPIdentifier id, CVariant* result,
                  std::string& exception) {
  exception.clear();
  if (!browser.checkObject(object, "getProperty")) return false;
  NPClass* c = object->_class;
  CVariant value;
  // getProperty is not asked for a property that hasProperty denies; the read then succeeds with
  // an undefined value.
  if (c->hasProperty && c->hasProperty(object, id)) {
    NPVariant raw;
    VOID_TO_NPVARIANT(raw);
    if (!c->getProperty || !c->getProperty(object, id, &raw)) return false;
    value = CVariant::adopt(raw);
  }
  if (result) *result = value;
  return exception.empty();
}

}  // namespace

bool CTestBrowser::getProperty(NPObject* object, char const* name, CVariant* result) {
  // mLastException is passed by reference, so an exception set during the read shows up in the
  // helper's final check.
  return readProperty(*this, object, stringIdentifier(name), result, mLastException);
}

bool CTestBrowser::getProperty(NPObject* object, int32_t index, CVariant* result) {
  return readProperty(*this, object, intIdentifier(index), result, mLastException);
}

bool CTestBrowser::setProperty(NPObject* object, char const* name, CVariant const& value) {
  mLastException.clear();
  if (!checkObject(object, "setProperty")) return false;
  NPVariant raw = value.npVariant();
  NPClass* c = object->_class;
  // False covers a missing entry, a refusal by the plugin and an exception raised while it ran.
  return c->setProperty && c->setProperty(object, stringIdentifier(name), &raw) &&
         mLastException.empty();
}

bool CTestBrowser::removeProperty(NPObject* object, char const* name) {
  mLastException.clear();
  if (!checkObject(object, "removeProperty")) return false;
  NPClass* c = object->_class;
  return c->removeProperty && c->removeProperty(object, stringIdentifier(name)) &&
         mLastException.empty();
}

void CTestBrowser::setException(NPObject*, char const* message) {
  // Holds the latest exception until the next operation clears it, while mExceptions collects them
  // in order.
  mLastException = message ? message : "";
  mExceptions.push_back(mLastException);
}

NPError CTestBrowser::getValue(NPP instance, NPNVariable variable, void* value) {
  if (!checkInstance(instance, "NPN_GetValue")) return NPERR_INVALID_INSTANCE_ERROR;
  if (!value) return NPERR_INVALID_PARAM;
  switch (variable) {
    case NPNVWindowNPObject:
      // The window comes with a reference of its own, which the plugin has to release.
      if (!mWindowAvailable || !mWindow) return NPERR_GENERIC_ERROR;
      *static_cast<NPObject**>(value) = retainObject(mWindow);
      return NPERR_NO_ERROR;
    case NPNVjavascriptEnabledBool:
    case NPNVSupportsWindowless:
      *static_cast<NPBool*>(value) = true;
      return NPERR_NO_ERROR;
    case NPNVprivateModeBool:
      *static_cast<NPBool*>(value) = false;
      return NPERR_NO_ERROR;
    default:
      // For other variables *value is left unwritten.
      return NPERR_INVALID_PARAM;
  }
}

// --- Instances ------------------------------------------------------------------------------

CTestBrowser::SInstance* CTestBrowser::findInstance(NPP instance) {
  // The caller must hold mStateMutex, and the pointer is good no longer than that lock.
  auto const it = mInstances.find(instance);
  return it != mInstances.end() ? &it->second : nullptr;
}

CTestBrowser::SInstance const* CTestBrowser::findInstance(NPP instance) const {
  return const_cast<CTestBrowser*>(this)->findInstance(instance);
}

// Runs with mStateMutex held. A record owns its NPP_t, so while it is kept no new instance can get
// that address and a late call is recognised as coming after NPP_Destroy; once forgotten, the NPP
// counts as unknown.
void CTestBrowser::forgetOldDestroyedInstances() {
  // The oldest one waits while a call for it is queued; those behind it wait with it.
  while (mDestroyed.size() > DESTROYED_INSTANCES_KEPT) {
    auto const it = mInstances.find(mDestroyed.front());
    if (it != mInstances.end() && it->second.queuedCalls > 0) break;
    if (it != mInstances.end()) mInstances.erase(it);
    mDestroyed.pop_front();
  }
}

NPP CTestBrowser::newInstance() {
  std::lock_guard<std::mutex> lock(mStateMutex);
  std::unique_ptr<NPP_t> npp(new NPP_t{nullptr, this});
  // Read before the move below empties npp.
  NPP const handle = npp.get();
  // Alive from the start, so that calls made during NPP_New pass checkInstance().
  mInstances.emplace(handle,
                     SInstance{std::move(npp), true, mDefaultWindowId, mDefaultViewResult, 0});
  return handle;
}

void CTestBrowser::markDestroyed(NPP instance) {
  std::lock_guard<std::mutex> lock(mStateMutex);
  SInstance* record = findInstance(instance);
  // A repeated call changes nothing, which keeps each NPP in mDestroyed once.
  if (record == nullptr || !record->alive) return;
  record->alive = false;
  mDestroyed.push_back(instance);
  forgetOldDestroyedInstances();
}

size_t CTestBrowser::instanceRecordCount() const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  // Includes the destroyed instances that are still remembered.
  return mInstances.size();
}

bool CTestBrowser::isAlive(NPP instance) const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  SInstance const* record = findInstance(instance);
  return record && record->alive;
}

void CTestBrowser::setView(NPP instance, int windowId, int result) {
  std::lock_guard<std::mutex> lock(mStateMutex);
  if (SInstance* record = findInstance(instance)) {
    record->windowId = windowId;
    record->viewResult = result;
  }
}

int CTestBrowser::getView(NPP instance, int* windowId) {
  if (!checkInstance(instance, "NPN_GetView_private")) return -1;
  if (!windowId) return -1;
  // Locked after checkInstance(), which takes the same mutex itself.
  std::lock_guard<std::mutex> lock(mStateMutex);
  SInstance const* record = findInstance(instance);
  // With a nonzero result *windowId stays untouched, as for a failed call.
  if (record->viewResult == 0) *windowId = record->windowId;
  return record->viewResult;
}

// --- NPN_PluginThreadAsyncCall --------------------------------------------------------------

void CTestBrowser::postAsyncCall(NPP instance, void (*function)(void*), void* data) {
  if (!function) {
    violation("NPN_PluginThreadAsyncCall called with a null function");
    return;
  }
  bool known = true;
  {
    std::lock_guard<std::mutex> lock(mStateMutex);
    // Counts calls for unknown and destroyed instances too, but not those refused for a null
    // function.
    ++mAsyncStats.posted;
    SInstance* record = findInstance(instance);
    known = record != nullptr;
    if (known && !record->alive) ++mAsyncStats.postedAfterDestroy;
    // Counted under the lock, so that the record cannot be forgotten before the call is
    // queued and taken.
    if (known) ++record->queuedCalls;
  }
  // Queued after the lock is let go: the plugin thread the queue wakes takes the lock at once.
  mAsyncQueue.post(CAsyncCallQueue::SCall{instance, function, data, std::this_thread::get_id()});
  if (!known)
    violation(format("%s called with unknown NPP %p", "NPN_PluginThreadAsyncCall", instance));
}

bool CTestBrowser::takeQueuedCall(NPP instance) {
  std::lock_guard<std::mutex> lock(mStateMutex);
  // Undoes the count made by postAsyncCall() and tells whether the instance is alive now, not
  // whether it was when the call was posted.
  SInstance* record = findInstance(instance);
  if (record == nullptr) return false;
  bool const alive = record->alive;
  // A call posted with an NPP unknown then, whose address a later instance took, was not counted.
  if (record->queuedCalls > 0) --record->queuedCalls;
  // This may have been the call that held back the oldest record. The record can be erased here,
  // hence the copy in alive.
  if (!alive) forgetOldDestroyedInstances();
  return alive;
}

size_t CTestBrowser::pump() {
  if (!onPluginThread()) {
    violation("pump() called off the plugin thread");
    return 0;
  }
  size_t ran = 0;
  CAsyncCallQueue::SCall call;
  while (mAsyncQueue.take(call)) {
    // takeQueuedCall() stands first so that the count goes down under either policy; behind the &&
    // it would be skipped when calls are not dropped, and the record would stay for good.
    if (!takeQueuedCall(call.instance) && mAsyncPolicy == EAsyncPolicy::Drop) {
      std::lock_guard<std::mutex> lock(mStateMutex);
      ++mAsyncStats.dropped;
      continue;
    }
    // Runs without the lock, since the function may call back into the browser. Calls it posts are
    // taken by this same loop, so pump() returns when the queue is empty.
    call.function(call.data);
    ++ran;
    std::lock_guard<std::mutex> lock(mStateMutex);
    ++mAsyncStats.run;
  }
  return ran;
}

bool CTestBrowser::pumpUntil(std::function<bool()> const& condition,
                             std::chrono::milliseconds bound) {
  auto const deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    pump();
    // Tested after a pump and before any wait, so a condition that already holds succeeds even
    // with a bound of 0.
    if (condition()) return true;
    if (!mAsyncQueue.waitUntilQueued(deadline)) {
      // A call may have arrived just as the wait ended, so the queue is run once more before the
      // final answer. The bound limits the waiting, not the time the calls take.
      pump();
      return condition();
    }
  }
}

CTestBrowser::SAsyncStats CTestBrowser::asyncStats() const {
  std::lock_guard<std::mutex> lock(mStateMutex);
  return mAsyncStats;
}

}  // namespace TestHost
