#include "common/SandboxPath/CSandboxPath.h"

#include <string.h>

#include <utility>

#include "containers/TKXVector.h"
#include "platform/kx/CKXPath.h"
#include "platform/kx/CKXTraceScope.h"

#define KX_TRACE_PATH online_Fennick_common_SandboxPath_CSandboxPath

KX_DEFINE_TRACE_SCOPES(KX_TRACE_PATH, constructor);

namespace {

char const kOutsideText[] =
    "Vor_FK_SB Given path '%s' (after canonification) is illegal because it adderss something "
    "outside of defined sandbox";

bool containsNul(CKXString const& text) {
  return strlen(text.c_str()) != text.getByteLength();
}

// The components of a path: a '/' ends one, and runs of '/' give no empty ones.
TKXVector<CKXString> splitComponents(CKXString const& path) {
  TKXVector<CKXString> components;
  char const* text = path.c_str();
  unsigned int const length = path.getByteLength();
  unsigned int start = 0;
  for (unsigned int i = 0; i <= length; ++i) {
    if (i != length && text[i] != '/') {
      continue;
    }
    if (i > start) {
      CKXString component;
      component.charConstruct(text + start, i - start, 0);
      components.push_back(std::move(component));
    }
    start = i + 1;
  }
  return components;
}

// Removes each ".." together with the component it follows, keeping the others in order
// (a stack held in the vector's front, so the walk is linear). False when a ".." has no
// component left before it: the path climbs above the root.
bool foldParentComponents(TKXVector<CKXString>& components) {
  int const count = static_cast<int>(components.size());
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (components[i] == "..") {
      if (kept == 0) {
        return false;
      }
      --kept;
    } else {
      if (kept != i) {
        components[kept] = std::move(components[i]);
      }
      ++kept;
    }
  }
  if (kept < count) {
    components.erase(kept, count - 1);
  }
  return true;
}

}  // namespace

CSandboxPath::CSandboxPath(CKXString const& root, CKXString const& path) : valid(true) {
  CKXTraceScope trace(KX_SCOPE(constructor));
  if (path.getByteLength() > MAX_PATH_BYTES) {
    trace.sendFormattedMessage(kOutsideText, path.c_str());
    valid = false;
    return;
  }
  CKXString const canonical = CKXPath::canonify(path);
  if (canonical.isEmpty() || canonical.c_str()[0] != '/') {
    trace.sendFormattedMessage("Vor_FK_SB Given path %s (after canonification) is not absolute",
                               canonical.c_str());
    valid = false;
    return;
  }
  TKXVector<CKXString> components = splitComponents(canonical);
  trace.sendFormattedMessage(
      "Vor_FK_SB Given path '%s' (after canonification) is absolute and has %d component(s)",
      canonical.c_str(), static_cast<int>(components.size()));
  if (containsNul(canonical) || !foldParentComponents(components)) {
    trace.sendFormattedMessage(kOutsideText, canonical.c_str());
    valid = false;
    return;
  }
  CKXPath relative;
  for (CKXString const& component : components) {
    relative /= CKXPath(component);
  }
  CKXPath real(root);
  real.canonify();
  real /= relative;
  real.canonify();
  realPath = real.getString();
  trace.sendFormattedMessage(
      "Vor_FK_SB Given path '%s' (after canonification) is absolute and valid path inside given "
      "sandbox. Real path is %s",
      canonical.c_str(), realPath.c_str());
}

CSandboxPath::~CSandboxPath() = default;
