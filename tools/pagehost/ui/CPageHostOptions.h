#pragma once

#include <string>
#include <vector>

namespace PageHost {

// fennick-pagehost PAGE [options], as given on the command line.
struct SPageHostOptions {
  std::string page;        // a file or a URI
  bool show = false;       // a window with the inspector instead of an offscreen view
  int timeoutSeconds = 0;  // 0: the default (none with --show)
  std::string screenshot;  // a PNG written when the page finishes
  std::string screen = "hu";
  std::string scenario;
  std::string data;                  // kept between runs; empty: a temporary directory
  std::vector<std::string> plugins;  // the plugin libraries; none: the built libfennick.so
};

// False with the reason for unknown options, missing values or bad values.
bool parseOptions(int argc, char** argv, SPageHostOptions& options, std::string& error);
char const* usage();
// KX_BROWSER_ID of a screen name, or null.
char const* browserIdOfScreen(std::string const& screen);

}  // namespace PageHost
