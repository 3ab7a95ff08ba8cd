# The resources inside TembraKDS.exe, read back with windres (cmake -P):
# icon group 101 with nine 32-bit sizes, the version block with the versions set in
# the top-level CMakeLists.txt, and the manifest.

cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS ${EXE})
  message(FATAL_ERROR "${EXE} is missing: the mingw cross build did not make it")
endif()
execute_process(COMMAND ${WINDRES} -i ${EXE} -O rc -o ${OUT}
  RESULT_VARIABLE code ERROR_VARIABLE errors TIMEOUT 30)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "windres could not read ${EXE}: ${errors}")
endif()
file(READ ${OUT} rc)

set(failures "")
function(expect pattern what)
  if(NOT rc MATCHES "${pattern}")
    set(failures "${failures}\n  ${what}" PARENT_SCOPE)
  endif()
endfunction()

# The icon group and its nine entries (width, height, planes 1, 32 bits).
string(FIND "${rc}" "101 14 /* RT_GROUP_ICON */" start)
set(group "")
if(start GREATER_EQUAL 0)
  string(SUBSTRING "${rc}" ${start} -1 group)
  string(FIND "${group}" "\nEND" stop)
  string(SUBSTRING "${group}" 0 ${stop} group)
endif()
expect("101 14 /\\* RT_GROUP_ICON \\*/" "icon group 101")
string(REGEX MATCHALL "\"[^\"]*\", 1, 32, 0x[0-9a-fA-F]+L, [0-9]+" entries "${group}")
list(LENGTH entries count)
if(NOT count EQUAL 9)
  set(failures "${failures}\n  icon 101 has ${count} 32-bit images, not 9")
endif()
# 16 and 256 (written as 0) are there; octal escapes as windres prints them.
foreach(size "\\\\020\\\\020" "\\\\000\\\\000")
  if(NOT group MATCHES "\"${size}")
    set(failures "${failures}\n  icon 101 lacks the size ${size}")
  endif()
endforeach()

string(REPLACE "," ", " numbers "${VERSION_NUMBERS}")
expect("FILEVERSION ${numbers}" "FILEVERSION ${numbers}")
expect("PRODUCTVERSION ${numbers}" "PRODUCTVERSION ${numbers}")
string(REPLACE "+" "\\+" full "${VERSION_FULL}")
expect("BLOCK \"040904E4\"" "string block for 0409 / 04E4")
expect("VALUE \"FileVersion\", \"${full}\"" "FileVersion ${VERSION_FULL}")
expect("VALUE \"ProductVersion\", \"${full}\"" "ProductVersion ${VERSION_FULL}")
expect("VALUE \"FileDescription\", \"${APP_TITLE}\"" "FileDescription")
expect("VALUE \"InternalName\", \"TembraKDS\"" "InternalName")
expect("VALUE \"OriginalFilename\", \"TembraKDS.exe\"" "OriginalFilename")
expect("VALUE \"ProductName\", \"brasslane\"" "ProductName")
expect("VALUE \"Translation\", 0x409, 1252" "translation 0409 / 04E4")

expect("1 24 /\\* RT_MANIFEST \\*/" "manifest resource 1")
expect("PerMonitorV2" "per-monitor DPI awareness version 2")
expect("level=\"\"asInvoker\"\" uiAccess=\"\"false\"\"" "runs as invoker without UI access")
expect("8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a" "Windows 10 declared as supported")

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "resources of ${EXE}:${failures}")
endif()
message(STATUS "resources of TembraKDS.exe: icon 101 with 9 sizes, version ${VERSION_FULL}, manifest")
