/*
 * Reads the command line from left to right into an options struct and stops at the first thing
 * wrong, with a message for the user. It also holds the usage text and the table from screen names
 * to browser ids, which serves as the check of the screen option too. Options filled before an
 * error keep their values, so they mean nothing after a false result.
 */
#include "tools/pagehost/ui/CPageHostOptions.h"

#include <glib.h>
#include <stdlib.h>
#include <string.h>

namespace pagehost {
namespace {

// A KX_TRACE_LEVEL value the plugin library reads (platform/kx/KXTrace.h): a name or number.
bool isTraceLevel(std::string const& level) {
  // Case does not matter: "Message" and "2" pass, "4" does not.
  for (char const* name : {"none", "error", "warning", "message", "all", "0", "1", "2", "3"}) {
    if (g_ascii_strcasecmp(level.c_str(), name) == 0) return true;
  }
  return false;
}

}  // namespace

// Defaults and exit codes are repeated here as plain text, so a change of kDefaultTimeoutSeconds,
// for one, has to be made here as well.
char const* usage() {
  return "usage: fennick-pagehost PAGE [options]\n"
         "  PAGE                a web app's page: a file or a URI\n"
         "  --root DIR          the directory a page from a file may read (default: the\n"
         "                      page's own directory)\n"
         "  --show              open a window (with the web inspector); default: offscreen\n"
         "  --timeout SECONDS   give up without a verdict after this long (default 60,\n"
         "                      none with --show); the run ends at most 5 s later\n"
         "  --screenshot FILE   save the view as PNG when the page finishes\n"
         "  --screen NAME       hu, rse-left or rse-right: the browser the plugins serve\n"
         "  --scenario FILE     the simulated car (default: every service up)\n"
         "  --data DIR          keep the run's directory here (default: a temporary one)\n"
         "  --plugin FILE       a plugin library, repeatable (default: the built\n"
         "                      libfennick.so)\n"
         "  --trace LEVEL       the plugins' trace lines on standard error: none, error,\n"
         "                      warning (the default) or message (KX_TRACE_LEVEL)\n"
         "  --help              print this and end\n"
         "exit: 0 pass, 1 fail, 2 uncaught page error, 3 web process died, 4 load failed,\n"
         "  5 no display, 6 timeout, 7 scenario refused, 8 run lock busy, 9 screenshot not\n"
         "  written, 64 wrong arguments\n";
}

char const* browserIdOfScreen(std::string const& screen) {
  if (screen == "hu") return "1";
  if (screen == "rse-right") return "4";
  if (screen == "rse-left") return "6";
  return nullptr;
}

bool parseOptions(int argc, char** argv, SPageHostOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string const argument = argv[i];
    // Moves i past the value, so the loop does not see it as an argument. Whatever follows is
    // taken: "--data --show" names a directory "--show".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = argument + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      // Leaves before the PAGE check, so help needs no page. An error earlier on the line still
      // wins.
      return true;
    } else if (argument == "--show") {
      options.show = true;
    } else if (argument == "--timeout") {
      std::string text;
      if (!value(text)) return false;
      char* end = nullptr;
      long const seconds = strtol(text.c_str(), &end, 10);
      // The empty test is needed because strtol leaves end at the NUL for "" as well. "5s" stops
      // at "s", and a number too large for long comes back as LONG_MAX, above the limit. With 0
      // excluded, timeoutSeconds can use 0 for the default.
      if (text.empty() || *end != '\0' || seconds < 1 || seconds > 86400) {
        error = "--timeout takes whole seconds from 1 to 86400";
        return false;
      }
      options.timeoutSeconds = static_cast<int>(seconds);
    } else if (argument == "--screenshot") {
      if (!value(options.screenshot)) return false;
    } else if (argument == "--screen") {
      if (!value(options.screen)) return false;
      if (browserIdOfScreen(options.screen) == nullptr) {
        error = "--screen is hu, rse-left or rse-right";
        return false;
      }
    } else if (argument == "--scenario") {
      if (!value(options.scenario)) return false;
    } else if (argument == "--data") {
      if (!value(options.data)) return false;
    } else if (argument == "--root") {
      if (!value(options.root)) return false;
    } else if (argument == "--trace") {
      if (!value(options.trace)) return false;
      if (!isTraceLevel(options.trace)) {
        error = "--trace is none, error, warning or message";
        return false;
      }
    } else if (argument == "--plugin") {
      std::string plugin;
      if (!value(plugin)) return false;
      // Repeats add up in order here; for the other options with a value the last one wins.
      options.plugins.push_back(plugin);
    } else if (argument.size() > 1 && argument[0] == '-') {
      error = "unknown option " + argument;
      return false;
    } else if (options.page.empty()) {
      options.page = argument;
    } else {
      error = "only one PAGE";
      return false;
    }
  }
  if (options.page.empty()) {
    error = "no PAGE";
    return false;
  }
  return true;
}

}  // namespace pagehost
