#pragma once

#include "common/FixedPaths/FixedPathPrefix.h"

// Every absolute path the library uses, in one place. They are constants of the build: a
// release build has the literals exactly as written; test builds and the page host put
// them all below one directory through the build option FENNICK_FIXED_PATH_PREFIX. Nothing
// read at run time (environment, page, file) moves them.
#define FENNICK_FIXED_PATH(path) FENNICK_FIXED_PATH_PREFIX path

namespace FixedPaths {

// The directory below which all fixed paths lie: empty in a release build.
constexpr char const PREFIX[] = FENNICK_FIXED_PATH_PREFIX;

// Root of the page-visible file store; sandbox paths resolve below it.
constexpr char const SANDBOX_ROOT[] = FENNICK_FIXED_PATH("/mnt/share/conn/PluginFS");

namespace detail {

constexpr bool isUsablePrefix(char const* prefix, unsigned long length) {
  return length == 0 || (prefix[0] == '/' && prefix[length - 1] != '/');
}

}  // namespace detail

static_assert(detail::isUsablePrefix(PREFIX, sizeof(PREFIX) - 1),
              "FENNICK_FIXED_PATH_PREFIX must be empty or absolute without a trailing /");

}  // namespace FixedPaths
