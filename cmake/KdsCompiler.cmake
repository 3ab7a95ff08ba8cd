# Compiler settings shared by every target.

# ccache, the linker and unity builds.
include(KdsBuildSpeed)

add_compile_options(-Wall -Wextra)

option(KDS_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(KDS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Libraries and the module find each other next to the program that loads them,
# whether run from the build tree or from a copied stage folder.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# kds_stage_library(target [SUBDIR dir]): put a shared library into the staged layout.
function(kds_stage_library target)
  cmake_parse_arguments(ARG "" "SUBDIR" "" ${ARGN})
  set(dir ${KDS_STAGE_DIR})
  if(ARG_SUBDIR)
    set(dir ${KDS_STAGE_DIR}/${ARG_SUBDIR})
  endif()
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "$ORIGIN;$ORIGIN/..")
endfunction()
