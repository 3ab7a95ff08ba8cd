# The mingw cross build of the Windows host, run by the normal build on every
# build (cmake -P, see cmake/KdsWine.cmake): configures BINARY_DIR when it has no
# cache yet or was configured with other settings, then lets its own ninja build
# what is out of date.

cmake_minimum_required(VERSION 3.25)

set(settings
  -DCMAKE_TOOLCHAIN_FILE=${SOURCE_DIR}/cmake/toolchains/mingw-w64.cmake
  -DCMAKE_BUILD_TYPE=Release
  -DKDS_WITH_QT=OFF
  -DKDS_BUILD_TESTS=OFF
  -DKDS_BUILD_BENCH=OFF
  -DKDS_WINE_DRIVER=ON
  -DKDS_APP_ICON=${APP_ICON})
set(settings_file ${BINARY_DIR}/kds-cross-settings.txt)
string(JOIN "\n" wanted ${GENERATOR} ${settings})

set(current "")
if(EXISTS ${settings_file})
  file(READ ${settings_file} current)
endif()
if(NOT EXISTS ${BINARY_DIR}/CMakeCache.txt OR NOT current STREQUAL wanted)
  file(REMOVE ${settings_file})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR} ${settings}
    RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "configuring the mingw cross build in ${BINARY_DIR} failed")
  endif()
  file(WRITE ${settings_file} "${wanted}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the mingw cross build in ${BINARY_DIR} failed")
endif()
