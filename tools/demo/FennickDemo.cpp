// Loads the plugin module as the browser does, initialises it, prints its MIME description
// and shuts it down. Usage: fennick_demo path/to/libfennick.so
#include <stdio.h>

#include <memory>
#include <string>

#include "testing/host/CPluginModule.h"
#include "testing/host/CTestBrowser.h"

// Exits with 2 for wrong usage, 1 when loading, initialising or shutting down failed or the
// browser noted a violation, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s path/to/libfennick.so\n", argv[0]);
    return 2;
  }
  int status = 0;
  // Declared outside the block below, so that it outlives the module that was loaded against it
  // and its violations can be read once the module is gone.
  testhost::CTestBrowser browser;
  browser.setViolationsFail(false);
  {
    std::string error;
    std::unique_ptr<testhost::CPluginModule> module =
        testhost::CPluginModule::load(browser, argv[1], &error);
    if (!module) {
      fprintf(stderr, "cannot load %s: %s\n", argv[1], error.c_str());
      return 1;
    }
    printf("loaded %s\n", argv[1]);
    NPError result = module->initialize();
    printf("NP_Initialize: %d\n", result);
    // A failure is only noted: the remaining steps still run and print their results.
    if (result != NPERR_NO_ERROR) status = 1;
    // Stays null if the module supplies no name, which prints as "(none)"; the call's own result
    // is not looked at.
    char const* name = nullptr;
    module->getValue(NPPVpluginNameString, &name);
    printf("plugin name: %s\n", name != nullptr ? name : "(none)");
    char const* description = module->mimeDescription();
    if (description == nullptr || description[0] == '\0') {
      printf("no plugin is registered in this module yet: it serves no MIME type\n");
    } else {
      printf("MIME description: \"%s\"\n", description);
    }
    result = module->shutdown();
    printf("NP_Shutdown: %d\n", result);
    if (result != NPERR_NO_ERROR) status = 1;
  }
  for (std::string const& violation : browser.violations()) {
    fprintf(stderr, "browser: %s\n", violation.c_str());
    status = 1;
  }
  return status;
}
