# fennick_add_test(NAME SOURCES file... [LIBS lib...] [THREADED])
# One GoogleTest executable, registered with CTest. THREADED marks tests that also run
# under ThreadSanitizer (make test-tsan runs only those, by the label "threaded").
# LIBS may name targets defined later in the build; fennick_check_test_libraries() at the end
# of the top-level CMakeLists.txt fails the configure for a name that is no target.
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
  foreach(lib IN LISTS T_LIBS)
    set_property(GLOBAL APPEND PROPERTY FENNICK_TEST_LIBRARIES "${name}:${lib}")
  endforeach()
endfunction()

function(fennick_check_test_libraries)
  get_property(entries GLOBAL PROPERTY FENNICK_TEST_LIBRARIES)
  foreach(entry IN LISTS entries)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 test)
    list(GET parts 1 lib)
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "test ${test} links ${lib}, which is no target of the build")
    endif()
  endforeach()
endfunction()
