# kds_add_test(name LABEL label SOURCES ... LIBS ... [ENV VAR=value ...])
# One gtest program per area; its cases are discovered when ctest runs. Every run,
# the listing included, goes through `cmake -E env` so the offscreen Qt platform and
# UTC apply unless a test sets its own zone. (A list in the ENVIRONMENT property
# does not survive gtest_discover_tests' argument passing, hence the wrapper.)
function(kds_add_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;TZ=UTC;ASAN_OPTIONS=detect_leaks=0;${ARG_ENV}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS ${ARG_LABEL}
      TIMEOUT ${ARG_TIMEOUT})
endfunction()
