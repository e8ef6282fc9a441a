# The plugin kit's build side.
#
# fennick_add_plugin(NAME SOURCES file... [TESTS file...] [TEST_LIBS lib...] [MODULE module]
#                    [FIXED_PATHS])
#   The plugin's sources become the object library plugin_<NAME> on the core target. Its
#   objects go into the shared object MODULE (default: fennick, i.e. libfennick.so), so the
#   plugin's registration is always linked. TESTS become the threaded test <NAME>_plugin_test
#   (with BUILD_TESTING), linked with the same objects and the plugin-test fixture; it loads the
#   built MODULE through the test browser's loader (FENNICK_MODULE_PATH). FIXED_PATHS: the
#   tests make and remove files below the fixed-path prefix (fennick_add_test FIXED_PATHS).
#
# fennick_add_module(NAME) (module/CMakeLists.txt): lib<NAME>.so from the core and every plugin
#   registered for it, exporting exactly the four NPAPI entry points.

function(fennick_add_plugin name)
  cmake_parse_arguments(P "FIXED_PATHS" "MODULE" "SOURCES;TESTS;TEST_LIBS" ${ARGN})
  if(NOT P_MODULE)
    set(P_MODULE fennick)
  endif()
  if(NOT P_SOURCES)
    message(FATAL_ERROR "fennick_add_plugin(${name}): no SOURCES")
  endif()
  set(target plugin_${name})
  add_library(${target} OBJECT ${P_SOURCES})
  target_link_libraries(${target} PUBLIC fennickcore)
  set_property(GLOBAL APPEND PROPERTY FENNICK_MODULE_PLUGINS_${P_MODULE} ${target})
  get_property(modules GLOBAL PROPERTY FENNICK_MODULES)
  if(NOT P_MODULE IN_LIST modules)
    set_property(GLOBAL APPEND PROPERTY FENNICK_MODULES ${P_MODULE})
  endif()
  if(P_TESTS AND BUILD_TESTING)
    set(test ${name}_plugin_test)
    set(fixed_paths)
    if(P_FIXED_PATHS)
      set(fixed_paths FIXED_PATHS)
    endif()
    # The head unit's browser 1 unless a test sets another.
    fennick_add_test(${test}
      SOURCES ${P_TESTS}
      LIBS ${target} fennickcore pluginfixture ${P_TEST_LIBS}
      THREADED ${fixed_paths}
      PROPERTIES ENVIRONMENT "KX_BROWSER_ID=1")
    add_dependencies(${test} ${P_MODULE})
    target_compile_definitions(${test} PRIVATE FENNICK_MODULE_PATH="$<TARGET_FILE:${P_MODULE}>")
  endif()
endfunction()

function(fennick_add_module name)
  get_property(plugins GLOBAL PROPERTY FENNICK_MODULE_PLUGINS_${name})
  add_library(${name} SHARED ${FENNICK_MODULE_DIR}/FennickModule.cpp)
  target_link_libraries(${name} PRIVATE fennickcore ${plugins})
  # nodelete: the module stays mapped after the browser unloads it. A bus thread that did not
  # end in time at shut-down is abandoned, not joined, and must never run unmapped code.
  target_link_options(${name} PRIVATE
    "-Wl,--version-script=${FENNICK_MODULE_DIR}/fennick.map" "-Wl,--no-undefined-version"
    "-Wl,-z,nodelete" "-Wl,--no-undefined")
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${FENNICK_MODULE_DIR}/fennick.map)
  # Read with the toolchain's nm: the cross one in a cross build.
  if(BUILD_TESTING)
    add_test(NAME ${name}_exports
      COMMAND ${FENNICK_MODULE_DIR}/check-exports.sh $<TARGET_FILE:${name}> ${CMAKE_NM})
    set_tests_properties(${name}_exports PROPERTIES LABELS unit)
  endif()
endfunction()
