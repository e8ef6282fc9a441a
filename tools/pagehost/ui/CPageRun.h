#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "tools/pagehost/ui/CPageFiles.h"
#include "tools/pagehost/ui/CPageHostOptions.h"

namespace pagehost {

// One page in a web view, from load to the exit code: forwards the page's console lines and
// uncaught errors to standard output, waits for its verdict (or an error, a crash, the
// timeout), takes the screenshot and has the web process shut the plugins down. What follows
// the verdict has a grace of its own (kGraceSeconds): a screenshot or a shut-down still
// awaited then is named, the web process is stopped and the run ends with the timeout's code.
// The first failure of a run gives its exit code.
class CPageRun {
 public:
  static int const kGraceSeconds = 5;

  // `files` serves a page from a file; it outlives the run.
  CPageRun(SPageHostOptions const& options, std::string const& modules, CPageFiles& files);
  ~CPageRun();

  // Runs the main loop until the run ends; the exit code.
  int run(std::string const& uri);

 private:
  static void scriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result,
                            CPageRun* self);
  static gboolean userMessage(WebKitWebView*, WebKitUserMessage* message, CPageRun* self);
  static void webProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   CPageRun* self);
  static void loadChanged(WebKitWebView* view, WebKitLoadEvent event, CPageRun* self);
  static gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, char const* uri, GError* error,
                             CPageRun* self);
  static gboolean timedOut(gpointer self);
  static gboolean graceEnded(gpointer self);
  static gboolean windowClosed(GtkWidget*, GdkEvent*, CPageRun* self);
  static void snapshotTaken(GObject* view, GAsyncResult* result, gpointer self);
  static void shutdownAnswered(GObject* view, GAsyncResult* result, gpointer self);

  void pageMessage(std::string const& json);
  // The run's outcome is known: screenshot, plugin shut-down, then the end.
  void conclude(int code);
  // A failure after the outcome: it counts only when the outcome was a pass.
  void failAfterOutcome(int code);
  void startGrace();
  void shutDownPlugins();
  void end();

  SPageHostOptions const mOptions;
  CPageFiles& mFiles;
  std::string mUri;
  GMainLoop* mLoop = nullptr;
  GCancellable* mCancel = nullptr;  // cancelled when the run goes: late answers find nothing
  WebKitWebContext* mContext = nullptr;
  WebKitUserContentManager* mContent = nullptr;
  WebKitWebView* mView = nullptr;
  GtkWidget* mWindow = nullptr;
  int mTimeoutSeconds = 0;
  guint mTimeout = 0;
  guint mGrace = 0;
  bool mCommitted = false;  // the first document was committed
  bool mLoaded = false;     // the current document finished loading
  bool mSnapshotPending = false;
  bool mShutdownPending = false;
  bool mConcluded = false;
  bool mEnded = false;
  int mCode = 0;
};

}  // namespace pagehost
