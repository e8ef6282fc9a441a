#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "tools/pagehost/ui/CPageHostOptions.h"

namespace PageHost {

// One page in a web view, from load to the exit code: forwards the page's console lines and
// uncaught errors to standard output, waits for its verdict (or an error, a crash, the
// timeout), takes the screenshot and has the web process shut the plugins down.
class CPageRun {
 public:
  CPageRun(SPageHostOptions const& options, std::string const& modules);
  ~CPageRun();

  // Runs the main loop until the run ends; the exit code.
  int run(std::string const& uri);

 private:
  static void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            CPageRun* self);
  static gboolean userMessage(WebKitWebView*, WebKitUserMessage* message, CPageRun* self);
  static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   CPageRun* self);
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError* error,
                             CPageRun* self);
  static gboolean timedOut(gpointer self);
  static gboolean windowClosed(GtkWidget*, GdkEvent*, CPageRun* self);
  static void snapshotTaken(GObject* view, GAsyncResult* result, gpointer self);
  static void shutdownAnswered(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean shutdownTimedOut(gpointer self);

  void pageMessage(std::string const& json);
  // The run's outcome is known: screenshot, plugin shut-down, then the end.
  void conclude(int code);
  void shutDownPlugins();
  void end();

  SPageHostOptions const mOptions;
  GMainLoop* mLoop = nullptr;
  WebKitWebContext* mContext = nullptr;
  WebKitUserContentManager* mContent = nullptr;
  WebKitWebView* mView = nullptr;
  GtkWidget* mWindow = nullptr;
  guint mTimeout = 0;
  guint mShutdownTimeout = 0;
  bool mConcluded = false;
  bool mEnded = false;
  int mCode = 0;
};

}  // namespace PageHost
