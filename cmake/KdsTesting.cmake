# kds_add_test(name LABEL label SOURCES ... LIBS ... [ENV VAR=value ...])
# One gtest program per area; its cases are discovered when ctest runs. Its sources are
# compiled as one unity batch (see KdsBuildSpeed.cmake: file-local names must not meet
# between its files), and a program on Qt reuses the precompiled header kds_test_pch
# (tests/support). Every run, the listing included, goes through `env` so the offscreen
# Qt platform and UTC apply unless a test sets its own zone. (A list in the ENVIRONMENT
# property does not survive gtest_discover_tests' argument passing, hence the wrapper;
# `env` rather than `cmake -E env`, which costs a tenth of a second per case.)
find_program(KDS_ENV env)
if(KDS_ENV)
  set(KDS_TEST_ENV_WRAPPER ${KDS_ENV})
else()
  set(KDS_TEST_ENV_WRAPPER ${CMAKE_COMMAND} -E env)
endif()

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
  kds_unity_build(${name})
  if(TARGET kds_test_pch)
    _kds_uses_qt(uses_qt ${ARG_LIBS})
    if(uses_qt)
      # Linking it gives the program every definition and include folder the header was
      # compiled with, which is what lets the program use it.
      target_link_libraries(${name} PRIVATE kds_test_pch)
      target_precompile_headers(${name} REUSE_FROM kds_test_pch)
      # AUTOMOC's collection file is empty for most programs; with the header forced in,
      # each would still load the whole precompiled header (seconds) to compile nothing.
      # What it includes when it is not empty is moc output, which includes its own headers.
      set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
        TARGET_DIRECTORY ${name} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endif()
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "${KDS_TEST_ENV_WRAPPER};QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software;TZ=UTC;ASAN_OPTIONS=detect_leaks=0;${ARG_ENV}")
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES
      LABELS ${ARG_LABEL}
      TIMEOUT ${ARG_TIMEOUT})
endfunction()

# _kds_uses_qt(out libs...): whether compiling against the libraries brings in Qt Core,
# directly or through what they pass on to their users.
function(_kds_uses_qt out)
  set(pending ${ARGN})
  set(seen)
  set(found OFF)
  while(pending AND NOT found)
    list(POP_FRONT pending lib)
    if(lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      set(lib ${aliased})
    endif()
    if(lib STREQUAL "Qt6::Core")
      set(found ON)
      break()
    endif()
    get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
    if(deps)
      foreach(dep IN LISTS deps)
        # Link-only dependencies pass on no definitions.
        if(NOT dep MATCHES "^\\$<")
          list(APPEND pending ${dep})
        endif()
      endforeach()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
