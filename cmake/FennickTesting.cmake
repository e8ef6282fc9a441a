# fennick_add_test(NAME SOURCES file... [LIBS lib...] [THREADED])
# One GoogleTest executable, registered with CTest. THREADED marks tests that also run
# under ThreadSanitizer (make test-tsan runs only those, by the label "threaded").
enable_testing()
find_package(GTest REQUIRED)

function(fennick_add_test name)
  cmake_parse_arguments(T "THREADED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set(labels unit)
  if(T_THREADED)
    set(labels threaded)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 600)
endfunction()
