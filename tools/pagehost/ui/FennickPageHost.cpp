// fennick-pagehost PAGE [options]: runs a web app in the browser engine against the plugin
// library and the simulated car, and exits with the page's verdict (see PageHostExitCodes.h).
#include <gtk/gtk.h>
#include <stdio.h>

#include <string>

#include "common/FixedPaths/FixedPathPrefix.h"
#include "tools/pagehost/ui/CPageFiles.h"
#include "tools/pagehost/ui/CPageHostOptions.h"
#include "tools/pagehost/ui/CPageRun.h"
#include "tools/pagehost/ui/CRunDirectory.h"
#include "tools/pagehost/ui/CScenarioCheck.h"
#include "tools/pagehost/ui/PageHostExitCodes.h"

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  pagehost::SPageHostOptions options;
  std::string error;
  if (!pagehost::parseOptions(argc, argv, options, error)) {
    fprintf(stderr, "fennick-pagehost: %s\n%s", error.c_str(), pagehost::usage());
    return pagehost::EXIT_USAGE;
  }
  if (options.help) {
    fputs(pagehost::usage(), stdout);
    return pagehost::EXIT_PASS;
  }
  // The page and the directory it may read, before anything is locked or loaded.
  pagehost::CPageFiles files;
  std::string uri;
  if (!files.open(options.page, options.root, uri, error)) {
    printf("load failed: %s\n", error.c_str());
    return pagehost::EXIT_LOAD_FAILED;
  }
  // The plugins' trace filter, read by the library in the web process.
  if (!options.trace.empty()) g_setenv("KX_TRACE_LEVEL", options.trace.c_str(), TRUE);
  // The browser identity the plugins read, inherited by the web process; the simulated
  // services take their roles from it.
  g_setenv("KX_BROWSER_ID", pagehost::browserIdOfScreen(options.screen), TRUE);
  // The scenario is checked before anything loads; the web process reads it again.
  if (!options.scenario.empty()) {
    if (!pagehost::checkScenario(options.scenario, error)) {
      printf("scenario refused: %s\n", error.c_str());
      return pagehost::EXIT_SCENARIO_REFUSED;
    }
    char* absolute = g_canonicalize_filename(options.scenario.c_str(), nullptr);
    options.scenario = absolute;
    g_free(absolute);
  }
  if (options.plugins.empty()) options.plugins.push_back(PAGEHOST_DEFAULT_PLUGIN);
  std::string modules;
  for (std::string const& plugin : options.plugins) {
    if (!g_file_test(plugin.c_str(), G_FILE_TEST_IS_REGULAR)) {
      printf("load failed: no plugin library at %s\n", plugin.c_str());
      return pagehost::EXIT_LOAD_FAILED;
    }
    char* absolute = g_canonicalize_filename(plugin.c_str(), nullptr);
    modules += std::string(modules.empty() ? "" : "\n") + absolute;
    g_free(absolute);
  }
  pagehost::CRunDirectory runDirectory;
  switch (runDirectory.create(FENNICK_FIXED_PATH_PREFIX, options.data, error)) {
    case pagehost::CRunDirectory::CREATED:
      break;
    case pagehost::CRunDirectory::LOCK_BUSY:
      printf("run lock busy: %s\n", error.c_str());
      return pagehost::EXIT_RUN_LOCK_BUSY;
    case pagehost::CRunDirectory::FAILED:
      printf("load failed: %s\n", error.c_str());
      return pagehost::EXIT_LOAD_FAILED;
  }
  if (!gtk_init_check(&argc, &argv)) {
    printf("no display: set DISPLAY or run under a virtual display (Xvfb)\n");
    return pagehost::EXIT_NO_DISPLAY;
  }
  int code;
  {
    pagehost::CPageRun run(options, modules, files);
    code = run.run(uri);
  }
  printf("exit: %d\n", code);
  return code;
}
