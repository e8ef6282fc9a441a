/*
 * Loads the page host extension into this process, looks up its C function for checking scenarios
 * and passes on its verdict, with the reason when the file is refused.
 */
#include "tools/pagehost/ui/CScenarioCheck.h"

#include <dlfcn.h>
#include <glib.h>

namespace PageHost {

bool checkScenario(std::string const& path, std::string& error) {
  // Kept loaded: its services stay registered on this process's bus until the end.
  void* extension = dlopen(PAGEHOST_EXTENSION_DIR "/libfennickpagehost.so", RTLD_NOW | RTLD_LOCAL);
  if (extension == nullptr) {
    error = std::string("cannot load the page host extension: ") + dlerror();
    return false;
  }
  auto check =
      reinterpret_cast<int (*)(char const*, char**)>(dlsym(extension, "pagehost_check_scenario"));
  if (check == nullptr) {
    error = "the page host extension has no scenario check";
    return false;
  }
  // Allocated by the check and freed here; it may stay null, which g_free accepts.
  char* reason = nullptr;
  bool const valid = check(path.c_str(), &reason) != 0;
  if (!valid) error = reason != nullptr ? reason : "refused";
  g_free(reason);
  return valid;
}

}  // namespace PageHost
