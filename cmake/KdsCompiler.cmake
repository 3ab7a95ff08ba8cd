# Compiler settings shared by every target.

# ccache, the linker and unity builds.
include(KdsBuildSpeed)

add_compile_options(-Wall -Wextra)
# GCC 12's guess that a value "may be used uninitialized" goes wrong on the values moved
# through std::variant, std::expected and coroutine frames inside Qt's containers, which
# the project does everywhere: every report of the build was one, in code that initialises
# what it moves. The certain case, -Wuninitialized, stays on, and clang (the clang and
# fuzz builds) checks the same code with its own analysis.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-maybe-uninitialized)
endif()

# CI turns every warning in the project's own code into an error (scripts/test sets this
# under KDS_CI). Third-party headers are system headers, so their warnings never count.
# Left off by default: another compiler version than CI's may warn where CI's does not.
option(KDS_WERROR "Treat warnings as errors" OFF)
if(KDS_WERROR)
  add_compile_options(-Werror)
endif()

option(KDS_SANITIZE "Build with address and undefined-behaviour sanitizers" OFF)
if(KDS_SANITIZE)
  # Qt 6.4's lists compare and copy their elements with memcmp and memcpy even when there are
  # none, handing them an empty list's null pointer; that check would stop every program that
  # compares an empty list with one whose block is allocated.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=nonnull-attribute -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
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
