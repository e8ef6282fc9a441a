// fennick-pagehost PAGE [options]: runs a web app in the browser engine against the plugin
// library and the simulated car, and exits with the page's verdict (see PageHostExitCodes.h).
#include <gtk/gtk.h>
#include <stdio.h>

#include <string>

#include "common/FixedPaths/FixedPathPrefix.h"
#include "tools/pagehost/ui/CPageHostOptions.h"
#include "tools/pagehost/ui/CPageRun.h"
#include "tools/pagehost/ui/CRunDirectory.h"
#include "tools/pagehost/ui/CScenarioCheck.h"
#include "tools/pagehost/ui/PageHostExitCodes.h"

namespace {

// A file becomes a file URI; anything with a scheme stays as it is.
std::string pageUri(std::string const& page) {
  char* scheme = g_uri_parse_scheme(page.c_str());
  if (scheme != nullptr) {
    g_free(scheme);
    return page;
  }
  char* absolute = g_canonicalize_filename(page.c_str(), nullptr);
  char* uri = g_filename_to_uri(absolute, nullptr, nullptr);
  g_free(absolute);
  std::string const result = uri != nullptr ? uri : page;
  g_free(uri);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  PageHost::SPageHostOptions options;
  std::string error;
  if (!PageHost::parseOptions(argc, argv, options, error)) {
    fprintf(stderr, "fennick-pagehost: %s\n%s", error.c_str(), PageHost::usage());
    return PageHost::EXIT_USAGE;
  }
  // The browser identity the plugins read, inherited by the web process; the simulated
  // services take their roles from it.
  g_setenv("KX_BROWSER_ID", PageHost::browserIdOfScreen(options.screen), TRUE);
  // The scenario is checked before anything loads; the web process reads it again.
  if (!options.scenario.empty()) {
    if (!PageHost::checkScenario(options.scenario, error)) {
      printf("scenario refused: %s\n", error.c_str());
      return PageHost::EXIT_SCENARIO_REFUSED;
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
      return PageHost::EXIT_LOAD_FAILED;
    }
    char* absolute = g_canonicalize_filename(plugin.c_str(), nullptr);
    modules += std::string(modules.empty() ? "" : "\n") + absolute;
    g_free(absolute);
  }
  PageHost::CRunDirectory runDirectory;
  if (!runDirectory.create(FENNICK_FIXED_PATH_PREFIX, options.data, error)) {
    printf("load failed: %s\n", error.c_str());
    return PageHost::EXIT_LOAD_FAILED;
  }
  if (!gtk_init_check(&argc, &argv)) {
    printf("no display: set DISPLAY or run under a virtual display (Xvfb)\n");
    return PageHost::EXIT_NO_DISPLAY;
  }
  int code;
  {
    PageHost::CPageRun run(options, modules);
    code = run.run(pageUri(options.page));
  }
  printf("exit: %d\n", code);
  return code;
}
