/*
 * Loads one page in a WebKitGTK view, offscreen or in a window, and reduces what happens to a
 * single exit code. The constructor builds context, view and window; running starts the load and
 * blocks in the main loop while signal handlers and timers do the rest. The first outcome fixes
 * the code, then come the optional screenshot, the shutdown of the plugins and the end of the
 * loop, with a grace timer as the limit. Flags for concluded and ended make late or repeated
 * events harmless to that order, and one cancellable covers the pending asynchronous calls.
 */
#include "tools/pagehost/ui/CPageRun.h"

#include <stdio.h>
#include <string.h>

#include "tools/pagehost/PageHostProtocol.h"
#include "tools/pagehost/scenario/CJsonValue.h"
#include "tools/pagehost/ui/PageHostExitCodes.h"
#include "tools/pagehost/ui/PageStartScript.h"

namespace pagehost {
namespace {

int const kDefaultTimeoutSeconds = 60;

// Destroy notification of the signal connection: gives back the reference taken by
// g_variant_ref_sink in the constructor once the handler goes.
void unrefSettings(gpointer settings, GClosure*) {
  g_variant_unref(static_cast<GVariant*>(settings));
}

// Called when the context is about to start a web process, the point where the extension directory
// and its start data still take effect.
void initializeExtensions(WebKitWebContext* context, GVariant* settings) {
  webkit_web_context_set_web_extensions_directory(context, PAGEHOST_EXTENSION_DIR);
  webkit_web_context_set_web_extensions_initialization_user_data(context, settings);
}

// A missing member gives an empty string. Values other than strings are printed in their JSON
// form, so a line number can be used like text.
std::string member(CJsonValue const& message, char const* name) {
  CJsonValue const* value = message.member(name);
  if (value == nullptr) return std::string();
  return value->type == CJsonValue::STRING ? value->text : value->toString();
}

// An answer that comes after the run went: nothing of the run may be touched.
bool cancelled(GError* error) {
  // Frees the error only when it returns true; otherwise the caller still has to report and free
  // it.
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return false;
  g_error_free(error);
  return true;
}

}  // namespace

CPageRun::CPageRun(SPageHostOptions const& options, std::string const& modules, CPageFiles& files)
    : mOptions(options), mFiles(files) {
  mLoop = g_main_loop_new(nullptr, FALSE);
  mCancel = g_cancellable_new();
  mContext = webkit_web_context_new_ephemeral();
  // Registered before the view exists, so the scheme is known at the first load. The page must
  // have been opened in files by now, or nothing is registered.
  mFiles.serve(mContext);
  GVariantBuilder settings;
  g_variant_builder_init(&settings, G_VARIANT_TYPE("a{ss}"));
  g_variant_builder_add(&settings, "{ss}", kSettingModules, modules.c_str());
  g_variant_builder_add(&settings, "{ss}", kSettingScenario, options.scenario.c_str());
  // The builder returns a floating reference. Sinking it makes it ours, and the connection holds
  // it from here on.
  GVariant* data = g_variant_ref_sink(g_variant_builder_end(&settings));
  g_signal_connect_data(mContext, "initialize-web-extensions", G_CALLBACK(initializeExtensions),
                        data, unrefSettings, static_cast<GConnectFlags>(0));

  mContent = webkit_user_content_manager_new();
  // The part after "::" is the handler's name and must agree with kScriptHandler. Connecting
  // before registering leaves no gap in which a message could be lost.
  g_signal_connect(mContent, "script-message-received::pagehost", G_CALLBACK(scriptMessage), this);
  webkit_user_content_manager_register_script_message_handler(mContent, kScriptHandler);
  // Injected at document start, so it runs before the page's own scripts, and in the top frame
  // only.
  WebKitUserScript* script =
      webkit_user_script_new(kPageStartScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(mContent, script);
  webkit_user_script_unref(script);

  mView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", mContext,
                                       "user-content-manager", mContent, nullptr));
  WebKitSettings* viewSettings = webkit_web_view_get_settings(mView);
  webkit_settings_set_enable_developer_extras(viewSettings, options.show);
  // Console lines arrive as script messages and pageMessage prints them; with this on they could
  // appear twice.
  webkit_settings_set_enable_write_console_messages_to_stdout(viewSettings, FALSE);
  // A page from a file comes through CPageFiles: its scripts are of its origin, so their
  // errors keep message, file and line, and no other local file is open to it.
  webkit_settings_set_allow_file_access_from_file_urls(viewSettings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(viewSettings, FALSE);
  g_signal_connect(mView, "user-message-received", G_CALLBACK(userMessage), this);
  g_signal_connect(mView, "web-process-terminated", G_CALLBACK(webProcessTerminated), this);
  g_signal_connect(mView, "load-changed", G_CALLBACK(loadChanged), this);
  g_signal_connect(mView, "load-failed", G_CALLBACK(loadFailed), this);

  if (options.show) {
    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(mWindow), "fennick-pagehost");
    g_signal_connect(mWindow, "delete-event", G_CALLBACK(windowClosed), this);
  } else {
    mWindow = gtk_offscreen_window_new();
  }
  gtk_window_set_default_size(GTK_WINDOW(mWindow), 800, 480);
  // The container takes over the view's floating reference, so destroying the window in the
  // destructor lets go of the view too.
  gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
  gtk_widget_show_all(mWindow);
}

CPageRun::~CPageRun() {
  // Pending snapshot and shutdown calls still carry this pointer. Cancelled first, they come back
  // with an error that makes their callbacks return before using it.
  g_cancellable_cancel(mCancel);
  if (mTimeout != 0) g_source_remove(mTimeout);
  if (mGrace != 0) g_source_remove(mGrace);
  gtk_widget_destroy(mWindow);
  g_object_unref(mContent);
  g_object_unref(mContext);
  g_object_unref(mCancel);
  g_main_loop_unref(mLoop);
}

// Meant for one call per object: mConcluded and mEnded are not reset. It returns when end() quits
// the loop.
int CPageRun::run(std::string const& uri) {
  mUri = uri;
  // An explicit timeout wins even with --show. Without one a window waits without limit (0 sets no
  // timer) and an offscreen run gets 60 seconds.
  mTimeoutSeconds = mOptions.timeoutSeconds != 0 ? mOptions.timeoutSeconds
                    : mOptions.show              ? 0
                                                 : kDefaultTimeoutSeconds;
  if (mTimeoutSeconds > 0) {
    mTimeout = g_timeout_add(static_cast<guint>(mTimeoutSeconds) * 1000, timedOut, this);
  }
  webkit_web_view_load_uri(mView, uri.c_str());
  g_main_loop_run(mLoop);
  return mCode;
}

void CPageRun::scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                             CPageRun* self) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  G_GNUC_END_IGNORE_DEPRECATIONS
  char* text = jsc_value_to_string(value);
  // A message that is not a string is converted as JavaScript would do it; what does not parse as
  // a JSON object is then dropped by pageMessage.
  self->pageMessage(text != nullptr ? text : "");
  g_free(text);
}

// Console lines and uncaught errors are printed even after the outcome is known, but a verdict
// only while none is, so the log shows at most one verdict.
void CPageRun::pageMessage(std::string const& json) {
  CJsonValue message;
  int line = 0;
  std::string error;
  if (!parseJson(json, message, line, error) || message.type != CJsonValue::OBJECT) return;
  std::string const kind = member(message, "kind");
  if (kind == "console") {
    printf("console.%s: %s\n", member(message, "level").c_str(), member(message, "text").c_str());
  } else if (kind == "error") {
    printf("uncaught error: %s (%s:%s)\n", member(message, "message").c_str(),
           mFiles.fileOf(member(message, "file")).c_str(), member(message, "line").c_str());
    conclude(EXIT_PAGE_ERROR);
  } else if (kind == "finish" && !mConcluded) {
    CJsonValue const* passed = message.member("passed");
    // Only a JSON true passes. A missing member, 1 or the string "true" counts as FAIL.
    bool const pass = passed != nullptr && passed->type == CJsonValue::BOOLEAN && passed->boolean;
    printf("verdict: %s %s\n", pass ? "PASS" : "FAIL", member(message, "summary").c_str());
    conclude(pass ? EXIT_PASS : EXIT_FAIL);
  }
}

// TRUE marks the message as handled. An unknown name or parameters of another type give FALSE; the
// type is checked first because g_variant_get needs a matching format.
gboolean CPageRun::userMessage(WebKitWebView*, WebKitUserMessage* message, CPageRun* self) {
  char const* name = webkit_user_message_get_name(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (g_strcmp0(name, kMessageStarted) == 0 && parameters != nullptr &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bss)"))) {
    gboolean loaded = FALSE;
    char const* error = nullptr;
    char const* mime = nullptr;
    // "&s" lends pointers into the variant, so they are not freed and hold only as long as the
    // message.
    g_variant_get(parameters, "(b&s&s)", &loaded, &error, &mime);
    if (!loaded) {
      printf("plugins not loaded: %s\n", error);
      self->conclude(EXIT_LOAD_FAILED);
    } else if (!self->mConcluded) {
      // Prints one line per entry: "a\nb" gives length 1 and a step of 2 to "b", then a step of 1
      // to the NUL. A final newline adds no empty line.
      for (char const* line = mime; *line != '\0';) {
        char const* end = strchr(line, '\n');
        int const length =
            end != nullptr ? static_cast<int>(end - line) : static_cast<int>(strlen(line));
        printf("plugins: %.*s\n", length, line);
        line += length + (end != nullptr ? 1 : 0);
      }
    }
    return TRUE;
  }
  if (g_strcmp0(name, kMessageLog) == 0 && parameters != nullptr &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)"))) {
    char const* line = nullptr;
    g_variant_get(parameters, "(&s)", &line);
    printf("%s\n", line);
    return TRUE;
  }
  return FALSE;
}

void CPageRun::webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                    CPageRun* self) {
  // graceEnded stops the process itself and has already ended the run by then.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the grace ran out
  printf("web process died (%s)\n",
         reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "ended for exceeding its memory");
  if (self->mConcluded) {
    self->failAfterOutcome(EXIT_WEB_PROCESS_DIED);
  } else {
    // Set directly rather than through conclude(), which would ask the dead process for a
    // screenshot and a plugin shutdown.
    self->mConcluded = true;
    self->mCode = EXIT_WEB_PROCESS_DIED;
  }
  self->end();
}

void CPageRun::loadChanged(WebKitWebView* view, WebKitLoadEvent event, CPageRun* self) {
  if (event == WEBKIT_LOAD_STARTED) self->mLoaded = false;
  if (event == WEBKIT_LOAD_FINISHED) self->mLoaded = true;
  // Only the first commit is judged, so a page that later goes to about:blank by itself is no load
  // failure.
  if (event != WEBKIT_LOAD_COMMITTED || self->mCommitted) return;
  self->mCommitted = true;
  // The engine puts an empty page in place of an address it will not open, and reports no
  // failure.
  if (g_strcmp0(webkit_web_view_get_uri(view), "about:blank") == 0 && self->mUri != "about:blank") {
    printf(
        "load failed: %s: the engine would not open it (it refuses some ports, such as 1, 9 "
        "and 6000)\n",
        self->mUri.c_str());
    self->conclude(EXIT_LOAD_FAILED);
  }
}

gboolean CPageRun::loadFailed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError* error,
                              CPageRun* self) {
  // A cancelled load, for instance one replaced by another navigation, is no outcome. FALSE leaves
  // it to the default handling, while TRUE below keeps the engine's error page away.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
  printf("load failed: %s: %s\n", self->mFiles.fileOf(uri).c_str(), error->message);
  self->conclude(EXIT_LOAD_FAILED);
  return TRUE;
}

gboolean CPageRun::timedOut(gpointer data) {
  CPageRun* self = static_cast<CPageRun*>(data);
  // The source goes away when this returns, so the id is cleared before conclude() could remove it
  // a second time.
  self->mTimeout = 0;
  printf("timeout: waited %d s for %s\n", self->mTimeoutSeconds,
         self->mLoaded ? "the page's verdict" : "the page to load");
  self->conclude(EXIT_TIMEOUT);
  return G_SOURCE_REMOVE;
}

gboolean CPageRun::graceEnded(gpointer data) {
  CPageRun* self = static_cast<CPageRun*>(data);
  // Cleared for the same reason: end() removes a grace timer that is still set.
  self->mGrace = 0;
  printf("timeout: waited %d s more for %s; stopping the web process\n", kGraceSeconds,
         self->mSnapshotPending ? "the screenshot" : "the web process to shut the plugins down");
  self->failAfterOutcome(EXIT_TIMEOUT);
  self->end();  // first: what the stopped process still owed is cancelled, not reported
  webkit_web_view_terminate_web_process(self->mView);
  return G_SOURCE_REMOVE;
}

gboolean CPageRun::windowClosed(GtkWidget*, GdkEvent*, CPageRun* self) {
  // Closing the window before any verdict counts as a timeout.
  if (!self->mConcluded) self->conclude(EXIT_TIMEOUT);
  self->startGrace();
  self->shutDownPlugins();
  // TRUE keeps GTK from destroying the window, as the view is still needed to deliver the shutdown
  // message. A second close changes nothing: the grace timer runs and the shutdown is pending.
  return TRUE;
}

// The first caller decides the code. Later failures can alter it only through failAfterOutcome.
void CPageRun::conclude(int code) {
  if (mConcluded) return;
  mConcluded = true;
  mCode = code;
  if (mTimeout != 0) {
    g_source_remove(mTimeout);
    mTimeout = 0;
  }
  // In a window the page stays until it is closed; the grace starts then.
  if (!mOptions.show) startGrace();
  if (!mOptions.screenshot.empty()) {
    mSnapshotPending = true;
    webkit_web_view_get_snapshot(mView, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, mCancel, snapshotTaken, this);
    // The plugins must stay up while the picture is taken; snapshotTaken goes on with their
    // shutdown.
    return;
  }
  if (!mOptions.show) shutDownPlugins();
}

void CPageRun::failAfterOutcome(int code) {
  // Only a pass is replaced: a failed screenshot turns EXIT_PASS into EXIT_SCREENSHOT_FAILED,
  // while EXIT_FAIL stays and still tells the first cause.
  if (mCode == EXIT_PASS) mCode = code;
}

void CPageRun::startGrace() {
  // Never restarted while running, so offscreen the screenshot and the plugin shutdown share one
  // span of kGraceSeconds.
  if (mGrace == 0 && !mEnded) mGrace = g_timeout_add(kGraceSeconds * 1000, graceEnded, this);
}

void CPageRun::snapshotTaken(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  cairo_surface_t* surface =
      webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // Must come before data is used, because after a cancel the run may already be destroyed.
  if (surface == nullptr && cancelled(error)) return;
  CPageRun* self = static_cast<CPageRun*>(data);
  // graceEnded reads this flag to name what it was waiting for.
  self->mSnapshotPending = false;
  if (surface == nullptr) {
    printf("screenshot failed: %s\n", error->message);
    g_error_free(error);
    self->failAfterOutcome(EXIT_SCREENSHOT_FAILED);
  } else {
    cairo_status_t const status =
        cairo_surface_write_to_png(surface, self->mOptions.screenshot.c_str());
    if (status == CAIRO_STATUS_SUCCESS) {
      printf("screenshot: %s\n", self->mOptions.screenshot.c_str());
    } else {
      printf("screenshot failed: %s: %s\n", self->mOptions.screenshot.c_str(),
             cairo_status_to_string(status));
      self->failAfterOutcome(EXIT_SCREENSHOT_FAILED);
    }
    cairo_surface_destroy(surface);
  }
  // With a window the plugins keep running until it is closed, and windowClosed shuts them down.
  if (!self->mOptions.show) self->shutDownPlugins();
}

void CPageRun::shutDownPlugins() {
  // Sent at most once, though both snapshotTaken and windowClosed can lead here.
  if (mEnded || mShutdownPending) return;
  mShutdownPending = true;
  webkit_web_view_send_message_to_page(mView, webkit_user_message_new(kMessageShutdown, nullptr),
                                       mCancel, shutdownAnswered, this);
}

void CPageRun::shutdownAnswered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (reply == nullptr && cancelled(error)) return;
  CPageRun* self = static_cast<CPageRun*>(data);
  if (reply == nullptr) {
    if (!self->mEnded) printf("NP_Shutdown: no answer (%s)\n", error->message);
    g_error_free(error);
  } else {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    // -1 is printed when the reply carries no single integer. The code is only reported and does
    // not change the exit code.
    int code = -1;
    if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(i)"))) {
      g_variant_get(parameters, "(i)", &code);
    }
    printf("NP_Shutdown: %d\n", code);
    g_object_unref(reply);
  }
  // Answered or not, nothing is left to wait for.
  self->end();
}

void CPageRun::end() {
  // Reached from the shutdown answer, the grace timer and the death of the web process; only the
  // first call has an effect.
  if (mEnded) return;
  mEnded = true;
  // Whatever is still pending now returns as cancelled and reports nothing.
  g_cancellable_cancel(mCancel);
  if (mGrace != 0) {
    g_source_remove(mGrace);
    mGrace = 0;
  }
  // Writes out buffered lines before run() returns and, after a grace timeout, before the web
  // process is stopped.
  fflush(stdout);
  g_main_loop_quit(mLoop);
}

}  // namespace pagehost
