// The test browser: plays the head unit's browser towards the plugin library.
#ifndef FENNICK_TESTING_HOST_CTESTBROWSER_H
#define FENNICK_TESTING_HOST_CTESTBROWSER_H

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/npapi/npapi.h"
#include "platform/npapi/npfunctions.h"
#include "platform/npapi/npruntime.h"
#include "testing/host/CAsyncCallQueue.h"
#include "testing/host/CIdentifierTable.h"
#include "testing/host/CMemoryLedger.h"
#include "testing/host/CObjectRegistry.h"
#include "testing/host/CVariant.h"

namespace testhost {

class CJSObject;
class CJSWindow;
class CJSArray;
class CJSFunction;

// One browser with one page. At most one exists at a time (the NPN functions find it as
// current()). The thread that constructs it is the plugin thread.
//
// Faults it catches are "violations": each is recorded and, unless switched off with
// setViolationsFail(false), fails the running test at once. Violations are: a call off the
// plugin thread, a call of a poisoned entry, a double or unknown NPN_MemFree, a retain,
// release or use of an object that is not alive, an unbalanced release, an unknown
// identifier, and a call with an NPP that is unknown or destroyed. When the browser dies it
// releases what the page holds and reports every leaked block and object the same way.
class CTestBrowser {
 public:
  enum class EAsyncPolicy {
    Drop,  // calls for a destroyed (or unknown) instance are dropped and counted
    Run    // they run anyway
  };
  struct SAsyncStats {
    size_t posted = 0;
    size_t run = 0;
    size_t dropped = 0;
    size_t postedAfterDestroy = 0;
  };

  CTestBrowser();
  CTestBrowser(CTestBrowser const&) = delete;
  CTestBrowser& operator=(CTestBrowser const&) = delete;
  ~CTestBrowser();

  static CTestBrowser* current();

  // --- Function table -------------------------------------------------------------------
  // The table handed to NP_Initialize, built from the settings below: a block of exactly
  // `size` bytes (at least 4), so that a read past a short table is an ASan error. Each call
  // builds a new block; all stay valid while the browser lives.
  NPNetscapeFuncs* functionTable();
  void setTableSize(uint16_t size) { mTableSize = size; }
  void setTableVersion(uint16_t version) { mTableVersion = version; }
  template <class F>
  void clearEntry(F NPNetscapeFuncs::*entry) {
    mCleared.insert(entryOffset(entry));
  }
  // A poisoned entry still works, but calling it is a violation.
  template <class F>
  void poisonEntry(F NPNetscapeFuncs::*entry) {
    mPoisoned.insert(entryOffset(entry));
  }
  // How often the plugin called an NPN function, by name ("NPN_Invoke").
  int callCount(std::string const& function) const;

  // --- Violations and leaks -----------------------------------------------------------------
  void setViolationsFail(bool fail) { mViolationsFail = fail; }
  void setCheckLeaksOnDestroy(bool check) { mCheckLeaksOnDestroy = check; }
  std::vector<std::string> violations() const;
  void clearViolations();
  // Leaked blocks and live objects other than those the page holds.
  std::vector<std::string> leaks() const;

  // --- Threads ---------------------------------------------------------------------------
  std::thread::id pluginThread() const { return mPluginThread; }
  bool onPluginThread() const { return std::this_thread::get_id() == mPluginThread; }

  // --- Memory ----------------------------------------------------------------------------
  CMemoryLedger& memory() { return mMemory; }

  // --- Identifiers -----------------------------------------------------------------------
  NPIdentifier stringIdentifier(char const* name) { return mIdentifiers.stringIdentifier(name); }
  NPIdentifier intIdentifier(int32_t value) { return mIdentifiers.intIdentifier(value); }
  CIdentifierTable const& identifiers() const { return mIdentifiers; }

  // --- Objects ---------------------------------------------------------------------------
  CObjectRegistry const& objects() const { return mObjects; }
  // Reference handling with the checks of NPN_RetainObject / NPN_ReleaseObject.
  NPObject* retainObject(NPObject* object);
  void releaseObject(NPObject* object);
  // Variant release with the checks of NPN_ReleaseVariantValue; the variant becomes Void.
  void releaseVariantValue(NPVariant* value);
  // Enters an object made by the host with a count of 1.
  void adoptNewObject(NPObject* object);
  bool isLive(NPObject const* object) const;

  // --- The page's JavaScript ----------------------------------------------------------------
  // Objects made here are held by the page until the browser dies.
  CJSWindow& window() { return *mWindow; }
  CJSObject* newObject();
  CJSArray* newArray();
  CJSFunction* newFunction();
  // NPN_GetValue(NPNVWindowNPObject) fails with NPERR_GENERIC_ERROR when switched off.
  void setWindowAvailable(bool available) { mWindowAvailable = available; }
  // Drops the references the page holds to objects that are not the host's (values stored
  // in page objects, arguments recorded by functions), so that no plugin object outlives the
  // plugin module. CPluginModule calls it before NP_Shutdown.
  void releasePluginObjectReferences();

  // What a page script does to an object, through the object's NPClass as a browser does.
  // A call succeeds when the class returned true and set no exception.
  bool hasMethod(NPObject* object, char const* name);
  bool hasProperty(NPObject* object, char const* name);
  bool call(NPObject* object, char const* method, std::vector<CVariant> const& args = {},
            CVariant* result = nullptr);
  bool callDefault(NPObject* object, std::vector<CVariant> const& args = {},
                   CVariant* result = nullptr);
  bool getProperty(NPObject* object, char const* name, CVariant* result);
  bool getProperty(NPObject* object, int32_t index, CVariant* result);
  bool setProperty(NPObject* object, char const* name, CVariant const& value);
  bool removeProperty(NPObject* object, char const* name);
  // Exceptions set with NPN_SetException; lastException() is the one of the latest page
  // operation, or "".
  std::string const& lastException() const { return mLastException; }
  std::vector<std::string> const& exceptions() const { return mExceptions; }

  // --- Instances (used by CPluginModule) ----------------------------------------------------
  // A destroyed NPP stays known (a use of it is a call "after NPP_Destroy", and its address
  // is not reused) while a call posted for it waits in the queue and while it is one of the
  // latest DESTROYED_INSTANCES_KEPT destroyed; then it leaves the books and is freed.
  static constexpr size_t DESTROYED_INSTANCES_KEPT = 16;
  // A new NPP, alive, whose view answers with the default view settings.
  NPP newInstance();
  void markDestroyed(NPP instance);
  bool isAlive(NPP instance) const;
  // The instances in the books: the live ones and the destroyed ones still known.
  size_t instanceRecordCount() const;
  // NPN_GetView_private: the id and the result it answers for an instance.
  void setDefaultView(int windowId, int result) {
    mDefaultWindowId = windowId;
    mDefaultViewResult = result;
  }
  void setView(NPP instance, int windowId, int result);
  int getView(NPP instance, int* windowId);

  // --- NPN_PluginThreadAsyncCall ------------------------------------------------------------
  void setAsyncPolicy(EAsyncPolicy policy) { mAsyncPolicy = policy; }
  // Runs queued calls, including those they post, until the queue is empty; returns how many
  // ran. Plugin thread only.
  size_t pump();
  // Pumps until `condition` holds or `bound` has passed, sleeping while nothing is queued.
  // The condition is checked before waiting and after each batch of calls.
  bool pumpUntil(std::function<bool()> const& condition, std::chrono::milliseconds bound);
  size_t pendingAsyncCalls() const { return mAsyncQueue.size(); }
  SAsyncStats asyncStats() const;

  // --- Entry support for the NPN functions (CBrowserFunctions.cpp) --------------------------
  // Counts the call and checks thread and poison; false when the call must not proceed.
  bool enter(size_t entryOffset, char const* function, bool anyThread = false);
  // A violation when `instance` is not a live NPP of this browser.
  bool checkInstance(NPP instance, char const* function);
  // A violation when `object` is not alive.
  bool checkObject(NPObject const* object, char const* function);
  void violation(std::string const& text);
  void postAsyncCall(NPP instance, void (*function)(void*), void* data);
  void setException(NPObject* object, char const* message);
  NPError getValue(NPP instance, NPNVariable variable, void* value);

  template <class F>
  static size_t entryOffset(F NPNetscapeFuncs::*entry) {
    NPNetscapeFuncs probe{};
    return size_t(reinterpret_cast<char const*>(&(probe.*entry)) -
                  reinterpret_cast<char const*>(&probe));
  }

 private:
  struct SInstance {
    std::unique_ptr<NPP_t> npp;
    bool alive;
    int windowId;
    int viewResult;
    size_t queuedCalls;  // posted for this NPP and not yet taken from the queue
  };
  // These three with mStateMutex held.
  SInstance* findInstance(NPP instance);
  SInstance const* findInstance(NPP instance) const;
  void forgetOldDestroyedInstances();
  // A call for `instance` left the queue: whether the instance lives.
  bool takeQueuedCall(NPP instance);
  void holdForPage(NPObject* object);
  void releasePage();

  std::thread::id const mPluginThread;
  std::atomic<bool> mViolationsFail{true};
  bool mCheckLeaksOnDestroy = true;

  uint16_t mTableSize = sizeof(NPNetscapeFuncs);
  uint16_t mTableVersion = (NP_VERSION_MAJOR << 8) | NP_VERSION_MINOR;
  std::set<size_t> mCleared;
  std::set<size_t> mPoisoned;
  std::vector<std::unique_ptr<unsigned char[]>> mTables;

  mutable std::mutex mStateMutex;  // violations, call counts, instances, async statistics
  std::vector<std::string> mViolations;
  std::map<char const*, int> mCallCounts;  // keyed by the callers' literal names
  std::unordered_map<NPP, SInstance> mInstances;
  std::deque<NPP> mDestroyed;  // the destroyed instances still known, oldest first
  SAsyncStats mAsyncStats;

  CMemoryLedger mMemory;
  CIdentifierTable mIdentifiers;
  CObjectRegistry mObjects;
  std::vector<NPObject*> mPageObjects;
  CJSWindow* mWindow = nullptr;
  bool mWindowAvailable = true;
  std::string mLastException;
  std::vector<std::string> mExceptions;

  int mDefaultWindowId = 100;
  int mDefaultViewResult = 0;

  CAsyncCallQueue mAsyncQueue;
  EAsyncPolicy mAsyncPolicy = EAsyncPolicy::Drop;
};

// Fills `table` with the browser's NPN functions (CBrowserFunctions.cpp).
void fillBrowserFunctions(NPNetscapeFuncs& table);

}  // namespace testhost

#endif  // FENNICK_TESTING_HOST_CTESTBROWSER_H
