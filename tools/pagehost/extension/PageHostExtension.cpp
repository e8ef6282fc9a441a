// The web process extension: the browser side of NPAPI for every page of the page host. It
// loads the plugin module, gives each document its bridge, runs the simulated car on the
// process's bus and shuts the plugins down when the UI asks.
#include <webkit2/webkit-web-extension.h>

#include <string>

#include "tools/pagehost/PageHostProtocol.h"
#include "tools/pagehost/extension/CPageBridge.h"
#include "tools/pagehost/extension/CPageContext.h"
#include "tools/pagehost/extension/CPluginHost.h"
#include "tools/pagehost/scenario/CSimulatedCar.h"

namespace PageHost {
namespace {

struct SExtension {
  std::string modules;
  std::string scenario;
  bool started = false;
  std::string error;
  bool clockStarted = false;
  CSimulatedCar car;
};

// Built on first use and never deleted, so the car's destructor, which would call stop(), does not
// run at process exit.
SExtension& extension() {
  static SExtension* state = new SExtension;  // lives until the process ends
  return *state;
}

// Gives an empty string for null settings, a missing key or a value that is not a string. The "&s"
// format borrows the text from the variant, so nothing is freed here, and the returned copy no
// longer depends on the settings.
std::string setting(GVariant const* settings, char const* key) {
  char const* value = nullptr;
  if (settings == nullptr ||
      !g_variant_lookup(const_cast<GVariant*>(settings), key, "&s", &value)) {
    return std::string();
  }
  return value;
}

void sendToView(WebKitWebPage* page, WebKitUserMessage* message) {
  webkit_web_page_send_message_to_view(page, message, nullptr, nullptr, nullptr);
}

void windowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* webPage, WebKitFrame* frame,
                         gpointer) {
  // Subframes get no bridge, and after a failed start the page loads without one.
  if (!webkit_frame_is_main_frame(frame) || !extension().started) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  CPageContext* page = new CPageContext(context, webkit_web_page_get_id(webPage));
  g_object_unref(context);
  CPluginHost::get().openPage(page);
  if (!installBridge(page)) page->close();
  page->unref();
  // Runs once per process: a reload or a later document does not restart the timed steps.
  if (!extension().clockStarted) {
    extension().clockStarted = true;
    // The log callback keeps the bare page pointer for as long as the car holds it, so it needs
    // this reference.
    g_object_ref(webPage);
    extension().car.startClock([webPage](std::string const& line) {
      sendToView(webPage, webkit_user_message_new(kMessageLog, g_variant_new("(s)", line.c_str())));
    });
  }
}

gboolean userMessageReceived(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kMessageShutdown) != 0) return FALSE;
  // The plugins shut down while the car has not been stopped yet, and the reply goes out only
  // after both are done.
  NPError const result = CPluginHost::get().shutdown();
  extension().car.stop();
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kMessageShutdown, g_variant_new("(i)", result)));
  return TRUE;
}

void pageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(userMessageReceived), nullptr);
  SExtension& state = extension();
  sendToView(page,
             webkit_user_message_new(kMessageStarted,
                                     g_variant_new("(bss)", state.started, state.error.c_str(),
                                                   CPluginHost::get().mimeDescriptions().c_str())));
}

void start(GVariant const* settings) {
  SExtension& state = extension();
  state.modules = setting(settings, kSettingModules);
  state.scenario = setting(settings, kSettingScenario);
  // A refused scenario leaves started false with the reason in error, and no module is loaded.
  if (!state.car.start(state.scenario, state.error)) return;
  char** modules = g_strsplit(state.modules.c_str(), "\n", -1);
  bool loaded = true;
  for (char** module = modules; loaded && *module != nullptr; ++module) {
    // Blank lines in the module list are skipped: "a", "" and "b" load two modules. An empty list
    // loads none and still counts as started.
    if (**module == '\0') continue;
    loaded = CPluginHost::get().load(*module, state.error);
    if (!loaded) state.error = std::string("cannot load ") + *module + ": " + state.error;
  }
  g_strfreev(modules);
  state.started = loaded;
}

}  // namespace
}  // namespace PageHost

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, GVariant const* settings) {
  // Must come before the signals are connected: pageCreated and windowObjectCleared read the
  // outcome that start() leaves behind.
  PageHost::start(settings);
  g_signal_connect(extension, "page-created", G_CALLBACK(PageHost::pageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(PageHost::windowObjectCleared), nullptr);
}
