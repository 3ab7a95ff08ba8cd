# What keeps a clean build with its tests short enough for a 2-core CI machine:
# ccache that hits across build folders, a fast linker, unity builds of the larger
# targets and (in KdsTesting.cmake) one precompiled header shared by the test programs.
# docs/performance.md ("Build and test time") has the figures and the command.

include_guard(GLOBAL)
include(CheckLinkerFlag)

# ---- ccache ----
# Its settings travel with the launcher, so they hold on any machine whatever ccache's own
# configuration says: paths under the source folder are hashed relative to it and the build
# folder's own path is left out, so a fresh clone in another folder (as CI makes) hits what
# an earlier build stored; the sloppiness is what lets a source that uses a precompiled
# header be cached at all. (A hit from another folder keeps that folder's path in the debug
# information's compilation folder; the source paths in it are relative.)
find_program(KDS_CCACHE ccache)
if(KDS_CCACHE)
  find_program(KDS_ENV env REQUIRED)
  set(KDS_CCACHE_LAUNCHER ${KDS_ENV}
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
    CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${KDS_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${KDS_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KDS_CCACHE_LAUNCHER})
  # Clang stamps a precompiled header with its build time, which no cache can match.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()

# ---- Linker ----
# The test programs each link the whole application library with its debug information;
# mold (or lld) does that several times faster than the default linker. Native builds only:
# the mingw cross build keeps its own linker.
set(KDS_LINKER auto CACHE STRING "Linker: auto (mold, else lld, else the compiler's default), mold, lld or default")
set_property(CACHE KDS_LINKER PROPERTY STRINGS auto mold lld default)
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT KDS_LINKER STREQUAL "default")
  if(KDS_LINKER STREQUAL "auto")
    set(kds_linkers mold lld)
  else()
    set(kds_linkers ${KDS_LINKER})
  endif()
  foreach(kds_ld IN LISTS kds_linkers)
    check_linker_flag(CXX "-fuse-ld=${kds_ld}" KDS_HAVE_LINKER_${kds_ld})
    if(KDS_HAVE_LINKER_${kds_ld})
      add_link_options(-fuse-ld=${kds_ld})
      message(STATUS "Linker: ${kds_ld}")
      break()
    endif()
  endforeach()
  if(NOT KDS_LINKER STREQUAL "auto" AND NOT KDS_HAVE_LINKER_${KDS_LINKER})
    message(FATAL_ERROR "KDS_LINKER=${KDS_LINKER}, but the compiler cannot link with it (scripts/setup-deps installs mold)")
  endif()
endif()

# ---- Debug information ----
if(NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  # Every test program carries its own copy of the application's debug information: about
  # 130 MB each, 11 GB for the default build, enough to fill a CI machine's disk. Compressed
  # by the linker they take less than half that; gdb and valgrind read them as they are, and
  # the objects (and so ccache) are untouched.
  check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" KDS_HAVE_COMPRESSED_DEBUG)
  if(KDS_HAVE_COMPRESSED_DEBUG)
    add_link_options(-Wl,--compress-debug-sections=zlib)
  endif()
endif()

# ---- Unity builds ----
# kds_unity_build(target): compile the target's sources in batches of
# KDS_UNITY_BATCH_SIZE, each batch one translation unit, so the headers are parsed and the
# shared templates compiled once per batch instead of once per file.
#
# Every source of such a target shares a translation unit with its neighbours, so names
# local to a file must not meet a neighbour's. A file keeps its own helpers in a namespace
# named after it, inside the namespace its code is in (`kds::detail::ticket_card_builder`
# for ticket_card_builder.cpp), with plain names; its other functions call them qualified
# (`detail::ticket_card_builder::isVoidStatus(...)`) or open the namespace in their body
# (`using namespace detail::ticket_card_builder;`), never at file scope, where it would
# reach the files after it in the batch. A name left in an anonymous namespace (or
# `static`) must be unique within the target: a clash fails the build with a redefinition
# or ambiguity error that names both files, but an overload of the same name with other
# parameters is not an error, so don't reuse a neighbour's helper name at all. A file that
# cannot share a translation unit (it includes a header whose macros must not reach its
# neighbours, say) gets
#   set_source_files_properties(file.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# with a comment saying why. The asan preset builds without batches, which keeps every
# file compiling on its own includes.
option(KDS_UNITY_BUILD "Compile the larger targets' sources in batches (unity build)" ON)
set(KDS_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch")
function(kds_unity_build target)
  if(NOT KDS_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ON
    UNITY_BUILD_BATCH_SIZE ${KDS_UNITY_BATCH_SIZE})
  # GCC warns about a type with a member from an anonymous namespace unless it is defined in
  # the main file; in a batch no source is the main file, so the warning only says "batch".
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
