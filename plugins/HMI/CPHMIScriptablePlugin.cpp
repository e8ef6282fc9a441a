/*
 * Turns display size and language updates from two proxies into properties that a page can read,
 * and passes each new value to the callbacks registered through older, deprecated methods. An
 * update is first checked for validity, then built into a script object and handed to publish(),
 * which sets the property before it calls those callbacks. Both properties go through the same
 * helpers; a text table and a callback map for each tell them apart. Both start as null, and a
 * newly added callback is called at once with the current value, so it may receive null before the
 * first update.
 */
#include "plugins/HMI/CPHMIScriptablePlugin.h"

#define KX_TRACE_PATH online_Fennick_HMI_CPHMIScriptablePlugin

// Holds the scope names that KX_SCOPE() uses below; a method that traces under a new name needs an
// entry here.
KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor, destructor, addNotificationOnDisplaySize,
                       removeNotificationOnDisplaySize, displaySizeUpdate,
                       addNotificationOnCurrentLanguages, removeNotificationOnCurrentLanguages,
                       currentLanguagesUpdate);

FENNICK_REGISTER_PLUGIN(CPHMIScriptablePlugin, "application/x-trv-hmiplugin", true);

// Defined ahead of the text tables that copy these pointers: within one source file,
// initialisation follows the order of definition.
char const* const CPHMIScriptablePlugin::sDisplaySize = "displaySize";
char const* const CPHMIScriptablePlugin::sCurrentLanguages = "currentLanguages";

namespace {

// The texts of one property's deprecated methods and notifications.
struct SNotificationTexts {
  // Used both to set the property and to read it back for a new callback, so the two can't drift
  // apart.
  char const* property;
  char const* deprecated;
  char const* nullCallback;
  // A format string that takes one int, the handle; `removed` and `invalidHandle` take the same.
  char const* handleTaken;
  // Takes the callback's pointer first, then the handle. The conversions in each table must match
  // this order, since the arguments are passed as variable arguments.
  char const* added;
  char const* addCallFailed;
  char const* removed;
  char const* invalidHandle;
  // Takes only the callback's pointer.
  char const* calling;
  char const* updateCallFailed;
};

// The values are matched to the fields by position. All are plain strings, so two swapped lines
// would still compile and trace the wrong text or use the wrong format.
SNotificationTexts const kDisplaySizeTexts = {
    CPHMIScriptablePlugin::sDisplaySize,
    "Vor_FK_HMI This method is deprecated, use method addNotification('displaySize', "
    "<callbackfunction>) instead",
    "Vor_FK_HMI DisplaySize. Callback can't be null",
    "Vor_FK_HMI DisplaySize. Callback with handle %d already registered",
    "Vor_FK_HMI DisplaySize. Callback %p added with handle = %d",
    "Vor_FK_HMI addNotificationOnDisplaySize() callback call failed",
    "Vor_FK_HMI DisplaySize. Callback with handle %d was successfully removed",
    "Vor_FK_HMI DisplaySize. Callback handle %d is invalid",
    "Vor_FK_HMI DisplaySize. Calling notification callback %p",
    "Vor_FK_HMI displaySizeUpdate() callback call failed"};

SNotificationTexts const kCurrentLanguagesTexts = {
    CPHMIScriptablePlugin::sCurrentLanguages,
    "Vor_FK_HMI This method is deprecated, use method addNotification('currentLanguages', "
    "<callbackfunction>) instead",
    "Vor_FK_HMI CurrentLanguages. Callback can't be null",
    "Vor_FK_HMI CurrentLanguages. Callback with handle %d already registered",
    "Vor_FK_HMI CurrentLanguages. Callback %p added with handle = %d",
    "Vor_FK_HMI addNotificationOnCurrentLanguages() callback call failed",
    "Vor_FK_HMI CurrentLanguages. Callback with handle %d was successfully removed",
    "Vor_FK_HMI CurrentLanguages. Callback handle %d is invalid",
    "Vor_FK_HMI CurrentLanguages. Calling notification callback %p",
    "Vor_FK_HMI currentLanguagesUpdate() callback call failed"};

// Returns the handle the page needs for removal, or -1 when nothing was registered. The callback
// is called once before this returns, so a page that registers late still learns the current
// value.
int addDeprecatedNotification(CPHMIScriptablePlugin& plugin, CKXTraceScope const& trace,
                              SNotificationTexts const& texts, CPageCallbackMap& callbacks,
                              CObjectWrapper const& callback) {
  trace.sendFormattedWarning("%s", texts.deprecated);
  // add() fills this in; the HANDLE_TAKEN case traces it, but the page still gets -1.
  int handle = -1;
  switch (callbacks.add(callback, handle)) {
    case CPageCallbackMap::NULL_CALLBACK:
      trace.sendFormattedWarning("%s", texts.nullCallback);
      return -1;
    case CPageCallbackMap::HANDLE_TAKEN:
      trace.sendFormattedError(texts.handleTaken, handle);
      return -1;
    case CPageCallbackMap::ADDED:
      break;
  }
  trace.sendFormattedMessage(texts.added, static_cast<void*>(callback.getNPObject()), handle);
  // The property's value as the page reads it, null included.
  CObjectWrapper const current =
      CObjectWrapper(plugin.getInstance(), plugin.getNPObject())[texts.property];
  // A failed first call is only traced. The registration stays, and the page still gets its
  // handle.
  if (!callback(current).discardResult()) {
    trace.sendFormattedWarning("%s", texts.addCallFailed);
  }
  return handle;
}

// The page gets no result for an unknown handle; the warning in the trace is the only sign.
void removeDeprecatedNotification(CKXTraceScope const& trace, SNotificationTexts const& texts,
                                  CPageCallbackMap& callbacks, int handle) {
  trace.sendFormattedWarning("Vor_FK_HMI This method is deprecated.");
  if (callbacks.remove(handle)) {
    trace.sendFormattedMessage(texts.removed, handle);
  } else {
    trace.sendFormattedWarning(texts.invalidHandle, handle);
  }
}

// Sets the property (the framework's notifications run first and may end the instance),
// then calls the deprecated callbacks with the same value.
void publish(CPHMIScriptablePlugin& plugin, CKXTraceScope const& trace,
             SNotificationTexts const& texts, CPageCallbackMap const& callbacks,
             CObjectWrapper const& value) {
  // A copy of its own, because `plugin` and its callback map may be gone after setProperty(). The
  // check below must not touch either of them.
  CPluginInstanceProxy const instance(plugin.getInstance());
  plugin.setProperty(texts.property, value);
  if (!instance.isValid()) return;
  // The instance goes along with the entries because a page callback can end it too, in the middle
  // of the walk.
  NRegistrationWalk::forEachRegistered(
      instance, callbacks.entries(), [&](int, CObjectWrapper const& callback) {
        trace.sendFormattedMessage(texts.calling, static_cast<void*>(callback.getNPObject()));
        // A failing callback is traced and the lambda returns normally, so the failure itself
        // doesn't keep the later callbacks from being called.
        if (!callback(value).discardResult()) {
          trace.sendFormattedWarning("%s", texts.updateCallFailed);
        }
      });
}

}  // namespace

CPHMIScriptablePlugin::CPHMIScriptablePlugin(CPluginInstanceProxy const& instance)
    : TScriptableObjectWithVersion(instance, *this, "CPHMIScriptablePlugin", CKXVersion(2, 3, 0)),
      mSpellerInvoker(instance, *this),
      mFennickInvoker(instance, *this) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  // Ties each proxy's update to the member that handles it; from there every value reaches the
  // page through publish().
  mSpellerInvoker.on<&CBpcSearchSpellerXPBProxy::onDisplaySizeUpdate>(
      &CPHMIScriptablePlugin::displaySizeUpdate);
  mFennickInvoker.on<&CDConnTRVFennickXPBProxy::onCurrentLanguagesHmiUpdate>(
      &CPHMIScriptablePlugin::currentLanguagesUpdate);
  // The string is the name a page calls, so changing it breaks pages even though the C++ side
  // still compiles.
  registerScriptableMethod("addNotificationOnDisplaySize",
                           &CPHMIScriptablePlugin::addNotificationOnDisplaySize);
  registerScriptableMethod("removeNotificationOnDisplaySize",
                           &CPHMIScriptablePlugin::removeNotificationOnDisplaySize);
  registerScriptableMethod("addNotificationOnCurrentLanguages",
                           &CPHMIScriptablePlugin::addNotificationOnCurrentLanguages);
  registerScriptableMethod("removeNotificationOnCurrentLanguages",
                           &CPHMIScriptablePlugin::removeNotificationOnCurrentLanguages);
  // Null stands for "no valid update yet". It is also what a callback added before the first
  // update is called with.
  setProperty(sDisplaySize, CObjectWrapper());
  setProperty(sCurrentLanguages, CObjectWrapper());
  // Registers with the browser plugin controller now, while the object is built.
  instance.getPluginID();
  trace.sendFormattedMessage("Vor_FK_HMI Constructor adress: %p completed",
                             static_cast<void*>(this));
}

CPHMIScriptablePlugin::~CPHMIScriptablePlugin() {
  CKXTraceScope trace(KX_SCOPE(destructor));
  trace.sendFormattedMessage("Vor_FK_HMI Destructor: CPHMIScriptablePlugin (NPObject %p)",
                             static_cast<void*>(getNPObject()));
}

// The returned handle belongs to the display size map and has to be given back to
// removeNotificationOnDisplaySize().
int CPHMIScriptablePlugin::addNotificationOnDisplaySize(CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotificationOnDisplaySize));
  return addDeprecatedNotification(*this, trace, kDisplaySizeTexts, mDisplaySizeCallbacks,
                                   callback);
}

void CPHMIScriptablePlugin::removeNotificationOnDisplaySize(int handle) {
  CKXTraceScope trace(KX_SCOPE(removeNotificationOnDisplaySize));
  removeDeprecatedNotification(trace, kDisplaySizeTexts, mDisplaySizeCallbacks, handle);
}

// Works on a map of its own, so a handle from the display size methods has no meaning here, even
// if the number is the same.
int CPHMIScriptablePlugin::addNotificationOnCurrentLanguages(CObjectWrapper const& callback) {
  CKXTraceScope trace(KX_SCOPE(addNotificationOnCurrentLanguages));
  return addDeprecatedNotification(*this, trace, kCurrentLanguagesTexts, mCurrentLanguagesCallbacks,
                                   callback);
}

void CPHMIScriptablePlugin::removeNotificationOnCurrentLanguages(int handle) {
  CKXTraceScope trace(KX_SCOPE(removeNotificationOnCurrentLanguages));
  removeDeprecatedNotification(trace, kCurrentLanguagesTexts, mCurrentLanguagesCallbacks, handle);
}

void CPHMIScriptablePlugin::displaySizeUpdate(FennickTypes::BrowserDisplaySize_t const& size,
                                              XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(displaySizeUpdate));
  // An invalid state leaves the property at its last value and calls no callbacks.
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedError("Vor_FK_HMI DisplaySize. Error - DataStateType = %d",
                             static_cast<int>(state));
    return;
  }
  unsigned int const ownPluginId = getInstance().getPluginID();
  // The update names the plugin it is meant for. If this one has ID 7 and the update carries 9, it
  // is traced and dropped, and the property keeps its value.
  if (size.pluginId != ownPluginId) {
    trace.sendFormattedMessage(
        "Vor_FK_HMI DisplaySize. Attribute received: xSize=%d, ySize=%d. Attribute ignored "
        "because notification was for pluginID=%d (this pluginID=%d)",
        size.xSize, size.ySize, static_cast<int>(size.pluginId), static_cast<int>(ownPluginId));
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_HMI DisplaySize value is valid: xSize=%d, ySize=%d (pluginID=%d), "
      "displaySize.pluginID=%d",
      size.xSize, size.ySize, static_cast<int>(ownPluginId), static_cast<int>(size.pluginId));
  // A new object is built for each update, so the one published earlier isn't altered.
  CObjectWrapper value = createJSReturnObject();
  value["xSize"] = size.xSize;
  value["ySize"] = size.ySize;
  // Comes last: the page code it runs may end the instance, so no member is used after it.
  publish(*this, trace, kDisplaySizeTexts, mDisplaySizeCallbacks, value);
}

// The languages carry no plugin ID, so unlike the display size, every valid update is published.
// An invalid state is traced as a warning here, not as an error.
void CPHMIScriptablePlugin::currentLanguagesUpdate(
    DConnTRVFennick::tCurrentLanguagesHmi const& languages, XPB::DataStateType state) {
  CKXTraceScope trace(KX_SCOPE(currentLanguagesUpdate));
  if (state != XPB::DATA_STATE_VALID) {
    trace.sendFormattedWarning("Vor_FK_HMI CurrentLanguages. Error - DataStateType = %d",
                               static_cast<int>(state));
    return;
  }
  trace.sendFormattedMessage(
      "Vor_FK_HMI CurrentLanguages value is: {DisplayLanguage=%d, VoiceLanguage=%d}.",
      languages.displayLanguage, languages.voiceLanguage);
  CObjectWrapper value = createJSReturnObject();
  // The cast makes the page see a plain number, the same one that the trace shows.
  value["displayLanguage"] = static_cast<int>(languages.displayLanguage);
  value["voiceLanguage"] = static_cast<int>(languages.voiceLanguage);
  publish(*this, trace, kCurrentLanguagesTexts, mCurrentLanguagesCallbacks, value);
}
