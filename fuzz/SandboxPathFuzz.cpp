// Fuzzes sandbox paths. Input: the path's bytes. For every path found valid, the real path
// must be the root or lie below root + "/", hold no ".." component and no NUL byte.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/SandboxPath/CSandboxPath.h"
#include "platform/kx/CKXString.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

char const kRoot[] = "/sandbox/root";
std::size_t const kRootLength = sizeof(kRoot) - 1;

bool hasDotDotComponent(char const* text, std::size_t length) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    if (i == length || text[i] == '/') {
      if (i - start == 2 && text[start] == '.' && text[start + 1] == '.') {
        return true;
      }
      start = i + 1;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  CKXString path;
  if (!path.charConstruct(reinterpret_cast<char const*>(data), static_cast<unsigned int>(size),
                          0)) {
    return 0;
  }
  CSandboxPath const sandboxPath(kRoot, path);
  CKXString const real = sandboxPath.getRealPath();
  if (!sandboxPath.isValid()) {
    check(real.isEmpty());
    return 0;
  }
  char const* text = real.c_str();
  std::size_t const length = real.getByteLength();
  check(std::strlen(text) == length);
  check(length >= kRootLength && std::memcmp(text, kRoot, kRootLength) == 0);
  check(length == kRootLength || text[kRootLength] == '/');
  check(!hasDotDotComponent(text, length));
  return 0;
}
