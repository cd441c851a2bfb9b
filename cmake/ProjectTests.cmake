# add_project_tests(<name> LIBS <libs...> [SHARED_FIXTURE_SUITES <suites...>])
#   Builds every tests/*_test.cpp of the calling folder into one GoogleTest
#   program <name>, and every tests/*_child.cpp into its own program
#   <name>_<stem> that tests start as a separate process (the program lands in
#   the same bin folder as the test, where testsupport::SiblingProgram finds it).
#   Both see the folder's private headers (src/) as well as its public ones.
#   CTest runs each case in a process of its own, except the cases of the
#   SHARED_FIXTURE_SUITES: suites whose fixture sets up something dear once
#   (SetUpTestSuite) for all their cases run as one CTest test each, named
#   after the suite, so that the set-up is made once per suite, not per case.
#   Every test runs offscreen and in fatal mode (winapi/soft_assert.h: a
#   broken soft assertion aborts the test); the programs a test starts
#   inherit both.
#   Every test program compiles with one shared precompiled header
#   (project_tests_pch below).

# The precompiled header of every test program: GoogleTest and the standard
# headers most tests reach. Parsing them is a good part of each test file's
# compile; made once here, every test program reuses it (REUSE_FROM). Only
# third-party and standard headers belong in it: a project header here would
# let a test use it without including it, past tools/check-includes.py.
# GCC takes a precompiled header only when it was made with the same code
# model and the same definitions that it uses: the test programs compile
# as position-independent code (-fPIC, as every program linking Qt does
# already), like this target, and the host defines nothing the tests do not
# (GoogleTest's own definitions only; a definition the header never names,
# such as Qt's QT_CORE_LIB, does not matter). A mismatch is no error: GCC
# parses the headers instead and -Winvalid-pch (CMake's) says why.
set(PROJECT_TESTS_PCH_HEADERS
    <gtest/gtest.h>
    <algorithm> <array> <atomic> <chrono> <condition_variable> <filesystem> <functional> <map> <memory>
    <mutex> <optional> <set> <sstream> <string> <string_view> <tuple> <unordered_map> <utility> <variant>
    <vector>)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/project_tests_pch.cpp
     CONTENT "// Makes the test programs' precompiled header (cmake/ProjectTests.cmake).\n")
add_library(project_tests_pch OBJECT ${CMAKE_BINARY_DIR}/project_tests_pch.cpp)
set_target_properties(project_tests_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_link_libraries(project_tests_pch PRIVATE GTest::gtest)
target_precompile_headers(project_tests_pch PRIVATE ${PROJECT_TESTS_PCH_HEADERS})

function(add_project_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS;SHARED_FIXTURE_SUITES" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB child_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_child.cpp)
  foreach(child ${child_sources})
    get_filename_component(stem ${child} NAME_WE)
    add_executable(${stem} ${child})
    target_link_libraries(${stem} PRIVATE ${ARG_LIBS} testsupport)
    target_include_directories(${stem} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    list(APPEND child_targets ${stem})
  endforeach()
  if(test_sources)
    add_executable(${name} ${test_sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} testsupport GTest::gtest GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE -fPIC)
    target_precompile_headers(${name} REUSE_FROM project_tests_pch)
    if(child_targets)
      add_dependencies(${name} ${child_targets})
    endif()
    set(whole_suites "")
    set(discovery_filter "")
    foreach(suite ${ARG_SHARED_FIXTURE_SUITES})
      add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*)
      # A whole suite takes longer than one case: CTest starts the dearest
      # tests first, so that a long one does not run alone at the end of a
      # run on a machine of few cores (until the run's own record of what
      # each test took, Testing/Temporary/CTestCostData.txt, says better).
      set_tests_properties(${suite} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                               ENVIRONMENT_MODIFICATION "PLATFORM_FATAL_ASSERTS=set:1"
                                               COST 10)
      list(APPEND whole_suites "${suite}.*")
    endforeach()
    if(whole_suites)
      list(JOIN whole_suites ":" excluded)
      set(discovery_filter TEST_FILTER "-${excluded}")
    endif()
    # Two properties, one variable each: the discovery passes PROPERTIES on
    # as a flat list, which would split a list of variables in one value.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST ${discovery_filter}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                 ENVIRONMENT_MODIFICATION "PLATFORM_FATAL_ASSERTS=set:1")
  endif()
endfunction()
