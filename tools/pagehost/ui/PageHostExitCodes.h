#pragma once

// fennick-pagehost's exit codes.
namespace PageHost {

enum EExitCode {
  EXIT_PASS = 0,              // the page reported that it passed
  EXIT_FAIL = 1,              // the page reported that it failed
  EXIT_PAGE_ERROR = 2,        // an uncaught error in the page
  EXIT_WEB_PROCESS_DIED = 3,  // the web process ended (a plugin crash)
  EXIT_LOAD_FAILED = 4,       // the page or the plugin library did not load
  EXIT_NO_DISPLAY = 5,        // no display to open
  EXIT_TIMEOUT = 6,           // no verdict in time
  EXIT_SCENARIO_REFUSED = 7,  // the scenario file is malformed
  EXIT_USAGE = 64             // wrong arguments
};

}  // namespace PageHost
