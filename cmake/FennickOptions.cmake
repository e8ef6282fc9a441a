# Build flags shared by every target.
set(FENNICK_SANITIZE "" CACHE STRING "Sanitizers for the whole build: empty, address,undefined or thread")
option(FENNICK_WERROR "Treat warnings as errors" ON)
option(FENNICK_BENCH "Build the benchmarks" ON)

add_compile_options(-Wall -Wextra -fno-exceptions)
# 64-bit file offsets and inode numbers on 32-bit targets too: with the 32-bit struct dirent
# (long d_ino and d_off), readdir ends a walk with EOVERFLOW at the first wider value.
add_compile_definitions(_FILE_OFFSET_BITS=64)
if(FENNICK_WERROR)
  add_compile_options(-Werror)
endif()

if(FENNICK_SANITIZE)
  add_compile_options(-fsanitize=${FENNICK_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${FENNICK_SANITIZE})
  if(FENNICK_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=all)
  endif()
  add_compile_definitions(FENNICK_SANITIZED=1)
  if(FENNICK_SANITIZE MATCHES "thread")
    add_compile_definitions(FENNICK_TSAN=1)
  endif()
endif()

find_package(Threads REQUIRED)

# Directory below which every fixed path of the library lies (common/FixedPaths), and the one
# rule for it:
# - FENNICK_FIXED_PATH_PREFIX given: that directory.
# - Otherwise a build with tests (BUILD_TESTING) gets <build>/fixed-paths, so that its tests
#   never reach the system's own places, unless FENNICK_RELEASE_PATHS keeps the literal paths
#   (for packaging the library for the head unit).
# - Otherwise (no tests) the literal paths, exactly as written: the shipped object of a release
#   build.
set(FENNICK_FIXED_PATH_PREFIX "" CACHE STRING
    "Directory placed before every fixed path (empty: <build>/fixed-paths in a build with tests, else the literal paths)")
option(FENNICK_RELEASE_PATHS
       "Keep the literal fixed paths in a build with tests too (packaging for the head unit)" OFF)
if(FENNICK_RELEASE_PATHS AND NOT FENNICK_FIXED_PATH_PREFIX STREQUAL "")
  message(FATAL_ERROR "FENNICK_RELEASE_PATHS keeps the literal fixed paths; it cannot go with "
                      "FENNICK_FIXED_PATH_PREFIX='${FENNICK_FIXED_PATH_PREFIX}'")
endif()
if(FENNICK_FIXED_PATH_PREFIX STREQUAL "" AND BUILD_TESTING AND NOT FENNICK_RELEASE_PATHS)
  # The value the build uses; the cache keeps what was given.
  set(FENNICK_FIXED_PATH_PREFIX ${CMAKE_BINARY_DIR}/fixed-paths)
endif()
if(NOT FENNICK_FIXED_PATH_PREFIX STREQUAL "")
  if(NOT FENNICK_FIXED_PATH_PREFIX MATCHES "^/.*[^/]$" OR FENNICK_FIXED_PATH_PREFIX MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "FENNICK_FIXED_PATH_PREFIX must be an absolute path without a trailing /, "
                        "quotes or backslashes: '${FENNICK_FIXED_PATH_PREFIX}'")
  endif()
  message(STATUS "fixed paths: below ${FENNICK_FIXED_PATH_PREFIX} "
                 "(the sandbox root is ${FENNICK_FIXED_PATH_PREFIX}/mnt/share/conn/PluginFS)")
else()
  message(STATUS "fixed paths: the literal paths of the head unit (the sandbox root is "
                 "/mnt/share/conn/PluginFS)")
endif()

# The page host (tools/pagehost) runs pages in the browser engine WebKitGTK 4.1. AUTO builds it
# when the engine's development files are found, ON requires them, OFF leaves it out. A
# sanitized or a cross build leaves it out whatever the option: the engine's web process is
# neither sanitized nor built for the head unit. FENNICK_WITH_PAGEHOST tells the decision.
set(FENNICK_PAGEHOST AUTO CACHE STRING
    "Build the page host: AUTO (when the browser engine's development files are found), ON or OFF")
set_property(CACHE FENNICK_PAGEHOST PROPERTY STRINGS AUTO ON OFF)
if(NOT FENNICK_PAGEHOST MATCHES "^(AUTO|ON|OFF)$")
  message(FATAL_ERROR "FENNICK_PAGEHOST must be AUTO, ON or OFF: '${FENNICK_PAGEHOST}'")
endif()
set(FENNICK_WITH_PAGEHOST OFF)
string(CONCAT FENNICK_ENGINE_FILES "the browser engine's development files (pkg-config "
       "modules webkit2gtk-4.1 and webkit2gtk-web-extension-4.1)")
set(FENNICK_ENGINE_INSTALL "on Debian: apt-get install libwebkit2gtk-4.1-dev pkg-config")
if(FENNICK_PAGEHOST STREQUAL "OFF")
  message(STATUS "page host: off (FENNICK_PAGEHOST=OFF)")
elseif(FENNICK_SANITIZE)
  message(STATUS "page host: off (not built with sanitizers: the engine's web process is not)")
elseif(CMAKE_CROSSCOMPILING)
  message(STATUS "page host: off (not cross-built: the engine is the build machine's)")
else()
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    # GLOBAL: tools/pagehost links the engine's imported targets.
    pkg_check_modules(WEBKIT QUIET IMPORTED_TARGET GLOBAL webkit2gtk-4.1)
    pkg_check_modules(WEBEXTENSION QUIET IMPORTED_TARGET GLOBAL webkit2gtk-web-extension-4.1)
  endif()
  if(WEBKIT_FOUND AND WEBEXTENSION_FOUND)
    set(FENNICK_WITH_PAGEHOST ON)
    message(STATUS "page host: on (WebKitGTK ${WEBKIT_VERSION})")
  elseif(FENNICK_PAGEHOST STREQUAL "ON")
    message(FATAL_ERROR "FENNICK_PAGEHOST=ON needs ${FENNICK_ENGINE_FILES}, which were not "
                        "found; ${FENNICK_ENGINE_INSTALL}")
  else()
    message(STATUS "page host: off: ${FENNICK_ENGINE_FILES} were not found; to build it, "
                   "install them (${FENNICK_ENGINE_INSTALL})")
  endif()
endif()
