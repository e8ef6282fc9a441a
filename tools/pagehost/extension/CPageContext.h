#pragma once

#include <jsc/jsc.h>

#include <map>
#include <string>
#include <vector>

#include "tools/pagehost/extension/CNPRuntime.h"

namespace pagehost {

struct SWrapper;

// One document's script context and the NPAPI objects that cross it: plugin objects seen by
// the page as instances of a registered class, page objects seen by plugins as NPObjects.
// Reference-counted: the page objects a plugin holds keep it (and its context) alive after the
// document is gone.
class CPageContext {
 public:
  CPageContext(JSCContext* context, guint64 pageId);

  void ref() { ++mReferences; }
  void unref();

  // Null once the page is closed.
  JSCContext* context() const { return mContext; }
  guint64 pageId() const { return mPageId; }
  // The document went (navigation, reload, shut-down): page objects stop answering, every
  // plugin object the page wraps lets go of its NPObject and cached methods, and the page
  // drops its own hold on the document's script context (the context and the trampolines),
  // so that nothing here keeps the old document alive.
  void close();
  bool closed() const { return mClosed; }

  // Variants both ways. toJS returns a new reference (null once the page is closed). toNP
  // fills a variant the caller releases with NPRuntime::releaseVariantValue; false when a
  // string could not be copied.
  JSCValue* toJS(NPVariant const& variant);
  bool toNP(JSCValue* value, NPVariant& variant);

  // The page's window as an NPObject (retained for the caller).
  NPObject* windowObject();
  // Calls a page function through the reporting trampoline: an exception reaches the page's
  // error handler with its file and line, and the call fails. `self` may be null (window).
  bool callFunction(JSCValue* function, JSCValue* self, NPVariant const* args, uint32_t count,
                    NPVariant* result);
  bool invokeMethod(JSCValue* object, char const* name, NPVariant const* args, uint32_t count,
                    NPVariant* result);
  bool construct(JSCValue* function, NPVariant const* args, uint32_t count, NPVariant* result);

  // The wrapper behind a page value, or null.
  SWrapper* wrapperOf(JSCValue* value);
  // Called by a wrapper that the collector dropped.
  void forget(SWrapper* wrapper);

  // The JavaScript trampoline (defined in the bridge script) and the plugin class.
  void setTrampolines(JSCValue* trampolines);
  JSCClass* pluginClass() const { return mPluginClass; }
  std::string const& handleName() const { return mHandleName; }

 private:
  ~CPageContext();
  JSCValue* wrap(NPObject* object);
  bool finishCall(JSCValue* outcome, NPVariant* result);
  JSCValue* argumentArray(NPVariant const* args, uint32_t count);
  void releasePluginObjects();

  int mReferences = 1;
  JSCContext* mContext;
  guint64 mPageId;
  bool mClosed = false;
  JSCClass* mPluginClass = nullptr;
  JSCValue* mTrampolines = nullptr;
  std::string mHandleName;
  int mNextWrapperId = 1;
  std::map<NPObject*, SWrapper*> mWrappers;
  std::map<int, SWrapper*> mWrapperIds;
};

// Throws in the page the exception NPN_SetException left, or `fallback` when there is none.
void throwPendingException(JSCContext* context, char const* fallback);
// NPN_SetException.
void setPendingException(char const* message);

}  // namespace pagehost
