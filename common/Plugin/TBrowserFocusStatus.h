#pragma once

#include <atomic>

#include "common/Framework/CObjectWrapper.h"
#include "common/Framework/CPluginInstanceProxy.h"
#include "common/Framework/NRegistrationWalk.h"
#include "common/Plugin/CPageCallbackMap.h"
#include "common/XPB/invokers/TPluginAsyncInvoker.h"
#include "common/XPB/invokers/TXPBAsyncInvoker.h"
#include "interfaces/browser/CBrowserPluginControlsXPBProxy.h"
#include "platform/kx/CKXTraceScope.h"
#include "platform/kx/KXOperatingSystem.h"

// What one plugin's browser focus traces look like: the prefix of every line
// ("Vor_FK_BPC"), the deprecation warnings of its two older notification methods, and the
// scopes, named after the plugin's own methods.
struct SBrowserFocusTraces {
  char const* prefix;
  char const* addDeprecation;
  char const* removeDeprecation;
  CKXTraceScopeDef const& sendRequestBrowserFocusStatus;
  CKXTraceScopeDef const& informationFocusChanged;
  CKXTraceScopeDef const& onBrowserFocusStatusChanged;
  CKXTraceScopeDef const& getBrowserFocusStatus;
  CKXTraceScopeDef const& addNotification;
  CKXTraceScopeDef const& removeNotification;
};

// The browser's focus of a plugin object's window, as the BrowserPluginControls peer tells
// it: one requestFocusState at most, a wait of up to 5 x 100 ms for the first
// informationFocusChanged at the first read, and the older focus callbacks under handles.
//
// Plugin forwards its informationFocusChanged (registered on the bus thread) here, and has a
// public onBrowserFocusStatusChanged(bool) that this posts to through the plugin-thread
// invoker and that calls onBrowserFocusStatusChanged here. Declare this member before both
// invokers: it outlives them, so a focus information under way (the controls invoker waits
// for it when it goes) still finds the atomics here.
template <class Plugin>
class TBrowserFocusStatus {
 public:
  typedef TXPBAsyncInvoker<CBrowserPluginControlsXPBProxy, Plugin> ControlsInvoker;

  // `instance` is the plugin object's own handle; the two invokers are only used after
  // construction.
  TBrowserFocusStatus(SBrowserFocusTraces const& traces, CPluginInstanceProxy const& instance,
                      ControlsInvoker& controls, TPluginAsyncInvoker<Plugin>& pluginThread)
      : mTraces(traces),
        mInstance(instance),
        mWindowId(instance.getWindowID()),
        mControls(controls),
        mPluginThread(pluginThread) {}
  TBrowserFocusStatus(TBrowserFocusStatus const&) = delete;
  TBrowserFocusStatus& operator=(TBrowserFocusStatus const&) = delete;

  // Attempted once, whatever happens: later calls do nothing.
  void sendRequestBrowserFocusStatus() {
    CKXTraceScope trace(mTraces.sendRequestBrowserFocusStatus);
    if (mRequestSent) return;
    mRequestSent = true;
    if (!mControls.ensureXPBConnected()) return;
    if (mControls.callRequest(&CBrowserPluginControlsXPBProxy::requestFocusState,
                              mInstance.getWindowID()) == -1) {
      trace.sendFormattedWarning("%s Sending requestFocusState has failed", mTraces.prefix);
    }
  }

  // Bus thread: touches only the cached window id, the atomics and the plugin-thread invoker.
  void informationFocusChanged(bool focused, int windowId) {
    CKXTraceScope trace(mTraces.informationFocusChanged);
    if (windowId != mWindowId) return;
    trace.sendFormattedMessage("%s Browser focus state changed for window %d. New state is %s",
                               mTraces.prefix, windowId, boolText(focused));
    mFocused.store(focused, std::memory_order_relaxed);
    mInfoReceived.store(true, std::memory_order_release);
    mPluginThread.callRequest(&Plugin::onBrowserFocusStatusChanged, focused);
  }

  // Plugin thread: calls the focus callbacks. False when the instance went during a call:
  // the caller then touches nothing of its own either.
  bool onBrowserFocusStatusChanged(bool focused) {
    CKXTraceScope trace(mTraces.onBrowserFocusStatusChanged);
    trace.sendFormattedMessage("%s Browser focus status updated. New value is %s", mTraces.prefix,
                               boolText(focused));
    return NRegistrationWalk::forEachRegistered(
        mInstance, mCallbacks.entries(), [&](int handle, CObjectWrapper const& callback) {
          trace.sendFormattedMessage(
              "%s Calling browser focus status callback notification %p (handle = %d)",
              mTraces.prefix, static_cast<void*>(callback.getNPObject()), handle);
          if (!callback(focused).discardResult()) {
            trace.sendFormattedWarning("%s JS callback failed", mTraces.prefix);
          }
        });
  }

  // The known focus; before the first information asks for it and waits once. False while
  // not connected or not known.
  bool getBrowserFocusStatus() {
    CKXTraceScope trace(mTraces.getBrowserFocusStatus);
    if (!mControls.ensureXPBConnected()) {
      trace.sendFormattedWarning(
          "%s Browser focus status can't be determined because XPB is not connected",
          mTraces.prefix);
      return false;
    }
    if (!mInfoReceived.load(std::memory_order_acquire) && !mWaitGivenUp) {
      sendRequestBrowserFocusStatus();
      trace.sendFormattedMessage(
          "%s XPB is connected, but informationFocusChanged has not yet been received. Waiting "
          "for informationFocusChanged",
          mTraces.prefix);
      for (int poll = 0; poll < kPolls && !mInfoReceived.load(std::memory_order_acquire); ++poll) {
        KXOperatingSystem::sleepMs(kPollMs);
      }
    }
    if (mInfoReceived.load(std::memory_order_acquire)) {
      bool const focused = mFocused.load(std::memory_order_relaxed);
      trace.sendFormattedMessage("%s Browser focus status is %s", mTraces.prefix,
                                 focused ? "true (foreground)" : "false (background)");
      return focused;
    }
    trace.sendFormattedWarning(
        "%s Browser focus status can't be determined because informationFocusChanged was not "
        "received",
        mTraces.prefix);
    mWaitGivenUp = true;
    return false;
  }

  // The callback's handle, or -1 (null callback: no handle used). Once the focus is known the
  // callback hears it at once.
  int addNotification(CObjectWrapper const& callback) {
    CKXTraceScope trace(mTraces.addNotification);
    trace.sendFormattedWarning("%s %s", mTraces.prefix, mTraces.addDeprecation);
    int handle = -1;
    switch (mCallbacks.add(callback, handle)) {
      case CPageCallbackMap::NULL_CALLBACK:
        trace.sendFormattedWarning("%s Callback parameter is null", mTraces.prefix);
        return -1;
      case CPageCallbackMap::HANDLE_TAKEN:
        trace.sendFormattedError("%s Callback with handle %d is already registered", mTraces.prefix,
                                 handle);
        return -1;
      case CPageCallbackMap::ADDED:
        break;
    }
    trace.sendFormattedMessage("%s Callback %p added", mTraces.prefix,
                               static_cast<void*>(callback.getNPObject()));
    if (mInfoReceived.load(std::memory_order_acquire)) {
      CObjectWrapper const call = callback;
      if (!call(mFocused.load(std::memory_order_relaxed)).discardResult()) {
        trace.sendFormattedWarning("%s JS callback failed", mTraces.prefix);
      }
    }
    return handle;
  }

  void removeNotification(int handle) {
    CKXTraceScope trace(mTraces.removeNotification);
    trace.sendFormattedWarning("%s %s", mTraces.prefix, mTraces.removeDeprecation);
    if (mCallbacks.remove(handle)) {
      trace.sendFormattedMessage("%s Callback with handle %d was successfully removed",
                                 mTraces.prefix, handle);
    } else {
      trace.sendFormattedWarning("%s Callback handle %d is not registered", mTraces.prefix, handle);
    }
  }

 private:
  static int const kPolls = 5;
  static unsigned int const kPollMs = 100;

  static char const* boolText(bool value) { return value ? "true" : "false"; }

  SBrowserFocusTraces const& mTraces;
  CPluginInstanceProxy const& mInstance;
  // Read by the bus thread, which must not call the instance handle.
  int const mWindowId;
  ControlsInvoker& mControls;
  TPluginAsyncInvoker<Plugin>& mPluginThread;
  CPageCallbackMap mCallbacks;
  bool mRequestSent = false;
  bool mWaitGivenUp = false;
  // Written on the bus thread, the value before the flag.
  std::atomic<bool> mInfoReceived{false};
  std::atomic<bool> mFocused{false};
};
