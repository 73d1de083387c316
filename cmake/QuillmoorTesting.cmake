include(GoogleTest)

# What the test presets build: every program a test runs (quillmoor_tests, the debug preset) and
# those of the "threaded" tests alone (quillmoor_threaded_tests, the ThreadSanitizer preset), with
# the programs and libraries they depend on. Benchmarks and tools stay out of these.
add_custom_target(quillmoor_tests)
add_custom_target(quillmoor_threaded_tests)

# quillmoor_add_gtest(<target> SOURCES ... [LIBRARIES ...] [LABELS <label> ...]
#                     [TSAN_SUPPRESSIONS <file> ...] [LSAN_SUPPRESSIONS <file> ...])
# One GoogleTest executable; each test case becomes its own ctest entry (its own process).
# Label "threaded" marks the targets that the ThreadSanitizer preset runs. The suppression files
# are for libraries that are not instrumented (GLib, libnice, libpulse); they are read only by
# the matching sanitizer build, merged into one file when there are several, and reach the
# test's child processes too through the environment.
function(quillmoor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS;TSAN_SUPPRESSIONS;LSAN_SUPPRESSIONS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest GTest::gtest_main)
  quillmoor_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  add_dependencies(quillmoor_tests ${name})
  if("threaded" IN_LIST ARG_LABELS)
    add_dependencies(quillmoor_threaded_tests ${name})
  endif()

  # CMake 3.25's discovery splits list-valued PROPERTIES apart, so every property is set from a
  # file that ctest reads after the discovery has left the test names in <target>_TESTS.
  set(properties "LABELS \"${ARG_LABELS}\"")
  set(environment "")
  if(QUILLMOOR_SANITIZE STREQUAL "thread" AND ARG_TSAN_SUPPRESSIONS)
    _quillmoor_suppressions_file(file ${name} tsan ${ARG_TSAN_SUPPRESSIONS})
    set(environment "TSAN_OPTIONS=suppressions=${file}")
  elseif(QUILLMOOR_SANITIZE STREQUAL "address" AND ARG_LSAN_SUPPRESSIONS)
    _quillmoor_suppressions_file(file ${name} lsan ${ARG_LSAN_SUPPRESSIONS})
    set(environment "LSAN_OPTIONS=suppressions=${file}")
  endif()
  if(environment)
    string(APPEND properties " ENVIRONMENT \"${environment}\"")
  endif()
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(CONFIGURE OUTPUT ${properties_file} CONTENT [[
if(@name@_TESTS)
  set_tests_properties(${@name@_TESTS} PROPERTIES @properties@)
endif()
]] @ONLY)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# A sanitizer reads one suppressions file: several are merged into one in the build tree.
function(_quillmoor_suppressions_file out_var name kind)
  list(LENGTH ARGN count)
  if(count EQUAL 1)
    set(${out_var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(merged "")
  foreach(file IN LISTS ARGN)
    file(READ ${file} content)
    string(APPEND merged "# from ${file}\n${content}\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endforeach()
  set(merged_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.${kind}.supp)
  file(CONFIGURE OUTPUT ${merged_file} CONTENT "${merged}" @ONLY)
  set(${out_var} ${merged_file} PARENT_SCOPE)
endfunction()
