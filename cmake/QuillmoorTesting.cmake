include(GoogleTest)

# quillmoor_add_gtest(<target> SOURCES ... [LIBRARIES ...] [LABELS <label>])
# One GoogleTest executable; each test case becomes its own ctest entry (its own process).
# One label per target: CMake 3.25's test discovery splits a list of labels apart.
# Label "threaded" marks the targets that the ThreadSanitizer preset runs.
function(quillmoor_add_gtest name)
  cmake_parse_arguments(ARG "" "LABELS" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gmock GTest::gtest GTest::gtest_main)
  quillmoor_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
