#pragma once

#include <string>
#include <vector>

namespace pagehost {

// fennick-pagehost PAGE [options], as given on the command line.
struct SPageHostOptions {
  bool help = false;       // print the usage and end
  std::string page;        // a file or a URI
  std::string root;        // the directory served to a page from a file; empty: the page's
  bool show = false;       // a window with the inspector instead of an offscreen view
  int timeoutSeconds = 0;  // 0: the default (none with --show)
  std::string screenshot;  // a PNG written when the page finishes
  std::string screen = "hu";
  std::string scenario;
  std::string data;                  // kept between runs; empty: a temporary directory
  std::vector<std::string> plugins;  // the plugin libraries; none: the built libfennick.so
  std::string trace;                 // KX_TRACE_LEVEL for the run; empty: as inherited
};

// False with the reason for unknown options, missing values or bad values. With --help the
// rest of the line is not checked.
bool parseOptions(int argc, char** argv, SPageHostOptions& options, std::string& error);
char const* usage();
// KX_BROWSER_ID of a screen name, or null.
char const* browserIdOfScreen(std::string const& screen);

}  // namespace pagehost
