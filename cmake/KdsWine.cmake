# The Windows host's CI on Linux: a mingw-w64 cross build of the host with the stub
# engine, made by the normal build (target kds_mingw_host) in <build dir>-mingw,
# and the ctest label `wine` that runs its scenario driver under wine64 on a
# private Xvfb display.
#
# kds_add_wine_tests(SCENARIOS name... BUILD_SCRIPT file SESSION_SCRIPT file RESOURCES_SCRIPT file)
#
# Tests of the label:
#   wine.session.start  fixture: starts Xvfb (a free display, chosen by Xvfb itself),
#                       the prefix's wineserver, boots the prefix once per build
#                       directory and sets it to 144 DPI;
#   wine.<scenario>     one process of kds_host_wine_tests.exe per scenario;
#   wine.resources      the icon, version block and manifest inside TembraKDS.exe;
#   wine.session.stop   fixture cleanup: ends that wineserver and that Xvfb, by id.
# Every wine run is time-boxed. The prefix lives in <build dir>/wine/prefix.

include_guard(GLOBAL)

find_program(KDS_MINGW_CXX NAMES x86_64-w64-mingw32-g++-posix)
find_program(KDS_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres)
find_program(KDS_WINE NAMES wine wine64)
find_program(KDS_WINESERVER NAMES wineserver)
find_program(KDS_WINEBOOT NAMES wineboot)
find_program(KDS_XVFB NAMES Xvfb)

set(_kds_wine_default ON)
foreach(tool KDS_MINGW_CXX KDS_MINGW_WINDRES KDS_WINE KDS_WINESERVER KDS_WINEBOOT KDS_XVFB)
  if(NOT ${tool})
    set(_kds_wine_default OFF)
  endif()
endforeach()
option(KDS_WINE_TESTS "Cross-build the Windows host with mingw-w64 and run it under wine" ${_kds_wine_default})
set(KDS_MINGW_BUILD_DIR "${CMAKE_BINARY_DIR}-mingw" CACHE PATH "Build directory of the mingw cross build")

function(kds_add_wine_tests)
  cmake_parse_arguments(ARG "" "BUILD_SCRIPT;SESSION_SCRIPT;RESOURCES_SCRIPT" "SCENARIOS" ${ARGN})
  if(NOT KDS_WINE_TESTS)
    message(STATUS "Windows host under wine: off (needs g++-mingw-w64-x86-64-posix, wine64, wine and xvfb)")
    return()
  endif()

  set(mingw_dir ${KDS_MINGW_BUILD_DIR})
  set(driver ${mingw_dir}/stage/kds_host_wine_tests.exe)
  set(program ${mingw_dir}/stage/TembraKDS.exe)
  # A custom target rather than an external project: it also notices a cross build
  # directory that was removed, and settings that changed.
  add_custom_target(kds_mingw_host ALL
    COMMAND ${CMAKE_COMMAND}
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
      -DBINARY_DIR=${mingw_dir}
      -DGENERATOR=${CMAKE_GENERATOR}
      -DAPP_ICON=${KDS_GENERATED_ICON}
      -P ${ARG_BUILD_SCRIPT}
    BYPRODUCTS ${driver} ${program}
    COMMENT "Cross-building the Windows host with mingw-w64 in ${mingw_dir}"
    VERBATIM)
  add_dependencies(kds_mingw_host kds_app_icon)

  set(state_dir ${CMAKE_BINARY_DIR}/wine)
  set(session_args
    -DSTATE_DIR=${state_dir}
    -DPREFIX=${state_dir}/prefix
    -DDPI=144
    -DWINE=${KDS_WINE}
    -DWINESERVER=${KDS_WINESERVER}
    -DWINEBOOT=${KDS_WINEBOOT}
    -DXVFB=${KDS_XVFB})

  add_test(NAME wine.session.start
    COMMAND ${CMAKE_COMMAND} -DMODE=start ${session_args} -P ${ARG_SESSION_SCRIPT})
  set_tests_properties(wine.session.start PROPERTIES
    FIXTURES_SETUP kds_wine LABELS wine TIMEOUT 400)
  add_test(NAME wine.session.stop
    COMMAND ${CMAKE_COMMAND} -DMODE=stop ${session_args} -P ${ARG_SESSION_SCRIPT})
  set_tests_properties(wine.session.stop PROPERTIES
    FIXTURES_CLEANUP kds_wine LABELS wine TIMEOUT 60)

  foreach(scenario IN LISTS ARG_SCENARIOS)
    add_test(NAME wine.${scenario}
      COMMAND ${CMAKE_COMMAND} -DMODE=run ${session_args} -DEXE=${driver} -DARGS=${scenario} -DNAME=${scenario}
        -P ${ARG_SESSION_SCRIPT})
    set_tests_properties(wine.${scenario} PROPERTIES
      FIXTURES_REQUIRED kds_wine LABELS wine TIMEOUT 120)
  endforeach()

  add_test(NAME wine.resources
    COMMAND ${CMAKE_COMMAND}
      -DEXE=${program}
      -DWINDRES=${KDS_MINGW_WINDRES}
      -DOUT=${state_dir}/TembraKDS.rc
      -DVERSION_NUMBERS=${KDS_VERSION_MAJOR},${KDS_VERSION_MINOR},${KDS_VERSION_PATCH},${KDS_BUILD_NUMBER}
      -DVERSION_FULL=${KDS_VERSION_FULL}
      -DAPP_TITLE=${KDS_APP_TITLE}
      -P ${ARG_RESOURCES_SCRIPT})
  set_tests_properties(wine.resources PROPERTIES LABELS wine TIMEOUT 60)
endfunction()
