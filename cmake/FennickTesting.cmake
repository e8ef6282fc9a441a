# Tests are built and registered with BUILD_TESTING (the standard switch of include(CTest), on
# by default). GoogleTest is needed only then, or for the benchmarks (they use the test
# browser).
#
# fennick_add_test(NAME SOURCES file... [LIBS lib...] [THREADED] [FIXED_PATHS]
#                  [PROPERTIES name value...])
#   One GoogleTest executable. Each of its cases is a CTest test of its own, NAME.Suite.Case,
#   listed from the executable after each build (gtest_discover_tests, through the emulator in
#   a cross build), so that a skipped case shows as skipped, its reason in ctest -V.
#   Every case is labelled "unit", or "threaded" with THREADED: such cases also run under
#   ThreadSanitizer (make test-tsan runs them by that label).
#   FIXED_PATHS: the cases make and remove files below the fixed-path prefix, so they never
#   run beside one another, and all of them run before the page host's tests, which make the
#   prefix a link of their own (the fixture "fixed_paths").
#   PROPERTIES: further test properties of every case (ENVIRONMENT, ...). set_tests_properties
#   cannot name the cases: they are known only once the executable is built.
#   LIBS may name targets defined later in the build; fennick_check_test_libraries() at the
#   end of the top-level CMakeLists.txt fails the configure for a name that is no target.
#
# fennick_add_tests(FOLDER): the tests folder FOLDER (add_subdirectory), only with BUILD_TESTING.
if(BUILD_TESTING OR FENNICK_BENCH)
  find_package(GTest REQUIRED)
endif()
if(BUILD_TESTING)
  include(GoogleTest)
endif()

function(fennick_add_test name)
  cmake_parse_arguments(T "THREADED;FIXED_PATHS" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main Threads::Threads)
  set(label unit)
  if(T_THREADED)
    set(label threaded)
  endif()
  set(properties LABELS ${label} TIMEOUT 600 ${T_PROPERTIES})
  if(T_FIXED_PATHS)
    list(APPEND properties RESOURCE_LOCK fixed-paths FIXTURES_REQUIRED fixed_paths)
  endif()
  # Names as GoogleTest prints them (no parameter values). Listing takes one start of the
  # executable, under qemu in a cross build.
  gtest_discover_tests(${name} TEST_PREFIX ${name}. NO_PRETTY_TYPES NO_PRETTY_VALUES
                       DISCOVERY_TIMEOUT 120 PROPERTIES ${properties})
  foreach(lib IN LISTS T_LIBS)
    set_property(GLOBAL APPEND PROPERTY FENNICK_TEST_LIBRARIES "${name}:${lib}")
  endforeach()
endfunction()

function(fennick_add_tests folder)
  if(BUILD_TESTING AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${folder})
  endif()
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
