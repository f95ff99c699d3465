# The test and benchmark binaries, each declared once with all it needs:
#
#   corvane_add_test(NAME SOURCES ... LABEL label [LIBRARIES ...]
#                    [DEFINITIONS ...] [DEPENDS ...] [PROPERTIES ...] [OWN_MAIN])
#   corvane_add_bench(NAME SOURCES ... [LIBRARIES ...] [DEFINITIONS ...]
#                     [DEPENDS ...] [OWN_MAIN])
#
# LIBRARIES and DEFINITIONS are the binary's own (PRIVATE); DEPENDS are the
# programs it runs, built before it; OWN_MAIN is for a binary whose sources
# hold main().

include(GoogleTest)

function(_corvane_add_binary name sources libraries definitions depends)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${libraries})
  if(definitions)
    target_compile_definitions(${name} PRIVATE ${definitions})
  endif()
  if(depends)
    add_dependencies(${name} ${depends})
  endif()
endfunction()

# A GoogleTest binary with the shared helpers of tests/support. CTest asks
# the binary for its tests when it runs them, so a new test needs no new
# configure. Every test carries LABEL and the PROPERTIES; a test whose name
# matches one of CORVANE_SLOW_TESTS (regular expressions, as ctest -R takes
# them) carries the label slow as well.
function(corvane_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "LABEL" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS;PROPERTIES")
  if(arg_OWN_MAIN)
    set(gtest GTest::gtest)
  else()
    set(gtest GTest::gtest_main)
  endif()
  _corvane_add_binary(${name} "${arg_SOURCES}" "${arg_LIBRARIES};corvane_test_support;${gtest}"
    "${arg_DEFINITIONS}" "${arg_DEPENDS}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS
    PROPERTIES LABELS ${arg_LABEL} ${arg_PROPERTIES})

  # The names are known only once CTest has listed them, so the slow ones
  # are labelled by a script that CTest reads after the list. (GoogleTest's
  # list leaves out names with a square bracket; none of ours has one.)
  if(CORVANE_SLOW_TESTS)
    set(patterns "")
    foreach(pattern IN LISTS CORVANE_SLOW_TESTS)
      string(APPEND patterns " [==[${pattern}]==]")
    endforeach()
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_slow_labels.cmake")
    file(WRITE "${script}"
      "foreach(corvane_test IN LISTS ${name}_TESTS)\n"
      "  foreach(corvane_slow IN ITEMS${patterns})\n"
      "    if(corvane_test MATCHES \"\${corvane_slow}\")\n"
      "      set_tests_properties(\"\${corvane_test}\" PROPERTIES LABELS \"${arg_LABEL};slow\")\n"
      "      break()\n"
      "    endif()\n"
      "  endforeach()\n"
      "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
  endif()
endfunction()

# A Google Benchmark binary with the bundled example fields.
function(corvane_add_bench name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_MAIN" "" "SOURCES;LIBRARIES;DEFINITIONS;DEPENDS")
  set(libraries ${arg_LIBRARIES} corvane_examples benchmark::benchmark)
  if(NOT arg_OWN_MAIN)
    list(APPEND libraries benchmark::benchmark_main)
  endif()
  _corvane_add_binary(${name} "${arg_SOURCES}" "${libraries}" "${arg_DEFINITIONS}" "${arg_DEPENDS}")
endfunction()
