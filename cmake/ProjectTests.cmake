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
    if(child_targets)
      add_dependencies(${name} ${child_targets})
    endif()
    set(whole_suites "")
    set(discovery_filter "")
    foreach(suite ${ARG_SHARED_FIXTURE_SUITES})
      add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*)
      set_tests_properties(${suite} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                                               ENVIRONMENT_MODIFICATION "PLATFORM_FATAL_ASSERTS=set:1")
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
