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

# Directory below which every fixed path of the library lies (common/FixedPaths). Empty, the
# release value, keeps the literal paths. Test builds and the page host set it so that the
# sandbox root and the other fixed paths live in a directory they own.
set(FENNICK_FIXED_PATH_PREFIX "" CACHE STRING
    "Directory placed before every fixed path (empty: the literal paths, as in a release build)")
if(NOT FENNICK_FIXED_PATH_PREFIX STREQUAL "")
  if(NOT FENNICK_FIXED_PATH_PREFIX MATCHES "^/.*[^/]$" OR FENNICK_FIXED_PATH_PREFIX MATCHES "[\"\\\\\n]")
    message(FATAL_ERROR "FENNICK_FIXED_PATH_PREFIX must be an absolute path without a trailing /, "
                        "quotes or backslashes: '${FENNICK_FIXED_PATH_PREFIX}'")
  endif()
endif()
