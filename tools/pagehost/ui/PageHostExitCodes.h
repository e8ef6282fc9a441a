#pragma once

// fennick-pagehost's exit codes. A run's first failure gives its code.
namespace pagehost {

enum EExitCode {
  EXIT_PASS = 0,               // the page reported that it passed
  EXIT_FAIL = 1,               // the page reported that it failed
  EXIT_PAGE_ERROR = 2,         // an uncaught error in the page
  EXIT_WEB_PROCESS_DIED = 3,   // the web process ended (a plugin crash)
  EXIT_LOAD_FAILED = 4,        // the page or the plugin library did not load
  EXIT_NO_DISPLAY = 5,         // no display to open
  EXIT_TIMEOUT = 6,            // no verdict in time, or the run's end did not come in its grace
  EXIT_SCENARIO_REFUSED = 7,   // the scenario file is malformed
  EXIT_RUN_LOCK_BUSY = 8,      // another run of this build kept the run lock too long
  EXIT_SCREENSHOT_FAILED = 9,  // the screenshot could not be taken or written
  EXIT_USAGE = 64              // wrong arguments
};

}  // namespace pagehost
