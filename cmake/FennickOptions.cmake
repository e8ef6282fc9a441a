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
