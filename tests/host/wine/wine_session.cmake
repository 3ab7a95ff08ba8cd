# One wine session for the `wine` test label (cmake -P, see cmake/KdsWine.cmake).
#
#   -DMODE=start  start Xvfb and the prefix's wineserver, boot the prefix if needed,
#                 set its DPI; the display and Xvfb's process id go to STATE_DIR
#   -DMODE=run    run EXE with ARGS under wine on that display, time-boxed
#   -DMODE=stop   end that wineserver and that Xvfb (by its recorded id)
#
# Wine's own helper processes (services, explorer) outlive each run while the
# wineserver lives, so no command here gets a pipe it could keep open: their output
# goes to files in STATE_DIR and their input is /dev/null.

cmake_minimum_required(VERSION 3.25)

set(state_file ${STATE_DIR}/session.txt)
set(ready_marker ${PREFIX}/.kds-ready)

function(wine_environment display)
  set(ENV{DISPLAY} ":${display}")
  set(ENV{WINEPREFIX} "${PREFIX}")
  set(ENV{WINEDEBUG} "-all")
  # No Mono and no Gecko: nothing here needs them, and installing them would prompt.
  set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=")
  # Xvfb's display only; never the session's own X server.
  unset(ENV{XAUTHORITY})
  unset(ENV{WAYLAND_DISPLAY})
endfunction()

function(read_session out_display out_pid)
  if(NOT EXISTS ${state_file})
    set(${out_display} "" PARENT_SCOPE)
    set(${out_pid} "" PARENT_SCOPE)
    return()
  endif()
  file(STRINGS ${state_file} lines)
  list(GET lines 0 display)
  list(GET lines 1 pid)
  set(${out_display} ${display} PARENT_SCOPE)
  set(${out_pid} ${pid} PARENT_SCOPE)
endfunction()

# Runs a command with output to a log file, time-boxed; gives the exit code.
function(run_logged out_code log timeout)
  execute_process(COMMAND ${ARGN}
    INPUT_FILE /dev/null
    OUTPUT_FILE ${log}
    ERROR_FILE ${log}.err
    TIMEOUT ${timeout}
    RESULT_VARIABLE code)
  set(${out_code} "${code}" PARENT_SCOPE)
endfunction()

function(print_log log)
  foreach(file ${log} ${log}.err)
    if(EXISTS ${file})
      file(READ ${file} text)
      if(NOT text STREQUAL "")
        message("${text}")
      endif()
    endif()
  endforeach()
endfunction()

function(stop_session)
  read_session(display pid)
  if(display STREQUAL "")
    return()
  endif()
  wine_environment(${display})
  run_logged(code ${STATE_DIR}/wineserver-stop.log 30 ${WINESERVER} -k)
  # Only the Xvfb this session started: the id is checked to still be an Xvfb.
  if(NOT pid STREQUAL "" AND EXISTS /proc/${pid}/cmdline)
    file(READ /proc/${pid}/cmdline command_line)
    if(command_line MATCHES "Xvfb")
      execute_process(COMMAND kill ${pid})
    endif()
  endif()
  file(REMOVE ${state_file})
endfunction()

if(MODE STREQUAL "start")
  file(MAKE_DIRECTORY ${STATE_DIR})
  # What an interrupted run left behind.
  stop_session()

  set(display_file ${STATE_DIR}/display.txt)
  set(pid_file ${STATE_DIR}/xvfb.pid)
  file(REMOVE ${display_file} ${pid_file})
  # Xvfb picks a free display itself and writes its number once it accepts clients.
  # The screen is larger than a 144-DPI window of 1920 by 1080 at (15, 15).
  execute_process(COMMAND sh -c
    "\"$1\" -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp 3>\"$2\" >\"$3\" 2>&1 </dev/null & echo $! >\"$4\""
    sh ${XVFB} ${display_file} ${STATE_DIR}/xvfb.log ${pid_file}
    RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "could not start Xvfb")
  endif()
  file(READ ${pid_file} pid)
  string(STRIP "${pid}" pid)
  set(display "")
  foreach(attempt RANGE 150)
    if(EXISTS ${display_file})
      file(READ ${display_file} display)
      string(STRIP "${display}" display)
      if(NOT display STREQUAL "")
        break()
      endif()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
  endforeach()
  if(display STREQUAL "")
    execute_process(COMMAND kill ${pid})
    print_log(${STATE_DIR}/xvfb.log)
    message(FATAL_ERROR "Xvfb did not come up within 30 s")
  endif()
  file(WRITE ${state_file} "${display}\n${pid}\n")
  message(STATUS "Xvfb on :${display} (process ${pid})")
  wine_environment(${display})

  # A prefix is booted once per build directory; one whose boot did not finish is
  # made again.
  if(NOT EXISTS ${ready_marker})
    file(REMOVE_RECURSE ${PREFIX})
  endif()
  file(MAKE_DIRECTORY ${PREFIX})
  # A persistent server for the whole session: every run connects to it, and none
  # has to start one (which would hold on to that run's output).
  run_logged(code ${STATE_DIR}/wineserver.log 30 ${WINESERVER} -p)
  if(NOT code EQUAL 0)
    print_log(${STATE_DIR}/wineserver.log)
    stop_session()
    message(FATAL_ERROR "wineserver did not start (${code})")
  endif()
  if(NOT EXISTS ${ready_marker})
    string(TIMESTAMP started "%s")
    run_logged(code ${STATE_DIR}/wineboot.log 240 ${WINEBOOT} -i)
    string(TIMESTAMP ended "%s")
    math(EXPR seconds "${ended} - ${started}")
    if(NOT code EQUAL 0)
      print_log(${STATE_DIR}/wineboot.log)
      stop_session()
      message(FATAL_ERROR "wineboot failed (${code})")
    endif()
    message(STATUS "booted the prefix ${PREFIX} in ${seconds} s")
    file(WRITE ${ready_marker} "")
  endif()
  # The monitor's DPI for every program of the session.
  run_logged(code ${STATE_DIR}/reg.log 60 ${WINE} reg add "HKCU\\Control Panel\\Desktop"
    /v LogPixels /t REG_DWORD /d ${DPI} /f)
  if(NOT code EQUAL 0)
    print_log(${STATE_DIR}/reg.log)
    stop_session()
    message(FATAL_ERROR "could not set the prefix to ${DPI} DPI (${code})")
  endif()

elseif(MODE STREQUAL "run")
  read_session(display pid)
  if(display STREQUAL "")
    message(FATAL_ERROR "no wine session (wine.session.start did not run or failed)")
  endif()
  wine_environment(${display})
  if(NOT EXISTS ${EXE})
    message(FATAL_ERROR "${EXE} is missing: the mingw cross build did not make it")
  endif()
  separate_arguments(arguments UNIX_COMMAND "${ARGS}")
  set(log ${STATE_DIR}/run-${NAME}.log)
  run_logged(code ${log} 90 ${WINE} ${EXE} ${arguments})
  print_log(${log})
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${NAME}: exit code ${code}")
  endif()

elseif(MODE STREQUAL "stop")
  stop_session()

else()
  message(FATAL_ERROR "MODE must be start, run or stop")
endif()
